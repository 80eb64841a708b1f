-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the users of the reports and the news
-- ---------------------------------------------------------------------------

-- Users' keys are bigint; the reports a user hides and the news items a
-- user removed hold the user's key whole.
ALTER TABLE "sa_ReportHidden" ALTER COLUMN "UserID" TYPE bigint;
ALTER TABLE "NewsFeedRemoved" ALTER COLUMN "UserID" TYPE bigint;
