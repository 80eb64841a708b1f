-- ---------------------------------------------------------------------------
-- Comments of records
-- ---------------------------------------------------------------------------

-- The comments of one record of the form whose search definition has the
-- caption, newest first, with their authors' names.
CREATE OR REPLACE FUNCTION "Comment_GetDetails_ByPrimaryID"(
  "SearchCaption" varchar,
  "PrimaryID" bigint)
RETURNS TABLE ("CommentID" integer, "TypeID" integer, "PrimaryID" bigint, "CommentDate" timestamp,
               "Comment" text, "CompanyContactID" integer, "CommentTypeID" integer, "xCompanyContact" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT m."CommentID", m."TypeID", m."PrimaryID", m."CommentDate", m."Comment", m."CompanyContactID",
         m."CommentTypeID", a."C_ContactName"::varchar
  FROM "Comment" m
  JOIN "sa_SearchForm" f ON f."FormID" = m."TypeID"
  LEFT JOIN "CompanyContact" a ON a."CompanyContactID" = m."CompanyContactID"
  WHERE f."FormCaption" = "Comment_GetDetails_ByPrimaryID"."SearchCaption"
    AND m."PrimaryID" = "Comment_GetDetails_ByPrimaryID"."PrimaryID"
  ORDER BY m."CommentDate" DESC, m."CommentID" DESC
$$;

COMMENT ON FUNCTION "Comment_GetDetails_ByPrimaryID"(varchar, bigint) IS
  'The comments of a record of a form, newest first, with their authors.';

-- A form that keeps comments on its records changes, with its own rights,
-- only the comments of its records: those whose "TypeID" is its search
-- form's. Declared after the form's rights on "Comment".
CREATE OR REPLACE FUNCTION "Comment_Declare_Route"(
  "FormName" varchar(200),
  "FormCaption" varchar(255))
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  form_id integer := (SELECT f."FormID" FROM public."sa_SearchForm" f
                      WHERE f."FormCaption" = "Comment_Declare_Route"."FormCaption");
BEGIN
  IF form_id IS NULL THEN
    RAISE EXCEPTION 'There is no search form "%" for the comments of %.', "Comment_Declare_Route"."FormCaption",
      "Comment_Declare_Route"."FormName";
  END IF;
  PERFORM public."sa_Declare_TableRoute"('Comment', "Comment_Declare_Route"."FormName", 'TypeID',
    format('Only the comments of a %s record can be changed with its form''s rights.',
           "Comment_Declare_Route"."FormCaption"), form_id);
END
$$;

COMMENT ON FUNCTION "Comment_Declare_Route"(varchar, varchar) IS
  'Declares that a form''s rights change only the comments of its own records.';
