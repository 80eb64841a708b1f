-- ---------------------------------------------------------------------------
-- Demonstration booking services and bookings: catering and audio-visual
-- services offered by the rooms, and next week's bookings of the meeting
-- rooms and the hall, one of them weekly, the hall's waiting for approval.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_BookingService" ("LUBookingServiceID", "BookingServiceDesc", "FontColor") VALUES
  (1, 'Catering', 32768), (2, 'Audio Visual', 8388608)
ON CONFLICT ("LUBookingServiceID") DO NOTHING;

INSERT INTO "LU_BookingServiceItem" ("LUBookingServiceItemID", "LUBookingServiceID", "ItemName", "Cost", "NoticeDays")
VALUES (1, 1, 'Morning tea', 8.5, 2), (2, 1, 'Working lunch', 18.0, 3), (3, 2, 'Projector', 0, 1),
       (4, 2, 'Microphone', 0, 1)
ON CONFLICT ("LUBookingServiceItemID") DO NOTHING;

INSERT INTO "LU_BookingServiceItemField" ("LUBookingServiceItemFieldID", "LUBookingServiceItemID", "FieldName")
VALUES (1, 1, 'Dietary requirements'), (2, 2, 'Dietary requirements')
ON CONFLICT ("LUBookingServiceItemFieldID") DO NOTHING;

INSERT INTO "ResourceService" ("ResourceServiceID", "ResourceID", "LUBookingServiceID")
SELECT v.* FROM (VALUES (1, 1, 1), (2, 2, 1), (3, 3, 1), (4, 3, 2)) AS v
WHERE EXISTS (SELECT 1 FROM "Resource" r WHERE r."ResourceID" = v.column2)
ON CONFLICT ("ResourceServiceID") DO NOTHING;

-- Monday of next week at the hours given.
INSERT INTO "Booking" ("BookingID", "StartDate", "EndDate", "NumberOfUser", "Recurring", "RecurringInterval",
                       "RecurringDay", "Description", "BookingForID")
SELECT v.id, date_trunc('week', localtimestamp) + interval '7 days' + v.starts,
       date_trunc('week', localtimestamp) + interval '7 days' + v.ends, v.people, v.recurring, v.every, v.days,
       v.what, (SELECT min(c."CompanyContactID") FROM "CompanyContact" c)
FROM (VALUES (1, interval '9 hours', interval '10 hours', 8, 0, NULL, 0, 'Project steering meeting'),
             (2, interval '13 hours', interval '17 hours', 150, 0, NULL, 0, 'Community information evening'),
             (3, interval '8 hours 30 minutes', interval '9 hours', 6, 2, 1, 21, 'Team stand-up'))
  AS v(id, starts, ends, people, recurring, every, days, what)
ON CONFLICT ("BookingID") DO NOTHING;

-- The stand-up's Wednesday and Friday.
INSERT INTO "Booking" ("BookingID", "StartDate", "EndDate", "NumberOfUser", "Recurring", "RecurringInterval",
                       "RecurringDay", "BookingParentID", "Description")
SELECT v.id, b."StartDate" + v.later, b."EndDate" + v.later, 6, 2, 1, 21, 3, 'Team stand-up'
FROM (VALUES (4, interval '2 days'), (5, interval '4 days')) AS v(id, later)
JOIN "Booking" b ON b."BookingID" = 3
ON CONFLICT ("BookingID") DO NOTHING;

INSERT INTO "BookingResource" ("BookingResourceID", "BookingID", "ResourceID", "ResourceSetupID", "BookingFee")
SELECT v.* FROM (VALUES (1, 1, 1, 1, 0.0), (2, 2, 3, 3, 150.0), (3, 3, 2, 2, 0.0), (4, 4, 2, 2, 0.0),
                           (5, 5, 2, 2, 0.0)) AS v
WHERE EXISTS (SELECT 1 FROM "Booking" b WHERE b."BookingID" = v.column2)
  AND EXISTS (SELECT 1 FROM "ResourceSetup" s WHERE s."ResourceSetupID" = v.column4)
ON CONFLICT ("BookingResourceID") DO NOTHING;

INSERT INTO "BookingServiceItem" ("BookingServiceItemID", "BookingResourceID", "LUBookingServiceItemID", "CreatedDate",
                                  "Quantity", "Instructions")
SELECT 1, 2, 1, localtimestamp, 150, 'Served at the back of the hall at 3 pm'
WHERE EXISTS (SELECT 1 FROM "BookingResource" r WHERE r."BookingResourceID" = 2)
ON CONFLICT ("BookingServiceItemID") DO NOTHING;

INSERT INTO "BookingResourceApproval" ("BookingResourceApprovalID", "BookingResourceID", "ApprovalGroupID", "StatusID")
SELECT 1, 2, 1, 1
WHERE EXISTS (SELECT 1 FROM "BookingResource" r WHERE r."BookingResourceID" = 2)
ON CONFLICT ("BookingResourceApprovalID") DO NOTHING;
