-- ---------------------------------------------------------------------------
-- Bookable resources: rooms at a location with the setups they can be
-- arranged in, or assets such as vehicles; the booking services that can be
-- ordered with them, their own available times, the resources they depend
-- on and the approval groups whose approvers pass their bookings.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_ResourceType" (
  "ResourceTypeID" integer PRIMARY KEY,
  "ResourceTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ResourceType" IS 'Kinds of bookable resources (meeting room, hall, vehicle).';

CREATE TABLE "LU_ResourceSetup" (
  "LUResourceSetupID" integer PRIMARY KEY,
  "LUResourceSetupDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ResourceSetup" IS 'Layouts a room can be set up in (theatre, boardroom, banquet).';

-- Each day's default booking times: when a resource without times of its
-- own can be booked. A day without them is closed.
CREATE TABLE "LU_BookingDay" (
  "BookingDayID" integer PRIMARY KEY CHECK ("BookingDayID" BETWEEN 1 AND 7),
  "WeekDayDesc" varchar(20) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false,
  "StartTime" time,
  "EndTime" time,
  "OrderID" integer CHECK ("OrderID" BETWEEN 0 AND 100),
  CONSTRAINT "LU_BookingDay_Times"
    CHECK (("StartTime" IS NULL) = ("EndTime" IS NULL)
           AND ("EndTime" IS NULL OR ("EndTime" > "StartTime" AND "EndTime" < time '24:00')))
);
COMMENT ON TABLE "LU_BookingDay" IS 'The week days, Monday (1) to Sunday (7), with their default booking times.';
INSERT INTO "LU_BookingDay" ("BookingDayID", "WeekDayDesc", "OrderID", "StartTime", "EndTime") VALUES
  (1, 'Monday', 1, '08:00', '18:00'), (2, 'Tuesday', 2, '08:00', '18:00'), (3, 'Wednesday', 3, '08:00', '18:00'),
  (4, 'Thursday', 4, '08:00', '18:00'), (5, 'Friday', 5, '08:00', '18:00'), (6, 'Saturday', 6, NULL, NULL),
  (7, 'Sunday', 7, NULL, NULL)
ON CONFLICT ("BookingDayID") DO NOTHING;

CREATE TABLE "LU_ApprovalGroup" (
  "ApprovalGroupID" integer PRIMARY KEY,
  "ApprovalGroupDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ApprovalGroup" IS 'Groups of people who approve the bookings of a resource.';

-- Pictures are JPEG files of at most 10 MB.
CREATE TABLE "Resource" (
  "ResourceID" bigint PRIMARY KEY,
  "ResourceName" varchar(100),
  "ResourceTypeID" integer REFERENCES "LU_ResourceType" ("ResourceTypeID"),
  "RecordLockedBy" varchar(30),
  "ResourceImage" bytea CONSTRAINT "Resource_ResourceImage_Jpeg"
    CHECK (octet_length("ResourceImage") <= 10485760 AND substring("ResourceImage" FROM 1 FOR 3) = '\xffd8ff'::bytea),
  "InActive" boolean NOT NULL DEFAULT false,
  "AssetID" bigint REFERENCES "Asset" ("AssetID"),
  "SiteID" integer REFERENCES "Site" ("SiteID"),
  "SiteBuildingID" integer REFERENCES "SiteBuilding" ("SiteBuildingID"),
  "SiteBuildingLevelID" integer REFERENCES "SiteBuildingLevel" ("SiteBuildingLevelID"),
  "SiteBuildingLevelRoomID" integer REFERENCES "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID"),
  "IsAsset" boolean NOT NULL DEFAULT false,
  "SupplierID" integer REFERENCES "Company" ("CompanyID"),
  "AccountID" bigint REFERENCES "Account" ("AccountID"),
  "ServiceTypeID" integer REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "BookingFee" numeric(19,4) CHECK ("BookingFee" >= 0),
  "BookingRate" numeric(19,4) CHECK ("BookingRate" >= 0),
  "IsVehicle" boolean NOT NULL DEFAULT false,
  "NoticeDays" integer NOT NULL DEFAULT 0 CHECK ("NoticeDays" BETWEEN 0 AND 3650),
  "EmailAddress" varchar(200)
);
CREATE INDEX "Resource_ResourceName_Prefix" ON "Resource" (lower("ResourceName") text_pattern_ops);
CREATE INDEX "Resource_ResourceName_Contains" ON "Resource" USING gin (lower("ResourceName") gin_trgm_ops);
CREATE INDEX "Resource_ResourceName_Order" ON "Resource" ("ResourceName", "ResourceID");
CREATE INDEX "Resource_SiteID" ON "Resource" ("SiteID");
CREATE INDEX "Resource_AssetID" ON "Resource" ("AssetID");
COMMENT ON TABLE "Resource" IS 'Something that can be booked: a room at a location or an asset.';

CREATE TABLE "ResourceSetup" (
  "ResourceSetupID" bigint PRIMARY KEY,
  "ResourceID" bigint NOT NULL REFERENCES "Resource" ("ResourceID") ON DELETE CASCADE,
  "LUResourceSetupID" integer REFERENCES "LU_ResourceSetup" ("LUResourceSetupID"),
  "Cost" numeric(19,4) CHECK ("Cost" >= 0),
  "SetupImage" bytea CONSTRAINT "ResourceSetup_SetupImage_Jpeg"
    CHECK (octet_length("SetupImage") <= 10485760 AND substring("SetupImage" FROM 1 FOR 3) = '\xffd8ff'::bytea),
  "Description" varchar(500),
  "NumberOfUser" integer CHECK ("NumberOfUser" >= 0),
  "ControlledBy" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "SupplierID" integer REFERENCES "Company" ("CompanyID"),
  "AccountID" bigint REFERENCES "Account" ("AccountID"),
  "ServiceTypeID" integer REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "SetupRate" numeric(19,4) CHECK ("SetupRate" >= 0),
  "SetupTime" integer CHECK ("SetupTime" BETWEEN 0 AND 10080),
  "TakeDownTime" integer CHECK ("TakeDownTime" BETWEEN 0 AND 10080),
  "Default" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "ResourceSetup_ResourceID" ON "ResourceSetup" ("ResourceID");
COMMENT ON TABLE "ResourceSetup" IS 'A layout a room resource can be booked in, with its cost and capacity.';

-- Booking services: kinds of service ordered with a booked resource, their
-- items and the items' attributes.
CREATE TABLE "LU_BookingService" (
  "LUBookingServiceID" bigint PRIMARY KEY,
  "BookingServiceDesc" varchar(100),
  "FontColor" integer,
  "RecordLockedBy" varchar(30),
  "InActive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "LU_BookingService_Desc_Prefix" ON "LU_BookingService" (lower("BookingServiceDesc") text_pattern_ops);
CREATE INDEX "LU_BookingService_Desc_Contains" ON "LU_BookingService"
  USING gin (lower("BookingServiceDesc") gin_trgm_ops);
CREATE INDEX "LU_BookingService_Desc_Order" ON "LU_BookingService" ("BookingServiceDesc", "LUBookingServiceID");
COMMENT ON TABLE "LU_BookingService" IS 'A kind of service ordered with a booked resource (catering, set-up).';

CREATE TABLE "LU_BookingServiceItem" (
  "LUBookingServiceItemID" bigint PRIMARY KEY,
  "LUBookingServiceID" bigint NOT NULL REFERENCES "LU_BookingService" ("LUBookingServiceID") ON DELETE CASCADE,
  "ItemName" varchar(100),
  "ItemImage" bytea CONSTRAINT "LU_BookingServiceItem_ItemImage_Jpeg"
    CHECK (octet_length("ItemImage") <= 10485760 AND substring("ItemImage" FROM 1 FOR 3) = '\xffd8ff'::bytea),
  "Cost" numeric(19,4) CHECK ("Cost" >= 0),
  "SupplierID" integer REFERENCES "Company" ("CompanyID"),
  "AccountID" bigint REFERENCES "Account" ("AccountID"),
  "ServiceTypeID" integer REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "ControlledBy" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "NoticeDays" integer NOT NULL DEFAULT 0 CHECK ("NoticeDays" BETWEEN 0 AND 3650),
  "InActive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "LU_BookingServiceItem_Service" ON "LU_BookingServiceItem" ("LUBookingServiceID");
COMMENT ON TABLE "LU_BookingServiceItem" IS 'An item of a booking service, with its cost and who provides it.';

CREATE TABLE "LU_BookingServiceItemField" (
  "LUBookingServiceItemFieldID" bigint PRIMARY KEY,
  "LUBookingServiceItemID" bigint NOT NULL
    REFERENCES "LU_BookingServiceItem" ("LUBookingServiceItemID") ON DELETE CASCADE,
  "FieldName" varchar(100)
);
CREATE INDEX "LU_BookingServiceItemField_Item" ON "LU_BookingServiceItemField" ("LUBookingServiceItemID");
COMMENT ON TABLE "LU_BookingServiceItemField" IS 'A named attribute asked for when a service item is ordered.';

-- A service is offered once by a resource.
CREATE TABLE "ResourceService" (
  "ResourceServiceID" bigint PRIMARY KEY,
  "ResourceID" bigint NOT NULL REFERENCES "Resource" ("ResourceID") ON DELETE CASCADE,
  "LUBookingServiceID" bigint REFERENCES "LU_BookingService" ("LUBookingServiceID"),
  CONSTRAINT "ResourceService_Once" UNIQUE ("ResourceID", "LUBookingServiceID")
);
CREATE INDEX "ResourceService_Service" ON "ResourceService" ("LUBookingServiceID");
COMMENT ON TABLE "ResourceService" IS 'A booking service that can be ordered with a resource.';

-- A resource's own available times; none means the default times.
CREATE TABLE "ResourceBookingTime" (
  "ResourceBookingTimeID" bigint PRIMARY KEY,
  "ResourceID" bigint NOT NULL REFERENCES "Resource" ("ResourceID") ON DELETE CASCADE,
  "BookingDayID" integer REFERENCES "LU_BookingDay" ("BookingDayID"),
  "StartTime" timestamp,
  "EndTime" timestamp,
  CONSTRAINT "ResourceBookingTime_Order" CHECK ("EndTime" > "StartTime")
);
CREATE INDEX "ResourceBookingTime_ResourceID" ON "ResourceBookingTime" ("ResourceID", "BookingDayID");
COMMENT ON TABLE "ResourceBookingTime" IS 'When a resource with times of its own can be booked, by week day.';

-- A resource booked takes the resources it depends on with it; never
-- itself, never in a cycle (checked by the function that adds them).
CREATE TABLE "ResourceDepend" (
  "ResourceID" bigint NOT NULL REFERENCES "Resource" ("ResourceID") ON DELETE CASCADE,
  "DependID" bigint NOT NULL REFERENCES "Resource" ("ResourceID") ON DELETE CASCADE,
  PRIMARY KEY ("ResourceID", "DependID"),
  CONSTRAINT "ResourceDepend_NotItself" CHECK ("ResourceID" <> "DependID")
);
CREATE INDEX "ResourceDepend_DependID" ON "ResourceDepend" ("DependID");
COMMENT ON TABLE "ResourceDepend" IS 'A resource that must be free, and is booked, with another.';

CREATE TABLE "ResourceApprovalGroup" (
  "ResourceApprovalGroupID" bigint PRIMARY KEY,
  "ResourceID" bigint NOT NULL REFERENCES "Resource" ("ResourceID") ON DELETE CASCADE,
  "ApprovalGroupID" integer REFERENCES "LU_ApprovalGroup" ("ApprovalGroupID"),
  CONSTRAINT "ResourceApprovalGroup_Once" UNIQUE ("ResourceID", "ApprovalGroupID")
);
CREATE INDEX "ResourceApprovalGroup_Group" ON "ResourceApprovalGroup" ("ApprovalGroupID");
COMMENT ON TABLE "ResourceApprovalGroup" IS 'An approval group whose approval a booking of the resource needs.';

-- A group with approvers is not deleted: its approvers go first.
CREATE TABLE "ResourceApproval" (
  "ResourceApprovalID" bigint PRIMARY KEY,
  "ResourceApprovalGroupID" bigint NOT NULL
    REFERENCES "ResourceApprovalGroup" ("ResourceApprovalGroupID"),
  "ApproverID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  CONSTRAINT "ResourceApproval_Once" UNIQUE ("ResourceApprovalGroupID", "ApproverID")
);
CREATE INDEX "ResourceApproval_ApproverID" ON "ResourceApproval" ("ApproverID");
COMMENT ON TABLE "ResourceApproval" IS 'A person who may approve bookings for a resource''s approval group.';

-- ===========================================================================
-- What the framework needs of these tables: validation and history, the
-- forms' commands, their searches
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Resource', 'Resource'), (2, 'ResourceSetup', 'Resource Setup'),
             (3, 'ResourceService', 'Resource Service'), (4, 'ResourceBookingTime', 'Resource Booking Time'),
             (5, 'LU_BookingService', 'Booking Service'), (6, 'LU_BookingServiceItem', 'Booking Service Item'),
             (7, 'LU_BookingServiceItemField', 'Booking Service Item Field'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       a.form, a.name, a.description
FROM (VALUES
  (1, 'TResourceDetailsFrm', 'NewResourceAction', 'New resource'),
  (2, 'TResourceDetailsFrm', 'EditResourceAction', 'Edit resource'),
  (3, 'TResourceDetailsFrm', 'SaveResourceAction', 'Save resource'),
  (4, 'TResourceDetailsFrm', 'CancelResourceAction', 'Cancel resource'),
  (5, 'TResourceDetailsFrm', 'NewSetupAction', 'Add a setup to a resource'),
  (6, 'TResourceDetailsFrm', 'DeleteSetupAction', 'Remove a setup of a resource'),
  (7, 'TResourceDetailsFrm', 'AddServiceAction', 'Add a service to a resource'),
  (8, 'TResourceDetailsFrm', 'RemoveServiceAction', 'Remove a service of a resource'),
  (9, 'TResourceDetailsFrm', 'AddDependAction', 'Add resource dependencies'),
  (10, 'TResourceDetailsFrm', 'RemoveDependAction', 'Remove a resource dependency'),
  (11, 'TResourceDetailsFrm', 'AddApprovalGroupAction', 'Add an approval group to a resource'),
  (12, 'TResourceDetailsFrm', 'RemoveApprovalGroupAction', 'Remove an approval group of a resource'),
  (13, 'TResourceDetailsFrm', 'AddApproverAction', 'Add an approver to a resource''s approval group'),
  (14, 'TResourceDetailsFrm', 'RemoveApproverAction', 'Remove an approver of a resource''s approval group'),
  (15, 'TResourceDetailsFrm', 'CustomTimeAction', 'Customise the available times of a resource'),
  (16, 'TResourceDetailsFrm', 'ClearTimeAction', 'Clear the available times of a resource'),
  (17, 'TResourceDetailsFrm', 'OpenDocumentDetailAction', 'Open a document of a resource'),
  (18, 'TResourceDetailsFrm', 'OpenResourcePictureAction', 'Load the picture of a resource'),
  (19, 'TResourceDetailsFrm', 'ClearResourcePictureAction', 'Clear the picture of a resource'),
  (20, 'TResourceDetailsFrm', 'AddSetupPhotoAction', 'Load the picture of a resource setup'),
  (21, 'TResourceDetailsFrm', 'ClearSetupPhotoAction', 'Clear the picture of a resource setup')
) AS a (ord, form, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

CREATE VIEW "ResourceSearch" AS
  SELECT r."ResourceID", r."ResourceName", t."ResourceTypeDesc",
         CASE WHEN r."IsAsset" THEN a."AssetName" ELSE s."SiteName" END AS "Location",
         r."InActive"
  FROM "Resource" r
  LEFT JOIN "LU_ResourceType" t ON t."ResourceTypeID" = r."ResourceTypeID"
  LEFT JOIN "Site" s ON s."SiteID" = r."SiteID"
  LEFT JOIN "Asset" a ON a."AssetID" = r."AssetID";
COMMENT ON VIEW "ResourceSearch" IS 'Resources as the resource form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Resource Details', 'Resource_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Resource Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Resource Name', 'ResourceName', 'string'),
             (2, 'Resource ID', 'ResourceID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;

CREATE VIEW "BookingServiceSearch" AS
  SELECT s."LUBookingServiceID", s."BookingServiceDesc",
         (SELECT count(*) FROM "LU_BookingServiceItem" i WHERE i."LUBookingServiceID" = s."LUBookingServiceID")::integer
           AS "Items",
         s."InActive"
  FROM "LU_BookingService" s;
COMMENT ON VIEW "BookingServiceSearch" IS 'Booking services as the booking service form''s search lists them.';

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TBookingServiceDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'NewResourceAction', 'New booking service'),
  (2, 'EditResourceAction', 'Edit booking service'),
  (3, 'SaveResourceAction', 'Save booking service'),
  (4, 'CancelResourceAction', 'Cancel booking service'),
  (5, 'NewItemAction', 'Add an item to a booking service'),
  (6, 'DeleteItemAction', 'Delete an item of a booking service'),
  (7, 'AddAttributeAction', 'Add an attribute to a booking service item'),
  (8, 'RemoveAttributeAction', 'Remove an attribute of a booking service item'),
  (9, 'ChangeFontColorAction', 'Change the font colour of a booking service'),
  (10, 'OpenItemPictureAction', 'Load the picture of a booking service item'),
  (11, 'ClearItemPictureAction', 'Clear the picture of a booking service item')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Booking Service Details', 'BookingService_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Booking Service Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Service Name', 'BookingServiceDesc', 'string'),
             (2, 'Service ID', 'LUBookingServiceID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
