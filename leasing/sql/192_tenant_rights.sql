-- ---------------------------------------------------------------------------
-- Who may change and read the tables of assisted living
-- ---------------------------------------------------------------------------

-- A tenant with its consent history and comments is changed in the tenant
-- form's edit. Its date of birth and Medicare details are read through the
-- form's own readers, by its users only.
SELECT "sa_Declare_TableRights"(t, 'TALTenantFrm', 'NewTenantAction', 'EditTenantAction', 'SaveTenantAction')
FROM unnest(ARRAY['Tenant', 'TenantConsent']::varchar[]) AS t;
SELECT "sa_Declare_PrivateColumns"('Tenant', 'DOB', 'MedicareNumber', 'MedicarePosition');
SELECT "sa_Declare_PrivateColumns"('TenantConsent', 'GivenDate', 'RecordedDate', 'RecordedUserID', 'ConsentStatus');
SELECT "sa_Declare_TableRights"('Comment', 'TALTenantFrm', 'NewTenantAction', 'EditTenantAction', 'SaveTenantAction',
                                'NewCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TALTenantFrm', 'AL Tenant');

SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenDynamicLookupAction')
FROM unnest(ARRAY['LU_TenantStatus', 'LU_TenantReferral', 'LU_TenantPriority']::varchar[]) AS t;

-- The tenant's lists: each changed in the form's edit, by its own commands
-- too.
SELECT "sa_Declare_TableRights"('TenantAddress', 'TALTenantFrm', 'NewTenantAction', 'EditTenantAction',
                                'SaveTenantAction', 'NewAddressAction', 'DeleteAddressAction');
SELECT "sa_Declare_TableRights"('TenantContact', 'TALTenantFrm', 'NewTenantAction', 'EditTenantAction',
                                'SaveTenantAction', 'NewContactAction', 'DeleteContactAction');
SELECT "sa_Declare_TableRights"('TenantIncome', 'TALTenantFrm', 'NewTenantAction', 'EditTenantAction',
                                'SaveTenantAction', 'NewIncomeAction', 'DeleteIncomeAction');
SELECT "sa_Declare_TableRights"('TenantAgency', 'TALTenantFrm', 'NewTenantAction', 'EditTenantAction',
                                'SaveTenantAction', 'NewAgencyAction', 'DeleteAgencyAction');
SELECT "sa_Declare_TableRights"('TenantPreference', 'TALTenantFrm', 'NewTenantAction', 'EditTenantAction',
                                'SaveTenantAction', 'NewPreferenceAction', 'DeletePreferenceAction');
SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenDynamicLookupAction')
FROM unnest(ARRAY['LU_TenantAgencyType', 'LU_PowerOfAttorney']::varchar[]) AS t;

-- A tenant's leases and their rents are made, ended and changed in the
-- tenant form's edit; a property in the site property form's.
SELECT "sa_Declare_TableRights"('TenantLease', 'TALTenantFrm', 'EditTenantAction', 'SaveTenantAction',
                                'AssignLeaseAction', 'DeleteLeaseAction');
-- A lease's inspection job and what it cost are the server's: the job is
-- raised with the lease.
SELECT "sa_Declare_ServerOwnedColumns"('TenantLease', 'value', NULL, 'JobID', 'Cost');
SELECT "sa_Declare_TableRights"('TenantLeaseRent', 'TALTenantFrm', 'EditTenantAction', 'SaveTenantAction',
                                'AssignLeaseAction', 'NewLeaseRentAction', 'DeleteLeaseRentAction',
                                'DeleteLeaseAction');
SELECT "sa_Declare_TableRights"('SiteProperty', 'TALSitePropertyFrm', 'NewSitePropertyAction',
                                'EditSitePropertyAction', 'SaveSitePropertyAction');
SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenDynamicLookupAction')
FROM unnest(ARRAY['LU_SitePropertyStatus', 'LU_TenantRentReview']::varchar[]) AS t;
SELECT "sa_Declare_TableRights"('Comment', 'TALSitePropertyFrm', 'NewSitePropertyAction', 'EditSitePropertyAction',
                                'SaveSitePropertyAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TALSitePropertyFrm', 'AL Site Property');

-- A tenant's types, branches and campaigns are ticked in its edit.
SELECT "sa_Declare_TableRights"(t, 'TALTenantFrm', 'NewTenantAction', 'EditTenantAction', 'SaveTenantAction')
FROM unnest(ARRAY['TenantTenantType', 'TenantServiceBranch', 'TenantServiceCampaign']::varchar[]) AS t;
SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenDynamicLookupAction')
FROM unnest(ARRAY['LU_TenantType', 'LU_TenantBranch', 'LU_TenantCampaign']::varchar[]) AS t;
