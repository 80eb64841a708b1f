-- ---------------------------------------------------------------------------
-- Who may change the tables of the registers
--
-- A register's tables are changed by the users who may create, edit or
-- save its records on its form; a page's own commands (add a contact,
-- delete an address) are rights to change that page's table as well.
-- Lookup lists belong to the lookup maintenance, and their layout (levels,
-- fields) to administrators.
-- ---------------------------------------------------------------------------

-- The company form.
SELECT "sa_Declare_TableRights"('Company', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'MergeAction', 'ChangeCompanyLogoAction', 'ClearCompanyLogoAction');
SELECT "sa_Declare_TableRights"('CompanyContact', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewContactAction', 'DeleteContactAction', 'SetMainContactAction', 'MergeContactAction', 'EditContactName');
-- A contact's private details: read through the company form's checked
-- readers ("Company_Contact_ByCompanyID"), changed only by the users who may
-- see them ("CompanyContact_CheckPrivate").
-- The position and reference number are on the contact's public page and
-- in the contact list, so every user reads them. The approval limit is read
-- through the same readers by the users of the forms that show it: the
-- company form's ("CompanyContact_ApprovalAllowed"), and the job form's
-- list of a client's approvers.
SELECT "sa_Declare_PrivateColumns"('CompanyContact', 'DateOfBirth', 'EmploymentStartDate', 'ProbationEndDate',
                                   'WorkDailyHours', 'EmploymentTypeID', 'Address', 'Suburb', 'State', 'PostCode',
                                   'Country', 'ApprovalAmount');
SELECT "sa_Declare_TableRights"('CompanyContactRole', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewContactAction', 'EditContactRole');
SELECT "sa_Declare_TableRights"('CompanyAddress', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewAddressAction', 'DeleteAddressAction', 'SetMainAddressAction');
SELECT "sa_Declare_TableRights"('CompanyDepartment', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewDepartmentAction', 'DeleteDepartmentAction');
SELECT "sa_Declare_TableRights"('CompanyCompType', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewCompTypeAction', 'DeleteCompTypeAction');
SELECT "sa_Declare_TableRights"('CompanyContactTraining', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewTrainingAction', 'DeleteTrainingAction');
SELECT "sa_Declare_TableRights"('CompanyContactLeave', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewLeaveAction', 'DeleteLeaveAction');
SELECT "sa_Declare_TableRights"('CompanyContactLeaveTaken', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewLeaveAction', 'DeleteLeaveAction');
SELECT "sa_Declare_TableRights"('CompanyContactAuthorisation', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewAuthAction', 'DeleteAuthAction', 'AddAuthorisationCertificateAction', 'VerifyAuthorisationAction', 'UnverifyAuthorisationAction');
SELECT "sa_Declare_TableRights"('CompanyTenant', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewTenantAction', 'DeleteTenantAction', 'CreateDebtorAction');
SELECT "sa_Declare_TableRights"('CompanyWorkType', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewWorkTypeAction', 'DeleteWorkTypeAction');
SELECT "sa_Declare_TableRights"('CompanyWorkTypeDate', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewWorkTypeDateAction', 'DeleteWorkTypeDateAction');
SELECT "sa_Declare_TableRights"('CompanyWorkTypeDateRate', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewWorkTypeRateAction', 'DeleteWorkTypeRateAction');
SELECT "sa_Declare_TableRights"('CompanyCostType', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewCompanyCostTypeAction', 'DeleteCompanyCostTypeAction');
SELECT "sa_Declare_TableRights"('CompanyCostTypeRate', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewCompanyCostTypeRateAction', 'DeleteCompanyCostTypeRateAction');
SELECT "sa_Declare_TableRights"('CompanyInsurance', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'InsertInsuranceAction', 'DeleteInsuranceAction', 'AddInsuranceCertificateAction', 'VerifyInsuranceAction', 'UnverifyInsuranceAction');
SELECT "sa_Declare_TableRights"('CompanyRegion', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'AddServiceRegionAction', 'DeleteServiceRegionAction');
SELECT "sa_Declare_TableRights"('CompanySupplier', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewSupplierAction', 'DeleteSupplierAction');
SELECT "sa_Declare_TableRights"('CompanyOverhead', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction');
SELECT "sa_Declare_TableRights"('CompanyComment', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewCommentAction', 'DeleteCommentAction');
SELECT "sa_Declare_TableRights"('JobNotification', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'SendNotificationAction');
SELECT "sa_Declare_TableRights"('JobNotificationRecipient', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'SendNotificationAction');
SELECT "sa_Declare_TableRights"('JobNotificationAttachment', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'SendNotificationAction');
SELECT "sa_Declare_TableRights"('VQN_SupplierInsurance', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'InsertInsuranceAction', 'VerifyInsuranceAction');
SELECT "sa_Declare_TableRights"('VQN_SupplierInsurance', 'TMainFrm', 'OpenVerifiedImportAction');
SELECT "sa_Declare_TableRights"('VQN_ContactLicense', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewAuthAction', 'VerifyAuthorisationAction');
SELECT "sa_Declare_TableRights"('VQN_ContactLicense', 'TMainFrm', 'OpenVerifiedImportAction');

-- Comments are written on the company, site and key forms.
SELECT "sa_Declare_TableRights"('Comment', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction', 'NewCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TCompanyDetailsFrm', 'Company Details');
SELECT "sa_Declare_TableRights"('Comment', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'NewCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TSiteDetailsFrm', 'Site Details');
SELECT "sa_Declare_TableRights"('Comment', 'TKeyDetailFrm', 'NewKeyAction', 'EditKeyAction', 'SaveKeyAction', 'NewCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TKeyDetailFrm', 'Key Details');

-- The site form.
SELECT "sa_Declare_TableRights"('Site', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'MergeAction', 'EditPropertyNumber');
SELECT "sa_Declare_TableRights"('SiteBuilding', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'EditBuildingAction', 'ChangeBuildingPhotoAction', 'ClearBuildingPhotoAction');
SELECT "sa_Declare_TableRights"('SiteBuildingLevel', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'EditBuildingAction');
SELECT "sa_Declare_TableRights"('SiteBuildingLevelRoom', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'EditBuildingAction');
SELECT "sa_Declare_TableRights"('SiteBuildingLevelRoomField', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'EditBuildingAction');
SELECT "sa_Declare_TableRights"('SiteBuildingFieldDetail', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'EditBuildingAction');
SELECT "sa_Declare_TableRights"('SiteFieldDetail', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction');
SELECT "sa_Declare_TableRights"('SiteBuildingCompany', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'NewSiteBuildingCompanyAction', 'DeleteSiteBuildingCompanyAction');
SELECT "sa_Declare_TableRights"('SiteTenancy', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'NewTenancyAction', 'DeleteTenancyAction');
SELECT "sa_Declare_TableRights"('SiteTenancyService', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'NewServiceAction', 'DeleteServiceAction');
SELECT "sa_Declare_TableRights"('SiteContact', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'NewCompanyContactAction', 'DeleteCompanyContactAction');
SELECT "sa_Declare_TableRights"('SiteCosts', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'NewSiteCostAction', 'DeleteSiteCostAction');
SELECT "sa_Declare_TableRights"('SiteComments', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'NewCommentAction', 'DeleteCommentAction');
SELECT "sa_Declare_TableRights"('SiteBudgetYear', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'EditBudgetAction');
SELECT "sa_Declare_TableRights"('SiteBudgetServiceType', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'EditBudgetAction');
SELECT "sa_Declare_TableRights"('SiteBudget', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'EditBudgetAction');
SELECT "sa_Declare_TableRights"('SiteAuthorisation', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'AddAuthorisationAction', 'RemoveAuthorisationAction');
SELECT "sa_Declare_TableRights"('SiteScheduleDate', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'NewScheduleDateAction', 'RemoveScheduleDateAction');
SELECT "sa_Declare_TableRights"('VQN_Space', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'EditBuildingAction');

-- Keys and locks: the key form, and the site form's key and lock pages.
SELECT "sa_Declare_TableRights"('Key', 'TKeyDetailFrm', 'NewKeyAction', 'EditKeyAction', 'SaveKeyAction');
SELECT "sa_Declare_TableRights"('Key', 'TSiteDetailsFrm', 'NewKeyAction', 'DeleteKeyAction');
SELECT "sa_Declare_TableRights"('KeyApprovalContact', 'TKeyDetailFrm', 'NewKeyAction', 'EditKeyAction', 'SaveKeyAction', 'NewKeyApprovalContactAction', 'DeleteKeyApprovalContactAction');
SELECT "sa_Declare_TableRights"('KeyContact', 'TKeyDetailFrm', 'NewKeyAction', 'EditKeyAction', 'SaveKeyAction', 'NewKeyContactAction', 'DeleteKeyContactAction');
SELECT "sa_Declare_TableRights"('Lock', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'NewLockAction', 'CancelLockAction');
SELECT "sa_Declare_TableRights"('Lock', 'TKeyDetailFrm', 'NewKeyAction', 'EditKeyAction', 'SaveKeyAction');
SELECT "sa_Declare_TableRights"('KeyLock', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction', 'NewLockAction', 'CancelLockAction');
SELECT "sa_Declare_TableRights"('KeyLock', 'TKeyDetailFrm', 'NewKeyAction', 'EditKeyAction', 'SaveKeyAction');

-- Room types and their fields.
SELECT "sa_Declare_TableRights"('LU_RoomType', 'TRoomTypeFrm', 'NewRoomTypeAction', 'EditRoomTypeAction', 'SaveRoomTypeAction');
SELECT "sa_Declare_TableRights"('LU_RoomTypeField', 'TRoomTypeFrm', 'NewRoomTypeAction', 'EditRoomTypeAction', 'SaveRoomTypeAction', 'AddFieldAction', 'RemoveFieldAction');
SELECT "sa_Declare_TableRights"('LU_RoomTypeFieldValue', 'TRoomTypeFrm', 'NewRoomTypeAction', 'EditRoomTypeAction', 'SaveRoomTypeAction', 'AddFieldValueAction', 'RemoveFieldValueAction');

-- Postcodes come from their import.
SELECT "sa_Declare_TableRights"('Postcode', 'TMainFrm', 'ImportPostcodeAction');

-- Training courses.
SELECT "sa_Declare_TableRights"('Training', 'TMainFrm', 'OpenTrainingDetailsAction');

-- The layout of the attributes: lookups and their levels.
SELECT "sa_Declare_TableForAdministrators"('sa_Lookup');
SELECT "sa_Declare_TableForAdministrators"('sa_LookupLevel');

-- Lookup lists.
SELECT "sa_Declare_TableRights"('LU_CompanyStatus', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_BusinessType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_PaymentTerm', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Database', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_CompType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_ContactStatus', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_EmploymentType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_WorkType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Role', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Region', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_SiteField', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_SiteFieldValue', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_BuildingField', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_BuildingFieldValue', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_BuildingClass', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_RoomUse', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_State', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_SiteCostType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_BudgetCategory', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_LeaveType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_AuthorisationType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_InsuranceType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_RateType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_CostType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Entity', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_CustomerGroup', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_TaxGroup', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_Overhead', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_CommentType', 'TMainFrm', 'OpenDynamicLookupAction');

-- The chart of accounts belongs to account maintenance (its own trigger
-- says so too).
SELECT "sa_Declare_TableRights"('LU_TaxCode', 'TMainFrm', 'OpenAccountMaintenanceAction');
SELECT "sa_Declare_TableRights"('LU_FinancialYear', 'TMainFrm', 'OpenAccountMaintenanceAction');
SELECT "sa_Declare_TableRights"('LU_Segment', 'TMainFrm', 'OpenAccountMaintenanceAction');
SELECT "sa_Declare_TableRights"('LU_AccountSegment', 'TMainFrm', 'OpenAccountMaintenanceAction');
SELECT "sa_Declare_TableRights"('Account', 'TMainFrm', 'OpenAccountMaintenanceAction');
SELECT "sa_Declare_TableRights"('LU_ServiceType', 'TMainFrm', 'OpenAccountMaintenanceAction');
