-- ---------------------------------------------------------------------------
-- Demonstration e-mail templates and a signature picture.
-- ---------------------------------------------------------------------------

INSERT INTO "EmailTemplate" ("EmailTemplateID", "Name", "Subject", "Message") VALUES
  (1, 'Job issued', 'Job <<JobID>> issued to you',
   E'Hello,\n\nJob <<JobID>> has been issued to you:\n<<JobDesc>>\n\nRegards'),
  (2, 'Job completed', 'Job <<JobID>> completed',
   E'Hello,\n\nJob <<JobID>> is complete.\n\nRegards')
ON CONFLICT ("EmailTemplateID") DO NOTHING;

INSERT INTO "EmailResource" ("EmailResourceID", "ResourceName") VALUES (1, 'CompanyLogo')
ON CONFLICT ("EmailResourceID") DO NOTHING;
