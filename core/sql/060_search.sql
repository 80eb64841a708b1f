-- ---------------------------------------------------------------------------
-- Search definitions of the record forms and the users' result layouts
-- ---------------------------------------------------------------------------

-- Contains conditions of the search procedures run on trigram indexes.
CREATE EXTENSION IF NOT EXISTS pg_trgm;

-- The fields a form's search panel offers. "ProcName" is what the search
-- procedure filters on: a column of the relation it searches, checked
-- against the catalogue before it is used. "GroupField", for a text that
-- the searched relation takes from a joined row (a job's client's name),
-- names its column holding that row's key: a starts-with search lists the
-- rows of one such row together, by the form's order, after the text.
CREATE TABLE "sa_SearchField" (
  "SearchID" bigint PRIMARY KEY,
  "FormID" integer NOT NULL REFERENCES "sa_SearchForm" ON DELETE CASCADE,
  "DisplayName" varchar(100) NOT NULL,
  "ProcName" varchar(128) NOT NULL,
  "FieldType" varchar(20) NOT NULL,
  "LookupProcName" varchar(128),
  "LookupField" varchar(128),
  "LookupSelected" varchar(1000),
  "SortOrder" integer NOT NULL DEFAULT 0,
  "GroupField" varchar(128),
  -- A field kept but no longer offered on the search panel.
  "InActive" boolean NOT NULL DEFAULT false,
  UNIQUE ("FormID", "ProcName")
);

COMMENT ON TABLE "sa_SearchField" IS
  'Search fields of a form: shown name, the column filtered, its type and lookup list.';

-- The result grid's columns as a user left them, per search form.
CREATE TABLE "sa_SearchSelectedString" (
  "UserID" bigint NOT NULL REFERENCES "sa_User" ON DELETE CASCADE,
  "FormID" integer NOT NULL REFERENCES "sa_SearchForm" ON DELETE CASCADE,
  "SelectedString" varchar(6000),
  PRIMARY KEY ("UserID", "FormID")
);

COMMENT ON TABLE "sa_SearchSelectedString" IS
  'Per user and search form: the result columns, one line each (field, width, caption, visible).';
