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

-- The asset register edits assets; until its form exists the asset rows are
-- the lookup maintenance's, and the type's save makes their attribute rows.
SELECT "sa_Declare_TableRights"('Asset', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('AssetFieldDetail', 'TAssetTypeDetailsFrm', 'SaveAssetTypeAction');

SELECT "sa_Declare_TableRights"('LU_AssetSystem', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_ApplicableStandard', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Frequency', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Standard', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Probability', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Consequence', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_TimeFrame', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_ImportType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableForAdministrators"('LU_RiskRating');
