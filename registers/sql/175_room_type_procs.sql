-- ---------------------------------------------------------------------------
-- The room type form: the record and its search
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('RoomType_Detail_ByRoomTypeID', '"LU_RoomType"', 'RoomTypeID');

CREATE OR REPLACE FUNCTION "RoomType_Search"(
  "Page" integer, "PageCount" integer, "RecordCount" integer, "MaxRecords" integer,
  "UserID" bigint, "InActive" boolean,
  "Field1" varchar, "Field1Value1" varchar, "Field1Value2" varchar, "Field1Condition" varchar,
  "Field2" varchar, "Field2Value1" varchar, "Field2Value2" varchar, "Field2Condition" varchar,
  "Field3" varchar, "Field3Value1" varchar, "Field3Value2" varchar, "Field3Condition" varchar)
RETURNS SETOF "RoomTypeSearch"
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  RETURN QUERY
  SELECT * FROM "sa_Search_Rows"(NULL::"RoomTypeSearch", 'Room Type', ARRAY['RoomTypeDesc', 'RoomTypeID'],
    "RoomType_Search"."Field1", "RoomType_Search"."Field1Value1",
    "RoomType_Search"."Field1Value2", "RoomType_Search"."Field1Condition",
    "RoomType_Search"."Field2", "RoomType_Search"."Field2Value1",
    "RoomType_Search"."Field2Value2", "RoomType_Search"."Field2Condition",
    "RoomType_Search"."Field3", "RoomType_Search"."Field3Value1",
    "RoomType_Search"."Field3Value2", "RoomType_Search"."Field3Condition",
    "RoomType_Search"."InActive");
END
$$;

COMMENT ON FUNCTION "RoomType_Search"(integer, integer, integer, integer, bigint, boolean,
  varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar) IS
  'The room type form''s search: room types matching up to three filters, by description.';
