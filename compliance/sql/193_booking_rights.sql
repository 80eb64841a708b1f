-- ---------------------------------------------------------------------------
-- Who may change the tables of resources, booking services and bookings
-- ---------------------------------------------------------------------------

-- A resource with its setups, services, times, dependencies and approvers
-- is changed in the resource form's edit.
SELECT "sa_Declare_TableRights"(t, 'TResourceDetailsFrm', 'NewResourceAction', 'EditResourceAction',
                                'SaveResourceAction')
FROM unnest(ARRAY['Resource', 'ResourceSetup', 'ResourceService', 'ResourceBookingTime', 'ResourceDepend',
                  'ResourceApprovalGroup', 'ResourceApproval']::varchar[]) AS t;

-- A booking service with its items and their attributes is changed in the
-- booking service form's edit.
SELECT "sa_Declare_TableRights"(t, 'TBookingServiceDetailsFrm', 'NewResourceAction', 'EditResourceAction',
                                'SaveResourceAction')
FROM unnest(ARRAY['LU_BookingService', 'LU_BookingServiceItem', 'LU_BookingServiceItemField']::varchar[]) AS t;

-- The kinds, layouts, days and approval groups are configuration.
SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenDynamicLookupAction')
FROM unnest(ARRAY['LU_ResourceType', 'LU_ResourceSetup', 'LU_ApprovalGroup']::varchar[]) AS t;
SELECT "sa_Declare_TableForAdministrators"('LU_BookingDay');
-- The default times and closed times are the calendar's settings.
SELECT "sa_Declare_TableForAdministrators"('BookingClosedTime');

-- A booking with its itinerary, resources and their approvals is changed in
-- the booking form's edit; the web front end's functions make them.
SELECT "sa_Declare_TableRights"(t, 'TBookingDetailsFrm', 'EditResourceAction', 'SaveResourceAction')
FROM unnest(ARRAY['Booking', 'BookingItinerary', 'BookingResource', 'BookingServiceItem',
                  'BookingResourceApproval']::varchar[]) AS t;
SELECT "sa_Declare_TableRights"('LU_BookingStatus', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_ServerOwnedColumns"('Booking', 'value', 'false', 'Approved');
SELECT "sa_Declare_ServerOwnedColumns"('BookingResourceApproval', 'value', NULL, 'ApprovedBy', 'ChangeDate');
