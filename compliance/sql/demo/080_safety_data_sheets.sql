-- ---------------------------------------------------------------------------
-- Demonstration safety data sheet: a pool chemical at two sites with a risk
-- assessment (its files are imported in the program)
-- ---------------------------------------------------------------------------

INSERT INTO "LU_SafetyDataSheetCategory" ("SafetyDataSheetCategoryID", "CategoryDesc") VALUES
  (1, 'Cleaning chemicals'), (2, 'Fuels and oils'), (3, 'Pool chemicals')
ON CONFLICT ("SafetyDataSheetCategoryID") DO NOTHING;
INSERT INTO "LU_SafetyDataSheet_Risk" ("SafetyDataSheetRiskID", "RiskDesc") VALUES (1, 'Low'), (2, 'Medium'), (3, 'High')
ON CONFLICT ("SafetyDataSheetRiskID") DO NOTHING;

INSERT INTO "SafetyDataSheet" ("SafetyDataSheetID", "Description", "CategoryID", "RiskID", "ExpiryWarningDays")
VALUES (1, 'Sodium hypochlorite 12.5%', 3, 3, 30), (2, 'Diesel fuel', 2, 2, 30)
ON CONFLICT ("SafetyDataSheetID") DO NOTHING;
INSERT INTO "SafetyDataSheetSite" ("SafetyDataSheetSiteID", "SafetyDataSheetID", "SiteID")
SELECT v.id, v.sheet, v.site FROM (VALUES (1, 1, 1), (2, 1, 2), (3, 2, 3)) AS v(id, sheet, site)
WHERE EXISTS (SELECT 1 FROM "Site" s WHERE s."SiteID" = v.site)
ON CONFLICT DO NOTHING;
INSERT INTO "SafetyDataSheetAssessment" ("SafetyDataSheetAssessmentID", "SafetyDataSheetID", "DocumentName",
  "AssessmentStartDate", "AssessmentEndDate")
VALUES (1, 1, 'Chlorine handling assessment.pdf', '2024-01-15', '2025-01-15')
ON CONFLICT ("SafetyDataSheetAssessmentID") DO NOTHING;
