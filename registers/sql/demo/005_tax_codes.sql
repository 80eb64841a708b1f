-- ---------------------------------------------------------------------------
-- Demonstration tax codes. They come first: the stock, labour and cost
-- lines of the later demonstration data are taxed with them.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate", "Default", "Expense", "Revenue") VALUES
  (1, 'GST 10%', 10, true, true, true),
  (2, 'GST Free', 0, false, true, true),
  (3, 'Input Taxed', 0, false, true, false)
ON CONFLICT ("TaxCodeID") DO NOTHING;
