-- ---------------------------------------------------------------------------
-- Lookup maintenance: the lists of the code tables kept only there, and
-- the drop-down lists of asset system categories and groups.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('SysAdmin_ListAssetSystemCategory', '"LU_AssetSystemCategory"',
                        '{AssetSystemCategory,AssetSystemCategoryID}');
SELECT "sa_Define_List"('SysAdmin_ListAssetSystemGroup', '"LU_AssetSystemGroup"', '{GroupDesc,AssetSystemGroupID}');
SELECT "sa_Define_List"('SysAdmin_ListCommunicationType', '"LU_CommunicationType"',
                        '{CommunicationTypeDesc,CommunicationTypeID}');
SELECT "sa_Define_List"('SysAdmin_ListIncomeFrequency', '"LU_IncomeFrequency"',
                        '{IncomeFrequencyDesc,IncomeFrequencyID}');
SELECT "sa_Define_List"('SysAdmin_ListIncomeType', '"LU_IncomeType"', '{IncomeTypeDesc,IncomeTypeID}');
SELECT "sa_Define_List"('SysAdmin_ListSitePropertyType', '"LU_SitePropertyType"',
                        '{SitePropertyTypeDesc,SitePropertyTypeID}');
SELECT "sa_Define_List"('SysAdmin_ListRelationshipType', '"LU_RelationshipType"',
                        '{RelationshipTypeDesc,RelationshipTypeID}');
SELECT "sa_Define_List"('LU_AssetSystemCategory_All', '"LU_AssetSystemCategory"',
                        '{AssetSystemCategory,AssetSystemCategoryID}');
SELECT "sa_Define_List"('LU_AssetSystemGroup_All', '"LU_AssetSystemGroup"', '{GroupDesc,AssetSystemGroupID}');
