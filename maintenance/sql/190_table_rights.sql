-- ---------------------------------------------------------------------------
-- Who may change the tables of maintenance
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableRights"('TaskSchedule', 'TMainFrm', 'OpenScheduleDetailsAction');

-- A schedule with its assets, checks and certificates is changed in the
-- schedule form's edit; the jobs made from it are written by the server's
-- own functions under their own rights.
SELECT "sa_Declare_TableRights"('Schedule', 'TScheduleDetailsFrm', 'NewScheduleAction', 'EditScheduleAction', 'SaveScheduleAction');
SELECT "sa_Declare_TableRights"('Comment', 'TScheduleDetailsFrm', 'NewScheduleAction', 'EditScheduleAction', 'SaveScheduleAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TScheduleDetailsFrm', 'Schedule Details');
SELECT "sa_Declare_TableRights"('ScheduleAsset', 'TScheduleDetailsFrm', 'NewScheduleAction', 'EditScheduleAction', 'SaveScheduleAction');
SELECT "sa_Declare_TableRights"('ScheduleAssetTypeFrequency', 'TScheduleDetailsFrm', 'NewScheduleAction', 'EditScheduleAction', 'SaveScheduleAction');
SELECT "sa_Declare_TableRights"('ScheduleCertificate', 'TScheduleDetailsFrm', 'NewScheduleAction', 'EditScheduleAction', 'SaveScheduleAction');

-- A survey schedule with its locations is changed in the survey schedule
-- form's edit; the record of which date a location's job was made for is
-- written by the alerts' job creation only. The surveys themselves are the
-- compliance subsystem's survey form's, which declares their rights.
SELECT "sa_Declare_TableRights"('SurveySchedule', 'TSurveyScheduleFrm', 'NewSurveyScheduleAction', 'EditSurveyScheduleAction', 'SaveSurveyScheduleAction');
SELECT "sa_Declare_TableRights"('SurveyScheduleLocation', 'TSurveyScheduleFrm', 'NewSurveyScheduleAction', 'EditSurveyScheduleAction', 'SaveSurveyScheduleAction', 'AddLocationAction', 'RemoveLocationAction');
SELECT "sa_Declare_TableForFunctions"('SurveyScheduleLocationJob');

-- The alert list is written only by the alert functions.
SELECT "sa_Declare_TableForFunctions"('Alert');

-- A contract with its figures, rates, sub-contractors and sites is changed
-- in the contract form's edit. The lookups are configuration; the CPI
-- figures are kept by the CPI setting dialog.
SELECT "sa_Declare_TableRights"(t, 'TContractDetailFrm', 'NewContractAction', 'EditContractAction', 'SaveContractAction')
FROM unnest(ARRAY['Contract', 'ContractSchedule', 'ContractDate', 'ContractDateWorkType', 'ContractWorkTypeRate',
                  'ContractMarkupCostType', 'ContractMarkupCostTypeRate', 'ContractSubContractor',
                  'ContractSite']::varchar[]) AS t;
SELECT "sa_Declare_TableRights"('Comment', 'TContractDetailFrm', 'NewContractAction', 'EditContractAction', 'SaveContractAction', 'NewCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TContractDetailFrm', 'Contract Details');
SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenDynamicLookupAction')
FROM unnest(ARRAY['LU_ContractType', 'LU_ContractStatus', 'LU_ContractCategory', 'LU_ReviewType']::varchar[]) AS t;
SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenCPISettingAction')
FROM unnest(ARRAY['sa_CPISetting', 'sa_CPISettingIndex']::varchar[]) AS t;
