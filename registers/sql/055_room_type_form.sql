-- ---------------------------------------------------------------------------
-- The room type form: its tables for validation, history and locks, its
-- commands for Security Maintenance, and its search
-- ---------------------------------------------------------------------------

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'LU_RoomType', 'Room Type'), (2, 'LU_RoomTypeField', 'Room Type Attribute'),
             (3, 'LU_RoomTypeFieldValue', 'Room Type Attribute Value')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TRoomTypeFrm', a.name, a.description
FROM (VALUES
  (1, 'NewRoomTypeAction', 'New room type'),
  (2, 'EditRoomTypeAction', 'Edit room type'),
  (3, 'SaveRoomTypeAction', 'Save room type'),
  (4, 'CancelRoomTypeAction', 'Cancel room type'),
  (5, 'AddFieldAction', 'Add attributes to a room type'),
  (6, 'RemoveFieldAction', 'Remove attributes of a room type'),
  (7, 'AddFieldValueAction', 'Add possible values of an attribute'),
  (8, 'RemoveFieldValueAction', 'Remove possible values of an attribute')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

-- Keys handed out later start above these.
UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

CREATE VIEW "RoomTypeSearch" AS
  SELECT t."RoomTypeID", t."RoomTypeDesc",
         (SELECT count(*) FROM "LU_RoomTypeField" f WHERE f."RoomTypeID" = t."RoomTypeID")::integer AS "Attributes",
         t."InActive"
  FROM "LU_RoomType" t;
COMMENT ON VIEW "RoomTypeSearch" IS 'Room types as the room type form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Room Type', 'RoomType_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Room Type'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Room Type', 'RoomTypeDesc', 'string'),
             (2, 'Room Type ID', 'RoomTypeID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
