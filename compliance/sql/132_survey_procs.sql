-- ---------------------------------------------------------------------------
-- Survey templates: the survey form's record, its question tree read a level
-- at a time, answers and standard defects, the order of the questions, and
-- the lookups of the form
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('Survey_Details_BySurveyID', '"Survey"', 'SurveyID');

-- Every question of the survey at every level, parents before their
-- sub-questions' order does not matter to the form: it finds rows by key.
SELECT "sa_Define_RowsByKey"('Survey_QuestionDetail_BySurveyID', '"SurveyQuestion"', 'SurveyID',
  ARRAY['OrderIndex', 'SurveyQuestionID'], 'Every question of a survey template, at every level.');

SELECT "sa_Define_RowsByKey"('Survey_AnswerDetail_BySurveyQuestionID', '"SurveyQuestionAnswer"', 'SurveyQuestionID',
  ARRAY['OrderIndex', 'SurveyQuestionAnswerID'], 'The answers a survey question offers, in order.');

SELECT "sa_Define_RowsByKey"('Survey_DefectDetail_BySurveyQuestionID', '"SurveyQuestionDefect"', 'SurveyQuestionID',
  ARRAY['SurveyQuestionDefectID'], 'The standard defects of a survey question.');

SELECT "sa_Define_Search"('Survey_Search', '"SurveySearch"', 'Survey Details', ARRAY['Name', 'SurveyID'],
  'The survey form''s search: survey templates matching up to three filters, by name.');

SELECT "sa_Define_List"('LU_SurveyAnswerType_All', '"LU_SurveyAnswerType"',
  ARRAY['SurveyAnswerTypeDesc', 'SurveyAnswerTypeID']);
SELECT "sa_Define_List"('LU_SurveyDefectCost_All', '"SurveyDefectCost"',
  ARRAY['SurveyDefectCostDesc', 'SurveyDefectCostID']);

-- A question's parent is never the question itself nor below it.
CREATE OR REPLACE FUNCTION "SurveyQuestion_CheckParent"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF NEW."ParentID" IS NOT NULL AND EXISTS (
       WITH RECURSIVE up ("SurveyQuestionID", "ParentID", depth) AS (
         SELECT q."SurveyQuestionID", q."ParentID", 1 FROM public."SurveyQuestion" q
         WHERE q."SurveyQuestionID" = NEW."ParentID"
         UNION ALL
         SELECT q."SurveyQuestionID", q."ParentID", up.depth + 1 FROM public."SurveyQuestion" q
         JOIN up ON q."SurveyQuestionID" = up."ParentID"
         WHERE up.depth < 1000)
       SELECT 1 FROM up WHERE up."SurveyQuestionID" = NEW."SurveyQuestionID") THEN
    RAISE EXCEPTION 'A question can not be placed below itself.' USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "SurveyQuestion_CheckParent"() IS
  'Refuses a survey question whose parent is the question itself or one of its sub-questions.';

CREATE OR REPLACE TRIGGER "SurveyQuestion_CheckParent"
BEFORE INSERT OR UPDATE OF "ParentID" ON "SurveyQuestion"
FOR EACH ROW EXECUTE FUNCTION "SurveyQuestion_CheckParent"();

-- An answer leads only to another question of its own survey.
CREATE OR REPLACE FUNCTION "SurveyQuestionAnswer_CheckNext"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF NEW."NextQuestionID" IS NOT NULL AND NOT EXISTS (
       SELECT 1 FROM public."SurveyQuestion" own
       JOIN public."SurveyQuestion" nxt ON nxt."SurveyID" = own."SurveyID"
       WHERE own."SurveyQuestionID" = NEW."SurveyQuestionID" AND nxt."SurveyQuestionID" = NEW."NextQuestionID") THEN
    RAISE EXCEPTION 'An answer leads only to a question of its own survey.' USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "SurveyQuestionAnswer_CheckNext"() IS
  'Refuses an answer that leads to a question of another survey.';

CREATE OR REPLACE TRIGGER "SurveyQuestionAnswer_CheckNext"
BEFORE INSERT OR UPDATE OF "NextQuestionID", "SurveyQuestionID" ON "SurveyQuestionAnswer"
FOR EACH ROW EXECUTE FUNCTION "SurveyQuestionAnswer_CheckNext"();

-- Whether a question's answer kind is a dynamic one.
CREATE OR REPLACE FUNCTION "Survey_IsDynamic"("AnswerTypeID" integer)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT coalesce((SELECT upper(t."ControlType") = 'DYNAMIC' FROM public."LU_SurveyAnswerType" t
                   WHERE t."SurveyAnswerTypeID" = "Survey_IsDynamic"."AnswerTypeID"), false)
$$;

COMMENT ON FUNCTION "Survey_IsDynamic"(integer) IS 'Whether an answer kind of survey questions is dynamic.';

-- The top level of a survey's question tree in display order.
CREATE OR REPLACE FUNCTION "Survey_GetParentQuestion_BySurveyID"(
  "SurveyID" integer)
RETURNS TABLE ("SurveyQuestionID" bigint, "ReferenceNo" varchar, "Question" varchar, "OrderIndex" integer,
               "IsDynamic" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT q."SurveyQuestionID", q."ReferenceNo", q."Question", q."OrderIndex",
         coalesce(upper(t."ControlType") = 'DYNAMIC', false)
  FROM public."SurveyQuestion" q
  LEFT JOIN public."LU_SurveyAnswerType" t ON t."SurveyAnswerTypeID" = q."AnswerTypeID"
  WHERE q."SurveyID" = "Survey_GetParentQuestion_BySurveyID"."SurveyID" AND q."ParentID" IS NULL
  ORDER BY q."OrderIndex", q."SurveyQuestionID"
$$;

COMMENT ON FUNCTION "Survey_GetParentQuestion_BySurveyID"(integer) IS
  'The top-level questions of a survey template in display order.';

-- The sub-questions of one question in display order. The parameter keeps
-- its historical name: it is the parent question's key.
CREATE OR REPLACE FUNCTION "Survey_GetChildQuestion_BySurveyID"(
  "SurveyID" bigint)
RETURNS TABLE ("SurveyQuestionID" bigint, "ReferenceNo" varchar, "Question" varchar, "OrderIndex" integer)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT q."SurveyQuestionID", q."ReferenceNo", q."Question", q."OrderIndex"
  FROM public."SurveyQuestion" q
  WHERE q."ParentID" = "Survey_GetChildQuestion_BySurveyID"."SurveyID"
  ORDER BY q."OrderIndex", q."SurveyQuestionID"
$$;

COMMENT ON FUNCTION "Survey_GetChildQuestion_BySurveyID"(bigint) IS
  'The sub-questions of a survey question (the parameter is the parent''s key) in display order.';

-- The questions an answer of a question may lead to: the survey's others.
CREATE OR REPLACE FUNCTION "Survey_ListQuestion_BySurveyID"(
  "SurveyID" integer,
  "SurveyQuestionID" bigint)
RETURNS TABLE ("SurveyQuestionID" bigint, "ReferenceNo" varchar, "Question" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT q."SurveyQuestionID", q."ReferenceNo", q."Question"
  FROM public."SurveyQuestion" q
  WHERE q."SurveyID" = "Survey_ListQuestion_BySurveyID"."SurveyID"
    AND q."SurveyQuestionID" IS DISTINCT FROM "Survey_ListQuestion_BySurveyID"."SurveyQuestionID"
  ORDER BY q."ReferenceNo", q."SurveyQuestionID"
$$;

COMMENT ON FUNCTION "Survey_ListQuestion_BySurveyID"(integer, bigint) IS
  'The questions of a survey an answer of the given question may lead to.';

-- Whether a question may be removed: not while it has sub-questions, an
-- answer leads to it or a job asked it.
CREATE OR REPLACE FUNCTION "Survey_CheckCanDelete"(
  "SurveyQuestionID" bigint,
  "CanDelete" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "CanDelete" := NOT EXISTS (SELECT 1 FROM public."SurveyQuestion" q
                             WHERE q."ParentID" = "Survey_CheckCanDelete"."SurveyQuestionID")
             AND NOT EXISTS (SELECT 1 FROM public."SurveyQuestionAnswer" a
                             WHERE a."NextQuestionID" = "Survey_CheckCanDelete"."SurveyQuestionID")
             AND NOT EXISTS (SELECT 1 FROM public."JobSurvey" j
                             WHERE j."SurveyQuestionID" = "Survey_CheckCanDelete"."SurveyQuestionID");
END
$$;

COMMENT ON FUNCTION "Survey_CheckCanDelete"(bigint, boolean) IS
  'Whether a survey question may be removed: no sub-questions, no answer leading to it, never asked on a job.';

-- Stores one question's place among its siblings.
CREATE OR REPLACE FUNCTION "Survey_Question_UpdateOrderIndex"(
  "SurveyQuestionID" bigint,
  "OrderIndex" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "Survey_Question_UpdateOrderIndex"."OrderIndex" IS NULL OR "Survey_Question_UpdateOrderIndex"."OrderIndex" < 0 THEN
    RAISE EXCEPTION 'A question''s place is a number from 0.' USING ERRCODE = 'check_violation';
  END IF;
  UPDATE public."SurveyQuestion" q SET "OrderIndex" = "Survey_Question_UpdateOrderIndex"."OrderIndex"
  WHERE q."SurveyQuestionID" = "Survey_Question_UpdateOrderIndex"."SurveyQuestionID";
END
$$;

COMMENT ON FUNCTION "Survey_Question_UpdateOrderIndex"(bigint, integer) IS
  'Stores the place of a survey question among its siblings.';

-- Gives a question of a list kind the kind's standard answers, after the
-- answers it has already; a question of another kind gets none.
CREATE OR REPLACE FUNCTION "Survey_Question_PopulateAnswer"(
  "SurveyQuestionID" bigint,
  "AnswerTypeID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  last_order integer;
  standard record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT EXISTS (SELECT 1 FROM public."SurveyQuestion" q
                 WHERE q."SurveyQuestionID" = "Survey_Question_PopulateAnswer"."SurveyQuestionID") THEN
    RAISE EXCEPTION 'There is no such survey question.' USING ERRCODE = 'foreign_key_violation';
  END IF;
  IF EXISTS (SELECT 1 FROM public."SurveyQuestionAnswer" a
             WHERE a."SurveyQuestionID" = "Survey_Question_PopulateAnswer"."SurveyQuestionID") THEN
    RETURN;
  END IF;
  SELECT coalesce(max(a."OrderIndex"), 0) INTO last_order FROM public."SurveyQuestionAnswer" a
  WHERE a."SurveyQuestionID" = "Survey_Question_PopulateAnswer"."SurveyQuestionID";
  -- A key of its own for each answer.
  FOR standard IN
    SELECT s."SurveyAnswerDesc", s."DefectRequired"
    FROM public."LU_SurveyAnswerTypeAnswer" s
    JOIN public."LU_SurveyAnswerType" t ON t."SurveyAnswerTypeID" = s."SurveyAnswerTypeID"
    WHERE s."SurveyAnswerTypeID" = "Survey_Question_PopulateAnswer"."AnswerTypeID" AND upper(t."ControlType") = 'LIST'
    ORDER BY s."OrderIndex"
  LOOP
    last_order := last_order + 1;
    INSERT INTO public."SurveyQuestionAnswer" ("SurveyQuestionAnswerID", "SurveyQuestionID", "SurveyAnswerDesc",
                                               "DefectRequired", "OrderIndex")
    VALUES ((SELECT n."IDValue" FROM public."sa_GetNextID"('SurveyQuestionAnswer') n),
            "Survey_Question_PopulateAnswer"."SurveyQuestionID", standard."SurveyAnswerDesc", standard."DefectRequired",
            last_order);
  END LOOP;
END
$$;

COMMENT ON FUNCTION "Survey_Question_PopulateAnswer"(bigint, integer) IS
  'Gives a survey question without answers the standard answers of its list kind of answer.';
