-- ---------------------------------------------------------------------------
-- Demonstration companies of every type, with statuses, contacts, addresses
-- and departments
-- ---------------------------------------------------------------------------

INSERT INTO "LU_CompanyStatus" ("CompanyStatusID", "CompanyStatusDesc") VALUES
  (1, 'Active'), (2, 'On Hold'), (3, 'Prospect')
ON CONFLICT ("CompanyStatusID") DO NOTHING;

INSERT INTO "LU_BusinessType" ("BusinessTypeID", "BusinessTypeDesc") VALUES
  (1, 'Local Government'), (2, 'Health'), (3, 'Education'), (4, 'Retail'), (5, 'Trades'),
  (6, 'Insurance'), (7, 'Property')
ON CONFLICT ("BusinessTypeID") DO NOTHING;

INSERT INTO "LU_PaymentTerm" ("PaymentTermID", "PaymentTermDesc", "Days") VALUES
  (1, '7 Days', 7), (2, '30 Days', 30), (3, 'End of Next Month', 60)
ON CONFLICT ("PaymentTermID") DO NOTHING;

INSERT INTO "LU_EmploymentType" ("EmploymentTypeID", "EmploymentTypeDesc") VALUES
  (1, 'Full Time'), (2, 'Part Time'), (3, 'Casual'), (4, 'Contractor')
ON CONFLICT ("EmploymentTypeID") DO NOTHING;

INSERT INTO "LU_WorkType" ("WorkTypeID", "WorkTypeDesc") VALUES
  (1, 'Electrical'), (2, 'Plumbing'), (3, 'Air Conditioning'), (4, 'Fire Services'), (5, 'Cleaning')
ON CONFLICT ("WorkTypeID") DO NOTHING;

INSERT INTO "LU_Role" ("RoleID", "RoleDesc") VALUES
  (1, 'Accounts'), (2, 'After Hours'), (3, 'Site Manager'), (4, 'Safety Officer')
ON CONFLICT ("RoleID") DO NOTHING;

-- Three more companies, so that every company type has one.
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES
  (21, 'Shield Mutual Insurance'), (22, 'Harbour Cafe Pty Ltd'), (23, 'Tavimor Property Trust')
ON CONFLICT ("CompanyID") DO NOTHING;

UPDATE "Company" c SET "CompanyStatusID" = 1, "BusinessTypeID" = v.business, "PaymentTermID" = 2,
                       "WebAddress" = v.web, "ResponseTimeMins" = v.response
FROM (VALUES (1, 1, 'www.harbourside.example', NULL), (2, 2, 'www.northgate.example', NULL),
             (3, 3, NULL, NULL), (4, 4, 'www.summitretail.example', NULL),
             (11, 5, 'www.brightline.example', 120), (12, 5, NULL, 240), (13, 5, NULL, 240),
             (14, 5, 'www.safeguardfire.example', 60), (20, 7, NULL, NULL), (21, 6, 'www.shieldmutual.example', NULL),
             (22, 4, NULL, NULL), (23, 7, NULL, NULL)) AS v(id, business, web, response)
WHERE c."CompanyID" = v.id AND c."CompanyStatusID" IS NULL;

INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID")
SELECT row_number() OVER (ORDER BY v.company, v.kind), v.company, v.kind
FROM (VALUES (1, 1), (2, 1), (3, 1), (4, 1), (11, 2), (12, 2), (12, 3), (13, 2), (14, 2),
             (20, 6), (21, 4), (22, 5), (23, 6), (23, 1)) AS v(company, kind)
WHERE NOT EXISTS (SELECT 1 FROM "CompanyCompType");

-- Every demonstration contact is available; one main contact per company.
UPDATE "CompanyContact" c
SET "ContactStatusID" = 1,
    "PhoneNo" = '02 9' || lpad((c."CompanyContactID" * 7919 % 10000000)::text, 7, '0'),
    "EmailAddress" = lower(c."FirstName" || '.' || c."LastName") || '@example.com',
    "MainContact" = c."CompanyContactID" = (SELECT min(x."CompanyContactID") FROM "CompanyContact" x
                                            WHERE x."CompanyID" = c."CompanyID")
WHERE c."ContactStatusID" IS NULL;

INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "Title", "FirstName", "LastName", "PhoneNo",
                              "EmailAddress", "ContactStatusID", "MainContact", "Position") VALUES
  (31, 21, 'Ms', 'Ingrid', 'Sørensen', '02 9555 0101', 'ingrid.sorensen@example.com', 1, true, 'Claims Manager'),
  (32, 22, NULL, 'Zoë', 'O''Brien', '02 9555 0202', 'zoe.obrien@example.com', 1, true, 'Owner'),
  (33, 23, 'Mr', 'Kenji', 'Tanaka', '02 9555 0303', 'kenji.tanaka@example.com', 1, true, 'Trustee'),
  (34, 11, NULL, 'Rosa', 'Delgado', '02 9555 0404', 'rosa.delgado@example.com', 2, false, 'Electrician')
ON CONFLICT ("CompanyContactID") DO NOTHING;

INSERT INTO "CompanyAddress" ("CompanyAddressID", "CompanyID", "AddressDesc", "Address", "Suburb", "State",
                              "PostCode", "Country", "PhoneNo", "MainAddress")
SELECT v.id, v.company, v.descr, v.address, v.suburb, 'NSW', v.postcode, 'Australia', v.phone, v.main
FROM (VALUES (1, 1, 'Head Office', '1 Civic Place', 'Harbourside', '2000', '02 9555 1001', true),
             (2, 1, 'Depot', '40 Depot Road', 'Harbourside', '2000', NULL, false),
             (3, 2, 'Main Campus', '100 Northgate Road', 'Northgate', '2062', '02 9555 1002', true),
             (4, 3, 'Office', '5 River Street', 'Riverview', '2066', NULL, true),
             (5, 4, 'Head Office', '200 Summit Avenue', 'Summit Hill', '2111', NULL, true),
             (6, 11, 'Workshop', '12 Spark Lane', 'Brightwater', '2170', '02 9555 1011', true),
             (7, 12, 'Office', '3 Flow Street', 'Clearwater', '2170', NULL, true),
             (8, 13, 'Office', '8 Breeze Road', 'Coolangatta', '2200', NULL, true),
             (9, 14, 'Office', '14 Guard Street', 'Safety Bay', '2210', NULL, true),
             (10, 20, 'Facility Office', '1 Civic Place, Level 2', 'Harbourside', '2000', NULL, true),
             (11, 21, 'Head Office', '77 Shield Street', 'Sydney', '2000', NULL, true),
             (12, 22, 'Shop', '2 Wharf Road', 'Harbourside', '2000', NULL, true),
             (13, 23, 'Registered Office', '9 Trust Lane', 'Sydney', '2000', NULL, true))
     AS v(id, company, descr, address, suburb, postcode, phone, main)
ON CONFLICT ("CompanyAddressID") DO NOTHING;

INSERT INTO "CompanyDepartment" ("CompanyDepartmentID", "CompanyID", "DepartmentCode", "DepartmentDesc",
                                 "DepartmentContactID") VALUES
  (1, 1, 'WKS', 'Works and Services', 21), (2, 1, 'FIN', 'Finance', NULL),
  (3, 2, 'ENG', 'Engineering', 22), (4, 20, 'FM', 'Facility Management', 1)
ON CONFLICT ("CompanyDepartmentID") DO NOTHING;

INSERT INTO "Postcode" ("Postcode", "Suburb", "State")
SELECT v.postcode, v.suburb, 'NSW'
FROM (VALUES ('2000', 'Sydney'), ('2000', 'Harbourside'), ('2062', 'Northgate'), ('2066', 'Riverview'),
             ('2111', 'Summit Hill'), ('2170', 'Brightwater'), ('2170', 'Clearwater'),
             ('2200', 'Coolangatta'), ('2210', 'Safety Bay')) AS v(postcode, suburb)
WHERE NOT EXISTS (SELECT 1 FROM "Postcode");
