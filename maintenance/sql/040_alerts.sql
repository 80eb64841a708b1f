-- ---------------------------------------------------------------------------
-- The alert list: what the server last found due, kind by kind, for the
-- alerts dialog. "Alert_GenerateList_All" fills it (the server agent once a
-- day, a user's Refresh at once); a job made from an alert is kept on it,
-- so that the alert is not offered again.
-- ---------------------------------------------------------------------------

CREATE TABLE "Alert" (
  "AlertID" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  -- 1 schedule month, 2 insurance policy, 3 contract near its finish,
  -- 23 training, 24 authorisation, 30 asset warranty; the lease (4 to 19) and booking (20 to 22) kinds
  -- are those of the alerts dialog.
  "AlertTypeID" smallint NOT NULL CHECK ("AlertTypeID" BETWEEN 1 AND 99),
  -- The record the alert is about: a schedule, policy, training, ...
  "AlertLinkID" bigint NOT NULL,
  -- The day the item falls due; for a schedule the first of its month.
  "AlertDate" date NOT NULL,
  "GeneratedDate" timestamp NOT NULL DEFAULT localtimestamp,
  -- The job made from the alert, once one is.
  "JobID" bigint REFERENCES "Job" ("JobID") ON DELETE SET NULL,
  UNIQUE ("AlertTypeID", "AlertLinkID", "AlertDate")
);
-- The open alerts of a kind in the order the lists page through them; the
-- one index of open alerts, also for those of a kind or of a kind by date,
-- so that the run writing a few hundred thousand keeps one, not two.
CREATE INDEX "Alert_OpenByDate" ON "Alert" ("AlertTypeID", "AlertDate", "AlertLinkID") WHERE "JobID" IS NULL;
COMMENT ON TABLE "Alert" IS 'An item the server found due: a schedule month, an expiring policy, training, ...';
