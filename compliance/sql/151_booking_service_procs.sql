-- ---------------------------------------------------------------------------
-- The booking service form: the service, its items and their attributes,
-- the lookups and the search
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('BookingService_Details_ByLUBookingServiceID', '"LU_BookingService"',
  'LUBookingServiceID');
SELECT "sa_Define_RowsByKey"('BookingService_ItemDetails_ByLUBookingServiceID', '"LU_BookingServiceItem"',
  'LUBookingServiceID', ARRAY['LUBookingServiceItemID'], 'The items of a booking service.');
SELECT "sa_Define_RowsByKey"('BookingService_ItemAttributes_ByLUBookingServiceItemID',
  '"LU_BookingServiceItemField"', 'LUBookingServiceItemID', ARRAY['LUBookingServiceItemFieldID'],
  'The attributes of a booking service item.');
SELECT "sa_Define_List"('LU_BookingServiceItem_List_All', '"LU_BookingServiceItem"',
  ARRAY['ItemName', 'LUBookingServiceItemID']);

SELECT "sa_Define_Search"('BookingService_Search', '"BookingServiceSearch"', 'Booking Service Details',
  ARRAY['BookingServiceDesc', 'LUBookingServiceID'],
  'The booking service form''s search: services matching up to three filters, by name.');
