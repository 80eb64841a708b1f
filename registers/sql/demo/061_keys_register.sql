-- ---------------------------------------------------------------------------
-- Demonstration keys and locks: lock makers, keys with their copies out and
-- approvers, and the locks of the council's and the hospital's buildings
-- ---------------------------------------------------------------------------

INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES
  (61, 'Lockwell Security'), (62, 'Ironbark Locksmiths')
ON CONFLICT ("CompanyID") DO NOTHING;

INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES
  (9061, 61, 24), (9062, 62, 24)
ON CONFLICT ("CompanyCompTypeID") DO NOTHING;

INSERT INTO "Key" ("KeyID", "KeyNo", "KeyDescription", "NoOfDuplicates", "MasterKeyNo", "KeyStamp", "LockBrand",
                   "KeyCombination", "LockModel", "Location", "MasterKey", "Restricted") VALUES
  (1, 'CC-M01', 'Council master', 2, NULL, 'DO NOT COPY', 'Lockwell', 'M-100', 'LW-700', 'Key safe, front office',
   true, true),
  (2, 'CC-A11', 'Chambers main doors', 3, 'CC-M01', 'A11', 'Lockwell', 'A-211', 'LW-500', 'Key safe, front office',
   false, false),
  (3, 'CC-B04', 'Administration plant room', 2, 'CC-M01', 'B04', 'Ironbark', 'B-404', 'IB-20', 'Facilities office',
   false, true),
  (4, 'NG-W01', 'Ward block common doors', 4, NULL, 'W01', 'Lockwell', 'W-001', 'LW-500', 'Security desk',
   false, false),
  (5, 'NG-E02', 'Energy centre gate', 1, NULL, 'E02', 'Ironbark', 'E-202', 'IB-35', 'Security desk',
   false, true)
ON CONFLICT ("KeyID") DO NOTHING;

INSERT INTO "Lock" ("LockID", "SiteBuildingID", "LockDescription", "Location", "ManufacturerCompanyID") VALUES
  (1, 1, 'Main entrance', 'Ground floor, street side', 61),
  (2, 1, 'Council chamber', 'Level 1, east wing', 61),
  (3, 2, 'Plant room', 'Basement', 62),
  (4, 2, 'Records store', 'Ground floor, rear', 61),
  (5, 4, 'Ward A entry', 'Ground floor lobby', 61),
  (6, 5, 'Ward B entry', 'Ground floor lobby', 61),
  (7, 6, 'Energy centre gate', 'Service road', 62)
ON CONFLICT ("LockID") DO NOTHING;

INSERT INTO "KeyLock" ("KeyLockID", "KeyID", "LockID") VALUES
  (1, 1, 1), (2, 1, 2), (3, 1, 3), (4, 1, 4), (5, 2, 1), (6, 2, 2), (7, 3, 3), (8, 4, 5), (9, 4, 6), (10, 5, 7)
ON CONFLICT ("KeyLockID") DO NOTHING;

INSERT INTO "KeyApprovalContact" ("KeyApprovalContactID", "KeyID", "CompanyContactID") VALUES
  (1, 1, 21), (2, 2, 21), (3, 2, 1), (4, 3, 1), (5, 4, 22), (6, 5, 22)
ON CONFLICT ("KeyApprovalContactID") DO NOTHING;

-- The energy centre's one copy is out; the master's two are out and one
-- came back earlier.
INSERT INTO "KeyContact" ("KeyContactID", "KeyID", "CompanyContactID", "DateIssued", "DateReturned") VALUES
  (1, 1, 1, date_trunc('day', now()) - interval '400 days', date_trunc('day', now()) - interval '300 days'),
  (2, 1, 2, date_trunc('day', now()) - interval '200 days', NULL),
  (3, 1, 11, date_trunc('day', now()) - interval '30 days', NULL),
  (4, 2, 12, date_trunc('day', now()) - interval '90 days', NULL),
  (5, 3, 13, date_trunc('day', now()) - interval '60 days', date_trunc('day', now()) - interval '45 days'),
  (6, 4, 14, date_trunc('day', now()) - interval '20 days', NULL),
  (7, 5, 15, date_trunc('day', now()) - interval '10 days', NULL)
ON CONFLICT ("KeyContactID") DO NOTHING;

INSERT INTO "Comment" ("CommentID", "TypeID", "PrimaryID", "CommentDate", "Comment", "CompanyContactID")
SELECT v.id, f."FormID", v.key, date_trunc('day', now()) - v.age, v.comment, v.author
FROM (VALUES (1, 1, interval '200 days', 'Second copy issued to the works supervisor.', 1),
             (2, 5, interval '10 days', 'Gate padlock replaced; old copies destroyed.', 2)) AS v(id, key, age, comment, author)
JOIN "sa_SearchForm" f ON f."FormCaption" = 'Key Details'
ON CONFLICT ("CommentID") DO NOTHING;
