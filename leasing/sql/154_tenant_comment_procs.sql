-- ---------------------------------------------------------------------------
-- The comments of assisted-living tenants and dwellings: the comment table
-- is shared by every form that keeps comments, and a right to comment on
-- another form's records is no right to these (the comment routes of the
-- two forms see to that, as they do for every form). A comment here is
-- written only by its author.
-- ---------------------------------------------------------------------------

-- The assisted-living form a comment belongs to by its "TypeID"; null for
-- a comment of any other form.
CREATE OR REPLACE FUNCTION "ALComment_FormOf"(
  "TypeID" integer)
RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT v.form::varchar
  FROM public."sa_SearchForm" f
  JOIN (VALUES ('AL Tenant', 'TALTenantFrm'), ('AL Site Property', 'TALSitePropertyFrm')) AS v(caption, form)
    ON v.caption = f."FormCaption"
  WHERE f."FormID" = "ALComment_FormOf"."TypeID"
$$;

COMMENT ON FUNCTION "ALComment_FormOf"(integer) IS
  'The assisted-living form class a comment belongs to, null for other forms'' comments.';

CREATE OR REPLACE FUNCTION "ALComment_Check"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  old_form varchar;
  new_form varchar;
  own integer;
BEGIN
  IF pg_trigger_depth() > 1
     OR pg_has_role(current_user,
          (SELECT s.relowner FROM pg_class s WHERE s.oid = 'public."sa_Session"'::regclass), 'USAGE') THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  IF TG_OP <> 'INSERT' THEN
    old_form := public."ALComment_FormOf"(OLD."TypeID");
  END IF;
  IF TG_OP <> 'DELETE' THEN
    new_form := public."ALComment_FormOf"(NEW."TypeID");
  END IF;
  IF old_form IS NULL AND new_form IS NULL THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  own := public."JobComment_SessionContactID"();
  IF old_form IS NOT NULL AND (own IS NULL OR OLD."CompanyContactID" IS DISTINCT FROM own) THEN
    RAISE EXCEPTION 'Only the author of a comment may change or delete it.' USING ERRCODE = '42501';
  END IF;
  IF new_form IS NOT NULL AND (own IS NULL OR NEW."CompanyContactID" IS DISTINCT FROM own) THEN
    RAISE EXCEPTION 'A comment is signed with the contact of the login that writes it.' USING ERRCODE = '42501';
  END IF;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;

COMMENT ON FUNCTION "ALComment_Check"() IS
  'Refuses a change of an assisted-living comment by anyone but its author.';

DROP TRIGGER IF EXISTS "ALComment_Check" ON "Comment";
CREATE TRIGGER "ALComment_Check" BEFORE INSERT OR UPDATE OR DELETE ON "Comment"
  FOR EACH ROW EXECUTE FUNCTION "ALComment_Check"();
