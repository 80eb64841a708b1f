-- ---------------------------------------------------------------------------
-- The maker's news: items downloaded once a day, and who has read which
-- ---------------------------------------------------------------------------

-- One row per news item. The same item sent again (same title and link) is
-- refreshed, not repeated: the link may be absent, so the uniqueness is on
-- the link with null taken as empty.
CREATE TABLE "NewsFeed" (
  "NewsFeedID" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  "Title" varchar(200) NOT NULL,
  "Link" varchar(1000),
  "Description" text,
  "PublishDate" timestamp,
  "LastSyncDate" timestamp NOT NULL DEFAULT localtimestamp
);

CREATE UNIQUE INDEX "NewsFeed_TitleLink" ON "NewsFeed" ("Title", (coalesce("Link", '')));

COMMENT ON TABLE "NewsFeed" IS 'News items of the maker''s feed, shared by all users.';

-- A row marks an item read by a user; no row means unread.
CREATE TABLE "NewsFeedRead" (
  "NewsFeedID" bigint NOT NULL REFERENCES "NewsFeed" ON DELETE CASCADE,
  "UserID" bigint NOT NULL REFERENCES "sa_User" ON DELETE CASCADE,
  "ReadDate" timestamp NOT NULL DEFAULT localtimestamp,
  PRIMARY KEY ("UserID", "NewsFeedID")
);

COMMENT ON TABLE "NewsFeedRead" IS 'The news items each user has read.';
