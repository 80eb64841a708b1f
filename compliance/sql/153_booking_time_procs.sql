-- ---------------------------------------------------------------------------
-- The closed times of the booking calendar, edited in the application
-- settings
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('Booking_ClosedTimeDetails', '"BookingClosedTime"',
  ARRAY['CloseDate', 'StartTime', 'BookingClosedTimeID'],
  'The days and times no resource can be booked, by date.');
