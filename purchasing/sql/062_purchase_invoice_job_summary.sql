-- ---------------------------------------------------------------------------
-- The purchase invoice form's job summary of the current item: a command of
-- its own, listed so that Security Maintenance can deny it.
-- ---------------------------------------------------------------------------

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + 1,
       'TPurchaseInvoiceFrm', 'JobDetailAction', 'Show the job summary of a purchase invoice item'
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
