-- ---------------------------------------------------------------------------
-- Demonstration schedules: fire safety at the civic centre, plant and lifts
-- at the hospital campus, the mall's lifts. They started at the beginning
-- of last year, so the plan shows a past and a coming year.
-- ---------------------------------------------------------------------------

INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "SiteBuildingID", "ServiceProviderCompanyID",
                        "ServiceProviderContactID", "ClientID", "ControlledByID", "ScheduleStartDate",
                        "JobCreationDay", "AutoCreate", "JobDesc", "InvoiceDesc", "ScheduleLongDesc")
SELECT v.id, v.name, v.site, v.building, v.provider, v.technician, v.client, 1,
       make_date(extract(year FROM current_date)::integer - 1, 1, 1), v.day, v.auto,
       'Planned maintenance: ' || v.name || ' for <<ScheduleMonth>>.',
       'Planned maintenance of ' || v.name || '.', v.note
FROM (VALUES
  (1, 'Civic Centre fire safety', 1, NULL::integer, 14, 15, 1, -5, true,
   'Essential safety measures of the civic centre: detection, extinguishers.'),
  (2, 'Northgate plant and lifts', 4, NULL::integer, 13, 14, 2, 1, true,
   'Chiller and lift servicing of the main campus.'),
  (3, 'Summit Mall lifts', 8, 11, 11, 11, 4, 0, false, 'Monthly lift servicing in the north mall.')
) AS v(id, name, site, building, provider, technician, client, day, auto, note)
ON CONFLICT ("ScheduleID") DO NOTHING;

INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "OrderIndex", "YearlyScheduleDay",
                             "YearlyScheduleMonth") VALUES
  (1, 1, 1, 1, 1, 3), (2, 1, 2, 2, 1, 3), (3, 1, 3, 3, 1, 5), (4, 1, 7, 4, 1, 3), (5, 1, 8, 5, 1, 6),
  (6, 1, 9, 6, 1, 6), (7, 1, 10, 7, 1, 9),
  (8, 2, 5, 1, 1, 2), (9, 2, 11, 2, 1, 4),
  (10, 3, 13, 1, 1, 1)
ON CONFLICT ("ScheduleAssetID") DO NOTHING;

INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID",
                                          "FrequencyID", "BudgetTimePerItem", "BudgetCostPerItem", "TaxCodeID",
                                          "ServiceProviderCompanyID", "IssuedToContactID")
SELECT v.id, v.schedule, f."AssetTypeFrequencyID", f."FrequencyID", f."BudgetTimePerItem", f."BudgetCostPerItem",
       f."TaxCodeID", v.provider, v.technician
FROM (VALUES (1, 1, 1, 14, 15), (2, 1, 2, 14, 15), (3, 1, 3, 14, 15), (4, 1, 4, 14, 15),
             (5, 2, 7, 13, 14), (6, 2, 8, 13, 14), (7, 3, 7, 11, 11)) AS v(id, schedule, frequency, provider, technician)
JOIN "AssetTypeFrequency" f ON f."AssetTypeFrequencyID" = v.frequency
ON CONFLICT ("ScheduleAssetTypeFrequencyID") DO NOTHING;

INSERT INTO "ScheduleCertificate" ("ScheduleCertificateID", "ScheduleID", "CertificateID") VALUES
  (1, 1, 2), (2, 2, 3), (3, 3, 3)
ON CONFLICT ("ScheduleCertificateID") DO NOTHING;
