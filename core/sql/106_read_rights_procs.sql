-- ---------------------------------------------------------------------------
-- Tables read by the rights that change them
--
-- Money documents are read only by users who hold a right of a form that
-- shows them: the rights declared for changing the table. What other forms
-- show of them comes through functions of their own, which run as the
-- owner and return only that.
-- ---------------------------------------------------------------------------

-- Whether the session's user may read a table declared read by its rights:
-- a user holding one of the rights that change it, or one of the further
-- rights of the forms that show it.
CREATE OR REPLACE FUNCTION "sa_TableRights_MayRead"(
  "TableName" varchar(128))
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN EXISTS (SELECT 1 FROM public."sa_TableGuardRight" r
                 WHERE r."TableName" = "sa_TableRights_MayRead"."TableName"
                   AND public."sa_SessionHasRight"(r."FormName", r."ActionName"))
      OR EXISTS (SELECT 1 FROM public."sa_TableReadRight" r
                 WHERE r."TableName" = "sa_TableRights_MayRead"."TableName"
                   AND public."sa_SessionHasRight"(r."FormName", r."ActionName"));
END
$$;

COMMENT ON FUNCTION "sa_TableRights_MayRead"(varchar) IS
  'Whether the session''s user holds a right that changes the table or shows it, and so may read it.';

-- The same, answered when a query is planned, for the tables' row policies:
-- as "sa_LoggedInAtPlan", so that a search keeps its indexes and the policy
-- costs nothing per row. A plan keeps the answer it was made with. A session
-- that has not logged in reads no row, as of every table; the owner's own
-- sessions (the database tool, demonstration data) read every row through
-- the writer's functions, as they write them.
CREATE OR REPLACE FUNCTION "sa_MayReadAtPlan"(
  "TableName" varchar(128))
RETURNS boolean
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
SET search_path = public, pg_temp
AS $$
BEGIN
  IF pg_catalog.pg_has_role(session_user,
       (SELECT s.relowner FROM pg_catalog.pg_class s WHERE s.oid = 'public."sa_Session"'::regclass), 'USAGE') THEN
    RETURN true;
  END IF;
  IF NOT public."sa_LoggedIn"() THEN
    RETURN false;
  END IF;
  RETURN public."sa_TableRights_MayRead"("sa_MayReadAtPlan"."TableName");
END
$$;

COMMENT ON FUNCTION "sa_MayReadAtPlan"(varchar) IS
  'Whether the session''s user may read a table read by its rights, answered when a query is planned.';

-- Puts a table's reading under the rights that change it: a restrictive
-- policy for the client group, on top of its policy for logged-in sessions.
CREATE OR REPLACE FUNCTION "sa_Declare_TableReadByRights"(
  VARIADIC "TableNames" varchar(128)[])
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY "sa_Declare_TableReadByRights"."TableNames" LOOP
    IF NOT EXISTS (SELECT 1 FROM public."sa_TableGuard" g WHERE g."TableName" = t AND g."Guard" = 'rights') THEN
      RAISE EXCEPTION 'Table "%" is not declared changed by rights.', t;
    END IF;
    EXECUTE format('DROP POLICY IF EXISTS "sa_ReadByRights" ON public.%I', t);
    EXECUTE format('CREATE POLICY "sa_ReadByRights" ON public.%I AS RESTRICTIVE FOR SELECT TO tavimor_client '
                   'USING (public."sa_MayReadAtPlan"(%L))', t, t);
  END LOOP;
END
$$;

COMMENT ON FUNCTION "sa_Declare_TableReadByRights"(varchar[]) IS
  'Lets only users holding a right that changes the tables read them.';

-- Lets the users holding any one of a form's actions read a table read by
-- its rights, where the form shows the table's rows without changing them.
-- Call it once per form; every action must be one Security Maintenance
-- knows, so that a level can deny it.
CREATE OR REPLACE FUNCTION "sa_Declare_TableReaders"(
  "TableName" varchar(128),
  "FormName" varchar(200),
  VARIADIC "ActionNames" varchar(50)[])
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  unknown text;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM public."sa_TableGuard" g
                 WHERE g."TableName" = "sa_Declare_TableReaders"."TableName" AND g."Guard" = 'rights') THEN
    RAISE EXCEPTION 'Table "%" is not declared changed by rights.', "sa_Declare_TableReaders"."TableName";
  END IF;
  IF coalesce(cardinality("sa_Declare_TableReaders"."ActionNames"), 0) = 0 THEN
    RAISE EXCEPTION 'Readers of "%" are declared for form % without an action.', "sa_Declare_TableReaders"."TableName",
      "sa_Declare_TableReaders"."FormName";
  END IF;
  SELECT string_agg(a.name, ', ') INTO unknown
  FROM unnest("sa_Declare_TableReaders"."ActionNames") AS a(name)
  WHERE NOT EXISTS (SELECT 1 FROM public."sa_SecurityAction" s
                    WHERE s."FormName" = "sa_Declare_TableReaders"."FormName" AND s."ActionName" = a.name);
  IF unknown IS NOT NULL THEN
    RAISE EXCEPTION 'Readers of "%": form % has no action %.', "sa_Declare_TableReaders"."TableName",
      "sa_Declare_TableReaders"."FormName", unknown;
  END IF;
  INSERT INTO public."sa_TableReadRight" ("TableName", "FormName", "ActionName")
  SELECT "sa_Declare_TableReaders"."TableName", "sa_Declare_TableReaders"."FormName", a.name
  FROM unnest("sa_Declare_TableReaders"."ActionNames") AS a(name)
  ON CONFLICT DO NOTHING;
END
$$;

COMMENT ON FUNCTION "sa_Declare_TableReaders"(varchar, varchar, varchar[]) IS
  'Lets users holding any of the form''s actions read a table read by its rights.';
