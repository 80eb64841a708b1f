-- Jobs once inserted with numbers of their own (the demonstration's
-- planned-maintenance jobs) could lie past the job counter, which would
-- then hand out a number already taken. The counter goes on after the
-- highest job; one already past it is left where it is.
SELECT setval(n."IDSequence",
              greatest(coalesce(pg_sequence_last_value(n."IDSequence"), 0), n."IDValue",
                       (SELECT max(j."JobID") FROM "Job" j)),
              true)
FROM "sa_NextID" n
WHERE n."IDName" = 'Job' AND n."IDSequence" IS NOT NULL
  AND (SELECT max(j."JobID") FROM "Job" j) > greatest(coalesce(pg_sequence_last_value(n."IDSequence"), 0),
                                                      n."IDValue");
UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(j."JobID") FROM "Job" j)
WHERE n."IDName" = 'Job' AND n."IDSequence" IS NULL AND n."IDValue" < (SELECT max(j."JobID") FROM "Job" j);
