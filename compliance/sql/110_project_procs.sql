-- ---------------------------------------------------------------------------
-- Projects: the project row and its comments, the lists its form picks
-- from, its head project, its approval, and the search
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lookup lists
-- ===========================================================================

SELECT "sa_Define_List"('LU_ProjectStatus_All', '"LU_ProjectStatus"', ARRAY['ProjectStatusDesc', 'ProjectStatusID']);
SELECT "sa_Define_List"('LU_ProjectGroup_All', '"LU_ProjectGroup"', ARRAY['ProjectGroupDesc', 'ProjectGroupID']);
SELECT "sa_Define_List"('LU_ApprovalType_List_All', '"LU_ApprovalType"', ARRAY['ApprovalTypeDesc', 'ApprovalTypeID']);

-- Every project by name, for the pickers of other forms (a job's project).
CREATE OR REPLACE FUNCTION "Project_List_All"()
RETURNS TABLE ("ProjectID" bigint, "ProjectName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT p."ProjectID", p."ProjectName", false FROM public."Project" p ORDER BY p."ProjectName", p."ProjectID"
$$;

COMMENT ON FUNCTION "Project_List_All"() IS 'Every project by name.';

-- ===========================================================================
-- The project and its comments
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('Project_Detail_ByProjectID', '"Project"', 'ProjectID');
SELECT "sa_Define_RowsByKey"('Project_Comment_ByProjectID', '"ProjectComment"', 'ProjectID',
                             ARRAY['CommentDate', 'ProjectCommentID']);

-- The head project of a sub-project (no row for a project without one).
CREATE OR REPLACE FUNCTION "Project_GetHeadProject_ByProjectID"(
  "ProjectID" bigint)
RETURNS TABLE ("ProjectID" bigint, "ProjectName" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT h."ProjectID", h."ProjectName"
  FROM public."Project" p
  JOIN public."Project" h ON h."ProjectID" = p."ParentID"
  WHERE p."ProjectID" = "Project_GetHeadProject_ByProjectID"."ProjectID"
$$;

COMMENT ON FUNCTION "Project_GetHeadProject_ByProjectID"(bigint) IS 'The head project of a sub-project.';

-- ===========================================================================
-- The approval
-- ===========================================================================

-- Who first chose the approver is the session's user, written by the server
-- alone: a client's own value is refused by the server-owned check.
SELECT "sa_Declare_ServerOwnedColumns"('Project', 'value', NULL, 'ApprovalEnteredBy');

CREATE OR REPLACE FUNCTION "Project_ApprovalEnteredBy"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF NEW."ApprovedByContactID" IS NOT NULL AND NEW."ApprovalEnteredBy" IS NULL THEN
    NEW."ApprovalEnteredBy" := public."sa_SessionUserID"();
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "Project_ApprovalEnteredBy"() IS
  'Names the session''s user as whoever first chose a project''s approver.';

-- After the server-owned check ("0_..."), so that its own value passes.
CREATE OR REPLACE TRIGGER "Project_ApprovalEnteredBy"
BEFORE INSERT OR UPDATE OF "ApprovedByContactID" ON "Project"
FOR EACH ROW EXECUTE FUNCTION "Project_ApprovalEnteredBy"();

-- At commit: an approver of the project's client (and department) whose
-- approval limit covers the amount approved. The list of approvers only
-- narrows what is offered; this is what holds.
CREATE OR REPLACE FUNCTION "Project_ApprovalAtCommit"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  project public."Project";
  approver public."CompanyContact";
BEGIN
  -- The database tool's own rows (demonstration data) are taken as given.
  IF public."sa_SessionUserID"() IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT * INTO project FROM public."Project" p WHERE p."ProjectID" = NEW."ProjectID";
  IF NOT FOUND OR project."ApprovedByContactID" IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT * INTO approver FROM public."CompanyContact" c WHERE c."CompanyContactID" = project."ApprovedByContactID";
  IF approver."CompanyID" IS DISTINCT FROM project."ClientCompanyID"
     OR (project."CompanyDepartmentID" IS NOT NULL
         AND approver."CompanyDepartmentID" IS DISTINCT FROM project."CompanyDepartmentID") THEN
    RAISE EXCEPTION 'The approver is not an approver of the project''s client.' USING ERRCODE = 'check_violation';
  END IF;
  IF coalesce(project."ApprovalAmount", 0) > coalesce(approver."ApprovalAmount", 0) THEN
    RAISE EXCEPTION 'The amount approved is above the approver''s approval limit.' USING ERRCODE = 'check_violation',
      DETAIL = format('Project %s: %s is above %s.', project."ProjectID", coalesce(project."ApprovalAmount", 0),
                      coalesce(approver."ApprovalAmount", 0));
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "Project_ApprovalAtCommit"() IS
  'At commit: a project''s approver is one of its client''s, whose limit covers the amount approved.';

DROP TRIGGER IF EXISTS "Project_ApprovalAtCommit" ON "Project";
CREATE CONSTRAINT TRIGGER "Project_ApprovalAtCommit"
AFTER INSERT OR UPDATE ON "Project" DEFERRABLE INITIALLY DEFERRED
FOR EACH ROW WHEN (NEW."ApprovedByContactID" IS NOT NULL)
EXECUTE FUNCTION "Project_ApprovalAtCommit"();

-- ===========================================================================
-- Search
-- ===========================================================================

SELECT "sa_Define_Search"('Project_Search', '"ProjectSearch"', 'Project Details', ARRAY['ProjectID'],
  'Projects matching the project form''s search, by key.');
