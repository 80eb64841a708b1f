-- ---------------------------------------------------------------------------
-- Demonstration safety checklists: a hot-works permit check and a roof
-- access check; the first job types ask for the hot-works check, and two
-- jobs carry answered runs of it, one of them audited.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_SafetyCheckStatus" ("SafetyCheckStatusID", "SafetyCheckStatusDesc") VALUES
  (1, 'Started'), (2, 'Completed'), (3, 'Stopped')
ON CONFLICT ("SafetyCheckStatusID") DO NOTHING;

INSERT INTO "SafetyCheck" ("SafetyCheckID", "SafetyCheckName", "Description", "StopMessage") VALUES
  (1, 'Hot works', 'Before welding, cutting or grinding.', 'Stop work and call the site controller.'),
  (2, 'Roof access', 'Before anyone goes onto a roof.', 'Do not go onto the roof.')
ON CONFLICT ("SafetyCheckID") DO NOTHING;

INSERT INTO "SafetyCheckQuestion" ("SafetyCheckQuestionID", "SafetyCheckID", "Question", "OrderIndex",
                                   "YesRequireComment", "YesMustStop", "NoRequireComment", "NoMustStop") VALUES
  (1, 1, 'Is a hot works permit signed for this job?', 1, false, false, true, true),
  (2, 1, 'Is a fire extinguisher within reach?', 2, false, false, false, true),
  (3, 1, 'Are flammable materials cleared within 10 metres?', 3, false, false, true, false),
  (4, 1, 'Will a fire watch stay 30 minutes after the work?', 4, false, false, true, true),
  (5, 2, 'Is the roof anchor certified?', 1, false, false, false, true),
  (6, 2, 'Is the weather calm and dry?', 2, false, false, true, true)
ON CONFLICT ("SafetyCheckQuestionID") DO NOTHING;

UPDATE "SafetyCheckQuestion" SET "NoNextQuestionID" = 4
WHERE "SafetyCheckQuestionID" = 3 AND "NoNextQuestionID" IS NULL;

UPDATE "LU_JobType" SET "SafetyCheckID" = 1 WHERE "JobTypeID" = 1 AND "SafetyCheckID" IS NULL;

INSERT INTO "JobSafetyCheck" ("JobSafetyCheckID", "JobID", "SafetyCheckID", "StartedDate", "CompletedDate",
                              "TechnicianID", "StatusID")
SELECT v.id, v.job, 1, localtimestamp - v.days * interval '1 day',
       localtimestamp - v.days * interval '1 day' + interval '20 minutes', v.technician, v.status
FROM (VALUES (1, 1006, 11, 2, 2), (2, 1012, 23, 3, 3), (3, 1001, 2, 1, 1)) AS v(id, job, days, technician, status)
WHERE EXISTS (SELECT 1 FROM "Job" j WHERE j."JobID" = v.job)
ON CONFLICT ("JobSafetyCheckID") DO NOTHING;

INSERT INTO "JobSafetyCheckAnswer" ("JobSafetyCheckAnswerID", "JobSafetyCheckID", "SafetyCheckQuestionID", "Answer",
                                    "Comment", "EnteredDate")
SELECT v.id, v.run, v.question, v.answer, v.comment,
       (SELECT c."StartedDate" FROM "JobSafetyCheck" c WHERE c."JobSafetyCheckID" = v.run) + v.minute * interval '1 minute'
FROM (VALUES (1, 1, 1, 'Yes', NULL, 1), (2, 1, 2, 'Yes', NULL, 2), (3, 1, 3, 'Yes', NULL, 3),
             (4, 1, 4, 'Yes', NULL, 4), (5, 2, 1, 'Yes', NULL, 1), (6, 2, 2, 'No', 'Extinguisher out of date', 2),
             (7, 3, 1, 'Yes', NULL, 1)) AS v(id, run, question, answer, comment, minute)
WHERE EXISTS (SELECT 1 FROM "JobSafetyCheck" c WHERE c."JobSafetyCheckID" = v.run)
ON CONFLICT ("JobSafetyCheckAnswerID") DO NOTHING;

INSERT INTO "SafetyCheckAudit" ("SafetyCheckAuditID", "AuditDate", "AuditorID", "Description") VALUES
  (1, localtimestamp - interval '2 days', 1, 'Monthly review of hot works checks.')
ON CONFLICT ("SafetyCheckAuditID") DO NOTHING;

INSERT INTO "SafetyCheckAuditJob" ("SafetyCheckAuditJobID", "SafetyCheckAuditID", "JobSafetyCheckID", "Description")
SELECT 1, 1, 2, 'Stopped correctly; extinguisher replaced the next day.'
WHERE EXISTS (SELECT 1 FROM "JobSafetyCheck" c WHERE c."JobSafetyCheckID" = 2)
ON CONFLICT ("SafetyCheckAuditJobID") DO NOTHING;
