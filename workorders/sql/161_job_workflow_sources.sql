-- ---------------------------------------------------------------------------
-- The functions the job-status workflow may call, and their registration
--
-- Condition sources take the job's key and return one value; enter and exit
-- procedures take the job's key and the status; recipient and attachment
-- sources return rows for the job. A new one is written here and registered
-- below; the set-up dialog offers exactly these.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Condition sources
--
-- Each is a column of the job, in two forms of one name: by the job's key,
-- and over an array of jobs returning each job's key and value, through
-- which the workflow's engine tests a condition on many jobs at once (one
-- statement, not one call a job). A source without a set form is called
-- job by job; the value of a job must be the one the single form returns.
-- ===========================================================================

SELECT "sa_Define_ValueByKey"('JobSource_' || c, '"Job"', 'JobID', c, 'Condition source: ' || description,
                              'Condition source over many jobs')
FROM (VALUES
  ('CompletedDate', 'the job''s completion date.'),
  ('RequiredDate', 'the date the job is required by.'),
  ('AttendedDate', 'the date the job was attended.'),
  ('IssuedToCompanyID', 'the company the job is issued to.'),
  ('FixedPrice', 'the job''s fixed price.'),
  ('JobPriorityID', 'the job''s priority.'),
  ('InvoiceNo', 'the job''s invoice number.'),
  ('CallerName', 'the caller''s name.'),
  ('PricedUp', 'whether the job is priced up.'),
  ('QuoteRequired', 'whether the job needs a quote.')
) AS t(c, description);

-- ===========================================================================
-- Enter and exit procedures
-- ===========================================================================

CREATE OR REPLACE FUNCTION "JobStatusEnter_StampIssuedDate"("JobID" bigint, "JobStatusID" integer)
RETURNS void LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  UPDATE public."Job" j SET "IssuedDate" = localtimestamp
  WHERE j."JobID" = "JobStatusEnter_StampIssuedDate"."JobID" AND j."IssuedDate" IS NULL;
END
$$;
COMMENT ON FUNCTION "JobStatusEnter_StampIssuedDate"(bigint, integer) IS
  'Enter procedure: dates an issued job''s issue, once.';

CREATE OR REPLACE FUNCTION "JobStatusEnter_StampCompletedDate"("JobID" bigint, "JobStatusID" integer)
RETURNS void LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  UPDATE public."Job" j SET "CompletedDate" = localtimestamp
  WHERE j."JobID" = "JobStatusEnter_StampCompletedDate"."JobID" AND j."CompletedDate" IS NULL;
END
$$;
COMMENT ON FUNCTION "JobStatusEnter_StampCompletedDate"(bigint, integer) IS
  'Enter procedure: dates a job''s completion when it has none.';

CREATE OR REPLACE FUNCTION "JobStatusExit_StampAcceptedDate"("JobID" bigint, "JobStatusID" integer)
RETURNS void LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  UPDATE public."Job" j SET "InternalAcceptedDate" = localtimestamp
  WHERE j."JobID" = "JobStatusExit_StampAcceptedDate"."JobID" AND j."InternalAcceptedDate" IS NULL;
END
$$;
COMMENT ON FUNCTION "JobStatusExit_StampAcceptedDate"(bigint, integer) IS
  'Exit procedure: dates the job''s internal acceptance as it leaves a new status.';

-- ===========================================================================
-- Recipients and attachments
-- ===========================================================================

CREATE OR REPLACE FUNCTION "JobRecipients_Controller"("JobID" bigint)
RETURNS TABLE ("CompanyContactID" integer, "ContactName" varchar, "EmailAddress" varchar)
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c."CompanyContactID", concat_ws(' ', c."FirstName", c."LastName")::varchar, c."EmailAddress"::varchar
  FROM public."Job" j JOIN public."CompanyContact" c ON c."CompanyContactID" = j."ControlledBy"
  WHERE j."JobID" = "JobRecipients_Controller"."JobID";
END
$$;
COMMENT ON FUNCTION "JobRecipients_Controller"(bigint) IS 'Recipients: the job''s controller.';

CREATE OR REPLACE FUNCTION "JobRecipients_IssuedToContact"("JobID" bigint)
RETURNS TABLE ("CompanyContactID" integer, "ContactName" varchar, "EmailAddress" varchar)
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c."CompanyContactID", concat_ws(' ', c."FirstName", c."LastName")::varchar, c."EmailAddress"::varchar
  FROM public."Job" j JOIN public."CompanyContact" c ON c."CompanyContactID" = j."IssuedToContactID"
  WHERE j."JobID" = "JobRecipients_IssuedToContact"."JobID";
END
$$;
COMMENT ON FUNCTION "JobRecipients_IssuedToContact"(bigint) IS 'Recipients: the technician the job is issued to.';

CREATE OR REPLACE FUNCTION "JobRecipients_Caller"("JobID" bigint)
RETURNS TABLE ("CompanyContactID" integer, "ContactName" varchar, "EmailAddress" varchar)
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT NULL::integer, j."CallerName"::varchar, j."CallerEmailAddress"::varchar
  FROM public."Job" j
  WHERE j."JobID" = "JobRecipients_Caller"."JobID" AND coalesce(j."CallerEmailAddress", '') <> '';
END
$$;
COMMENT ON FUNCTION "JobRecipients_Caller"(bigint) IS 'Recipients: the caller who reported the job.';

CREATE OR REPLACE FUNCTION "JobAttachments_JobDocuments"("JobID" bigint)
RETURNS TABLE ("DocumentID" bigint)
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- Documents of record kind 1, the job.
  RETURN QUERY
  SELECT l."DocumentID" FROM public."DocumentLink" l
  WHERE l."DocumentTypeID" = 1 AND l."PrimaryID" = "JobAttachments_JobDocuments"."JobID"
  ORDER BY l."DocumentID";
END
$$;
COMMENT ON FUNCTION "JobAttachments_JobDocuments"(bigint) IS 'Attachments: the documents of the job.';

-- ===========================================================================
-- Registration
-- ===========================================================================

INSERT INTO "JobWorkflowFunction" ("Kind", "ProcedureName", "SourceName", "ConditionTypeID", "ValueType") VALUES
  ('condition', 'JobSource_CompletedDate', 'Completion Date', 1, 'date'),
  ('condition', 'JobSource_RequiredDate', 'Required Date', 1, 'date'),
  ('condition', 'JobSource_AttendedDate', 'Attended Date', 1, 'date'),
  ('condition', 'JobSource_IssuedToCompanyID', 'Issued To Company', 1, 'number'),
  ('condition', 'JobSource_FixedPrice', 'Fixed Price', 1, 'number'),
  ('condition', 'JobSource_JobPriorityID', 'Job Priority', 1, 'number'),
  ('condition', 'JobSource_InvoiceNo', 'Invoice No', 1, 'text'),
  ('condition', 'JobSource_CallerName', 'Caller Name', 1, 'text'),
  ('condition', 'JobSource_PricedUp', 'Priced Up', 1, 'yesno'),
  ('condition', 'JobSource_QuoteRequired', 'Quote Required', 1, 'yesno'),
  ('enter', 'JobStatusEnter_StampIssuedDate', 'Date the issue', NULL, NULL),
  ('enter', 'JobStatusEnter_StampCompletedDate', 'Date the completion', NULL, NULL),
  ('exit', 'JobStatusExit_StampAcceptedDate', 'Date the internal acceptance', NULL, NULL),
  ('recipients', 'JobRecipients_Controller', 'Controller', NULL, NULL),
  ('recipients', 'JobRecipients_IssuedToContact', 'Issued To Contact', NULL, NULL),
  ('recipients', 'JobRecipients_Caller', 'Caller', NULL, NULL),
  ('attachments', 'JobAttachments_JobDocuments', 'Job Documents', NULL, NULL)
ON CONFLICT ("Kind", "ProcedureName") DO UPDATE
  SET "SourceName" = EXCLUDED."SourceName", "ConditionTypeID" = EXCLUDED."ConditionTypeID",
      "ValueType" = EXCLUDED."ValueType";
