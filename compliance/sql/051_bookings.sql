-- ---------------------------------------------------------------------------
-- Bookings: a reservation of one or more resources for a number of people
-- between two times, on behalf of a contact, perhaps recurring; the
-- resources it holds with their setups, ordered service items and approval
-- rows, and its itinerary. The organisation's web front end makes them;
-- the program views, changes, approves and cancels them.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_BookingStatus" (
  "BookingStatusID" integer PRIMARY KEY,
  "BookingStatusDesc" varchar(50) NOT NULL,
  -- An approval row of this status passes the resource.
  "IsApproved" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_BookingStatus" IS 'Where an approval of a booked resource stands.';
INSERT INTO "LU_BookingStatus" ("BookingStatusID", "BookingStatusDesc", "IsApproved") VALUES
  (1, 'Pending', false), (2, 'Approved', true), (3, 'Declined', false)
ON CONFLICT ("BookingStatusID") DO NOTHING;

-- Recurring: 0 none, 1 daily, 2 weekly, 3 monthly; RecurringDay packs the
-- week days of a weekly booking, Monday 1, Tuesday 2, ... Sunday 64.
CREATE TABLE "Booking" (
  "BookingID" bigint PRIMARY KEY,
  "StartDate" timestamp NOT NULL,
  "EndDate" timestamp NOT NULL,
  "Recurring" smallint NOT NULL DEFAULT 0 CHECK ("Recurring" BETWEEN 0 AND 3),
  "RecurringInterval" smallint CHECK ("RecurringInterval" BETWEEN 1 AND 366),
  "RecurringEndDate" timestamp,
  "BookingParentID" bigint REFERENCES "Booking" ("BookingID"),
  "NumberOfUser" integer CHECK ("NumberOfUser" BETWEEN 0 AND 100000),
  "Approved" boolean NOT NULL DEFAULT false,
  "UserID" bigint REFERENCES "CompanyContact" ("CompanyContactID"),
  "RecordLockedBy" varchar(30),
  "InActive" boolean NOT NULL DEFAULT false,
  "CancelledDate" timestamp,
  "CancelledBy" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "BookingForID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "Description" varchar(500),
  "AccountID" bigint REFERENCES "Account" ("AccountID"),
  "ServiceTypeID" integer REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "CompanyID" integer REFERENCES "Company" ("CompanyID"),
  "DepartmentID" integer REFERENCES "CompanyDepartment" ("CompanyDepartmentID"),
  "CompanyTenantID" integer REFERENCES "CompanyTenant" ("CompanyTenantID"),
  "ConfirmNumber" boolean NOT NULL DEFAULT false,
  "Imported" boolean NOT NULL DEFAULT false,
  "RecurringDay" smallint NOT NULL DEFAULT 0 CHECK ("RecurringDay" BETWEEN 0 AND 127),
  CONSTRAINT "Booking_EndAfterStart" CHECK ("EndDate" > "StartDate"),
  CONSTRAINT "Booking_RecurrenceEnd" CHECK ("RecurringEndDate" IS NULL OR "RecurringEndDate" >= "StartDate")
);
-- The availability search: bookings overlapping a period.
CREATE INDEX "Booking_Period" ON "Booking" USING gist (tsrange("StartDate", "EndDate"));
CREATE INDEX "Booking_StartDate" ON "Booking" ("StartDate", "BookingID");
CREATE INDEX "Booking_BookingParentID" ON "Booking" ("BookingParentID");
CREATE INDEX "Booking_CompanyID" ON "Booking" ("CompanyID");
CREATE INDEX "Booking_Description_Prefix" ON "Booking" (lower("Description") text_pattern_ops);
CREATE INDEX "Booking_Description_Contains" ON "Booking" USING gin (lower("Description") gin_trgm_ops);
COMMENT ON TABLE "Booking" IS 'A reservation of resources for a period, made by the web front end.';

CREATE TABLE "BookingItinerary" (
  "BookingItineraryID" bigint PRIMARY KEY,
  "BookingID" bigint NOT NULL REFERENCES "Booking" ("BookingID") ON DELETE CASCADE,
  "DepartureLocation" varchar(200),
  "DepartureTime" timestamp,
  "ArrivalLocation" varchar(200),
  "ArrivalTime" timestamp
);
CREATE INDEX "BookingItinerary_BookingID" ON "BookingItinerary" ("BookingID");
COMMENT ON TABLE "BookingItinerary" IS 'A leg of the journey of a booking (a vehicle''s).';

-- A resource is held once by a booking; its setup is one of its own.
CREATE TABLE "BookingResource" (
  "BookingResourceID" bigint PRIMARY KEY,
  "BookingID" bigint NOT NULL REFERENCES "Booking" ("BookingID") ON DELETE CASCADE,
  "ResourceID" bigint NOT NULL REFERENCES "Resource" ("ResourceID"),
  "ResourceSetupID" bigint REFERENCES "ResourceSetup" ("ResourceSetupID"),
  "BookingFee" numeric(19,4) CHECK ("BookingFee" >= 0),
  "JobID" bigint REFERENCES "Job" ("JobID") ON DELETE SET NULL,
  "SetupJobID" bigint REFERENCES "Job" ("JobID") ON DELETE SET NULL,
  "SetupTime" integer CHECK ("SetupTime" BETWEEN 0 AND 10080),
  "TakeDownTime" integer CHECK ("TakeDownTime" BETWEEN 0 AND 10080),
  "Comment" varchar(2000),
  -- The period the booking holds the resource, copied from the booking by
  -- the server (whatever a client writes); null while the booking is
  -- inactive or cancelled. The availability search looks a resource's
  -- bookings up by it.
  "HeldFrom" timestamp,
  "HeldUntil" timestamp,
  CONSTRAINT "BookingResource_Once" UNIQUE ("BookingID", "ResourceID"),
  CONSTRAINT "BookingResource_HeldPeriod" CHECK (("HeldFrom" IS NULL) = ("HeldUntil" IS NULL) AND "HeldUntil" > "HeldFrom")
);
CREATE EXTENSION IF NOT EXISTS btree_gist;
CREATE INDEX "BookingResource_Held" ON "BookingResource" USING gist ("ResourceID", tsrange("HeldFrom", "HeldUntil"))
  WHERE "HeldFrom" IS NOT NULL;
CREATE INDEX "BookingResource_ResourceID" ON "BookingResource" ("ResourceID", "BookingID");
CREATE INDEX "BookingResource_ResourceSetupID" ON "BookingResource" ("ResourceSetupID");
CREATE INDEX "BookingResource_JobID" ON "BookingResource" ("JobID");
CREATE INDEX "BookingResource_SetupJobID" ON "BookingResource" ("SetupJobID");
COMMENT ON TABLE "BookingResource" IS 'A resource a booking holds, with its setup and fee.';

CREATE TABLE "BookingServiceItem" (
  "BookingServiceItemID" bigint PRIMARY KEY,
  "BookingResourceID" bigint NOT NULL REFERENCES "BookingResource" ("BookingResourceID") ON DELETE CASCADE,
  "LUBookingServiceItemID" bigint REFERENCES "LU_BookingServiceItem" ("LUBookingServiceItemID"),
  "CreatedDate" timestamp,
  "Quantity" integer CHECK ("Quantity" BETWEEN 0 AND 1000000),
  "Duration" numeric(18,2) CHECK ("Duration" >= 0),
  "RequestedTime" timestamp,
  "Instructions" varchar(4000)
);
CREATE INDEX "BookingServiceItem_BookingResourceID" ON "BookingServiceItem" ("BookingResourceID");
CREATE INDEX "BookingServiceItem_Item" ON "BookingServiceItem" ("LUBookingServiceItemID");
COMMENT ON TABLE "BookingServiceItem" IS 'A service item ordered with a booked resource.';

-- One row per approval group of the resource; who set the status and when
-- is written by the server, and only an approver of the group may set it.
CREATE TABLE "BookingResourceApproval" (
  "BookingResourceApprovalID" bigint PRIMARY KEY,
  "BookingResourceID" bigint NOT NULL REFERENCES "BookingResource" ("BookingResourceID") ON DELETE CASCADE,
  "ApprovalGroupID" integer NOT NULL REFERENCES "LU_ApprovalGroup" ("ApprovalGroupID"),
  "StatusID" integer REFERENCES "LU_BookingStatus" ("BookingStatusID"),
  "ApprovedBy" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "ChangeDate" timestamp,
  "Comment" varchar(4000),
  CONSTRAINT "BookingResourceApproval_Once" UNIQUE ("BookingResourceID", "ApprovalGroupID")
);
CREATE INDEX "BookingResourceApproval_Group" ON "BookingResourceApproval" ("ApprovalGroupID");
COMMENT ON TABLE "BookingResourceApproval" IS 'The approval of a booked resource by one of its approval groups.';

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Booking', 'Booking'), (2, 'BookingItinerary', 'Booking Itinerary')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TBookingDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'NewResourceAction', 'New booking (never offered: the web front end makes them)'),
  (2, 'EditResourceAction', 'Edit booking'),
  (3, 'SaveResourceAction', 'Save booking'),
  (4, 'CancelResourceAction', 'Cancel booking'),
  (5, 'InsertItineraryAction', 'Add a leg to a booking''s itinerary'),
  (6, 'DeleteItineraryAction', 'Delete a leg of a booking''s itinerary'),
  (7, 'OpenJobAction', 'Open a job of a booking'),
  (8, 'OpenDocumentDetailAction', 'Open a document of a booking'),
  (9, 'AddResourceAction', 'Add resources to a booking'),
  (10, 'RemoveResourceAction', 'Remove a resource from a booking'),
  (11, 'SendNotificationAction', 'Send a notification of a booking again')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

CREATE VIEW "BookingSearch" AS
  SELECT b."BookingID", b."StartDate", b."EndDate", b."Description",
         (SELECT string_agg(r."ResourceName", ', ' ORDER BY r."ResourceName")
          FROM "BookingResource" br JOIN "Resource" r ON r."ResourceID" = br."ResourceID"
          WHERE br."BookingID" = b."BookingID")::varchar(500) AS "Resources",
         c."CompanyName", b."Approved", b."InActive"
  FROM "Booking" b
  LEFT JOIN "Company" c ON c."CompanyID" = b."CompanyID";
COMMENT ON VIEW "BookingSearch" IS 'Bookings as the booking form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Booking Details', 'Booking_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

-- The search opens on the description: a text box fits a narrow window
-- where the two dates' boxes of a date search would not.
INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Booking Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Description', 'Description', 'string'),
             (2, 'Start Date', 'StartDate', 'date'),
             (3, 'Booking ID', 'BookingID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
