-- ---------------------------------------------------------------------------
-- The size limit of free texts (notes, descriptions, messages)
--
-- A text column without a length of its own is checked against the
-- program-wide setting Application/MaxTextSize (kilobytes, default 1024).
-- The check constraints that call this function are made by
-- "sa_ValueChecks_Apply"(). It lives with the tables, not in a function
-- file: function files are dropped and made again on upgrade, and a check
-- constraint that uses a function would go with it.
-- ---------------------------------------------------------------------------

-- True when a text of Bytes bytes may be stored; refuses it with a message
-- saying so otherwise. The constraints call it only for texts over 4 KB, so
-- a setting below that limits nothing shorter.
CREATE OR REPLACE FUNCTION "sa_Text_WithinLimit"(
  "Bytes" bigint)
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  setting text;
  most bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT s."SettingValue" INTO setting FROM public."sa_ProgramSetting" s
  WHERE s."SectionName" = 'Application' AND s."SettingName" = 'MaxTextSize' AND s."UserID" = 1;
  most := coalesce(nullif(CASE WHEN btrim(setting) ~ '^[0-9]{1,9}$' THEN btrim(setting)::bigint END, 0), 1024) * 1024;
  IF "sa_Text_WithinLimit"."Bytes" > most THEN
    RAISE EXCEPTION 'This text is too long to be stored: it has % KB, and at most % KB are allowed.',
      ceil("sa_Text_WithinLimit"."Bytes" / 1024.0), most / 1024
      USING ERRCODE = 'string_data_right_truncation';
  END IF;
  RETURN true;
END
$$;

COMMENT ON FUNCTION "sa_Text_WithinLimit"(bigint) IS
  'Refuses a free text longer than the setting Application/MaxTextSize (KB, default 1024).';
