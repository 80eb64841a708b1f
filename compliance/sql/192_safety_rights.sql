-- ---------------------------------------------------------------------------
-- Who may change the tables of safety checklists and their audits
-- ---------------------------------------------------------------------------

-- A checklist with its questions is changed in the safety check form's edit.
SELECT "sa_Declare_TableRights"(t, 'TSafetyCheckFrm', 'NewAction', 'EditAction', 'SaveAction')
FROM unnest(ARRAY['SafetyCheck', 'SafetyCheckQuestion']::varchar[]) AS t;

-- An audit with its runs and notes is changed in the audit form's edit.
SELECT "sa_Declare_TableRights"(t, 'TSafetyCheckAuditFrm', 'NewAction', 'EditAction', 'SaveAction')
FROM unnest(ARRAY['SafetyCheckAudit', 'SafetyCheckAuditJob']::varchar[]) AS t;

-- The statuses are configuration; the runs and their answers come from the
-- technicians' devices through the server, never from this program.
SELECT "sa_Declare_TableForAdministrators"('LU_SafetyCheckStatus');
SELECT "sa_Declare_TableForFunctions"('JobSafetyCheck', 'JobSafetyCheckAnswer');

-- A survey template with its questions, answers and standard defects is
-- changed in the survey form's edit; the cost schedules and the survey's
-- defect categories are configuration.
SELECT "sa_Declare_TableRights"(t, 'TSurveyDetailFrm', 'NewAction', 'EditAction', 'SaveAction')
FROM unnest(ARRAY['Survey', 'SurveyQuestion', 'SurveyQuestionAnswer', 'SurveyQuestionDefect']::varchar[]) AS t;
SELECT "sa_Declare_TableForAdministrators"('LU_SurveyAnswerType', 'LU_SurveyAnswerTypeAnswer', 'SurveyDefectCost',
                                           'SurveyDefectCostCategory', 'SurveyDefectCostItem', 'SurveyDefectCategory');

-- The answers given on jobs come from the surveyors' devices; the defects
-- found and their cost lines are recorded in the job form's edit.
SELECT "sa_Declare_TableForFunctions"('JobSurvey');
SELECT "sa_Declare_TableRights"(t, 'TJobDetailsFrm', 'AddSurveyDefectAction', 'ViewSurveyDefectAction',
                                'DeleteSurveyDefectAction', 'CreateSurveyDefectJobAction')
FROM unnest(ARRAY['JobSurveyDefect', 'JobSurveyDefectCost']::varchar[]) AS t;

-- A job's deficiencies come from the inspectors' devices; the job form
-- changes their texts in the job's edit, never the job they belong to.
SELECT "sa_Declare_TableRights"('JobDeficiency', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction');
SELECT "sa_Declare_ServerOwnedColumns"('JobDeficiency', 'any', NULL, 'JobID');
