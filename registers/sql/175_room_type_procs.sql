-- ---------------------------------------------------------------------------
-- The room type form: the record and its search
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('RoomType_Detail_ByRoomTypeID', '"LU_RoomType"', 'RoomTypeID');

SELECT "sa_Define_Search"('RoomType_Search', '"RoomTypeSearch"', 'Room Type', ARRAY['RoomTypeDesc', 'RoomTypeID'],
  'The room type form''s search: room types matching up to three filters, by description.');
