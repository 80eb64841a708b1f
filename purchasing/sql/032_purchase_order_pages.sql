-- ===========================================================================
-- The order form's Documents and Comments pages: their commands
-- ===========================================================================

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TPurchaseOrderDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'OpenDocumentDetailAciton', 'Open a document of a purchase order'),
  (2, 'AddCommentAction', 'Add comments on purchase orders'),
  (3, 'DeleteCommentAction', 'Delete own comments on purchase orders')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
