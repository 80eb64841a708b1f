-- Who may change lookup definitions: they decide which tables the lookup
-- window edits, so they are configuration.
SELECT "sa_Declare_TableForAdministrators"('sa_LookupField', 'sa_LookupLevelParam');

-- The code tables kept only in lookup maintenance: changed by those who
-- may open it.
SELECT "sa_Declare_TableRights"('LU_AssetSystemCategory', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_AssetSystemGroup', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_CommunicationType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_IncomeFrequency', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_IncomeType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_SitePropertyType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_RelationshipType', 'TMainFrm', 'OpenDynamicLookupAction');
