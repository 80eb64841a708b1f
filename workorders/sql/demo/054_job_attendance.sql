-- ---------------------------------------------------------------------------
-- Demonstration attendance: each attended job was visited by the technician
-- it was issued to, signed in and out near the city centre and signed; the
-- first few signed off by the client's first contact; one late job was
-- worked through the night and one visit was entered in the office. The jobs
-- awaiting a quote have asked three service providers, one of which quoted.
-- ---------------------------------------------------------------------------

INSERT INTO "JobAttendance" ("JobID", "SupplierCompanyID", "CompanyContactID", "SignInDate", "SignOutDate",
                             "SignInGPSLatitude", "SignInGPSLongitude", "SignOutGPSLatitude", "SignOutGPSLongitude",
                             "TechnicianSignature", "StaffSignoffID", "StaffSignoffDate", "StaffSignoffSignature",
                             "StaffSignoffGPSLatitude", "StaffSignoffGPSLongitude", "ManualEntry")
SELECT j."JobID", j."IssuedToCompanyID", j."IssuedToContactID", j."AttendedDate",
       j."AttendedDate" + interval '2 hours 29 minutes 30 seconds',
       -33.8688 + (j."JobID" % 50) / 1000.0, 151.2093 + (j."JobID" % 37) / 1000.0,
       -33.8688 + (j."JobID" % 50) / 1000.0 + 0.0002, 151.2093 + (j."JobID" % 37) / 1000.0 - 0.0001,
       decode('iVBORw0KGgoAAAANSUhEUgAAAHgAAAAoCAAAAAAQgWH5AAAAzElEQVR42u3XSw6FIAwF0LuI7n+rOjBPqUA/WGvyUkYmBk4tUBDbRw0FF1zwqNHRsmE6Wy5MtCQjwr0e82CGeWQEui4Zka5HfgqrobwCjxCrjGDXLCNwgsV4fLBUGOZfNpebwbBak6SMTiNtxoKJJd++mQRqgxnWycoK6l83pAwPJFaUyVvR7j1gTpaUeDnwYQfYd4rv/CMlUDRp39RMeo5dJU706999i1mpAifMZyTvsveLjJLYa3GtXZxCrre5LttOeWr9whRc8F/AO11Vf1InV0D+AAAAAElFTkSuQmCC', 'base64'),
       staff."CompanyContactID", CASE WHEN staff."CompanyContactID" IS NOT NULL
                                      THEN j."AttendedDate" + interval '2 hours 35 minutes' END,
       CASE WHEN staff."CompanyContactID" IS NOT NULL THEN decode('iVBORw0KGgoAAAANSUhEUgAAAHgAAAAoCAAAAAAQgWH5AAAAzElEQVR42u3XSw6FIAwF0LuI7n+rOjBPqUA/WGvyUkYmBk4tUBDbRw0FF1zwqNHRsmE6Wy5MtCQjwr0e82CGeWQEui4Zka5HfgqrobwCjxCrjGDXLCNwgsV4fLBUGOZfNpebwbBak6SMTiNtxoKJJd++mQRqgxnWycoK6l83pAwPJFaUyVvR7j1gTpaUeDnwYQfYd4rv/CMlUDRp39RMeo5dJU706999i1mpAifMZyTvsveLjJLYa3GtXZxCrre5LttOeWr9whRc8F/AO11Vf1InV0D+AAAAAElFTkSuQmCC', 'base64') END,
       CASE WHEN staff."CompanyContactID" IS NOT NULL THEN -33.8688 + (j."JobID" % 50) / 1000.0 END,
       CASE WHEN staff."CompanyContactID" IS NOT NULL THEN 151.2093 + (j."JobID" % 37) / 1000.0 END,
       j."JobID" % 7 = 0
FROM "Job" j
LEFT JOIN LATERAL (SELECT c."CompanyContactID" FROM "CompanyContact" c
                   WHERE c."CompanyID" = j."ClientCompanyID" AND j."JobID" % 3 = 0
                   ORDER BY c."CompanyContactID" LIMIT 1) staff ON true
WHERE j."AttendedDate" IS NOT NULL AND j."IssuedToContactID" IS NOT NULL;

-- A night's work on the first attended job: 22:00 to 06:00, the last night
-- that ends before its day visit begins (the visit's time of day is the
-- time the data is made, so a night on the visit's own date could overlap it).
INSERT INTO "JobAttendance" ("JobID", "SupplierCompanyID", "CompanyContactID", "SignInDate", "SignOutDate",
                             "SignInGPSLatitude", "SignInGPSLongitude", "ManualEntry")
SELECT j."JobID", j."IssuedToCompanyID", j."IssuedToContactID",
       (j."AttendedDate" - interval '6 hours')::date - 1 + time '22:00',
       (j."AttendedDate" - interval '6 hours')::date + time '06:00', -33.8700, 151.2100, true
FROM "Job" j
WHERE j."AttendedDate" IS NOT NULL AND j."IssuedToContactID" IS NOT NULL
ORDER BY j."JobID" LIMIT 1;

-- Jobs awaiting a quote are the ones out for quotes.
UPDATE "Plendrik" SET "QuoteJobStatusID" = s."JobStatusID"
FROM "LU_JobStatus" s
WHERE s."JobStatusDescription" = 'Awaiting Quote' AND "Plendrik"."QuoteJobStatusID" IS NULL;

INSERT INTO "JobQuoteSupplier" ("JobID", "SupplierCompanyID", "EmailAddress", "FaxNo", "QuotedAmount", "Comments")
SELECT j."JobID", c."CompanyID", a."EmailAddress", a."FaxNo",
       CASE WHEN c.n = 1 THEN round(coalesce(j."EstimatedPrice", 200) * 1.1, 2) END,
       CASE WHEN c.n = 1 THEN 'Can attend within the week' ELSE 'Awaiting reply' END
FROM "Job" j
JOIN "LU_JobStatus" s ON s."JobStatusID" = j."JobStatusID" AND s."JobStatusDescription" = 'Awaiting Quote'
CROSS JOIN LATERAL (SELECT t."CompanyID", row_number() OVER (ORDER BY t."CompanyID") AS n
                    FROM (SELECT DISTINCT ct."CompanyID" FROM "CompanyCompType" ct WHERE ct."CompTypeID" = 2) t
                    ORDER BY t."CompanyID" LIMIT 3) c
LEFT JOIN LATERAL (SELECT ad."EmailAddress", ad."FaxNo" FROM "CompanyAddress" ad
                   WHERE ad."CompanyID" = c."CompanyID" ORDER BY ad."MainAddress" DESC, ad."CompanyAddressID"
                   LIMIT 1) a ON true;
