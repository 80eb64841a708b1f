-- A two-level lookup: item classifications with their sub-items unfolded
-- under each (the sub-items' level first, the top level last).
INSERT INTO "sa_Lookup" ("LookupID", "DisplayName") VALUES (20, 'Inventory Items')
ON CONFLICT ("LookupID") DO NOTHING;

INSERT INTO "sa_LookupLevel" ("LookupLevelID", "LookupID", "LevelOrderID", "ActualTableName", "PrimaryIDFieldName",
                              "DescriptionFieldName", "ListActive_ProcedureName", "ListAll_ProcedureName") VALUES
  (20, 20, 1, 'LU_InventorySubItem', 'InventorySubItemID', 'InventorySubItemDesc',
   'LU_InventorySubItem_ByInventoryItemID', 'LU_InventorySubItem_ByInventoryItemID'),
  (21, 20, 2, 'LU_InventoryItem', 'InventoryItemID', 'InventoryItemDesc',
   'LU_InventoryItem_List_All', 'LU_InventoryItem_List_All')
ON CONFLICT ("LookupLevelID") DO NOTHING;

INSERT INTO "sa_LookupField" ("LookupFieldID", "LookupLevelID", "FieldOrderID", "FieldName", "DisplayName", "Width",
                              "FieldTypeID", "ControlTypeID", "AutoActionID", "LinkID") VALUES
  (200, 20, 1, 'InventorySubItemID', 'ID', 6, 3, 2, 1, 0),
  (201, 20, 2, 'InventoryItemID', 'Item', 6, 3, 1, 2, 21),
  (202, 20, 3, 'InventorySubItemDesc', 'Sub Item', 30, 4, 2, 0, 0),
  (203, 20, 4, 'InActive', 'Inactive', 8, 5, 3, 0, 0),
  (210, 21, 1, 'InventoryItemID', 'ID', 6, 3, 2, 1, 0),
  (211, 21, 2, 'InventoryItemDesc', 'Item', 30, 4, 2, 0, 0),
  (212, 21, 3, 'InActive', 'Inactive', 8, 5, 3, 0, 0),
  (213, 21, 4, 'InventoryItemID', 'Sub Items', 6, 3, 4, 0, 20)
ON CONFLICT ("LookupFieldID") DO NOTHING;

INSERT INTO "sa_LookupLevelParam" ("LookupLevelParamID", "LookupLevelID", "ParamName", "LookupFieldID") VALUES
  (20, 20, 'InventoryItemID', 210)
ON CONFLICT ("LookupLevelParamID") DO NOTHING;

-- The roles in the order they are listed, by name, to be moved from there.
UPDATE "LU_Role" r SET "OrderIndex" = n.position
FROM (SELECT o."RoleID", row_number() OVER (ORDER BY o."RoleDesc", o."RoleID") AS position FROM "LU_Role" o) n
WHERE n."RoleID" = r."RoleID"
  AND NOT EXISTS (SELECT 1 FROM "LU_Role" s WHERE s."OrderIndex" <> 0);
