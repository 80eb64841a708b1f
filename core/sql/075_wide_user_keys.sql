-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the users
-- ---------------------------------------------------------------------------

-- A user's key comes from its key name, which goes past the integer range;
-- the user, its sessions, settings, rights, searches, history and news hold
-- it whole.

-- The row policy on the users names the key and does not let its type
-- change; it comes back with the security tables' functions.
DROP POLICY IF EXISTS "sa_User_Read" ON "sa_User";

ALTER TABLE "sa_User" ALTER COLUMN "UserID" TYPE bigint;
ALTER TABLE "sa_SecurityLevel" ALTER COLUMN "UserID" TYPE bigint;
ALTER TABLE "sa_ProgramSetting" ALTER COLUMN "UserID" TYPE bigint;
ALTER TABLE "sa_UserLoginHistory" ALTER COLUMN "UserID" TYPE bigint;
ALTER TABLE "sa_Session" ALTER COLUMN "UserID" TYPE bigint;
ALTER TABLE "NewsFeedRead" ALTER COLUMN "UserID" TYPE bigint;
ALTER TABLE "sa_SearchSelectedString" ALTER COLUMN "UserID" TYPE bigint;
ALTER TABLE "sa_SessionToken" ALTER COLUMN "UserID" TYPE bigint;
ALTER TABLE "sa_History" ALTER COLUMN "UserID" TYPE bigint;
ALTER TABLE "sa_ResumeToken" ALTER COLUMN "UserID" TYPE bigint;

-- The rows the users form reads and writes carry the key too.
ALTER TYPE "sa_User_SearchRow" ALTER ATTRIBUTE "UserID" TYPE bigint;
ALTER TYPE "sa_User_DetailsRow" ALTER ATTRIBUTE "UserID" TYPE bigint;
