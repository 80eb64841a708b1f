-- The lease form's search, its commands for Security Maintenance, its
-- tables for validation and the base table of its charges list, for
-- databases made before the form (a new database has them from the
-- tables' files).

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable") VALUES
  ('Lease_LeaseCharge_ByLeaseID', 'LeaseChargeType')
ON CONFLICT DO NOTHING;

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Lease', 'Lease'), (2, 'LeaseChargeType', 'Lease Charge'),
             (3, 'LeaseOutgoing', 'Lease Outgoing'), (4, 'LeaseOutgoingCharge', 'Lease Outgoing Charge'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Lease Details', 'Lease_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Lease Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Lease ID', 'LeaseID', 'number'),
             (2, 'Lease No.', 'LeaseNumber', 'string'),
             (3, 'Start Date', 'StartDate', 'date'),
             (4, 'Expiry Date', 'ExpiryDate', 'date')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TLeaseFrm', a.name, a.description
FROM (VALUES
  (1, 'NewLeaseAction', 'New lease'),
  (2, 'EditLeaseAction', 'Edit lease'),
  (3, 'SaveLeaseAction', 'Save lease'),
  (4, 'CancelLeaseAction', 'Cancel lease'),
  (5, 'AssignLeaseAction', 'Assign a lease to a new tenant'),
  (6, 'OpenSaleTransactionAction', 'Open the transactions of a lease''s tenant'),
  (7, 'AddChargeTypeAction', 'Add a charge type to a lease'),
  (8, 'DeleteChargeTypeAction', 'Remove a charge type from a lease'),
  (9, 'AddOutgoingChargeAction', 'Add an outgoing percentage of a lease'),
  (10, 'RemoveOutgoingChargeAction', 'Remove an outgoing percentage of a lease')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
