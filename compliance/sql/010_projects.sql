-- ---------------------------------------------------------------------------
-- Projects: a piece of work for a client at a site, broken into items by
-- service type, with variations, budgets per service type, comments, an
-- approval, and sub-projects under a head project. Jobs carry the project,
-- variation and item they were raised for.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lookup lists
-- ===========================================================================

CREATE TABLE "LU_ProjectStatus" (
  "ProjectStatusID" integer PRIMARY KEY,
  "ProjectStatusDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ProjectStatus" IS 'Statuses of projects.';

CREATE TABLE "LU_ProjectGroup" (
  "ProjectGroupID" integer PRIMARY KEY,
  "ProjectGroupDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ProjectGroup" IS 'Groups that project items and variations are put in.';

CREATE TABLE "LU_ApprovalType" (
  "ApprovalTypeID" integer PRIMARY KEY,
  "ApprovalTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ApprovalType" IS 'Kinds of approval (verbal, written, order number, ...).';

-- ===========================================================================
-- The project
-- ===========================================================================

CREATE TABLE "Project" (
  "ProjectID" bigint PRIMARY KEY,
  "ProjectName" varchar(50),
  "ProjectStatusID" integer REFERENCES "LU_ProjectStatus" ("ProjectStatusID"),
  "ProjectLeaderContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "ProjectDesc" varchar(500),
  "SiteID" integer REFERENCES "Site" ("SiteID"),
  "SiteBuildingID" integer REFERENCES "SiteBuilding" ("SiteBuildingID"),
  "Location" varchar(100),
  "Budget" numeric(19,4),
  "ChargeBudget" numeric(19,4),
  "ClientCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "ClientContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "CompanyDepartmentID" integer REFERENCES "CompanyDepartment" ("CompanyDepartmentID"),
  "CompanyTenantID" integer REFERENCES "CompanyTenant" ("CompanyTenantID"),
  "AccountID" bigint REFERENCES "Account" ("AccountID"),
  "ServiceTypeID" integer REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "FunctionID" smallint REFERENCES "LU_Function" ("FunctionID"),
  -- The head project of a sub-project; the tree never loops (its trigger).
  "ParentID" bigint REFERENCES "Project" ("ProjectID"),
  "StartDate" timestamp,
  "TargetCompletedDate" timestamp,
  "CompletedDate" timestamp,
  "ApprovalLimitAmount" numeric(19,4),
  "ApprovalRequiredDate" timestamp,
  "ApprovalTypeID" integer REFERENCES "LU_ApprovalType" ("ApprovalTypeID"),
  "ApprovalAmount" numeric(19,4),
  "ApprovedDate" timestamp,
  "ApprovedByContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "ApprovalEnteredBy" bigint,
  "RecordLockedBy" varchar(30),
  CONSTRAINT "Project_NotOwnParent" CHECK ("ParentID" <> "ProjectID"),
  -- numeric takes NaN, which no amount is; amounts stay within money's range.
  CONSTRAINT "Project_Amounts" CHECK (
    abs("Budget") <= 999999999999999 AND abs("ChargeBudget") <= 999999999999999
    AND abs("ApprovalLimitAmount") <= 999999999999999 AND abs("ApprovalAmount") <= 999999999999999)
);
CREATE INDEX "Project_ParentID" ON "Project" ("ParentID") WHERE "ParentID" IS NOT NULL;
CREATE INDEX "Project_ClientCompanyID" ON "Project" ("ClientCompanyID");
CREATE INDEX "Project_SiteID" ON "Project" ("SiteID");
-- The search's fields: the name from its start and anywhere in it.
CREATE INDEX "Project_ProjectName_Prefix" ON "Project" (lower("ProjectName") text_pattern_ops);
CREATE INDEX "Project_ProjectName_Contains" ON "Project" USING gin (lower("ProjectName") gin_trgm_ops);
COMMENT ON TABLE "Project" IS 'A project: work for a client at a site, in items, variations and sub-projects.';

CREATE TABLE "ProjectComment" (
  "ProjectCommentID" bigint PRIMARY KEY,
  "ProjectID" bigint NOT NULL REFERENCES "Project" ("ProjectID") ON DELETE CASCADE,
  "Comment" varchar(500),
  "CommentDate" timestamp,
  "CompanyContactID" integer REFERENCES "CompanyContact" ("CompanyContactID")
);
CREATE INDEX "ProjectComment_ProjectID" ON "ProjectComment" ("ProjectID", "ProjectCommentID");
COMMENT ON TABLE "ProjectComment" IS 'A comment on a project, signed by its author.';

-- ===========================================================================
-- Variations, budgets and items
-- ===========================================================================

CREATE TABLE "ProjectVariation" (
  "ProjectVariationID" bigint PRIMARY KEY,
  "ProjectID" bigint NOT NULL REFERENCES "Project" ("ProjectID") ON DELETE CASCADE,
  "VariationDesc" varchar(200),
  "VariationEstimateCost" numeric(19,4) CHECK (abs("VariationEstimateCost") <= 999999999999999),
  "RequestedContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "ApprovedContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "ProjectGroupID" integer REFERENCES "LU_ProjectGroup" ("ProjectGroupID")
);
CREATE INDEX "ProjectVariation_ProjectID" ON "ProjectVariation" ("ProjectID", "ProjectVariationID");
COMMENT ON TABLE "ProjectVariation" IS 'A change to the agreed work of a project, with items of its own.';

-- A cost and charge budget of one service type, of the project's own items
-- (no variation) or of one variation's.
CREATE TABLE "ProjectBudget" (
  "ProjectBudgetID" bigint PRIMARY KEY,
  "ProjectID" bigint NOT NULL REFERENCES "Project" ("ProjectID") ON DELETE CASCADE,
  "ProjectVariationID" bigint REFERENCES "ProjectVariation" ("ProjectVariationID") ON DELETE CASCADE,
  "ServiceTypeID" integer REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "Budget" numeric(19,4),
  "ChargeBudget" numeric(19,4),
  CONSTRAINT "ProjectBudget_Amounts" CHECK (abs("Budget") <= 999999999999999
                                            AND abs("ChargeBudget") <= 999999999999999)
);
CREATE INDEX "ProjectBudget_ProjectID" ON "ProjectBudget" ("ProjectID", "ProjectVariationID", "ServiceTypeID");
CREATE INDEX "ProjectBudget_ProjectVariationID" ON "ProjectBudget" ("ProjectVariationID")
  WHERE "ProjectVariationID" IS NOT NULL;
COMMENT ON TABLE "ProjectBudget" IS 'A project''s (or variation''s) cost and charge budget for one service type.';

CREATE TABLE "ProjectItem" (
  "ProjectItemID" bigint PRIMARY KEY,
  "ProjectID" bigint NOT NULL REFERENCES "Project" ("ProjectID") ON DELETE CASCADE,
  "ProjectVariationID" bigint REFERENCES "ProjectVariation" ("ProjectVariationID") ON DELETE CASCADE,
  "ServiceTypeID" integer NOT NULL REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "ItemDescription" varchar(500),
  "ProjectGroupID" integer REFERENCES "LU_ProjectGroup" ("ProjectGroupID"),
  "FunctionID" smallint REFERENCES "LU_Function" ("FunctionID"),
  "IssuedToCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "IssuedToContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "AccountID" bigint REFERENCES "Account" ("AccountID"),
  "AssetID" bigint,
  "Location" varchar(200),
  "RefNo" varchar(20),
  "RequiredDate" timestamp,
  "RequiredHours" integer CHECK ("RequiredHours" BETWEEN 0 AND 1000000),
  "EstimatePrice" numeric(19,4),
  "FixedPrice" numeric(19,4),
  "EstimatedCharge" numeric(19,4),
  "FixedCharge" numeric(19,4),
  CONSTRAINT "ProjectItem_Amounts" CHECK (
    abs("EstimatePrice") <= 999999999999999 AND abs("FixedPrice") <= 999999999999999
    AND abs("EstimatedCharge") <= 999999999999999 AND abs("FixedCharge") <= 999999999999999)
);
CREATE INDEX "ProjectItem_ProjectID" ON "ProjectItem" ("ProjectID", "ProjectVariationID", "ServiceTypeID");
CREATE INDEX "ProjectItem_ProjectVariationID" ON "ProjectItem" ("ProjectVariationID")
  WHERE "ProjectVariationID" IS NOT NULL;
COMMENT ON TABLE "ProjectItem" IS 'An item of a project''s work of one service type, carried out as one job.';

CREATE TABLE "ProjectItemComment" (
  "ProjectItemCommentID" bigint PRIMARY KEY,
  "ProjectItemID" bigint NOT NULL REFERENCES "ProjectItem" ("ProjectItemID") ON DELETE CASCADE,
  "Comment" varchar(500),
  "CommentDate" timestamp,
  "CompanyContactID" integer REFERENCES "CompanyContact" ("CompanyContactID")
);
CREATE INDEX "ProjectItemComment_ProjectItemID" ON "ProjectItemComment" ("ProjectItemID", "ProjectItemCommentID");
COMMENT ON TABLE "ProjectItemComment" IS 'A comment on a project item, signed by its author.';

-- A budget row with the sums of its items and their jobs, as the budget
-- grids show it; edited rows are written to the budget table.
CREATE TYPE "ProjectBudgetRow" AS (
  "ProjectBudgetID" bigint, "ProjectID" bigint, "ProjectVariationID" bigint, "ServiceTypeID" integer,
  "Budget" numeric(19,4), "ChargeBudget" numeric(19,4), "JobCount" integer, "EstimatedPrice" numeric(19,4),
  "FixedPrice" numeric(19,4), "RequiredHours" integer, "ActualHours" numeric(18,2), "Cost" numeric(19,4),
  "EstimatedCharge" numeric(19,4), "FixedCharge" numeric(19,4), "Charge" numeric(19,4));

-- An item as the project's lists show it: its job (the one that carries its
-- key), the job's status colours, hours, cost and charge, and the names of
-- what it refers to; edited rows are written to the item table.
CREATE TYPE "ProjectItemRow" AS (
  "ProjectItemID" bigint, "ProjectID" bigint, "ProjectVariationID" bigint, "ServiceTypeID" integer,
  "ItemDescription" varchar(500), "ProjectGroupID" integer, "FunctionID" smallint, "IssuedToCompanyID" integer,
  "IssuedToContactID" integer, "AccountID" bigint, "AssetID" bigint, "Location" varchar(200), "RefNo" varchar(20),
  "RequiredDate" timestamp, "RequiredHours" integer, "EstimatePrice" numeric(19,4), "FixedPrice" numeric(19,4),
  "EstimatedCharge" numeric(19,4), "FixedCharge" numeric(19,4), "JobID" bigint, "JobID_1" bigint,
  "JobStatusDescription" varchar(50), "ProjectGroupDesc" varchar(100), "FunctionDesc" varchar(100),
  "IssuedToCompany" varchar(100), "Technician" varchar(101), "ActualHours" numeric(18,2), "Cost" numeric(19,4),
  "Charge" numeric(19,4), "BackgroundColor" integer, "FontColor" integer);

-- The jobs of a project, by item and variation: what the lists and the
-- roll-ups read.
CREATE INDEX "Job_ProjectID" ON "Job" ("ProjectID", "ProjectItemID") WHERE "ProjectID" IS NOT NULL;
CREATE INDEX "Job_ProjectItemID" ON "Job" ("ProjectItemID") WHERE "ProjectItemID" IS NOT NULL;

-- ===========================================================================
-- The search
-- ===========================================================================

CREATE VIEW "ProjectSearch" AS
  SELECT p."ProjectID", p."ProjectName", c."CompanyName" AS "ClientName", s."SiteName",
         st."ProjectStatusDesc", p."StartDate", p."TargetCompletedDate", false AS "InActive"
  FROM "Project" p
  LEFT JOIN "Company" c ON c."CompanyID" = p."ClientCompanyID"
  LEFT JOIN "Site" s ON s."SiteID" = p."SiteID"
  LEFT JOIN "LU_ProjectStatus" st ON st."ProjectStatusID" = p."ProjectStatusID";
COMMENT ON VIEW "ProjectSearch" IS 'Projects as the project form''s search lists them.';

-- ===========================================================================
-- Tables for validation, history and locks; the form's commands; its search
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Project', 'Project'), (2, 'ProjectComment', 'Project Comment'),
             (3, 'ProjectVariation', 'Project Variation'), (4, 'ProjectBudget', 'Project Budget'),
             (5, 'ProjectItem', 'Project Item'), (6, 'ProjectItemComment', 'Project Item Comment'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TProjectDetailFrm', a.name, a.description
FROM (VALUES
  (1, 'NewProjectAction', 'New project'),
  (2, 'EditProjectAction', 'Edit project'),
  (3, 'SaveProjectAction', 'Save project'),
  (4, 'CancelProjectAction', 'Cancel project'),
  (5, 'NewCommentAction', 'Add comments on projects'),
  (6, 'DeleteCommentAction', 'Delete own comments on projects'),
  (7, 'OpenDocumentDetailAction', 'Open a document of a project'),
  (8, 'NewProjectItemBudgetAction', 'Add budget rows of projects'),
  (9, 'DeleteProjectItemBudgetAction', 'Delete budget rows of projects'),
  (10, 'NewProjectItemAction', 'Add items of projects'),
  (11, 'ViewProjectItemAction', 'View items of projects'),
  (12, 'DeleteProjectItemAction', 'Delete items of projects'),
  (13, 'NewProjectVariationAction', 'Add variations of projects'),
  (14, 'DeleteProjectVariationAction', 'Delete variations of projects'),
  (15, 'NewProjectVariationBudgetAction', 'Add budget rows of variations'),
  (16, 'DeleteProjectVariationBudgetAction', 'Delete budget rows of variations'),
  (17, 'NewProjectVariationItemAction', 'Add items of variations'),
  (18, 'ViewProjectVariationItemAction', 'View items of variations'),
  (19, 'DeleteProjectVariationItemAction', 'Delete items of variations'),
  (20, 'AddSubProjectAction', 'Attach sub-projects'),
  (21, 'RemoveSubProjectAction', 'Detach sub-projects'),
  (22, 'OpenProjectAction', 'Open a sub-project'),
  (23, 'CreateJobForProjectItemAction', 'Raise jobs from project items'),
  (24, 'CreateJobForProjectVariationItemAction', 'Raise jobs from variation items'),
  (25, 'OpenJobAction', 'Open the job of a project item'),
  (26, 'OpenVariationJobAction', 'Open the job of a variation item'),
  (27, 'OpenIssuedToCompanyAction', 'Open the supplier of a project item'),
  (28, 'OpenVariationIssuedToCompanyAction', 'Open the supplier of a variation item')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Project Details', 'Project_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Project Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Project Name', 'ProjectName', 'string'),
             (2, 'Project ID', 'ProjectID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;

-- The procedures whose rows the form edits in place, and their tables.
INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('ProjectItem_Details', 'ProjectItem'), ('ProjectItem_Details_ProjectItemID', 'ProjectItem')
ON CONFLICT ("ProcedureName") DO UPDATE SET "BaseTable" = EXCLUDED."BaseTable";

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('ProjectBudget_Details_ByProjectID', 'ProjectBudget'),
       ('ProjectBudget_VariationDetails_ByProjectVariationID', 'ProjectBudget')
ON CONFLICT ("ProcedureName") DO UPDATE SET "BaseTable" = EXCLUDED."BaseTable";
