-- ---------------------------------------------------------------------------
-- Who may change the tables of the asset types
--
-- An asset type and its lists are changed by the users who may create,
-- edit or save it on the asset policy form, and a list's own commands are
-- rights to change that list's table as well. The lookups a type is
-- described by belong to the lookup maintenance; the risk matrix to
-- administrators. An asset's attribute rows are made by the type's save.
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableRights"('LU_AssetType', 'TAssetTypeDetailsFrm', 'NewAssetTypeAction', 'EditAssetTypeAction', 'SaveAssetTypeAction');
SELECT "sa_Declare_TableRights"('AssetTypeFrequency', 'TAssetTypeDetailsFrm', 'NewAssetTypeAction', 'EditAssetTypeAction', 'SaveAssetTypeAction', 'AddAssetTypeFrequencyAction', 'RemoveAssetTypeFrequencyAction');
SELECT "sa_Declare_TableRights"('AssetTypeFrequencyCheck', 'TAssetTypeDetailsFrm', 'NewAssetTypeAction', 'EditAssetTypeAction', 'SaveAssetTypeAction', 'AddAssetTypeFrequencyCheckAction', 'RemoveAssetTypeFrequencyCheckAction', 'RemoveAssetTypeFrequencyAction');
SELECT "sa_Declare_TableRights"('LU_AssetTypeField', 'TAssetTypeDetailsFrm', 'EditAssetTypeAction', 'SaveAssetTypeAction', 'NewAssetTypeFieldAction', 'RemoveAssetTypeFieldAction');
SELECT "sa_Declare_TableRights"('LU_AssetTypeFieldValue', 'TAssetTypeDetailsFrm', 'NewAssetTypeAction', 'EditAssetTypeAction', 'SaveAssetTypeAction', 'NewAssetTypeFieldValueAction', 'RemoveAssetTypeFieldValueAction');
SELECT "sa_Declare_TableRights"('AssetTypeDeprSchedule', 'TAssetTypeDetailsFrm', 'NewAssetTypeAction', 'EditAssetTypeAction', 'SaveAssetTypeAction', 'AddDepreciationScheduleAction', 'RemoveDepreciationScheduleAction');
SELECT "sa_Declare_TableRights"('AssetTypeDeprScheduleRate', 'TAssetTypeDetailsFrm', 'NewAssetTypeAction', 'EditAssetTypeAction', 'SaveAssetTypeAction', 'AddDepreciationRateAction', 'RemoveDepreciationRateAction', 'RemoveDepreciationScheduleAction');
SELECT "sa_Declare_TableRights"('AssetTypeDeprScheduleCondition', 'TAssetTypeDetailsFrm', 'NewAssetTypeAction', 'EditAssetTypeAction', 'SaveAssetTypeAction', 'AddDepreciationConditionAction', 'RemoveDepreciationConditionAction', 'RemoveDepreciationScheduleAction');
SELECT "sa_Declare_TableRights"('AssetTypeJSA', 'TAssetTypeDetailsFrm', 'NewAssetTypeAction', 'EditAssetTypeAction', 'SaveAssetTypeAction', 'AddJSAAction', 'RemoveJSAAction');
SELECT "sa_Declare_TableRights"('AssetTypeDeficiency', 'TAssetTypeDetailsFrm', 'NewAssetTypeAction', 'EditAssetTypeAction', 'SaveAssetTypeAction', 'AddDeficiencyAction', 'RemoveDeficiencyAction');
SELECT "sa_Declare_TableRights"('AssetTypeImport', 'TAssetTypeDetailsFrm', 'NewAssetTypeAction', 'EditAssetTypeAction', 'SaveAssetTypeAction', 'AddImportCodeAction', 'RemoveImportCodeAction');
SELECT "sa_Declare_TableRights"('Comment', 'TAssetTypeDetailsFrm', 'NewAssetTypeAction', 'EditAssetTypeAction', 'SaveAssetTypeAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TAssetTypeDetailsFrm', 'Asset Type Details');

-- The asset register edits assets and what hangs off them; the type's save
-- makes the attribute rows of its assets as well.
SELECT "sa_Declare_TableRights"('Asset', 'TAssetDetailsFrm', 'NewAssetAction', 'EditAssetAction', 'SaveAssetAction', 'CopyAssetAction');
SELECT "sa_Declare_TableRights"('AssetFieldDetail', 'TAssetTypeDetailsFrm', 'SaveAssetTypeAction');
SELECT "sa_Declare_TableRights"('AssetFieldDetail', 'TAssetDetailsFrm', 'NewAssetAction', 'EditAssetAction', 'SaveAssetAction', 'CopyAssetAction');
SELECT "sa_Declare_TableRights"('AssetComponent', 'TAssetDetailsFrm', 'NewAssetAction', 'EditAssetAction', 'SaveAssetAction', 'AddComponentAction', 'DeleteComponentAction');
SELECT "sa_Declare_TableRights"('AssetCertificate', 'TAssetDetailsFrm', 'NewAssetAction', 'EditAssetAction', 'SaveAssetAction', 'AddCertificationAction', 'DeleteCertificateAction');
SELECT "sa_Declare_TableRights"('AssetDeprRate', 'TAssetDetailsFrm', 'NewAssetAction', 'EditAssetAction', 'SaveAssetAction', 'ApplyDepreciationScheduleAction', 'NewDeprRateAction', 'DeleteDeprRateAction');
SELECT "sa_Declare_TableRights"('AssetDepr', 'TAssetDetailsFrm', 'NewAssetAction', 'EditAssetAction', 'SaveAssetAction', 'GenerateDepreciationAction');
SELECT "sa_Declare_TableRights"('AssetRoomHistory', 'TAssetDetailsFrm', 'NewAssetAction', 'EditAssetAction', 'SaveAssetAction');
SELECT "sa_Declare_TableRights"('Comment', 'TAssetDetailsFrm', 'NewAssetAction', 'EditAssetAction', 'SaveAssetAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TAssetDetailsFrm', 'Asset Details');

SELECT "sa_Declare_TableRights"('LU_AssetSystem', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_ApplicableStandard', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Frequency', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Standard', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Probability', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Consequence', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_TimeFrame', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_ImportType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableForAdministrators"('LU_RiskRating');

-- Stock items and stores are changed on their forms; stock lines by the
-- forms whose lines they are (job material, order and invoice lines) and,
-- for moves and adjustments, by the server's functions, which check their
-- own rights. The levels follow the lines and are never written by a
-- client.
SELECT "sa_Declare_TableRights"('Inventory', 'TInventoryDetailsFrm', 'NewInventoryAction', 'EditInventoryAction', 'SaveInventoryAction', 'CopyInventoryAction');
SELECT "sa_Declare_TableRights"('Store', 'TStoreDetailsFrm', 'NewStoreAction', 'EditStoreAction', 'SaveStoreAction');
SELECT "sa_Declare_TableRights"('StorePosition', 'TStoreDetailsFrm', 'NewStoreAction', 'EditStoreAction', 'SaveStoreAction', 'AddStorePositionAction', 'RemoveStorePositionAction');
-- Until the job and purchasing forms that own stock lines declare their
-- own rights to them, the stock item form's editors may write lines.
SELECT "sa_Declare_TableRights"('StorePositionInventory', 'TInventoryDetailsFrm', 'EditInventoryAction', 'SaveInventoryAction');
SELECT "sa_Declare_TableForFunctions"('StorePositionInventoryLevel');
SELECT "sa_Declare_TableRights"('Comment', 'TInventoryDetailsFrm', 'NewInventoryAction', 'EditInventoryAction', 'SaveInventoryAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TInventoryDetailsFrm', 'Inventory Details');
SELECT "sa_Declare_TableRights"('Comment', 'TStoreDetailsFrm', 'NewStoreAction', 'EditStoreAction', 'SaveStoreAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TStoreDetailsFrm', 'Store Details');
SELECT "sa_Declare_TableRights"('Document', 'TInventoryDetailsFrm', 'NewInventoryAction', 'EditInventoryAction', 'SaveInventoryAction');
SELECT "sa_Declare_TableRights"('Document', 'TStoreDetailsFrm', 'NewStoreAction', 'EditStoreAction', 'SaveStoreAction');
SELECT "sa_Declare_TableRights"('DocumentUsage', 'TInventoryDetailsFrm', 'NewInventoryAction', 'EditInventoryAction', 'SaveInventoryAction');
SELECT "sa_Declare_TableRights"('DocumentUsage', 'TStoreDetailsFrm', 'NewStoreAction', 'EditStoreAction', 'SaveStoreAction');
SELECT "sa_Declare_TableRights"('LU_InventoryType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_InventoryItem', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_InventorySubItem', 'TMainFrm', 'OpenDynamicLookupAction');

SELECT "sa_Declare_TableRights"('LU_AssetCondition', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_AssetStatus', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Risk', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_VBISTag', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_ComponentType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Certificate', 'TMainFrm', 'OpenDynamicLookupAction');

-- Test-and-tag entries are written by their function inside the asset's
-- edit, by users who may record one or edit the asset.
SELECT "sa_Declare_TableRights"('AssetTestTag', 'TAssetDetailsFrm', 'NewAssetAction', 'EditAssetAction', 'SaveAssetAction', 'NewTesTagAction');
-- The asset form's readings and service places are changed with the asset;
-- its condition history only by the server, as the condition changes.
SELECT "sa_Declare_TableRights"('AssetReading', 'TAssetDetailsFrm', 'NewAssetAction', 'EditAssetAction', 'SaveAssetAction', 'AddReadingTypeAction', 'DeleteReadingTypeAction');
SELECT "sa_Declare_TableRights"('AssetReadingValue', 'TAssetDetailsFrm', 'NewAssetAction', 'EditAssetAction', 'SaveAssetAction', 'AddReadingAction', 'DeleteReadingAction', 'DeleteReadingTypeAction');
SELECT "sa_Declare_TableRights"('AssetService', 'TAssetDetailsFrm', 'NewAssetAction', 'EditAssetAction', 'SaveAssetAction', 'AddServiceAction', 'DeleteServiceAction');
SELECT "sa_Declare_TableForFunctions"('AssetConditionHistory');
SELECT "sa_Declare_TableRights"('LU_ReadingType', 'TMainFrm', 'OpenDynamicLookupAction');
