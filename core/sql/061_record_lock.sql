-- ---------------------------------------------------------------------------
-- Record forms' own connections and who holds a record's edit lock
-- ---------------------------------------------------------------------------

-- A record form works on a connection of its own. That session is the same
-- user as the logged-in main session: the main session asks for a one-time
-- token, the form's session presents it, and only then is it registered as
-- that user, so the holder of an edit lock can be named to others. Tokens are
-- short-lived and used once.
CREATE TABLE "sa_SessionToken" (
  "Token" text PRIMARY KEY,
  "BackendPID" integer NOT NULL,
  "BackendStart" timestamptz NOT NULL,
  "UserID" bigint NOT NULL REFERENCES "sa_User" ON DELETE CASCADE,
  "Issued" timestamptz NOT NULL DEFAULT clock_timestamp()
);

COMMENT ON TABLE "sa_SessionToken" IS
  'One-time tokens with which a further connection joins a logged-in session''s user.';

REVOKE ALL ON "sa_SessionToken" FROM PUBLIC;
