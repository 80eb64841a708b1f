-- ---------------------------------------------------------------------------
-- News items a user removed from their own news list.
-- ---------------------------------------------------------------------------

CREATE TABLE "NewsFeedRemoved" (
  "NewsFeedID" bigint NOT NULL REFERENCES "NewsFeed" ON DELETE CASCADE,
  "UserID" bigint NOT NULL REFERENCES "sa_User" ON DELETE CASCADE,
  PRIMARY KEY ("UserID", "NewsFeedID")
);

COMMENT ON TABLE "NewsFeedRemoved" IS 'News items each user removed from their news list.';
