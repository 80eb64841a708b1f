-- ---------------------------------------------------------------------------
-- The commands of the company form's commercial pages, so that Security
-- Maintenance administers them
-- ---------------------------------------------------------------------------

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TCompanyDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'NewTrainingAction', 'Add a contact''s training'),
  (2, 'DeleteTrainingAction', 'Delete a contact''s training'),
  (3, 'NewLeaveAction', 'Add leave entitlements'),
  (4, 'DeleteLeaveAction', 'Delete leave entitlements'),
  (5, 'NewAuthAction', 'Add authorisations'),
  (6, 'DeleteAuthAction', 'Delete authorisations'),
  (7, 'AddAuthorisationCertificateAction', 'Attach an authorisation''s certificate'),
  (8, 'ViewAuthorisationCertificateAction', 'View an authorisation''s certificate'),
  (9, 'VerifyAuthorisationAction', 'Verify authorisations'),
  (10, 'UnverifyAuthorisationAction', 'Unverify authorisations'),
  (11, 'NewWorkTypeAction', 'Add work types'),
  (12, 'DeleteWorkTypeAction', 'Delete work types'),
  (13, 'NewWorkTypeDateAction', 'Add rate sets'),
  (14, 'DeleteWorkTypeDateAction', 'Delete rate sets'),
  (15, 'NewWorkTypeRateAction', 'Add rates'),
  (16, 'DeleteWorkTypeRateAction', 'Delete rates'),
  (17, 'NewCompanyCostTypeAction', 'Add cost types'),
  (18, 'DeleteCompanyCostTypeAction', 'Delete cost types'),
  (19, 'NewCompanyCostTypeRateAction', 'Add cost type markups'),
  (20, 'DeleteCompanyCostTypeRateAction', 'Delete cost type markups'),
  (21, 'InsertInsuranceAction', 'Add insurance policies'),
  (22, 'DeleteInsuranceAction', 'Delete insurance policies'),
  (23, 'AddInsuranceCertificateAction', 'Attach a policy''s certificate'),
  (24, 'ViewInsuranceCertificateAction', 'View a policy''s certificate'),
  (25, 'VerifyInsuranceAction', 'Verify insurance policies'),
  (26, 'UnverifyInsuranceAction', 'Unverify insurance policies'),
  (27, 'AddServiceRegionAction', 'Add service regions'),
  (28, 'DeleteServiceRegionAction', 'Delete service regions'),
  (29, 'NewSupplierAction', 'Add suppliers'),
  (30, 'DeleteSupplierAction', 'Delete suppliers'),
  (31, 'NewTenantAction', 'Add debtors'),
  (32, 'DeleteTenantAction', 'Delete debtors'),
  (33, 'CreateDebtorAction', 'Create a debtor in the accounting package'),
  (34, 'OpenSiteAction', 'Open a debtor''s site'),
  (35, 'NewCommentAction', 'Add comments'),
  (36, 'DeleteCommentAction', 'Delete comments')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
