-- ---------------------------------------------------------------------------
-- Logging a session in again after the server lost it
-- ---------------------------------------------------------------------------

-- A login lives in its server session: a restarted server or a dropped
-- connection ends it. At login the program is given a random token with
-- which a new session of the same program logs in again as the same user
-- without asking for the password. Only the token's hash is kept, so this
-- table gives nobody a way in; a token ends at its expiry, at the next login
-- or change of user, and when the program ends.
CREATE TABLE "sa_ResumeToken" (
  "TokenHash" bytea PRIMARY KEY,
  "UserID" bigint NOT NULL REFERENCES "sa_User" ON DELETE CASCADE,
  "Issued" timestamptz NOT NULL DEFAULT clock_timestamp(),
  "Expires" timestamptz NOT NULL
);

CREATE INDEX "sa_ResumeToken_Expires" ON "sa_ResumeToken" ("Expires");

COMMENT ON TABLE "sa_ResumeToken" IS
  'Hashes of the tokens with which a program logs its user in again on a new server session.';

REVOKE ALL ON "sa_ResumeToken" FROM PUBLIC;
