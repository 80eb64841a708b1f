-- ---------------------------------------------------------------------------
-- Job notifications: the messages sent to a company about its jobs, with
-- their recipients and attached documents. A notification without a date
-- sent waits for the server's e-mail sending; one that failed keeps its
-- error.
-- ---------------------------------------------------------------------------

CREATE TABLE "JobNotification" (
  "JobNotificationID" bigint PRIMARY KEY,
  -- The job it is about; the jobs' table comes later in the schema.
  "JobID" bigint,
  "CompanyID" integer NOT NULL REFERENCES "Company" ON DELETE CASCADE,
  "DateSent" timestamp,
  "NotificationSubject" varchar(500),
  "NotificationMessage" text,
  "Error" text
);
CREATE INDEX "JobNotification_CompanyID" ON "JobNotification" ("CompanyID", "DateSent");
COMMENT ON TABLE "JobNotification" IS 'A message sent to a company about a job.';

CREATE TABLE "JobNotificationRecipient" (
  "JobNotificationRecipientID" bigint PRIMARY KEY,
  "JobNotificationID" bigint NOT NULL REFERENCES "JobNotification" ON DELETE CASCADE,
  "CompanyContactID" integer REFERENCES "CompanyContact" ON DELETE SET NULL,
  "ContactName" varchar(101),
  "EmailAddress" varchar(100),
  "FaxNo" varchar(30)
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
