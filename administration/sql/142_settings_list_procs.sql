-- ---------------------------------------------------------------------------
-- The settings dialog's lists: each record form with documents and its
-- default document category, the web portal's start pages and the mail
-- time zones.
-- ---------------------------------------------------------------------------

-- Every record form with documents and the category its document picker
-- and its attached reports start at (null: none chosen).
CREATE OR REPLACE FUNCTION "sa_SearchForm_GetFormWithDocument"()
RETURNS TABLE ("FormID" smallint, "FormCaption" varchar(255), "FormName" varchar(255), "DocumentCategoryID" bigint,
               "HasDocument" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT f."FormID", f."FormCaption", f."FormName", c."DocumentCategoryID", true
  FROM public."sa_DocumentForm" f
  LEFT JOIN public."sa_FormDocumentCategory" c ON c."FormName" = f."FormName"
  ORDER BY f."FormCaption"
$$;

COMMENT ON FUNCTION "sa_SearchForm_GetFormWithDocument"() IS
  'The record forms with documents, each with its default document category.';

-- Sets a form's default document category; null takes it away.
-- Administrators only, and only for a form with documents.
CREATE OR REPLACE FUNCTION "sa_SearchForm_SetDocumentCategory"(
  "FormName" varchar(255),
  "DocumentCategoryID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT coalesce(public."sa_SessionIsAdministrator"(), false) THEN
    RAISE EXCEPTION 'Only an administrator may change the settings of the whole program.' USING ERRCODE = '42501';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."sa_DocumentForm" f
                 WHERE f."FormName" = "sa_SearchForm_SetDocumentCategory"."FormName") THEN
    RAISE EXCEPTION 'The form % has no documents.', "sa_SearchForm_SetDocumentCategory"."FormName"
      USING ERRCODE = '22023';
  END IF;
  IF "sa_SearchForm_SetDocumentCategory"."DocumentCategoryID" IS NULL THEN
    DELETE FROM public."sa_FormDocumentCategory" c
    WHERE c."FormName" = "sa_SearchForm_SetDocumentCategory"."FormName";
  ELSE
    INSERT INTO public."sa_FormDocumentCategory" AS c ("FormName", "DocumentCategoryID")
    VALUES ("sa_SearchForm_SetDocumentCategory"."FormName", "sa_SearchForm_SetDocumentCategory"."DocumentCategoryID")
    ON CONFLICT ON CONSTRAINT "sa_FormDocumentCategory_pkey"
    DO UPDATE SET "DocumentCategoryID" = excluded."DocumentCategoryID";
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_SearchForm_SetDocumentCategory"(varchar, bigint) IS
  'Sets or clears the default document category of a form with documents; administrators only.';

SELECT "sa_Define_List"('LU_WebStartPage_All', '"LU_WebStartPage"', '{PageName}',
                        'Every page of the web portal one may start at, by name.');
SELECT "sa_Define_List"('LU_TimeZone_All', '"LU_TimeZone"', '{TimeZoneCaption}',
                        'Every time zone mails may be dated in, by caption.');
