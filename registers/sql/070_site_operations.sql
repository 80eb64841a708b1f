-- ---------------------------------------------------------------------------
-- The site's authorisations and service dates, and the spaces of the space
-- management product that sites, buildings, levels and rooms link to
-- ---------------------------------------------------------------------------

-- The kinds of authorisation (licence, induction, clearance) that working
-- at a site asks for. The kinds' list ("LU_AuthorisationType") is made by a
-- later file of this folder, so the type is not a foreign key here.
CREATE TABLE "SiteAuthorisation" (
  "SiteAuthorisationID" integer PRIMARY KEY,
  "SiteID" integer NOT NULL REFERENCES "Site" ON DELETE CASCADE,
  "AuthorisationTypeID" integer
);

CREATE INDEX "SiteAuthorisation_SiteID" ON "SiteAuthorisation" ("SiteID");

COMMENT ON TABLE "SiteAuthorisation" IS 'Kinds of authorisation a site requires.';

-- The days a site is serviced; a day appears once per site, so generating
-- a recurrence twice adds nothing.
CREATE TABLE "SiteScheduleDate" (
  "SiteScheduleDateID" bigint PRIMARY KEY,
  "SiteID" integer NOT NULL REFERENCES "Site" ON DELETE CASCADE,
  "ScheduleDate" date NOT NULL,
  CONSTRAINT "SiteScheduleDate_Day" UNIQUE ("SiteID", "ScheduleDate")
);

COMMENT ON TABLE "SiteScheduleDate" IS 'Service dates of a site.';

-- Spaces of the space management product, kept here by its link so that a
-- record can name one of them (the records' "VQNID").
CREATE TABLE "VQN_Space" (
  "SpaceID" integer PRIMARY KEY,
  "SpaceName" varchar(200) NOT NULL
);

COMMENT ON TABLE "VQN_Space" IS 'Spaces of the space management product that records may link to.';

-- ===========================================================================
-- What the framework needs of these tables
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'SiteAuthorisation', 'Site Authorisation'), (2, 'SiteScheduleDate', 'Site Schedule Date'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT coalesce((SELECT max(a."ActionID") FROM "sa_SecurityAction" a), 0) + v.n, 'TSiteDetailsFrm', v.name, v.description
FROM (VALUES (1, 'AddAuthorisationAction', 'Add authorisations a site requires'),
             (2, 'RemoveAuthorisationAction', 'Remove authorisations a site requires'),
             (3, 'NewScheduleDateAction', 'Generate service dates of a site'),
             (4, 'RemoveScheduleDateAction', 'Remove service dates of a site')) AS v(n, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
