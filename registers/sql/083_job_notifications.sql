-- ---------------------------------------------------------------------------
-- Job notifications: the messages sent to a company about its jobs, with
-- their recipients and attached documents. The notifications sent about a
-- job are its queue: a row without a date sent waits for the mail sender,
-- one that failed keeps its error. The job, the status and the status's
-- notification a row names come later in the schema, and so do their keys.
-- ---------------------------------------------------------------------------

CREATE TABLE "JobNotification" (
  "JobNotificationID" bigint PRIMARY KEY,
  -- The job it is about; the jobs' table comes later in the schema.
  "JobID" bigint,
  -- The purchase order it sends to its supplier; that table comes later too.
  "PurchaseOrderID" bigint,
  "CompanyID" integer REFERENCES "Company" ON DELETE CASCADE,
  "DateSent" timestamp,
  "NotificationSubject" varchar(500),
  "NotificationMessage" text,
  "Error" text,
  -- The status that queued it, and the status's notification it was made from.
  "JobStatusID" integer,
  "JobStatusNotificationID" bigint,
  -- 0 TO, 1 CC, 2 BCC.
  "RecipientField" smallint NOT NULL DEFAULT 0,
  "HTMLMail" boolean NOT NULL DEFAULT false,
  "QueuedDate" timestamp,
  "ErrorDate" timestamp,
  -- A message is marked sending (by whom, when) before it goes out, then
  -- sent or failed. A failure is retried from "RetryDate" with a growing
  -- pause until its attempts run out; then it keeps its error and waits no
  -- more.
  "SendingDate" timestamptz,
  "SendingBy" varchar(200),
  "Attempts" integer NOT NULL DEFAULT 0,
  "RetryDate" timestamptz
);
CREATE INDEX "JobNotification_CompanyID" ON "JobNotification" ("CompanyID", "DateSent");
CREATE INDEX "JobNotification_JobID" ON "JobNotification" ("JobID");
CREATE INDEX "JobNotification_PurchaseOrderID" ON "JobNotification" ("PurchaseOrderID");
-- The mail sender's queue: what has neither been sent nor failed.
CREATE INDEX "JobNotification_Queue" ON "JobNotification" ("QueuedDate")
  WHERE "DateSent" IS NULL AND "ErrorDate" IS NULL;
CREATE INDEX "JobNotification_Sending" ON "JobNotification" ("JobNotificationID")
  WHERE "DateSent" IS NULL AND ("ErrorDate" IS NULL OR "RetryDate" IS NOT NULL);
COMMENT ON TABLE "JobNotification" IS 'A message sent to a company about a job.';

CREATE TABLE "JobNotificationRecipient" (
  "JobNotificationRecipientID" bigint PRIMARY KEY,
  "JobNotificationID" bigint NOT NULL REFERENCES "JobNotification" ON DELETE CASCADE,
  "CompanyContactID" integer REFERENCES "CompanyContact" ON DELETE SET NULL,
  "ContactName" varchar(101),
  "EmailAddress" varchar(100),
  "FaxNo" varchar(30),
  -- What the mail sender keeps of each recipient: one the mail server took
  -- (sent), refused for good (a 5xx answer: dropped, with its error) or
  -- refused for now (its error kept; the message goes out again to it
  -- alone). A message is sent when no recipient is left waiting.
  "DateSent" timestamptz,
  "Refused" boolean NOT NULL DEFAULT false,
  "Error" varchar(1000)
);
CREATE INDEX "JobNotificationRecipient_Notification" ON "JobNotificationRecipient" ("JobNotificationID");
COMMENT ON TABLE "JobNotificationRecipient" IS 'Who a job notification went to.';

CREATE TABLE "JobNotificationAttachment" (
  "JobNotificationAttachmentID" bigint PRIMARY KEY,
  "JobNotificationID" bigint NOT NULL REFERENCES "JobNotification" ON DELETE CASCADE,
  "DocumentID" bigint NOT NULL REFERENCES "Document" ON DELETE CASCADE
);
CREATE INDEX "JobNotificationAttachment_Notification" ON "JobNotificationAttachment" ("JobNotificationID");
COMMENT ON TABLE "JobNotificationAttachment" IS 'A document sent with a job notification.';
