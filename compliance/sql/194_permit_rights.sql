-- ---------------------------------------------------------------------------
-- Who may change the tables of building permits
-- ---------------------------------------------------------------------------

-- A permit with its contacts, safety measures, their notes and assets is
-- changed in the permit form's edit; a page's own commands are rights to
-- change its table as well.
SELECT "sa_Declare_TableRights"('BuildingPermit', 'TBuildingPermitFrm', 'NewBuildingPermitAction', 'EditBuildingPermitAction', 'SaveBuildingPermitAction', 'SetSiteBuildingLevelRoomAction');
SELECT "sa_Declare_TableRights"('BuildingPermitContact', 'TBuildingPermitFrm', 'NewBuildingPermitAction', 'EditBuildingPermitAction', 'SaveBuildingPermitAction', 'AddContactAction', 'RemoveContactAction');
SELECT "sa_Declare_TableRights"(t, 'TBuildingPermitFrm', 'NewBuildingPermitAction', 'EditBuildingPermitAction', 'SaveBuildingPermitAction', 'AddSystemAction', 'DeleteSystemAction')
FROM unnest(ARRAY['BuildingPermitSystem', 'BuildingPermitSystemNote']::varchar[]) AS t;
SELECT "sa_Declare_TableRights"('BuildingPermitSystemAsset', 'TBuildingPermitFrm', 'NewBuildingPermitAction', 'EditBuildingPermitAction', 'SaveBuildingPermitAction', 'AddAssetAction', 'DeleteAssetAction', 'DeleteSystemAction');
SELECT "sa_Declare_TableRights"('Comment', 'TBuildingPermitFrm', 'NewBuildingPermitAction', 'EditBuildingPermitAction', 'SaveBuildingPermitAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TBuildingPermitFrm', 'Building Permit Details');

SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenDynamicLookupAction')
FROM unnest(ARRAY['LU_BuildingClassification', 'LU_DivisionType', 'LU_CertificateType', 'LU_ESMNote']::varchar[]) AS t;

-- A safety data sheet with its files, assessments and sites is changed in
-- the sheet form's edit; the files themselves are documents of the
-- register, written by its own rules.
SELECT "sa_Declare_TableRights"('SafetyDataSheet', 'TSafetyDataSheetFrm', 'NewAction', 'EditAction', 'SaveAction');
SELECT "sa_Declare_TableRights"('SafetyDataSheetDocument', 'TSafetyDataSheetFrm', 'NewAction', 'EditAction', 'SaveAction', 'AddSDSAction', 'DeleteSDSAction');
SELECT "sa_Declare_TableRights"('SafetyDataSheetAssessment', 'TSafetyDataSheetFrm', 'NewAction', 'EditAction', 'SaveAction', 'AddAssessmentAction', 'DeleteAssessmentAction');
SELECT "sa_Declare_TableRights"('SafetyDataSheetSite', 'TSafetyDataSheetFrm', 'NewAction', 'EditAction', 'SaveAction', 'AddSiteAction', 'DeleteSiteAction');
SELECT "sa_Declare_TableRights"('Comment', 'TSafetyDataSheetFrm', 'NewAction', 'EditAction', 'SaveAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TSafetyDataSheetFrm', 'Safety Data Sheets');
SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenDynamicLookupAction')
FROM unnest(ARRAY['LU_SafetyDataSheetCategory', 'LU_SafetyDataSheet_Risk']::varchar[]) AS t;

-- Documents dropped on a permit, and the files of a safety data sheet, are
-- documents of the register written in the forms' edits.
SELECT "sa_Declare_TableRights"(t, 'TBuildingPermitFrm', 'NewBuildingPermitAction', 'EditBuildingPermitAction', 'SaveBuildingPermitAction')
FROM unnest(ARRAY['Document', 'DocumentLink']::varchar[]) AS t;
SELECT "sa_Declare_TableRights"('Document', 'TSafetyDataSheetFrm', 'NewAction', 'EditAction', 'SaveAction', 'AddSDSAction', 'AddAssessmentAction');
