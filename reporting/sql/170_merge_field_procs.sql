-- ---------------------------------------------------------------------------
-- Merge fields: the lists of fields that texts filled by the server may
-- name, and the e-mail templates' own functions
-- ---------------------------------------------------------------------------

-- The columns of a table, in order, for the field lists; none while the
-- table does not exist (the subsystem that makes it is not installed). The
-- lock column of record forms is no field of the record.
CREATE OR REPLACE FUNCTION "sa_TableFieldList"(
  "TableName" text)
RETURNS TABLE ("FieldName" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT a.attname::varchar
  FROM pg_attribute a
  WHERE a.attrelid = to_regclass('public.' || quote_ident("sa_TableFieldList"."TableName"))
    AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'RecordLockedBy'
  ORDER BY a.attnum
$$;

COMMENT ON FUNCTION "sa_TableFieldList"(text) IS 'The columns of a table that merge placeholders may name.';

-- The job fields the server can merge into notification subjects and
-- messages.
CREATE OR REPLACE FUNCTION "Job_FieldList"()
RETURNS TABLE ("FieldName" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT f."FieldName" FROM "sa_TableFieldList"('Job') f
$$;

COMMENT ON FUNCTION "Job_FieldList"() IS 'The job fields merge placeholders may name.';

CREATE OR REPLACE FUNCTION "Schedule_FieldList"()
RETURNS TABLE ("FieldName" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT f."FieldName" FROM "sa_TableFieldList"('Schedule') f
$$;

COMMENT ON FUNCTION "Schedule_FieldList"() IS
  'The maintenance schedule fields a schedule''s job and invoice descriptions may name.';

CREATE OR REPLACE FUNCTION "Contract_FieldList"()
RETURNS TABLE ("FieldName" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT f."FieldName" FROM "sa_TableFieldList"('Contract') f
$$;

COMMENT ON FUNCTION "Contract_FieldList"() IS 'The contract fields a contract''s options may name.';

-- The fields an e-mail to a person may name from a table: its columns
-- without the keys (the record's own and those pointing at other records),
-- then for each key pointing at another record that record's name, as the
-- key's column without its trailing "ID", a dot and the first text column of
-- the table it points at ("ClientCompany.CompanyName" for "ClientCompanyID").
-- The merge resolves such a name along the same key.
CREATE OR REPLACE FUNCTION "sa_TableMergeFieldList"(
  "TableName" text)
RETURNS TABLE ("FieldName" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  WITH tbl AS (SELECT to_regclass('public.' || quote_ident("sa_TableMergeFieldList"."TableName")) AS oid),
  keys AS (
    SELECT a.attnum, a.attname, c.contype, c.confrelid
    FROM tbl
    JOIN pg_constraint c ON c.conrelid = tbl.oid AND c.contype IN ('p', 'f') AND cardinality(c.conkey) = 1
    JOIN pg_attribute a ON a.attrelid = tbl.oid AND a.attnum = c.conkey[1])
  SELECT f."FieldName" FROM (
    SELECT a.attname::varchar AS "FieldName", 0 AS part, a.attnum AS pos
    FROM tbl JOIN pg_attribute a ON a.attrelid = tbl.oid
    WHERE a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'RecordLockedBy'
      AND NOT EXISTS (SELECT 1 FROM keys k WHERE k.attnum = a.attnum)
    UNION ALL
    SELECT (regexp_replace(k.attname, 'ID$', '') || '.' || n.attname)::varchar, 1, k.attnum
    FROM keys k
    CROSS JOIN LATERAL (
      SELECT t.attname FROM pg_attribute t
      WHERE t.attrelid = k.confrelid AND t.attnum > 0 AND NOT t.attisdropped
        AND t.atttypid IN ('varchar'::regtype, 'text'::regtype, 'bpchar'::regtype)
        AND t.attname <> 'RecordLockedBy'
      ORDER BY t.attnum LIMIT 1) n
    WHERE k.contype = 'f') f
  ORDER BY f.part, f.pos
$$;

COMMENT ON FUNCTION "sa_TableMergeFieldList"(text) IS
  'The fields of a table an e-mail may name: its columns without keys, and the names of the records its keys point at.';

CREATE OR REPLACE FUNCTION "EmailTemplate_FieldList_ByEmailTemplateID"(
  "EmailTemplateID" integer)
RETURNS TABLE ("COLUMN_NAME" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT f."FieldName"
  FROM "EmailTemplate" t
  CROSS JOIN LATERAL "sa_TableMergeFieldList"(t."MergeTableName") f
  WHERE t."EmailTemplateID" = "EmailTemplate_FieldList_ByEmailTemplateID"."EmailTemplateID"
$$;

COMMENT ON FUNCTION "EmailTemplate_FieldList_ByEmailTemplateID"(integer) IS
  'The fields an e-mail template''s message may name: those of the table it is sent for, names for keys.';

CREATE OR REPLACE FUNCTION "Email_Resource_FieldList"()
RETURNS TABLE ("COLUMN_NAME" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT r."ResourceName" FROM "EmailResource" r ORDER BY r."ResourceName"
$$;

COMMENT ON FUNCTION "Email_Resource_FieldList"() IS 'The pictures an e-mail signature may show, by name.';

-- ===========================================================================
-- E-mail templates
-- ===========================================================================

SELECT "sa_Define_List"('EmailTemplate_List_All', '"EmailTemplate"', ARRAY['Name', 'EmailTemplateID'],
                        'Every e-mail template, edited in place by the template editor.');

CREATE OR REPLACE FUNCTION "EmailTemplate_GetAttachment_ByEmailTemplateID"(
  "EmailTemplateID" integer)
RETURNS TABLE ("EmailTemplateAttachmentID" bigint, "DocumentID" bigint, "DocumentName" varchar,
               "DocumentCategoryDesc" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT a."EmailTemplateAttachmentID", d."DocumentID", d."DocumentName", c."DocumentCategoryDesc"
  FROM "EmailTemplateAttachment" a
  JOIN "Document" d ON d."DocumentID" = a."DocumentID"
  LEFT JOIN "LU_DocumentCategory" c ON c."DocumentCategoryID" = d."DocumentCategoryID"
  WHERE a."EmailTemplateID" = "EmailTemplate_GetAttachment_ByEmailTemplateID"."EmailTemplateID"
  ORDER BY a."EmailTemplateAttachmentID"
$$;

COMMENT ON FUNCTION "EmailTemplate_GetAttachment_ByEmailTemplateID"(integer) IS
  'The documents sent with an e-mail template, with their categories.';

CREATE OR REPLACE FUNCTION "EmailTemplate_AddAttachment"(
  "EmailTemplateID" integer,
  "DocumentID" bigint)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  INSERT INTO "EmailTemplateAttachment" ("EmailTemplateID", "DocumentID")
  VALUES ("EmailTemplate_AddAttachment"."EmailTemplateID", "EmailTemplate_AddAttachment"."DocumentID")
$$;

COMMENT ON FUNCTION "EmailTemplate_AddAttachment"(integer, bigint) IS 'Attaches a stored document to a template.';

CREATE OR REPLACE FUNCTION "EmailTemplate_RemoveAttachment"(
  "EmailTemplateAttachmentID" bigint)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  DELETE FROM "EmailTemplateAttachment" a
  WHERE a."EmailTemplateAttachmentID" = "EmailTemplate_RemoveAttachment"."EmailTemplateAttachmentID"
$$;

COMMENT ON FUNCTION "EmailTemplate_RemoveAttachment"(bigint) IS 'Takes a document off a template.';

CREATE OR REPLACE FUNCTION "EmailTemplate_UpdateAttachment"(
  "EmailTemplateAttachmentID" bigint,
  "DocumentID" bigint)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  UPDATE "EmailTemplateAttachment" a SET "DocumentID" = "EmailTemplate_UpdateAttachment"."DocumentID"
  WHERE a."EmailTemplateAttachmentID" = "EmailTemplate_UpdateAttachment"."EmailTemplateAttachmentID"
$$;

COMMENT ON FUNCTION "EmailTemplate_UpdateAttachment"(bigint, bigint) IS
  'Puts another stored document in place of a template''s attachment.';
