-- ---------------------------------------------------------------------------
-- Demonstration jobs: ten statuses from "New" to "Closed" in three views,
-- with the conditions that move jobs on (an issued company issues a new job,
-- an attendance date starts it, a completion date completes it, an invoice
-- number invoices it), notifications with merge fields, priorities, job
-- types with attributes, values, contacts and description templates, and
-- forty-eight jobs in every status over the demonstration clients, sites,
-- controllers and service providers.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES
  (1, 'Requests', 1), (2, 'In Progress', 2), (3, 'Finished', 3)
ON CONFLICT ("JobViewID") DO NOTHING;

-- Colours: red in the lowest byte, then green, then blue.
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "FontColor",
                            "BackgroundColor", "VisibleTree", "InProgress", "Paid", "Invoice", "InActiveJob",
                            "MonitorForUpdate", "EnterProc", "ExitProc", "Default") VALUES
  (1, 1, 'New', 1, 0, 13434879, true, true, false, false, false, true, NULL,
   'JobStatusExit_StampAcceptedDate', true),                                                   -- pale yellow
  (2, 2, 'Awaiting Quote', 1, 0, 16777164, true, true, false, false, false, false, NULL, NULL, false), -- pale cyan
  (3, 3, 'Issued', 2, 0, 13434828, true, true, false, false, false, true,
   'JobStatusEnter_StampIssuedDate', NULL, false),                                             -- pale green
  (4, 4, 'In Progress', 2, 16777215, 32768, true, true, false, false, false, true, NULL, NULL, false), -- white on green
  (5, 5, 'On Hold', 2, 16777215, 255, true, true, false, false, false, false, NULL, NULL, false),    -- white on red
  (6, 6, 'Completed', 3, 0, 10079487, true, false, false, true, false, true,
   'JobStatusEnter_StampCompletedDate', NULL, false),                                          -- orange
  (7, 7, 'Invoiced', 3, 0, 15132390, true, false, false, false, false, false, NULL, NULL, false),
  (8, 8, 'Paid', 3, 0, 16777215, false, false, true, false, false, false, NULL, NULL, false),
  (9, 9, 'Cancelled', 3, 8421504, 16777215, false, false, false, false, true, false, NULL, NULL, false),
  (10, 10, 'Closed', 3, 8421504, 15132390, false, false, false, false, true, false, NULL, NULL, false)
ON CONFLICT ("JobStatusID") DO NOTHING;

INSERT INTO "LU_JobStatusCondition" ("JobStatusConditionID", "JobStatusID", "ConditionOrder", "ConditionTypeID",
                                     "ConditionSource", "ValueExpr", "Value", "DisplayValue", "PassedStatusID",
                                     "FailedStatusID") VALUES
  (1, 1, 1, 1, 'JobSource_IssuedToCompanyID', 'IS NOT', 'NULL', 'NULL', 3, 1),
  (2, 3, 1, 1, 'JobSource_AttendedDate', 'IS NOT', 'NULL', 'NULL', 4, 3),
  (3, 4, 1, 1, 'JobSource_CompletedDate', 'IS NOT', 'NULL', 'NULL', 6, 4),
  (4, 6, 1, 1, 'JobSource_InvoiceNo', 'IS NOT', 'NULL', 'NULL', 7, 6)
ON CONFLICT ("JobStatusConditionID") DO NOTHING;

INSERT INTO "LU_JobStatusNotification" ("JobStatusNotificationID", "JobStatusID", "NotificationSubject",
                                        "NotificationMessage", "NotificationSource", "NotificationAttachments",
                                        "RecipientField", "HTMLMail") VALUES
  (1, 3, 'Job {{JobID}} issued to you: {{JobDesc}}',
   '<p>Job <b>{{JobID}}</b> at {{SiteName}} for {{ClientName}} has been issued to {{IssuedToName}}.</p>'
   || '<p>{{JobDesc}}</p><p>Caller: {{CallerName}}, {{CallerLocation}}</p>',
   'JobRecipients_IssuedToContact', 'JobAttachments_JobDocuments', 0, true),
  (2, 6, 'Job {{JobID}} completed',
   E'Dear {{ControllerName}},\r\n\r\nJob {{JobID}} at {{SiteName}} for {{ClientName}} was completed on '
   || E'{{CompletedDate}}.\r\n\r\n{{JobDesc}}',
   'JobRecipients_Controller', NULL, 0, false)
ON CONFLICT ("JobStatusNotificationID") DO NOTHING;

INSERT INTO "LU_JobPriority" ("JobPriorityID", "JobPriorityDesc", "Hint", "OrderNo") VALUES
  (1, 'Emergency', 'Attend within 2 hours', 1), (2, 'Urgent', 'Attend within 24 hours', 2),
  (3, 'Normal', 'Attend within 5 days', 3), (4, 'Planned', 'As scheduled', 4)
ON CONFLICT ("JobPriorityID") DO NOTHING;

INSERT INTO "LU_JobType" ("JobTypeID", "JobTypeDesc", "Template", "RequiresApproval", "RequiresQuote", "Brano") VALUES
  (1, 'Electrical', E'Floor <<2 Floor:s1>>\r\nRooms <<Rooms:r (1, 10)>>\r\nFault <<1 Fault:l1 ("Lights", "Power", "Switchboard")>>',
   false, false, true),
  (2, 'Plumbing', E'Fixture <<Fixture:s1>>\r\nLeaking <<Leaking:c>>\r\nNoticed <<Noticed:d>>', false, false, true),
  (3, 'Air Conditioning', E'Unit <<Unit:s>>\r\nTemperature <<Temperature:n>>\r\n<<Check the filters first:t>>',
   false, true, false),
  (4, 'Cleaning', NULL, false, false, true)
ON CONFLICT ("JobTypeID") DO NOTHING;

INSERT INTO "LU_JobTypeField" ("JobTypeFieldID", "JobTypeID", "FieldName", "FieldTypeID", "OrderNo", "CategoryName",
                               "LookupTableName") VALUES
  (1, 1, 'Circuit', 1, 1, 'Electrical', NULL), (2, 1, 'Voltage', 0, 2, 'Electrical', NULL),
  (3, 2, 'Fixture', 1, 1, 'Plumbing', NULL), (4, 2, 'Hot Water', 2, 2, 'Plumbing', NULL),
  (5, 3, 'Refrigerant', 1, 1, 'Plant', NULL), (6, 2, 'Region', 6, 3, 'Plumbing', 'LU_Region'),
  (7, 2, 'Last Inspected', 3, 4, 'Plumbing', NULL)
ON CONFLICT ("JobTypeFieldID") DO NOTHING;

INSERT INTO "LU_JobTypeFieldValue" ("JobTypeFieldValueID", "JobTypeFieldID", "Value", "ValueDescription") VALUES
  (1, 1, 'Lighting', 'Lighting circuit'), (2, 1, 'Power', 'Power circuit'), (3, 2, '240', 'Single phase'),
  (4, 2, '415', 'Three phase'), (5, 3, 'Tap', 'Tap or mixer'), (6, 3, 'Toilet', 'Toilet or cistern'),
  (7, 5, 'R410A', NULL), (8, 5, 'R32', NULL)
ON CONFLICT ("JobTypeFieldValueID") DO NOTHING;

INSERT INTO "LU_JobTypeContact" ("JobTypeContactID", "JobTypeID", "SiteID", "CompanyContactID") VALUES
  (1, 1, 1, 11), (2, 2, 1, 13), (3, 1, 2, 14)
ON CONFLICT ("JobTypeContactID") DO NOTHING;

-- Each job's status fits its dates, so the workflow leaves it where it is:
-- new and quoted jobs are not issued, issued ones not attended, jobs in
-- progress not completed, completed ones not invoiced.
INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "ControlledBy", "SiteID", "BuildingSiteID",
                   "IssuedToCompanyID", "IssuedToContactID", "CallerName", "CallerLocation", "JobDesc",
                   "ReceivedDate", "JobTypeID", "JobPriorityID", "RequiredDate", "AttendedDate",
                   "CompletedDate", "InvoiceNo")
SELECT 1000 + g, st, s."CompanyID", 1 + g % 3, s."SiteID",
       (SELECT b."SiteBuildingID" FROM "SiteBuilding" b WHERE b."SiteID" = s."SiteID"
        ORDER BY b."SiteBuildingID" OFFSET g % 2 LIMIT 1),
       CASE WHEN st IN (1, 2) THEN NULL ELSE 11 + g % 4 END,
       CASE WHEN st IN (1, 2) THEN NULL ELSE (ARRAY[11, 13, 14, 15])[1 + g % 4] END,
       (ARRAY['Helen Marsh', 'Peter Lang', 'Amira Said', 'Chris Doyle', '-', 'Front Desk'])[1 + g % 6],
       (ARRAY['Level 1', 'Plant Room', 'Roof', 'Car Park', '', 'Kitchen'])[1 + g % 6],
       (ARRAY['Lights out in corridor', 'Leaking tap', 'Air conditioning too warm', 'Fire door not closing',
              'Blocked drain', 'Emergency lighting test'])[1 + g % 6],
       localtimestamp - (g * 2) * interval '1 day',
       (ARRAY[1, 2, 3, 4, 2, 1])[1 + g % 6], 1 + g % 4,
       localtimestamp - (g * 2 - 5) * interval '1 day',
       CASE WHEN st >= 4 AND st <> 5 THEN localtimestamp - (g * 2 - 1) * interval '1 day' END,
       CASE WHEN st >= 6 AND st <> 9 THEN localtimestamp - (g * 2 - 2) * interval '1 day' END,
       CASE WHEN st IN (7, 8, 10) THEN 'INV-' || (5000 + g) END
FROM generate_series(1, 48) g
CROSS JOIN LATERAL (SELECT (ARRAY[1, 1, 2, 3, 3, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 3])[1 + g % 16] AS st) k
JOIN "Site" s ON s."SiteID" = 1 + g % 9
ON CONFLICT ("JobID") DO NOTHING;
