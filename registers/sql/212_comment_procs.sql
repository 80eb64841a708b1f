-- ---------------------------------------------------------------------------
-- Comments of records
-- ---------------------------------------------------------------------------

-- The comment types, inactive ones too, by name.
SELECT "sa_Define_List"('LU_CommentType_All', '"LU_CommentType"', '{CommentTypeDesc,CommentTypeID}');

-- The comments of one record of the form whose search definition has the
-- caption, newest first, with their authors' names: of one author and of
-- one comment type where these are given (null: any).
CREATE OR REPLACE FUNCTION "Comment_GetDetails_ByFilter"(
  "SearchCaption" varchar,
  "PrimaryID" bigint,
  "CompanyContactID" integer DEFAULT NULL,
  "CommentTypeID" integer DEFAULT NULL)
RETURNS TABLE ("CommentID" integer, "TypeID" integer, "PrimaryID" bigint, "CommentDate" timestamp,
               "Comment" text, "CompanyContactID" integer, "CommentTypeID" integer, "Important" boolean,
               "xCompanyContact" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT m."CommentID", m."TypeID", m."PrimaryID", m."CommentDate", m."Comment", m."CompanyContactID",
         m."CommentTypeID", m."Important", a."C_ContactName"::varchar
  FROM public."Comment" m
  JOIN public."sa_SearchForm" f ON f."FormID" = m."TypeID"
  LEFT JOIN public."CompanyContact" a ON a."CompanyContactID" = m."CompanyContactID"
  WHERE f."FormCaption" = "Comment_GetDetails_ByFilter"."SearchCaption"
    AND m."PrimaryID" = "Comment_GetDetails_ByFilter"."PrimaryID"
    AND ("Comment_GetDetails_ByFilter"."CompanyContactID" IS NULL
         OR m."CompanyContactID" = "Comment_GetDetails_ByFilter"."CompanyContactID")
    AND ("Comment_GetDetails_ByFilter"."CommentTypeID" IS NULL
         OR m."CommentTypeID" = "Comment_GetDetails_ByFilter"."CommentTypeID")
  ORDER BY m."CommentDate" DESC, m."CommentID" DESC
$$;

COMMENT ON FUNCTION "Comment_GetDetails_ByFilter"(varchar, bigint, integer, integer) IS
  'The comments of a record of a form, newest first, with their authors; of one author and type when given.';

-- The comments of one record of the form whose search definition has the
-- caption, newest first, with their authors' names.
CREATE OR REPLACE FUNCTION "Comment_GetDetails_ByPrimaryID"(
  "SearchCaption" varchar,
  "PrimaryID" bigint)
RETURNS TABLE ("CommentID" integer, "TypeID" integer, "PrimaryID" bigint, "CommentDate" timestamp,
               "Comment" text, "CompanyContactID" integer, "CommentTypeID" integer, "Important" boolean,
               "xCompanyContact" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT * FROM public."Comment_GetDetails_ByFilter"("Comment_GetDetails_ByPrimaryID"."SearchCaption",
                                                     "Comment_GetDetails_ByPrimaryID"."PrimaryID", NULL, NULL)
$$;

COMMENT ON FUNCTION "Comment_GetDetails_ByPrimaryID"(varchar, bigint) IS
  'The comments of a record of a form, newest first, with their authors.';

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable") VALUES
  ('Comment_GetDetails_ByFilter', 'Comment')
ON CONFLICT ("ProcedureName") DO NOTHING;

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
