-- ---------------------------------------------------------------------------
-- Program files of each published release, from which clients update
-- themselves when the database expects another version than theirs
-- ---------------------------------------------------------------------------

-- One row per file of a release. "Signature" is the publisher's Ed25519
-- signature over the file name, the version and the content together, so a
-- client installs a file only as the release and name it was signed for.
CREATE TABLE "sa_AutoUpdateFile" (
  "Version" varchar(10) NOT NULL,
  "Filename" varchar(100) NOT NULL,
  "FileContent" bytea NOT NULL,
  "Signature" bytea NOT NULL,
  "PublishedOn" timestamp NOT NULL DEFAULT localtimestamp,
  PRIMARY KEY ("Version", "Filename")
);

COMMENT ON TABLE "sa_AutoUpdateFile" IS
  'Signed program files of each published release, written by tavimor-db publish.';
