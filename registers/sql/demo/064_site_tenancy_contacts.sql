-- ---------------------------------------------------------------------------
-- Demonstration tenancies with their services, site contacts, one-off site
-- costs and comments on the mall, the civic centre and the hospital campus
-- ---------------------------------------------------------------------------

-- The mall's shops: one of them closed (inactive) and one vacant.
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "SiteBuildingID", "TenancyName", "GrossAreaSqm", "NettAreaSqm",
                           "Storage", "OtherSpace", "NoOfCarPark", "PercentOfTotalNettArea", "VacantSpace",
                           "InActive", "Description") VALUES
  (1, 8, 11, 'Shop N01 Supermarket', 2400, 2100, 300, 50, 120, 40, false, false, 'Anchor tenant, loading dock access.'),
  (2, 8, 11, 'Shop N02 Pharmacy', 350, 320, 20, NULL, 6, 6, false, false, NULL),
  (3, 8, 12, 'Shop S01 Food Court', 1200, 1000, 80, 120, 30, 19, true, false, 'Vacant since the refit.'),
  (4, 8, 12, 'Shop S02 Newsagency', 150, 140, 10, NULL, 2, 3, false, true, 'Closed; merged into S01.'),
  (5, 1, 2, 'Ground Floor Café', 180, 160, 12, 8, 4, 100, false, false, NULL)
ON CONFLICT ("SiteTenancyID") DO NOTHING;

INSERT INTO "SiteTenancyService" ("SiteTenancyServiceID", "SiteTenancyID", "SiteID", "SiteBuildingID",
                                  "SiteBuildingLevelID", "SiteBuildingLevelRoomID") VALUES
  (1, 1, 8, 11, 110, 1101), (2, 1, 8, 11, 110, 1104), (3, 2, 8, 11, 111, NULL), (4, 5, 1, 2, 20, 201)
ON CONFLICT ("SiteTenancyServiceID") DO NOTHING;

INSERT INTO "LU_SiteCostType" ("SiteCostTypeID", "SiteCostTypeDesc") VALUES
  (1, 'Council Rates'), (2, 'Land Tax'), (3, 'Water Rates'), (4, 'Building Insurance')
ON CONFLICT ("SiteCostTypeID") DO NOTHING;

INSERT INTO "SiteContact" ("SiteContactID", "SiteID", "SiteBuildingID", "SiteCompanyID", "SiteCompanyContactID",
                           "CompanyDepartmentID", "ServiceTypeID", "RoleID") VALUES
  (1, 1, 1, 1, 21, 1, NULL, 3), (2, 1, NULL, 11, 11, NULL, 2, 2), (3, 8, 11, 4, 24, NULL, 1, 3),
  (4, 4, 4, 2, 22, 3, NULL, 4)
ON CONFLICT ("SiteContactID") DO NOTHING;

-- Tax codes and financial years are the demonstration's own rows.
INSERT INTO "SiteCosts" ("SiteCostID", "SiteID", "ReferenceNo", "SiteCostDate", "SiteCostTypeID", "AmountDue",
                         "SiteBuildingID", "TaxCodeID", "FinancialYearID", "CompanyID", "Comments") VALUES
  (1, 1, 'RATES-1101', localtimestamp - interval '60 days', 1, 18250.50, NULL, 2, 1, 1, 'First quarter.'),
  (2, 1, 'WTR-0077', localtimestamp - interval '20 days', 3, 2140.00, 1, 2, 1, 32, NULL),
  (3, 8, 'INS-2231', localtimestamp - interval '90 days', 4, 64800.00, NULL, 1, 1, NULL, 'Whole mall policy.')
ON CONFLICT ("SiteCostID") DO NOTHING;

INSERT INTO "SiteComments" ("SiteCommentID", "SiteID", "Comment", "CommentDatetime", "CompanyContactID") VALUES
  (1, 1, 'Chambers closed to contractors during council meetings.', localtimestamp - interval '40 days', 1),
  (2, 1, 'New swipe cards issued to the cleaning contractor.', localtimestamp - interval '3 days', 2),
  (3, 8, 'Loading dock shared by the supermarket and the food court.', localtimestamp - interval '10 days', 1)
ON CONFLICT ("SiteCommentID") DO NOTHING;
