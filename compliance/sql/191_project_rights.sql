-- ---------------------------------------------------------------------------
-- Who may change the tables of projects and training courses
--
-- A project, its comments, variations, budgets, items and their comments
-- are changed by the users who may create, edit or save projects on the
-- project form; a page's own commands are rights to change its table as
-- well. The lookup lists belong to the lookup maintenance.
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableRights"('Project', 'TProjectDetailFrm', 'NewProjectAction', 'EditProjectAction', 'SaveProjectAction', 'AddSubProjectAction', 'RemoveSubProjectAction');
SELECT "sa_Declare_TableRights"('ProjectComment', 'TProjectDetailFrm', 'NewProjectAction', 'EditProjectAction', 'SaveProjectAction', 'NewCommentAction', 'DeleteCommentAction');
SELECT "sa_Declare_TableRights"('ProjectVariation', 'TProjectDetailFrm', 'NewProjectAction', 'EditProjectAction', 'SaveProjectAction', 'NewProjectVariationAction', 'DeleteProjectVariationAction');
SELECT "sa_Declare_TableRights"('ProjectBudget', 'TProjectDetailFrm', 'NewProjectAction', 'EditProjectAction', 'SaveProjectAction', 'NewProjectItemBudgetAction', 'DeleteProjectItemBudgetAction', 'NewProjectVariationBudgetAction', 'DeleteProjectVariationBudgetAction');
SELECT "sa_Declare_TableRights"(t, 'TProjectDetailFrm', 'NewProjectAction', 'EditProjectAction', 'SaveProjectAction', 'NewProjectItemAction', 'DeleteProjectItemAction', 'NewProjectVariationItemAction', 'DeleteProjectVariationItemAction')
FROM unnest(ARRAY['ProjectItem', 'ProjectItemComment']::varchar[]) AS t;

SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenDynamicLookupAction')
FROM unnest(ARRAY['LU_ProjectStatus', 'LU_ProjectGroup', 'LU_ApprovalType']::varchar[]) AS t;

-- The training course form: the course and its prerequisites. The course
-- list is also kept by the main window's training lookup.
SELECT "sa_Declare_TableRights"('Training', 'TTrainingDetailsFrm', 'NewTrainingAction', 'EditTrainingAction', 'SaveTrainingAction');
SELECT "sa_Declare_TableRights"('TrainingPrereq', 'TTrainingDetailsFrm', 'NewTrainingAction', 'EditTrainingAction', 'SaveTrainingAction', 'AddTrainingPrereqAction', 'RemoveTrainingPrereqAction');
SELECT "sa_Declare_TableRights"('Comment', 'TTrainingDetailsFrm', 'NewTrainingAction', 'EditTrainingAction', 'SaveTrainingAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TTrainingDetailsFrm', 'Training Details');
SELECT "sa_Declare_TableRights"('LU_Interval', 'TMainFrm', 'OpenDynamicLookupAction');
