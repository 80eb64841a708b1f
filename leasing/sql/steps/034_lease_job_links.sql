-- The commands that open the jobs of a lease's reviews, options and tasks
-- and the documents of its reviews, securities, options and sub-leases,
-- whose rights are kept per security level, for databases made before
-- them (a new database has them from the options' file).

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TLeaseFrm', a.name, a.description
FROM (VALUES
  (1, 'OpenReviewJobAction', 'Open the job of a lease review'),
  (2, 'OpenReviewFeeJobAction', 'Open the fee job of a lease review'),
  (3, 'OpenOptionJobAction', 'Open the jobs of a lease option'),
  (4, 'OpenOptionFeeJobAction', 'Open the fee job of a lease option'),
  (5, 'OpenTaskJobAction', 'Open the job of a lease task'),
  (6, 'OpenReviewDocumentAction', 'Open a document of a lease review'),
  (7, 'OpenSecurityDocumentAction', 'Open a document of a lease security'),
  (8, 'OpenOptionDocumentAction', 'Open a document of a lease option'),
  (9, 'OpenSubLeaseDocumentDetailAction', 'Open a document of a sub-lease')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
