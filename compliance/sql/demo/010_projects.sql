-- ---------------------------------------------------------------------------
-- Demonstration projects: a refurbishment of the Civic Centre for
-- Harbourside Council, with a comment, and a fit-out of its library under it
-- ---------------------------------------------------------------------------

INSERT INTO "LU_ProjectStatus" ("ProjectStatusID", "ProjectStatusDesc") VALUES
  (1, 'Proposed'), (2, 'Approved'), (3, 'In Progress'), (4, 'Completed'), (5, 'Cancelled')
ON CONFLICT ("ProjectStatusID") DO NOTHING;

INSERT INTO "LU_ProjectGroup" ("ProjectGroupID", "ProjectGroupDesc") VALUES
  (1, 'Demolition'), (2, 'Services'), (3, 'Finishes')
ON CONFLICT ("ProjectGroupID") DO NOTHING;

INSERT INTO "LU_ApprovalType" ("ApprovalTypeID", "ApprovalTypeDesc") VALUES
  (1, 'Verbal'), (2, 'Written'), (3, 'Purchase Order')
ON CONFLICT ("ApprovalTypeID") DO NOTHING;

INSERT INTO "Project" ("ProjectID", "ProjectName", "ProjectStatusID", "ProjectLeaderContactID", "ProjectDesc",
                       "SiteID", "SiteBuildingID", "Location", "Budget", "ChargeBudget", "ClientCompanyID",
                       "ClientContactID", "ServiceTypeID", "StartDate", "TargetCompletedDate", "ApprovalTypeID")
VALUES
  (1, 'Civic Centre refurbishment', 3, 1, 'Refurbishing the council chambers and the administration block.',
   1, 1, 'Levels 1 and 2', 250000, 275000, 1, 21, 2, localtimestamp - interval '30 days',
   localtimestamp + interval '90 days', 2),
  (2, 'Library fit-out', 2, 2, 'New shelving, lighting and power in the main library.',
   2, 3, 'Ground floor', 80000, 88000, 1, 21, 2, localtimestamp - interval '10 days',
   localtimestamp + interval '60 days', 2)
ON CONFLICT ("ProjectID") DO NOTHING;

UPDATE "Project" SET "ParentID" = 1 WHERE "ProjectID" = 2 AND "ParentID" IS NULL;

INSERT INTO "ProjectComment" ("ProjectCommentID", "ProjectID", "Comment", "CommentDate", "CompanyContactID") VALUES
  (1, 1, 'Council chambers closed for works from next month.', localtimestamp - interval '5 days', 1)
ON CONFLICT ("ProjectCommentID") DO NOTHING;
