-- ---------------------------------------------------------------------------
-- Who may change the tables of leasing
-- ---------------------------------------------------------------------------

-- A lease with its charges and outgoings is changed in the lease form's
-- edit; Assign makes a lease's successor there too. The lookups are
-- configuration.
SELECT "sa_Declare_TableRights"(t, 'TLeaseFrm', 'NewLeaseAction', 'EditLeaseAction', 'SaveLeaseAction',
                                'AssignLeaseAction')
FROM unnest(ARRAY['Lease', 'LeaseChargeType', 'LeaseOutgoing', 'LeaseOutgoingCharge']::varchar[]) AS t;
SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenDynamicLookupAction')
FROM unnest(ARRAY['LU_LeaseType', 'LU_LeaseStatus', 'LU_ChargeType']::varchar[]) AS t;

-- Saving a lease makes its debtor one of its site's and numbers it for the
-- accounts.
SELECT "sa_Declare_TableRights"('CompanyTenant', 'TLeaseFrm', 'NewLeaseAction', 'EditLeaseAction', 'SaveLeaseAction',
                                'AssignLeaseAction');

-- The lease's comments are written in its edit.
SELECT "sa_Declare_TableRights"('Comment', 'TLeaseFrm', 'NewLeaseAction', 'EditLeaseAction', 'SaveLeaseAction',
                                'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TLeaseFrm', 'Lease Details');
