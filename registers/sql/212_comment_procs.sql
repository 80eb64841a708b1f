-- ---------------------------------------------------------------------------
-- Comments of records
-- ---------------------------------------------------------------------------

-- The comments of one record of the form whose search definition has the
-- caption, newest first, with their authors' names.
CREATE OR REPLACE FUNCTION "Comment_GetDetails_ByPrimaryID"(
  "SearchCaption" varchar,
  "PrimaryID" bigint)
RETURNS TABLE ("CommentID" integer, "TypeID" integer, "PrimaryID" bigint, "CommentDate" timestamp,
               "Comment" text, "CompanyContactID" integer, "CommentTypeID" integer, "Important" boolean,
               "xCompanyContact" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT m."CommentID", m."TypeID", m."PrimaryID", m."CommentDate", m."Comment", m."CompanyContactID",
         m."CommentTypeID", m."Important", a."C_ContactName"::varchar
  FROM "Comment" m
  JOIN "sa_SearchForm" f ON f."FormID" = m."TypeID"
  LEFT JOIN "CompanyContact" a ON a."CompanyContactID" = m."CompanyContactID"
  WHERE f."FormCaption" = "Comment_GetDetails_ByPrimaryID"."SearchCaption"
    AND m."PrimaryID" = "Comment_GetDetails_ByPrimaryID"."PrimaryID"
  ORDER BY m."CommentDate" DESC, m."CommentID" DESC
$$;

COMMENT ON FUNCTION "Comment_GetDetails_ByPrimaryID"(varchar, bigint) IS
  'The comments of a record of a form, newest first, with their authors.';
