-- The review statuses, the validation and posting entries of the reviews',
-- options', securities', tasks' and sub-leases' tables and their commands'
-- rights, for databases made before them (a new database has them from the
-- tables' files).

INSERT INTO "LU_ReviewStatus" ("ReviewStatusID", "ReviewStatusDesc") VALUES
  (1, 'Current'), (2, 'Completed'), (3, 'Pending')
ON CONFLICT ("ReviewStatusID") DO NOTHING;

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable") VALUES
  ('Lease_Review_ByLeaseID', 'LeaseReview'), ('Lease_ReviewCharge_ByLeaseReviewID', 'LeaseReviewCharge')
ON CONFLICT DO NOTHING;

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'LeaseReview', 'Lease Review'), (2, 'LeaseReviewCharge', 'Lease Review Charge'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TLeaseFrm', a.name, a.description
FROM (VALUES
  (1, 'AddReviewAction', 'Add a review to a lease'),
  (2, 'DeleteReviewAction', 'Delete a review of a lease')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable") VALUES
  ('Lease_Option_ByLeaseID', 'LeaseOption')
ON CONFLICT DO NOTHING;

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'LeaseSecurity', 'Lease Security'), (2, 'LeaseOption', 'Lease Option'),
             (3, 'LeaseTask', 'Lease Task'), (4, 'SubLease', 'Sub Lease'), (5, 'SubLeaseComment', 'Sub Lease Comment'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

-- The commands of the lease form's securities, options, tasks and
-- sub-leases, whose rights are kept per security level.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TLeaseFrm', a.name, a.description
FROM (VALUES
  (1, 'AddSecurityAction', 'Add a security to a lease'),
  (2, 'DeleteSecurityAction', 'Delete a security of a lease'),
  (3, 'AddOptionAction', 'Add an option to a lease'),
  (4, 'DeleteOptionAction', 'Delete an option of a lease'),
  (5, 'PopulateReviewAction', 'Create the reviews of an option''s term'),
  (6, 'AddTaskAction', 'Add a task to a lease'),
  (7, 'DeleteTaskAction', 'Delete a task of a lease'),
  (8, 'AddSubLeaseAction', 'Add a sub-lease to a lease'),
  (9, 'DeleteSubLeaseAction', 'Delete a sub-lease of a lease'),
  (10, 'AddSubLeaseCommentAction', 'Add a comment to a sub-lease'),
  (11, 'DeleteSubLeaseCommentAction', 'Delete a comment of a sub-lease')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
