-- ---------------------------------------------------------------------------
-- Demonstration jobs: four views of ten statuses and forty-eight jobs spread
-- over the demonstration clients, sites, controllers and service providers,
-- so the task pane's trees have something to show.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES
  (1, 'Requests', 1), (2, 'In Progress', 2), (3, 'Finished', 3), (4, 'Archive', 4)
ON CONFLICT ("JobViewID") DO NOTHING;

-- Colours: red in the lowest byte, then green, then blue.
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "FontColor",
                            "BackgroundColor", "VisibleTree", "InProgress", "Paid", "Invoice", "Default") VALUES
  (1, 1, 'New Request', 1, 0, 13434879, true, true, false, false, true),      -- pale yellow
  (2, 2, 'Awaiting Quote', 1, 0, 16777164, true, true, false, false, false),  -- pale cyan
  (3, 3, 'Issued', 2, 0, 13434828, true, true, false, false, false),          -- pale green
  (4, 4, 'On Site', 2, 16777215, 32768, true, true, false, false, false),     -- white on green
  (5, 5, 'On Hold', 2, 16777215, 255, true, true, false, false, false),       -- white on red
  (6, 6, 'Awaiting Parts', 2, 0, 10079487, true, true, false, false, false),  -- orange
  (7, 7, 'Completed', 3, 0, 16777215, true, false, false, true, false),
  (8, 8, 'Invoiced', 3, 0, 15132390, true, false, false, false, false),
  (9, 9, 'Paid', 4, 0, 16777215, false, false, true, false, false),
  (10, 10, 'Cancelled', 4, 8421504, 16777215, false, false, false, false, false)
ON CONFLICT ("JobStatusID") DO NOTHING;

INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "ControlledBy", "SiteID", "BuildingSiteID",
                   "IssuedToCompanyID", "IssuedToContactID", "CallerName", "CallerLocation", "JobDesc",
                   "ReceivedDate")
SELECT 1000 + g,
       (ARRAY[1, 1, 2, 3, 3, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 3])[1 + g % 16],
       s."CompanyID", 1 + g % 3, s."SiteID",
       (SELECT b."SiteBuildingID" FROM "SiteBuilding" b WHERE b."SiteID" = s."SiteID"
        ORDER BY b."SiteBuildingID" OFFSET g % 2 LIMIT 1),
       CASE WHEN g % 5 = 0 THEN NULL ELSE 11 + g % 4 END,
       CASE WHEN g % 5 = 0 THEN NULL ELSE (ARRAY[11, 13, 14, 15])[1 + g % 4] END,
       (ARRAY['Helen Marsh', 'Peter Lang', 'Amira Said', 'Chris Doyle', '-', 'Front Desk'])[1 + g % 6],
       (ARRAY['Level 1', 'Plant Room', 'Roof', 'Car Park', '', 'Kitchen'])[1 + g % 6],
       (ARRAY['Lights out in corridor', 'Leaking tap', 'Air conditioning too warm', 'Fire door not closing',
              'Blocked drain', 'Emergency lighting test'])[1 + g % 6],
       localtimestamp - (g * 2) * interval '1 day'
FROM generate_series(1, 48) g
JOIN "Site" s ON s."SiteID" = 1 + g % 9
ON CONFLICT ("JobID") DO NOTHING;
