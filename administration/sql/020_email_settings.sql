-- ---------------------------------------------------------------------------
-- The e-mail setting the sending service reads beside the options row: the
-- SMTP values copied from it by the settings dialog, the time zone mails are
-- dated in and the signature. The SMTP password is not kept here: it is a
-- secret program setting (section Email, name SMTPPassword).
-- ---------------------------------------------------------------------------

CREATE TABLE "sa_EmailSetting" (
  "EmailSettingID" integer PRIMARY KEY DEFAULT 1 CHECK ("EmailSettingID" = 1),
  "SMTPServer" varchar(255),
  "Username" varchar(255),
  "Domain" varchar(255),
  "Port" integer CHECK ("Port" BETWEEN 0 AND 65535),
  "From" varchar(255),
  "SSL" boolean NOT NULL DEFAULT false,
  "TimeZoneID" integer,
  "Signature" varchar(8000)
);

COMMENT ON TABLE "sa_EmailSetting" IS 'The one row of e-mail settings, edited by the administrators.';
