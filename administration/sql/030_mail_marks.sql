-- ---------------------------------------------------------------------------
-- What the mail sender keeps of each recipient of a job notification: one
-- the mail server took (sent), refused for good (a 5xx answer: dropped, with
-- its error) or refused for now (its error kept; the message goes out again
-- to it alone). A message is sent when no recipient is left waiting.
-- ---------------------------------------------------------------------------

ALTER TABLE "JobNotificationRecipient"
  ADD COLUMN "DateSent" timestamptz,
  ADD COLUMN "Refused" boolean NOT NULL DEFAULT false,
  ADD COLUMN "Error" varchar(1000);

-- A report run's remark (merge fields its template names but nothing
-- fills), kept apart from its result, which is written again whenever one
-- of its mails goes out or fails later.
ALTER TABLE "sa_ReportScheduleRun"
  ADD COLUMN "Note" varchar(2000);
