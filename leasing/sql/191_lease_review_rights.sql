-- ---------------------------------------------------------------------------
-- Who may change the tables of lease reviews
-- ---------------------------------------------------------------------------

-- Reviews and their charges are changed in the lease form's edit; the CPI
-- settings recalculate every lease's review charges. Review statuses are
-- configuration.
SELECT "sa_Declare_TableRights"('LeaseReview', 'TLeaseFrm', 'NewLeaseAction', 'EditLeaseAction', 'SaveLeaseAction',
                                'AddReviewAction', 'DeleteReviewAction');
SELECT "sa_Declare_TableRights"('LeaseReviewCharge', 'TLeaseFrm', 'NewLeaseAction', 'EditLeaseAction',
                                'SaveLeaseAction', 'AddReviewAction', 'DeleteReviewAction',
                                'AddChargeTypeAction', 'DeleteChargeTypeAction');
SELECT "sa_Declare_TableRights"('LeaseReviewCharge', 'TMainFrm', 'OpenCPISettingAction');
SELECT "sa_Declare_TableRights"('LU_ReviewStatus', 'TMainFrm', 'OpenDynamicLookupAction');

-- Securities, options, tasks and sub-leases are changed in the lease form's
-- edit; an option's jobs are the server's. Their lookups are configuration.
SELECT "sa_Declare_TableRights"(t, 'TLeaseFrm', 'NewLeaseAction', 'EditLeaseAction', 'SaveLeaseAction')
FROM unnest(ARRAY['LeaseSecurity', 'LeaseOption', 'LeaseTask', 'SubLease', 'SubLeaseComment']::varchar[]) AS t;
SELECT "sa_Declare_TableForAdministrators"('LeaseOptionJob');
SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenDynamicLookupAction')
FROM unnest(ARRAY['LU_SecurityType', 'LU_SecurityStatus']::varchar[]) AS t;

-- The CPI dialog applies a review type's conversion factor.
SELECT "sa_Declare_TableRights"('LU_ReviewType', 'TMainFrm', 'OpenCPISettingAction');

-- Lease rules are changed in the lease rule dialog; the rules themselves
-- are configuration.
SELECT "sa_Declare_TableRights"('LeaseRule', 'TMainFrm', 'OpenLeaseRuleAction');
SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenDynamicLookupAction')
FROM unnest(ARRAY['LU_ReviewRule', 'LU_NewLeaseRule', 'LU_RenewalRule']::varchar[]) AS t;
