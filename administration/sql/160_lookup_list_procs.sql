-- ---------------------------------------------------------------------------
-- Lookup maintenance: the code tables it edits in place
--
-- Each list returns every row of its table (inactive ones too), typed as
-- the table, so that the dialog's grid writes its rows back through the
-- server's writer, which checks the rights declared for the table.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('SysAdmin_ListAssetCondition', '"LU_AssetCondition"', '{AssetConditionDesc,AssetConditionID}');
SELECT "sa_Define_List"('SysAdmin_ListAssetStatus', '"LU_AssetStatus"', '{AssetStatusDesc,AssetStatusID}');
SELECT "sa_Define_List"('SysAdmin_ListAssetSystem', '"LU_AssetSystem"', '{AssetSystemDesc,AssetSystemID}');
SELECT "sa_Define_List"('SysAdmin_ListAuthorisation', '"LU_AuthorisationType"',
                        '{AuthorisationTypeDesc,AuthorisationTypeID}');
SELECT "sa_Define_List"('SysAdmin_ListCertificate', '"LU_Certificate"', '{CertificateDesc,CertificateID}');
SELECT "sa_Define_List"('SysAdmin_ListCompanyType', '"LU_CompType"', '{CompTypeDescription,CompTypeID}');
SELECT "sa_Define_List"('SysAdmin_ListContractCategory', '"LU_ContractCategory"',
                        '{ContractCategoryDesc,ContractCategoryID}');
SELECT "sa_Define_List"('SysAdmin_ListContractStatus', '"LU_ContractStatus"', '{ContractStatusDesc,ContractStatusID}');
SELECT "sa_Define_List"('SysAdmin_ListContractType', '"LU_ContractType"', '{ContractTypeDesc,ContractTypeID}');
SELECT "sa_Define_List"('SysAdmin_ListCostType', '"LU_CostType"', '{CostTypeDesc,CostTypeID}');
SELECT "sa_Define_List"('SysAdmin_ListFormAction', '"sa_FormAction"', '{FormName,SortOrder,FormActionID}');
SELECT "sa_Define_List"('SysAdmin_ListFunction', '"LU_Function"', '{FunctionDesc,FunctionID}');
SELECT "sa_Define_List"('SysAdmin_ListInsuranceType', '"LU_InsuranceType"', '{InsuranceType,InsuranceTypeID}');
SELECT "sa_Define_List"('SysAdmin_ListJobPriority', '"LU_JobPriority"', '{OrderNo,JobPriorityID}');
SELECT "sa_Define_List"('SysAdmin_ListJobView', '"LU_JobView"', '{JobViewDescription,JobViewID}');
SELECT "sa_Define_List"('SysAdmin_ListPurchaseInvoiceStatus', '"LU_PurchaseInvoiceStatus"',
                        '{PurchaseInvoiceStatusDesc,PurchaseInvoiceStatusID}');
SELECT "sa_Define_List"('SysAdmin_ListRole', '"LU_Role"', '{OrderIndex,RoleDesc,RoleID}');
SELECT "sa_Define_List"('SysAdmin_ListSiteCostType', '"LU_SiteCostType"', '{SiteCostTypeDesc,SiteCostTypeID}');
SELECT "sa_Define_List"('SysAdmin_ListTaxCode', '"LU_TaxCode"', '{Description,TaxCodeID}');
SELECT "sa_Define_List"('SysAdmin_ListWorkType', '"LU_WorkType"', '{WorkTypeDesc,WorkTypeID}');
-- The units of a priority's response, attendance and required times.
SELECT "sa_Define_List"('LU_TimeUnit_All', '"LU_TimeUnit"', '{TimeUnitDesc,TimeUnitID}');

-- Numbers the form actions of each form 1, 2, 3, ... in their present order.
CREATE OR REPLACE FUNCTION "SysAdmin_FormAction_UpdateOrder"()
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  UPDATE public."sa_FormAction" a SET "SortOrder" = o.n
  FROM (SELECT f."FormActionID",
               row_number() OVER (PARTITION BY f."FormName" ORDER BY f."SortOrder", f."FormActionID") AS n
        FROM public."sa_FormAction" f) o
  WHERE a."FormActionID" = o."FormActionID" AND a."SortOrder" IS DISTINCT FROM o.n;
END
$$;
COMMENT ON FUNCTION "SysAdmin_FormAction_UpdateOrder"() IS
  'Numbers each form''s actions 1, 2, 3, ... in their present order.';

-- Numbers each form's actions in the alphabetical order of their captions.
CREATE OR REPLACE FUNCTION "SysAdmin_FormAction_UpdateOrderByCaption"()
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  UPDATE public."sa_FormAction" a SET "SortOrder" = o.n
  FROM (SELECT f."FormActionID",
               row_number() OVER (PARTITION BY f."FormName" ORDER BY f."Caption", f."FormActionID") AS n
        FROM public."sa_FormAction" f) o
  WHERE a."FormActionID" = o."FormActionID" AND a."SortOrder" IS DISTINCT FROM o.n;
END
$$;
COMMENT ON FUNCTION "SysAdmin_FormAction_UpdateOrderByCaption"() IS
  'Numbers each form''s actions 1, 2, 3, ... by caption.';

-- The functions a form action may run: those the program's users may call
-- that take the record ("PrimaryID"), as a form action passes it.
CREATE OR REPLACE FUNCTION "SysAdmin_ListActionProcs"()
RETURNS TABLE ("name" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT DISTINCT p.proname::varchar FROM pg_catalog.pg_proc p
  WHERE p.pronamespace = 'public'::regnamespace AND p.prokind IN ('f', 'p')
    AND p.proargnames @> ARRAY['PrimaryID']::text[]
    AND pg_catalog.has_function_privilege('tavimor_client', p.oid, 'EXECUTE')
  ORDER BY 1;
END
$$;
COMMENT ON FUNCTION "SysAdmin_ListActionProcs"() IS
  'Functions a form action may run: callable by users, taking "PrimaryID".';
