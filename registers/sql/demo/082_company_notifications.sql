-- ---------------------------------------------------------------------------
-- Demonstration data of the company form's Notifications page: messages
-- sent to the electrician (11) about its jobs, one of which failed
-- ---------------------------------------------------------------------------

INSERT INTO "JobNotification" ("JobNotificationID", "JobID", "CompanyID", "DateSent", "NotificationSubject",
                               "NotificationMessage", "Error") VALUES
  (1, NULL, 11, localtimestamp - interval '6 days', 'New job: lighting fault, level 2',
   'Please attend Summit Mall, level 2 east corridor: four downlights out. Access through the loading dock.', NULL),
  (2, NULL, 11, localtimestamp - interval '2 days', 'Job reminder: switchboard inspection',
   'The switchboard inspection at Harbourside Council chambers is due this week.', 'Mailbox unavailable')
ON CONFLICT DO NOTHING;

INSERT INTO "JobNotificationRecipient" ("JobNotificationRecipientID", "JobNotificationID", "ContactName",
                                        "EmailAddress", "FaxNo") VALUES
  (1, 1, 'Dispatch desk', 'dispatch@brightline.example', NULL),
  (2, 1, 'Site supervisor', 'supervisor@brightline.example', '02 9555 1199'),
  (3, 2, 'Dispatch desk', 'dispatch@brightline.example', NULL)
ON CONFLICT DO NOTHING;

INSERT INTO "JobNotificationAttachment" ("JobNotificationAttachmentID", "JobNotificationID", "DocumentID")
SELECT 1, 1, min(d."DocumentID") FROM "Document" d
HAVING min(d."DocumentID") IS NOT NULL
ON CONFLICT DO NOTHING;
