-- The seeded week days and booking statuses, and the resource, booking
-- service and booking forms' tables, commands and searches, for databases
-- made before these forms (a new database has them from the tables' files).

INSERT INTO "LU_BookingDay" ("BookingDayID", "WeekDayDesc") VALUES
  (1, 'Monday'), (2, 'Tuesday'), (3, 'Wednesday'), (4, 'Thursday'), (5, 'Friday'), (6, 'Saturday'), (7, 'Sunday')
ON CONFLICT ("BookingDayID") DO NOTHING;

INSERT INTO "LU_BookingStatus" ("BookingStatusID", "BookingStatusDesc", "IsApproved") VALUES
  (1, 'Pending', false), (2, 'Approved', true), (3, 'Declined', false)
ON CONFLICT ("BookingStatusID") DO NOTHING;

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


INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Booking Details', 'Booking_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Booking Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Description', 'Description', 'string'),
             (2, 'Start Date', 'StartDate', 'date'),
             (3, 'Booking ID', 'BookingID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
