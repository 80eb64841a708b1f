-- ---------------------------------------------------------------------------
-- Demonstration rows of the job form's smaller tabs: comments from the
-- people working on a few jobs, the training and certificates two jobs
-- require, and sub jobs of the first job. Keys come from sa_GetNextID, so
-- the form's new rows go on from them.
-- ---------------------------------------------------------------------------

INSERT INTO "JobComment" ("JobCommentID", "JobID", "CommentDate", "CompanyContactID", "Comment")
SELECT "sa_GetNextID"('JobComment'), j."JobID", j."ReceivedDate" + v.later, c."CompanyContactID", v.comment
FROM (VALUES (1001, 1, interval '2 hours', 'Tenant asked for the work to be done before 10 am.'),
             (1001, 2, interval '1 day', 'Access card collected from reception.'),
             (1002, 1, interval '3 hours', 'Quote requested from two contractors.'),
             (1004, 3, interval '1 day 4 hours', 'Parts on order; back in on Thursday.'))
     AS v(job, contact_rank, later, comment)
JOIN "Job" j ON j."JobID" = v.job
JOIN LATERAL (SELECT x."CompanyContactID" FROM "CompanyContact" x
              ORDER BY x."CompanyContactID" OFFSET v.contact_rank - 1 LIMIT 1) c ON true
WHERE NOT EXISTS (SELECT 1 FROM "JobComment" m WHERE m."JobID" = v.job AND m."Comment" = v.comment);

INSERT INTO "JobTraining" ("JobTrainingID", "JobID", "TrainingID")
SELECT "sa_GetNextID"('JobTraining'), v.job, v.training
FROM (VALUES (1001, 1), (1001, 3), (1004, 2)) AS v(job, training)
WHERE EXISTS (SELECT 1 FROM "Job" j WHERE j."JobID" = v.job)
  AND EXISTS (SELECT 1 FROM "Training" t WHERE t."TrainingID" = v.training)
  AND NOT EXISTS (SELECT 1 FROM "JobTraining" r WHERE r."JobID" = v.job AND r."TrainingID" = v.training);

INSERT INTO "JobCertificate" ("JobCertificateID", "JobID", "CertificateID")
SELECT "sa_GetNextID"('JobCertificate'), v.job, v.certificate
FROM (VALUES (1001, 4), (1004, 1)) AS v(job, certificate)
WHERE EXISTS (SELECT 1 FROM "Job" j WHERE j."JobID" = v.job)
  AND EXISTS (SELECT 1 FROM "LU_Certificate" t WHERE t."CertificateID" = v.certificate)
  AND NOT EXISTS (SELECT 1 FROM "JobCertificate" r WHERE r."JobID" = v.job AND r."CertificateID" = v.certificate);

-- Follow-up work raised from the first job.
UPDATE "Job" j SET "ParentID" = 1001
WHERE j."JobID" IN (1013, 1025) AND j."ParentID" IS NULL AND EXISTS (SELECT 1 FROM "Job" p WHERE p."JobID" = 1001);
