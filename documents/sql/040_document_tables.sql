-- ---------------------------------------------------------------------------
-- The document form validates its rows against the rules of its tables:
-- they are listed, as every record form's tables are.
-- ---------------------------------------------------------------------------

-- Fixed keys well away from the small ones that test fixtures use.
INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName") VALUES
  (1300, 'Document', 'Document'),
  (1301, 'DocumentUsage', 'Document Usage');
