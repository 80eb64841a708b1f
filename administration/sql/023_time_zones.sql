-- ---------------------------------------------------------------------------
-- The time zones mails may be dated in ("Time Zone" of the e-mail settings,
-- "sa_EmailSetting"."TimeZoneID"). Each names the server's zone, so that the
-- sending service can use it as it is.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_TimeZone" (
  "TimeZoneID" integer PRIMARY KEY CHECK ("TimeZoneID" > 0),
  "TimeZoneName" varchar(64) NOT NULL UNIQUE CHECK ("TimeZoneName" ~ '^[A-Za-z][A-Za-z0-9_+/-]{0,63}$'),
  "TimeZoneCaption" varchar(100) NOT NULL CHECK (btrim("TimeZoneCaption") <> '')
);

COMMENT ON TABLE "LU_TimeZone" IS 'The time zones e-mails may be dated in, by the server''s zone names.';

INSERT INTO "LU_TimeZone" ("TimeZoneID", "TimeZoneName", "TimeZoneCaption") VALUES
  (1, 'UTC', 'Coordinated Universal Time'),
  (2, 'Australia/Perth', 'Perth'),
  (3, 'Australia/Darwin', 'Darwin'),
  (4, 'Australia/Adelaide', 'Adelaide'),
  (5, 'Australia/Brisbane', 'Brisbane'),
  (6, 'Australia/Sydney', 'Canberra, Melbourne, Sydney'),
  (7, 'Australia/Hobart', 'Hobart'),
  (8, 'Pacific/Auckland', 'Auckland, Wellington'),
  (9, 'Asia/Singapore', 'Kuala Lumpur, Singapore'),
  (10, 'Asia/Hong_Kong', 'Hong Kong'),
  (11, 'Asia/Tokyo', 'Tokyo'),
  (12, 'Asia/Kolkata', 'Chennai, Kolkata, Mumbai, New Delhi'),
  (13, 'Asia/Dubai', 'Abu Dhabi, Dubai'),
  (14, 'Europe/London', 'London, Dublin, Lisbon'),
  (15, 'Europe/Paris', 'Amsterdam, Berlin, Paris, Rome'),
  (16, 'Africa/Johannesburg', 'Johannesburg'),
  (17, 'America/New_York', 'Eastern Time (US and Canada)'),
  (18, 'America/Chicago', 'Central Time (US and Canada)'),
  (19, 'America/Denver', 'Mountain Time (US and Canada)'),
  (20, 'America/Los_Angeles', 'Pacific Time (US and Canada)');
