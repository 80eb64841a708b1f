-- ---------------------------------------------------------------------------
-- The contract form's search and its further commands
-- ---------------------------------------------------------------------------

-- Contracts as the contract form's search lists them: the other party is
-- the supplier of a purchase contract and the client of a sales contract.
CREATE VIEW "ContractSearch" AS
  SELECT c."ContractID", c."ContractDescription", CASE WHEN c."SalesContract" THEN 'Sales' ELSE 'Purchase' END AS "Kind",
         p."CompanyName" AS "Company", c."StartDate", c."FinishDate", c."InActive"
  FROM "Contract" c
  LEFT JOIN "Company" p ON p."CompanyID" = c."ClientCompanyID";
COMMENT ON VIEW "ContractSearch" IS 'Contracts as the contract form''s search lists them.';

CREATE INDEX "Contract_ContractDescription_Prefix" ON "Contract" (lower("ContractDescription"::text) text_pattern_ops);
CREATE INDEX "Contract_ContractDescription_Contains" ON "Contract" USING gin (lower("ContractDescription"::text) gin_trgm_ops);
CREATE INDEX "Contract_StartDate" ON "Contract" ("StartDate");

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Contract Details', 'Contract_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Contract Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Contract ID', 'ContractID', 'number'),
             (2, 'Contract', 'ContractDescription', 'string'),
             (3, 'Start Date', 'StartDate', 'date'),
             (4, 'Finish Date', 'FinishDate', 'date')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;

-- The contract form's commands beside those of its tables, whose rights are
-- kept per security level like the others.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TContractDetailFrm', a.name, a.description
FROM (VALUES
  (1, 'NewPurchaseContractAction', 'New purchase contract'),
  (2, 'NewSaleContractAction', 'New sales contract'),
  (3, 'DeleteContractDateAction', 'Drop a contract''s rate period being added'),
  (4, 'OpenAgreementDocumentAction', 'Open a contract''s agreement document'),
  (5, 'OpenDocumentDetailAction', 'Open a document of a contract')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
