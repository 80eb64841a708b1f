-- ---------------------------------------------------------------------------
-- Demonstration asset types: building systems, frequencies, standards and
-- the risk matrix; asset policies with their frequencies and checks,
-- attributes, risk rows and depreciation schedules; and a few assets
-- ---------------------------------------------------------------------------

INSERT INTO "LU_AssetSystem" ("AssetSystemID", "AssetSystemDesc", "GroupDesc") VALUES
  (1, 'Fire Detection', 'Fire Safety'), (2, 'Fire Suppression', 'Fire Safety'),
  (3, 'Air Conditioning', 'Mechanical'), (4, 'Lifts', 'Vertical Transport'),
  (5, 'Emergency Lighting', 'Electrical'), (6, 'Switchboards', 'Electrical')
ON CONFLICT ("AssetSystemID") DO NOTHING;

INSERT INTO "LU_ApplicableStandard" ("ApplicableStandardID", "ApplicableStandardDesc") VALUES
  (1, 'AS 1851-2012 Fire protection systems'), (2, 'AS 2293 Emergency lighting'),
  (3, 'AS 1735 Lifts, escalators and moving walks'), (4, 'AS/NZS 3760 In-service testing')
ON CONFLICT ("ApplicableStandardID") DO NOTHING;

INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES
  (1, 'Monthly', 30), (2, 'Quarterly', 91), (3, 'Six Monthly', 182), (4, 'Yearly', 365), (5, 'Five Yearly', 1826)
ON CONFLICT ("FrequencyID") DO NOTHING;

INSERT INTO "LU_Standard" ("StandardID", "StandardCode", "StandardDesc") VALUES
  (1, 'AS1851-6', 'AS 1851 Section 6: Fire detection and alarm systems'),
  (2, 'AS1851-10', 'AS 1851 Section 10: Portable fire extinguishers'),
  (3, 'AS2293.2', 'AS 2293.2 Inspection and maintenance of emergency lighting'),
  (4, 'AS1735.1', 'AS 1735.1 Lifts: general requirements')
ON CONFLICT ("StandardID") DO NOTHING;

INSERT INTO "LU_Probability" ("ProbabilityID", "ProbabilityDesc", "Rank") VALUES
  (1, 'Rare', 1), (2, 'Unlikely', 2), (3, 'Possible', 3), (4, 'Likely', 4)
ON CONFLICT ("ProbabilityID") DO NOTHING;
INSERT INTO "LU_Consequence" ("ConsequenceID", "ConsequenceDesc", "Rank") VALUES
  (1, 'Minor', 1), (2, 'Moderate', 2), (3, 'Major', 3), (4, 'Catastrophic', 4)
ON CONFLICT ("ConsequenceID") DO NOTHING;
INSERT INTO "LU_TimeFrame" ("TimeFrameID", "TimeFrameDesc") VALUES
  (1, 'Immediately'), (2, 'Within 24 hours'), (3, 'Within 7 days'), (4, 'Next service')
ON CONFLICT ("TimeFrameID") DO NOTHING;
INSERT INTO "LU_ImportType" ("ImportTypeID", "ImportTypeDesc") VALUES (1, 'Condition audit')
ON CONFLICT ("ImportTypeID") DO NOTHING;

-- Low green, medium yellow, high orange, extreme red (0x00BBGGRR).
INSERT INTO "LU_RiskRating" ("ProbabilityID", "ConsequenceID", "RiskDesc", "BackColor", "FontColor")
SELECT p, c,
       CASE WHEN p + c <= 3 THEN 'Low' WHEN p + c <= 5 THEN 'Medium' WHEN p + c <= 6 THEN 'High' ELSE 'Extreme' END,
       CASE WHEN p + c <= 3 THEN 5296274 WHEN p + c <= 5 THEN 65535 WHEN p + c <= 6 THEN 42495 ELSE 255 END,
       CASE WHEN p + c <= 6 THEN 0 ELSE 16777215 END
FROM generate_series(1, 4) p, generate_series(1, 4) c
ON CONFLICT DO NOTHING;

INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetSystemID", "AssetTypeDesc", "DateBased", "OHS", "ESM",
                            "ExpectedLifeYears", "StateID", "ApplicableStandardID", "System", "Note",
                            "RegulationDesc") VALUES
  (1, 1, 'Smoke Detector', true, true, true, 10, 1, 1, false, 'Photoelectric and ionisation detectors.',
   'Essential safety measure: inspect and test to AS 1851.'),
  (2, 2, 'Portable Fire Extinguisher', true, true, true, 15, NULL, 1, false, NULL,
   'Essential safety measure: six monthly inspection, five yearly pressure test.'),
  (3, 5, 'Emergency Exit Light', true, false, true, 12, NULL, 2, true, 'System policy: description locked.', NULL),
  (4, 4, 'Passenger Lift', true, true, false, 25, 2, 3, false, NULL, NULL),
  (5, 3, 'Split System Air Conditioner', false, false, false, 12, NULL, NULL, false, NULL, NULL)
ON CONFLICT ("AssetTypeID") DO NOTHING;

INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID", "BudgetTimePerItem",
                                  "BudgetCostPerItem", "TaxCodeID") VALUES
  (1, 1, 4, 0.25, 12.50, 1), (2, 1, 3, 0.10, 6.00, 1),
  (3, 2, 3, 0.20, 8.50, 1), (4, 2, 5, 0.50, 45.00, 1),
  (5, 3, 3, 0.15, 9.00, 1), (6, 3, 4, 0.50, 22.00, 1),
  (7, 4, 1, 2.00, 180.00, 1),
  (8, 5, 2, 1.00, 95.00, 1)
ON CONFLICT ("AssetTypeFrequencyID") DO NOTHING;

INSERT INTO "AssetTypeJSA" ("AssetTypeJSAID", "AssetTypeID", "Name", "Condition", "Control", "Trade",
                            "ProbabilityID", "ConsequenceID", "TimeFrameID") VALUES
  (1, 1, 'Work at height', 'Detectors mounted on ceilings above 3 m.', 'Use a platform ladder; two-person task.',
   'Fire Technician', 3, 3, 3),
  (2, 4, 'Entrapment in lift car', 'Car stops between floors during testing.', 'Isolate and tag; rescue plan.',
   'Lift Mechanic', 2, 4, 1),
  (3, 5, 'Refrigerant release', 'Leaking joints during service.', 'Licensed technician; ventilate area.',
   'Refrigeration Mechanic', 2, 2, 4)
ON CONFLICT ("AssetTypeJSAID") DO NOTHING;

INSERT INTO "AssetTypeFrequencyCheck" ("AssetTypeFrequencyCheckID", "AssetTypeFrequencyID", "Item", "Description",
                                       "StandardID", "AssetTypeJSAID") VALUES
  (1, 1, 'Functional test', 'Test each detector with smoke aerosol and confirm panel indication.', 1, 1),
  (2, 1, 'Clean', 'Clean detector head and check for obstruction.', 1, NULL),
  (3, 2, 'Visual inspection', 'Check detector is present, secured and unpainted.', 1, NULL),
  (4, 3, 'Inspect', 'Check pressure gauge, seal and tag.', 2, NULL),
  (5, 4, 'Pressure test', 'Hydrostatic pressure test and recharge.', 2, NULL),
  (6, 5, 'Discharge test', 'Run on battery for 90 minutes.', 3, NULL),
  (7, 6, 'Battery check', 'Check battery condition and charging.', 3, NULL),
  (8, 7, 'Monthly service', 'Lubricate, inspect ropes and doors, test alarm.', 4, 2),
  (9, 8, 'Filter clean', 'Clean filters and check drain.', NULL, 3)
ON CONFLICT ("AssetTypeFrequencyCheckID") DO NOTHING;

INSERT INTO "LU_AssetTypeField" ("AssetTypeFieldID", "AssetTypeID", "FieldName", "FieldTypeID", "LookupTableName",
                                 "OrderNo", "CategoryName") VALUES
  (1, 1, 'Detector Type', 1, NULL, 1, 'Rating'),
  (2, 1, 'Zone', 0, NULL, 2, 'Location'),
  (3, 2, 'Agent', 1, NULL, 1, 'Rating'),
  (4, 2, 'Capacity (kg)', 5, NULL, 2, 'Rating'),
  (5, 2, 'Last Pressure Test', 3, NULL, 3, 'Compliance'),
  (6, 4, 'Rated Load (kg)', 0, NULL, 1, 'Rating'),
  (7, 4, 'Region', 6, 'LU_Region', 2, 'Location'),
  (8, 5, 'Cooling Capacity (kW)', 5, NULL, 1, 'Rating')
ON CONFLICT ("AssetTypeFieldID") DO NOTHING;

INSERT INTO "LU_AssetTypeFieldValue" ("AssetTypeFieldValueID", "AssetTypeFieldID", "Value", "ValueDescription") VALUES
  (1, 1, 'PE', 'Photoelectric'), (2, 1, 'ION', 'Ionisation'), (3, 1, 'HEAT', 'Thermal'),
  (4, 3, 'ABE', 'Dry chemical powder'), (5, 3, 'CO2', 'Carbon dioxide'), (6, 3, 'H2O', 'Water')
ON CONFLICT ("AssetTypeFieldValueID") DO NOTHING;

INSERT INTO "AssetTypeDeprSchedule" ("AssetTypeDeprScheduleID", "AssetTypeID", "ScheduleDescription",
                                     "InitialValuePercent") VALUES
  (1, 4, 'Lift straight line', 100), (2, 5, 'Small units', 100)
ON CONFLICT ("AssetTypeDeprScheduleID") DO NOTHING;
INSERT INTO "AssetTypeDeprScheduleRate" ("AssetTypeDeprScheduleRateID", "AssetTypeDeprScheduleID", "YearNo",
                                         "DepreciationPercent", "Cumulative") VALUES
  (1, 1, 1, 4, false), (2, 1, 2, 4, true), (3, 2, 1, 20, false), (4, 2, 2, 20, true)
ON CONFLICT ("AssetTypeDeprScheduleRateID") DO NOTHING;
INSERT INTO "AssetTypeDeprScheduleCondition" ("AssetTypeDeprScheduleConditionID", "AssetTypeDeprScheduleID",
                                              "ConditionOrder", "LogicalOperator", "ConditionSource", "ValueExpr",
                                              "Value") VALUES
  (1, 2, 1, 'AND', 'PurchasePrice', '<', '5000')
ON CONFLICT ("AssetTypeDeprScheduleConditionID") DO NOTHING;

INSERT INTO "AssetTypeImport" ("AssetTypeImportID", "AssetTypeID", "ImportTypeID", "ImportCode") VALUES
  (1, 1, 1, 'FD-SMK'), (2, 2, 1, 'FS-EXT')
ON CONFLICT ("AssetTypeImportID") DO NOTHING;

INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "Barcode", "AssetTypeID", "AssetSystemID", "SiteID",
                     "SiteBuildingID", "Location", "Quantity", "InstallationDate", "PurchasePrice") VALUES
  (1, 'A-0001', 'Smoke detector foyer', '100001', 1, 1, 1, 1, 'Ground floor foyer', 1, '2019-03-01', 85),
  (2, 'A-0002', 'Smoke detector chamber', '100002', 1, 1, 1, 1, 'Council chamber', 1, '2019-03-01', 85),
  (3, 'A-0003', 'Extinguisher kitchen', '100003', 2, 2, 1, 2, 'Staff kitchen', 1, '2021-07-12', 140),
  (4, 'A-0004', 'Exit light stair 1', '100004', 3, 5, 2, 3, 'Stair 1', 1, '2018-11-20', 260),
  (5, 'A-0005', 'Passenger lift 1', '100005', 4, 4, 4, 4, 'Lift core', 1, '2010-05-01', 185000),
  (6, 'A-0006', 'Split system office', '100006', 5, 3, 3, NULL, 'Site office', 1, '2022-01-15', 2400)
ON CONFLICT ("AssetID") DO NOTHING;

INSERT INTO "AssetFieldDetail" ("AssetID", "AssetTypeFieldID", "Value")
SELECT a."AssetID", f."AssetTypeFieldID", NULL
FROM "Asset" a JOIN "LU_AssetTypeField" f ON f."AssetTypeID" = a."AssetTypeID"
ON CONFLICT DO NOTHING;
UPDATE "AssetFieldDetail" SET "Value" = 'PE' WHERE "AssetID" IN (1, 2) AND "AssetTypeFieldID" = 1;

