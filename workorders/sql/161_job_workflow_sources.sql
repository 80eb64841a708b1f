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
-- ===========================================================================

CREATE OR REPLACE FUNCTION "JobSource_CompletedDate"("JobID" bigint)
RETURNS timestamp LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT j."CompletedDate" FROM public."Job" j WHERE j."JobID" = "JobSource_CompletedDate"."JobID");
END
$$;
COMMENT ON FUNCTION "JobSource_CompletedDate"(bigint) IS 'Condition source: the job''s completion date.';

CREATE OR REPLACE FUNCTION "JobSource_RequiredDate"("JobID" bigint)
RETURNS timestamp LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT j."RequiredDate" FROM public."Job" j WHERE j."JobID" = "JobSource_RequiredDate"."JobID");
END
$$;
COMMENT ON FUNCTION "JobSource_RequiredDate"(bigint) IS 'Condition source: the date the job is required by.';

CREATE OR REPLACE FUNCTION "JobSource_AttendedDate"("JobID" bigint)
RETURNS timestamp LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT j."AttendedDate" FROM public."Job" j WHERE j."JobID" = "JobSource_AttendedDate"."JobID");
END
$$;
COMMENT ON FUNCTION "JobSource_AttendedDate"(bigint) IS 'Condition source: the date the job was attended.';

CREATE OR REPLACE FUNCTION "JobSource_IssuedToCompanyID"("JobID" bigint)
RETURNS integer LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT j."IssuedToCompanyID" FROM public."Job" j WHERE j."JobID" = "JobSource_IssuedToCompanyID"."JobID");
END
$$;
COMMENT ON FUNCTION "JobSource_IssuedToCompanyID"(bigint) IS 'Condition source: the company the job is issued to.';

CREATE OR REPLACE FUNCTION "JobSource_FixedPrice"("JobID" bigint)
RETURNS numeric LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT j."FixedPrice" FROM public."Job" j WHERE j."JobID" = "JobSource_FixedPrice"."JobID");
END
$$;
COMMENT ON FUNCTION "JobSource_FixedPrice"(bigint) IS 'Condition source: the job''s fixed price.';

CREATE OR REPLACE FUNCTION "JobSource_JobPriorityID"("JobID" bigint)
RETURNS integer LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT j."JobPriorityID" FROM public."Job" j WHERE j."JobID" = "JobSource_JobPriorityID"."JobID");
END
$$;
COMMENT ON FUNCTION "JobSource_JobPriorityID"(bigint) IS 'Condition source: the job''s priority.';

CREATE OR REPLACE FUNCTION "JobSource_InvoiceNo"("JobID" bigint)
RETURNS varchar LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT j."InvoiceNo" FROM public."Job" j WHERE j."JobID" = "JobSource_InvoiceNo"."JobID");
END
$$;
COMMENT ON FUNCTION "JobSource_InvoiceNo"(bigint) IS 'Condition source: the job''s invoice number.';

CREATE OR REPLACE FUNCTION "JobSource_CallerName"("JobID" bigint)
RETURNS varchar LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT j."CallerName" FROM public."Job" j WHERE j."JobID" = "JobSource_CallerName"."JobID");
END
$$;
COMMENT ON FUNCTION "JobSource_CallerName"(bigint) IS 'Condition source: the caller''s name.';

CREATE OR REPLACE FUNCTION "JobSource_PricedUp"("JobID" bigint)
RETURNS boolean LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT j."PricedUp" FROM public."Job" j WHERE j."JobID" = "JobSource_PricedUp"."JobID");
END
$$;
COMMENT ON FUNCTION "JobSource_PricedUp"(bigint) IS 'Condition source: whether the job is priced up.';

CREATE OR REPLACE FUNCTION "JobSource_QuoteRequired"("JobID" bigint)
RETURNS boolean LANGUAGE plpgsql STABLE SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT j."QuoteRequired" FROM public."Job" j WHERE j."JobID" = "JobSource_QuoteRequired"."JobID");
END
$$;
COMMENT ON FUNCTION "JobSource_QuoteRequired"(bigint) IS 'Condition source: whether the job needs a quote.';

-- ===========================================================================
-- Condition sources over many jobs
-- ===========================================================================

-- A source may have a set form: the same name over an array of jobs,
-- returning each job's key and value. The workflow's engine tests a
-- condition on many jobs at once through it (one statement, not one call a
-- job); a source without one is called job by job. The value of a job must
-- be the one the single form returns.

CREATE OR REPLACE FUNCTION "JobSource_CompletedDate"("JobIDs" bigint[])
RETURNS TABLE ("JobID" bigint, "Value" timestamp) LANGUAGE sql STABLE
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID"::bigint, j."CompletedDate" FROM public."Job" j JOIN unnest("JobIDs") AS x(id) ON j."JobID" = x.id;
$$;
COMMENT ON FUNCTION "JobSource_CompletedDate"(bigint[]) IS 'Condition source over many jobs: see "JobSource_CompletedDate"(bigint).';

CREATE OR REPLACE FUNCTION "JobSource_RequiredDate"("JobIDs" bigint[])
RETURNS TABLE ("JobID" bigint, "Value" timestamp) LANGUAGE sql STABLE
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID"::bigint, j."RequiredDate" FROM public."Job" j JOIN unnest("JobIDs") AS x(id) ON j."JobID" = x.id;
$$;
COMMENT ON FUNCTION "JobSource_RequiredDate"(bigint[]) IS 'Condition source over many jobs: see "JobSource_RequiredDate"(bigint).';

CREATE OR REPLACE FUNCTION "JobSource_AttendedDate"("JobIDs" bigint[])
RETURNS TABLE ("JobID" bigint, "Value" timestamp) LANGUAGE sql STABLE
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID"::bigint, j."AttendedDate" FROM public."Job" j JOIN unnest("JobIDs") AS x(id) ON j."JobID" = x.id;
$$;
COMMENT ON FUNCTION "JobSource_AttendedDate"(bigint[]) IS 'Condition source over many jobs: see "JobSource_AttendedDate"(bigint).';

CREATE OR REPLACE FUNCTION "JobSource_IssuedToCompanyID"("JobIDs" bigint[])
RETURNS TABLE ("JobID" bigint, "Value" integer) LANGUAGE sql STABLE
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID"::bigint, j."IssuedToCompanyID" FROM public."Job" j JOIN unnest("JobIDs") AS x(id) ON j."JobID" = x.id;
$$;
COMMENT ON FUNCTION "JobSource_IssuedToCompanyID"(bigint[]) IS 'Condition source over many jobs: see "JobSource_IssuedToCompanyID"(bigint).';

CREATE OR REPLACE FUNCTION "JobSource_FixedPrice"("JobIDs" bigint[])
RETURNS TABLE ("JobID" bigint, "Value" numeric) LANGUAGE sql STABLE
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID"::bigint, j."FixedPrice" FROM public."Job" j JOIN unnest("JobIDs") AS x(id) ON j."JobID" = x.id;
$$;
COMMENT ON FUNCTION "JobSource_FixedPrice"(bigint[]) IS 'Condition source over many jobs: see "JobSource_FixedPrice"(bigint).';

CREATE OR REPLACE FUNCTION "JobSource_JobPriorityID"("JobIDs" bigint[])
RETURNS TABLE ("JobID" bigint, "Value" integer) LANGUAGE sql STABLE
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID"::bigint, j."JobPriorityID" FROM public."Job" j JOIN unnest("JobIDs") AS x(id) ON j."JobID" = x.id;
$$;
COMMENT ON FUNCTION "JobSource_JobPriorityID"(bigint[]) IS 'Condition source over many jobs: see "JobSource_JobPriorityID"(bigint).';

CREATE OR REPLACE FUNCTION "JobSource_InvoiceNo"("JobIDs" bigint[])
RETURNS TABLE ("JobID" bigint, "Value" varchar) LANGUAGE sql STABLE
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID"::bigint, j."InvoiceNo" FROM public."Job" j JOIN unnest("JobIDs") AS x(id) ON j."JobID" = x.id;
$$;
COMMENT ON FUNCTION "JobSource_InvoiceNo"(bigint[]) IS 'Condition source over many jobs: see "JobSource_InvoiceNo"(bigint).';

CREATE OR REPLACE FUNCTION "JobSource_CallerName"("JobIDs" bigint[])
RETURNS TABLE ("JobID" bigint, "Value" varchar) LANGUAGE sql STABLE
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID"::bigint, j."CallerName" FROM public."Job" j JOIN unnest("JobIDs") AS x(id) ON j."JobID" = x.id;
$$;
COMMENT ON FUNCTION "JobSource_CallerName"(bigint[]) IS 'Condition source over many jobs: see "JobSource_CallerName"(bigint).';

CREATE OR REPLACE FUNCTION "JobSource_PricedUp"("JobIDs" bigint[])
RETURNS TABLE ("JobID" bigint, "Value" boolean) LANGUAGE sql STABLE
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID"::bigint, j."PricedUp" FROM public."Job" j JOIN unnest("JobIDs") AS x(id) ON j."JobID" = x.id;
$$;
COMMENT ON FUNCTION "JobSource_PricedUp"(bigint[]) IS 'Condition source over many jobs: see "JobSource_PricedUp"(bigint).';

CREATE OR REPLACE FUNCTION "JobSource_QuoteRequired"("JobIDs" bigint[])
RETURNS TABLE ("JobID" bigint, "Value" boolean) LANGUAGE sql STABLE
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID"::bigint, j."QuoteRequired" FROM public."Job" j JOIN unnest("JobIDs") AS x(id) ON j."JobID" = x.id;
$$;
COMMENT ON FUNCTION "JobSource_QuoteRequired"(bigint[]) IS 'Condition source over many jobs: see "JobSource_QuoteRequired"(bigint).';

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
