-- ---------------------------------------------------------------------------
-- News feed: storing downloaded items and counting a user's unread ones
-- ---------------------------------------------------------------------------

-- Stores one downloaded item, or refreshes the item with the same title and
-- link. A title longer than the column is cut rather than failing, so one
-- overlong item cannot stop every later download; a link that does not fit
-- is dropped because a cut address would lead somewhere else. Only web
-- addresses (http and https with a host) are kept: a link is opened on the
-- user's desktop, where another scheme could run a program or open a file.
CREATE OR REPLACE FUNCTION "NewsFeed_SyncNewsFeed"(
  "Title" varchar,
  "Link" varchar,
  "Description" text,
  "PublishDate" timestamp)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
-- The one exception to qualified parameters: the conflict target names the
-- unique index's columns, which cannot be qualified, and two of them share
-- the parameters' names.
#variable_conflict use_column
DECLARE
  item_title varchar(200) := left(coalesce(btrim("NewsFeed_SyncNewsFeed"."Title"), ''), 200);
  item_link varchar(1000) := CASE WHEN length(btrim("NewsFeed_SyncNewsFeed"."Link")) <= 1000
                                       AND btrim("NewsFeed_SyncNewsFeed"."Link") ~* '^https?://[^/?#@[:space:]]+([/?#][^[:space:]]*)?$'
                                  THEN btrim("NewsFeed_SyncNewsFeed"."Link") END;
BEGIN
  PERFORM "sa_RequireLogin"();
  -- Every user reads what is stored here: only a user who may open the
  -- news stores it (the owner's sessions, the database tool's, pass).
  IF NOT pg_has_role(session_user,
           (SELECT c.relowner FROM pg_class c WHERE c.oid = 'public."sa_Session"'::regclass), 'USAGE') THEN
    IF NOT "sa_SessionHasMainFrmRight"('OpenNewsFeedAction') THEN
      RAISE EXCEPTION 'You do not have the right to store news items.' USING ERRCODE = '42501';
    END IF;
  END IF;
  INSERT INTO "NewsFeed" AS n ("Title", "Link", "Description", "PublishDate")
  VALUES (item_title, item_link, "NewsFeed_SyncNewsFeed"."Description",
          "NewsFeed_SyncNewsFeed"."PublishDate")
  ON CONFLICT ("Title", (coalesce("Link", ''))) DO UPDATE
    SET "Description" = excluded."Description",
        "LastSyncDate" = localtimestamp;
END
$$;

COMMENT ON FUNCTION "NewsFeed_SyncNewsFeed"(varchar, varchar, text, timestamp) IS
  'Stores a news item of the feed, or refreshes the stored one with the same title and link.';

-- The number of items the session's user has not read. The count is always
-- that of the user logged in on this session: asking for another user fails.
CREATE OR REPLACE FUNCTION "NewsFeed_GetTotalUnread_ByUserID"(
  "UserID" bigint,
  INOUT "Total" integer DEFAULT NULL)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  session_user_id bigint := "sa_SessionUserID"();
BEGIN
  PERFORM "sa_RequireLogin"();
  IF session_user_id IS NULL
     OR session_user_id IS DISTINCT FROM coalesce("NewsFeed_GetTotalUnread_ByUserID"."UserID", session_user_id) THEN
    RAISE EXCEPTION 'Unread news can only be counted for the user logged in on this session.'
      USING ERRCODE = '42501';
  END IF;
  SELECT count(*)::integer INTO "NewsFeed_GetTotalUnread_ByUserID"."Total"
  FROM "NewsFeed" n
  WHERE NOT EXISTS (SELECT 1 FROM "NewsFeedRead" r
                    WHERE r."NewsFeedID" = n."NewsFeedID" AND r."UserID" = session_user_id);
END
$$;

COMMENT ON FUNCTION "NewsFeed_GetTotalUnread_ByUserID"(bigint, integer) IS
  'The number of news items the user logged in on this session has not read.';
