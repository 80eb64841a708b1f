-- ---------------------------------------------------------------------------
-- Settings and program options
-- ---------------------------------------------------------------------------

-- Reading returns the stored text in "SettingValue" (null when there is
-- none); writing stores "SettingValue", creating or replacing it.
CREATE OR REPLACE FUNCTION "sa_ProgramSettings"(
  "SectionName" varchar(50),
  "SettingName" varchar(50),
  "SettingValue" INOUT varchar(1000) DEFAULT NULL,
  "UserID" integer DEFAULT 1,
  "Reading" boolean DEFAULT true)
LANGUAGE plpgsql VOLATILE
AS $$
#variable_conflict use_column
BEGIN
  IF coalesce("sa_ProgramSettings"."Reading", true) THEN
    SELECT s."SettingValue" INTO "sa_ProgramSettings"."SettingValue"
    FROM "sa_ProgramSetting" s
    WHERE s."SectionName" = "sa_ProgramSettings"."SectionName"
      AND s."SettingName" = "sa_ProgramSettings"."SettingName"
      AND s."UserID" = "sa_ProgramSettings"."UserID";
  ELSE
    INSERT INTO "sa_ProgramSetting" AS s ("SectionName", "SettingName", "UserID", "SettingValue")
    VALUES ("sa_ProgramSettings"."SectionName", "sa_ProgramSettings"."SettingName",
            "sa_ProgramSettings"."UserID", "sa_ProgramSettings"."SettingValue")
    ON CONFLICT ("SectionName", "SettingName", "UserID")
    DO UPDATE SET "SettingValue" = excluded."SettingValue";
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_ProgramSettings"(varchar, varchar, varchar, integer, boolean) IS
  'Reads or writes one setting of a section for a user (1: program-wide).';

-- The options row, edited in place by the settings dialog.
CREATE OR REPLACE FUNCTION "Plendrik_Details"()
RETURNS SETOF "Plendrik"
LANGUAGE sql STABLE
AS $$
  SELECT * FROM "Plendrik" p WHERE p."PlendrikID" = 1
$$;

COMMENT ON FUNCTION "Plendrik_Details"() IS 'The single row of program options.';
