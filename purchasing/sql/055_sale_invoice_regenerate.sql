-- ---------------------------------------------------------------------------
-- Regenerating a new sale invoice: a right of its own on the invoice form,
-- so that the server can refuse it to a level denied it.
-- ---------------------------------------------------------------------------

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + 1,
       'TSaleInvoiceFrm', 'RegenerateInvoiceAction', 'Delete a new sale invoice and bill its customer''s month again'
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

-- The command itself, listed like every command of the form so that Security
-- Maintenance can deny it too; the server asks for the right above.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + 1,
       'TSaleInvoiceFrm', 'RegenerateSaleInvoiceAction', 'Offer Regenerate Invoice on the sale invoice form'
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
