-- ---------------------------------------------------------------------------
-- Login state of the users, and who is logged in on which server session
-- ---------------------------------------------------------------------------

-- Users log in by name without regard to case.
CREATE INDEX "sa_User_UserName_Lower" ON "sa_User" (lower("UserName"));

-- The user each server session has logged in as, keyed by its backend. A
-- backend's process id is reused once it ends, so its start time is kept too:
-- a row whose backend no longer runs speaks for nobody.
CREATE TABLE "sa_Session" (
  "BackendPID" integer PRIMARY KEY,
  "BackendStart" timestamptz NOT NULL,
  "UserID" bigint NOT NULL REFERENCES "sa_User" ON DELETE CASCADE,
  "UserName" varchar(200) NOT NULL,
  "LoginTime" timestamp NOT NULL DEFAULT localtimestamp
);

COMMENT ON TABLE "sa_Session" IS
  'The logged-in user of each server session; written only by the login functions.';

-- Clients reach both tables through the login functions only: no session may
-- register itself as someone else, and password hashes never leave the server.
REVOKE ALL ON "sa_Session" FROM PUBLIC;
REVOKE ALL ON "sa_User" FROM PUBLIC;
