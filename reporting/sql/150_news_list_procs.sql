-- ---------------------------------------------------------------------------
-- The news list of the logged-in user: reading it, marking items read and
-- removing items. Always the session's user; another user's key is refused.
-- ---------------------------------------------------------------------------

-- The session user, refusing a key given for anyone else.
CREATE OR REPLACE FUNCTION "NewsFeed_RequireOwnUser"(
  "UserID" bigint)
RETURNS bigint
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  own bigint := "sa_SessionUserID"();
BEGIN
  PERFORM "sa_RequireLogin"();
  IF own IS NULL OR own IS DISTINCT FROM coalesce("NewsFeed_RequireOwnUser"."UserID", own) THEN
    RAISE EXCEPTION 'The news list is only the logged-in user''s.' USING ERRCODE = '42501';
  END IF;
  RETURN own;
END
$$;

COMMENT ON FUNCTION "NewsFeed_RequireOwnUser"(bigint) IS 'The logged-in user; refuses another user''s key.';

-- The user's news items, newest first, without the ones they removed.
CREATE OR REPLACE FUNCTION "NewsFeed_GetArticle_ByUserID"(
  "UserID" bigint DEFAULT NULL)
RETURNS TABLE ("NewsFeedUserID" integer, "Read" boolean, "Title" varchar, "PublishDate" timestamp,
               "Description" text, "Link" varchar)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT n."NewsFeedID", r."NewsFeedID" IS NOT NULL, n."Title", n."PublishDate", n."Description", n."Link"
  FROM "NewsFeed" n
  CROSS JOIN "NewsFeed_RequireOwnUser"("NewsFeed_GetArticle_ByUserID"."UserID") me(id)
  LEFT JOIN "NewsFeedRead" r ON r."NewsFeedID" = n."NewsFeedID" AND r."UserID" = me.id
  WHERE NOT EXISTS (SELECT 1 FROM "NewsFeedRemoved" x WHERE x."NewsFeedID" = n."NewsFeedID" AND x."UserID" = me.id)
  ORDER BY n."PublishDate" DESC NULLS LAST, n."NewsFeedID" DESC
$$;

COMMENT ON FUNCTION "NewsFeed_GetArticle_ByUserID"(bigint) IS 'The logged-in user''s news items.';

-- Marks one of the user's news items read.
CREATE OR REPLACE FUNCTION "NewsFeed_MarkRead"(
  "NewsFeedUserID" integer)
RETURNS void
LANGUAGE sql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  INSERT INTO "NewsFeedRead" ("NewsFeedID", "UserID")
  SELECT n."NewsFeedID", "NewsFeed_RequireOwnUser"(NULL) FROM "NewsFeed" n
  WHERE n."NewsFeedID" = "NewsFeed_MarkRead"."NewsFeedUserID"
  ON CONFLICT DO NOTHING
$$;

COMMENT ON FUNCTION "NewsFeed_MarkRead"(integer) IS 'Marks a news item read for the logged-in user.';

-- Removes a news item from the user's list; it no longer counts as unread.
CREATE OR REPLACE FUNCTION "NewsFeed_DeleteUserNewsFeed"(
  "NewsFeedUserID" integer)
RETURNS void
LANGUAGE sql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT "NewsFeed_MarkRead"("NewsFeed_DeleteUserNewsFeed"."NewsFeedUserID");
  INSERT INTO "NewsFeedRemoved" ("NewsFeedID", "UserID")
  SELECT r."NewsFeedID", r."UserID" FROM "NewsFeedRead" r
  WHERE r."NewsFeedID" = "NewsFeed_DeleteUserNewsFeed"."NewsFeedUserID" AND r."UserID" = "sa_SessionUserID"()
  ON CONFLICT DO NOTHING
$$;

COMMENT ON FUNCTION "NewsFeed_DeleteUserNewsFeed"(integer) IS 'Removes a news item from the logged-in user''s list.';
