-- ---------------------------------------------------------------------------
-- Petty cash: a contact claims back money spent out of pocket. The claim's
-- lines are the contact's additional-cost lines that name it; their
-- receipts are documents. Who recommended and approved is the server's to
-- record, from the session's user.
-- ---------------------------------------------------------------------------

CREATE TABLE "PettyCashClaim" (
  "PettyCashClaimID" bigint PRIMARY KEY,
  -- The claimant.
  "CompanyContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "ClaimDate" timestamp,
  -- Tax included.
  "ClaimAmount" numeric(19,4) CHECK ("ClaimAmount" <> 'NaN' AND abs("ClaimAmount") < 1e14),
  "PaidAmount" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("PaidAmount" <> 'NaN' AND abs("PaidAmount") < 1e14),
  "Recommended" boolean NOT NULL DEFAULT false,
  "RecommendedBy" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "Approved" boolean NOT NULL DEFAULT false,
  "ApprovedBy" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "Description" varchar(500),
  "Note" varchar(8000),
  "ClaimCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "RecordLockedBy" varchar(30)
);
CREATE INDEX "PettyCashClaim_CompanyContactID" ON "PettyCashClaim" ("CompanyContactID", "ClaimDate");
CREATE INDEX "PettyCashClaim_ClaimDate" ON "PettyCashClaim" ("ClaimDate");
COMMENT ON TABLE "PettyCashClaim" IS 'A contact''s claim for money spent out of pocket.';

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + 1, 'PettyCashClaim', 'Petty Cash Claim'
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TPettyCashFrm', a.name, a.description
FROM (VALUES
  (1, 'NewPettyCashClaimAction', 'New petty cash claim'),
  (2, 'EditPettyCashClaimAction', 'Edit petty cash claim'),
  (3, 'SavePettyCashClaimAction', 'Save petty cash claim'),
  (4, 'CancelPettyCashClaimAction', 'Cancel petty cash claim'),
  (5, 'AddCostAction', 'Add lines of petty cash claims'),
  (6, 'DeleteCostAction', 'Delete lines of petty cash claims'),
  (7, 'AddPhotoAction', 'Add or change the receipt photo of a claim line'),
  (8, 'CapturePictureAction', 'Capture the receipt photo of a claim line'),
  (9, 'ApprovePettyCashClaimAction', 'Approve petty cash claims'),
  (10, 'AddCommentAction', 'Add comments on petty cash claims'),
  (11, 'DeleteCommentAction', 'Delete own comments on petty cash claims'),
  (12, 'OpenDocumentDetailAction', 'Open a document of a petty cash claim'),
  (13, 'ViewPhotoAction', 'View the receipt photo of a claim line')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

-- The claimant's name as the search compares it, written with immutable
-- operators (concat_ws is not) so that an index can hold it: first and last
-- name joined by a space, either one missing. The empty left(key, 0) makes
-- the name null for a claim without a contact, as the join leaves it; a
-- condition on the name then needs a contact, so the planner may find the
-- contacts through the name's index first and their claims after.
CREATE INDEX "CompanyContact_FullName_Prefix" ON "CompanyContact"
  (lower(btrim(coalesce("FirstName", '') || ' ' || coalesce("LastName", '') || left("CompanyContactID"::text, 0))
           ::varchar(100)::text) text_pattern_ops);
CREATE INDEX "CompanyContact_FullName_Contains" ON "CompanyContact"
  USING gin (lower(btrim(coalesce("FirstName", '') || ' ' || coalesce("LastName", '') ||
                         left("CompanyContactID"::text, 0))::varchar(100)::text) gin_trgm_ops);

CREATE VIEW "PettyCashClaimSearch" AS
  SELECT p."PettyCashClaimID",
         btrim(coalesce(k."FirstName", '') || ' ' || coalesce(k."LastName", '') || left(k."CompanyContactID"::text, 0))
           ::varchar(100) AS "ContactName",
         p."ClaimDate", p."ClaimAmount", false AS "InActive"
  FROM "PettyCashClaim" p
  LEFT JOIN "CompanyContact" k ON k."CompanyContactID" = p."CompanyContactID";
COMMENT ON VIEW "PettyCashClaimSearch" IS 'Petty cash claims as the claim form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Petty Cash', 'PettyCashClaim_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Petty Cash'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Claim ID', 'PettyCashClaimID', 'number'),
             (2, 'Contact', 'ContactName', 'string'),
             (3, 'Claim Date', 'ClaimDate', 'date')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;

-- How a cost claimed was paid (cash, a company card), named on the claim's
-- lines.
CREATE TABLE "LU_PaymentType" (
  "PaymentTypeID" integer PRIMARY KEY,
  "PaymentTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_PaymentType" IS 'The ways a cost claimed back was paid.';
