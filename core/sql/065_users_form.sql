-- ---------------------------------------------------------------------------
-- The users form: its lookup lists and its search definition
-- ---------------------------------------------------------------------------

-- What a user does in the organisation, shown on the users form.
CREATE TABLE "LU_Function" (
  "FunctionID" smallint PRIMARY KEY,
  "FunctionDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false,
  "BudgetCategoryID" integer,
  "RoleID" integer,
  -- offered in the web portal, and for requisitions
  "Brano" boolean NOT NULL DEFAULT true,
  "Requisition" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_Function" IS 'Functions of users (manager, technician, ...).';

-- How far a user's searches reach; 0 is no restriction.
CREATE TABLE "LU_SearchStatus" (
  "SearchStatus" smallint PRIMARY KEY,
  "SearchStatusDesc" varchar(50) NOT NULL
);

COMMENT ON TABLE "LU_SearchStatus" IS 'Search restrictions a user can be given.';

INSERT INTO "LU_SearchStatus" ("SearchStatus", "SearchStatusDesc") VALUES (0, 'No Restriction');

-- Fixed keys well away from the small ones that test fixtures and other
-- forms' definitions use.
INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
VALUES (1250, 'User Details', 'sa_User_Search', true);

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType",
                              "LookupProcName", "LookupField", "LookupSelected", "SortOrder") VALUES
  (12501, 1250, 'User Name', 'UserName', 'string', NULL, NULL, NULL, 1),
  (12502, 1250, 'Security Level', 'SecurityLevel', 'lookup', 'Security_SecurityLevels_NoUserID',
   'SecurityLevel', E'SecurityLevelDescription\t150\tSecurity Level\tF', 2),
  (12503, 1250, 'Locked Out', 'LockedOut', 'bit', NULL, NULL, NULL, 3),
  (12504, 1250, 'Disabled', 'Disabled', 'bit', NULL, NULL, NULL, 4);

-- A row of the users form's search. A type of its own, because the search
-- procedure takes the searching user's "UserID" and returns the found one's.
CREATE TYPE "sa_User_SearchRow" AS (
  "UserID" bigint,
  "UserName" varchar(200),
  "SecurityLevel" integer,
  "SecurityLevelDescription" varchar(30),
  "FunctionDesc" varchar(50),
  "LockedOut" boolean,
  "Disabled" boolean,
  "AutoLogin" boolean
);

-- The users form validates its rows against the rules of this table.
INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
VALUES (1250, 'sa_User', 'User');
