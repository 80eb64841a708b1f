-- ---------------------------------------------------------------------------
-- The server agent's mail and report runs. Granted to the agent's login
-- (tavimor_agent) alone and run as the owner: the agent needs no right on
-- the queues' tables, the secret SMTP password or the contacts' addresses
-- beyond these functions.
--
-- A message is claimed on its own (a row lock taken and let go at once,
-- then the agent's mark and time), sent, and marked sent or failed. The
-- agent renews the mark of the message in hand while the mail server is
-- slow; a mark older than the stale time is the mark of an agent that
-- stopped with the message in flight, and only then is it taken again.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Settings
-- ===========================================================================

-- The options row's SMTP values and the secret password; no row when the
-- database has no options row. An empty server means sending is stopped.
CREATE OR REPLACE FUNCTION "ServerAgent_SmtpSettings"()
RETURNS TABLE ("SMTPServer" varchar, "SMTPPort" integer, "SMTPSSL" boolean, "SMTPUsername" varchar,
               "SMTPDomain" varchar, "SMTPEmailAddress" varchar, "SMTPPassword" text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireAgent"();
  RETURN QUERY
  SELECT coalesce(trim(p."SMTPServer"), '')::varchar, p."SMTPPort", p."SMTPSSL", p."SMTPUsername"::varchar,
         p."SMTPDomain"::varchar, p."SMTPEmailAddress"::varchar,
         (SELECT s."SettingValue"::text FROM public."sa_ProgramSetting" s
          WHERE s."SectionName" = 'Email' AND s."SettingName" = 'SMTPPassword' AND s."UserID" = 1)
  FROM public."Plendrik" p WHERE p."PlendrikID" = 1;
END
$$;

COMMENT ON FUNCTION "ServerAgent_SmtpSettings"() IS 'The SMTP settings and secret password, for the server agent.';

-- ===========================================================================
-- Claims
-- ===========================================================================

-- Claims the next message to send: a job notification (unless a report
-- run's mails are asked for), else a report mail. "InFlightBy" names the
-- agent whose mark went stale with the message in hand: only such a
-- message may reach its recipients twice. No row: nothing to send.
CREATE OR REPLACE FUNCTION "ServerMail_Claim"(
  "Agent" varchar,
  "StaleSeconds" integer,
  "OnlyRun" bigint DEFAULT NULL)
RETURNS TABLE ("Queue" varchar, "MessageID" bigint, "InFlightBy" varchar)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  id bigint;
  previous varchar;
  stale timestamptz := now() - make_interval(secs => greatest("ServerMail_Claim"."StaleSeconds", 1));
BEGIN
  PERFORM public."sa_RequireAgent"();
  IF "ServerMail_Claim"."OnlyRun" IS NULL THEN
    SELECT n."JobNotificationID", CASE WHEN n."SendingDate" IS NOT NULL THEN n."SendingBy" END
      INTO id, previous
    FROM public."JobNotification" n
    WHERE n."DateSent" IS NULL AND (n."ErrorDate" IS NULL OR n."RetryDate" <= now())
      AND (n."SendingDate" IS NULL OR n."SendingDate" < stale)
    ORDER BY n."JobNotificationID" LIMIT 1
    FOR UPDATE SKIP LOCKED;
    IF id IS NOT NULL THEN
      UPDATE public."JobNotification" n SET "SendingDate" = now(), "SendingBy" = "ServerMail_Claim"."Agent"
      WHERE n."JobNotificationID" = id;
      RETURN QUERY SELECT 'notification'::varchar, id, previous;
      RETURN;
    END IF;
  END IF;
  SELECT m."ServerMailID", CASE WHEN m."SendingDate" IS NOT NULL THEN m."SendingBy" END INTO id, previous
  FROM public."ServerMail" m
  WHERE m."DateSent" IS NULL AND (m."ErrorDate" IS NULL OR m."RetryDate" <= now())
    AND (m."SendingDate" IS NULL OR m."SendingDate" < stale)
    AND ("ServerMail_Claim"."OnlyRun" IS NULL OR m."ReportScheduleRunID" = "ServerMail_Claim"."OnlyRun")
    -- The mails of a run whose job another agent holds are that agent's to send.
    AND ("ServerMail_Claim"."OnlyRun" IS NOT NULL OR NOT EXISTS (
      SELECT 1 FROM public."sa_ReportScheduleRun" r
      JOIN public."ServerJob" j ON j."ReportScheduleID" = r."ReportScheduleID"
      WHERE r."ReportScheduleRunID" = m."ReportScheduleRunID" AND j."ClaimedBy" <> "ServerMail_Claim"."Agent"
        AND j."LeaseUntil" > now()))
  ORDER BY m."ServerMailID" LIMIT 1
  FOR UPDATE SKIP LOCKED;
  IF id IS NOT NULL THEN
    UPDATE public."ServerMail" m SET "SendingDate" = now(), "SendingBy" = "ServerMail_Claim"."Agent"
    WHERE m."ServerMailID" = id;
    RETURN QUERY SELECT 'report'::varchar, id, previous;
  END IF;
END
$$;

COMMENT ON FUNCTION "ServerMail_Claim"(varchar, integer, bigint) IS
  'Claims one message for an agent to send; no row when nothing waits.';

-- Renews an agent's mark on the messages in its hands; the number still its.
CREATE OR REPLACE FUNCTION "ServerMail_Renew"(
  "Agent" varchar,
  "Notifications" bigint[],
  "ReportMails" bigint[])
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  a integer;
  b integer;
BEGIN
  PERFORM public."sa_RequireAgent"();
  UPDATE public."JobNotification" n SET "SendingDate" = now()
  WHERE n."JobNotificationID" = ANY ("ServerMail_Renew"."Notifications")
    AND n."SendingBy" = "ServerMail_Renew"."Agent" AND n."DateSent" IS NULL AND n."SendingDate" IS NOT NULL;
  GET DIAGNOSTICS a = ROW_COUNT;
  UPDATE public."ServerMail" m SET "SendingDate" = now()
  WHERE m."ServerMailID" = ANY ("ServerMail_Renew"."ReportMails")
    AND m."SendingBy" = "ServerMail_Renew"."Agent" AND m."DateSent" IS NULL AND m."SendingDate" IS NOT NULL;
  GET DIAGNOSTICS b = ROW_COUNT;
  RETURN a + b;
END
$$;

COMMENT ON FUNCTION "ServerMail_Renew"(varchar, bigint[], bigint[]) IS
  'Renews an agent''s sending marks on the messages it is sending.';

-- ===========================================================================
-- What a message is made of
-- ===========================================================================

-- A job notification's subject, kind and text, unless the text is larger
-- than the agent may carry (then only its size comes back).
CREATE OR REPLACE FUNCTION "ServerMail_Notification"(
  "MessageID" bigint,
  "MaxBytes" bigint)
RETURNS TABLE ("Subject" varchar, "Message" text, "HTMLMail" boolean, "RecipientField" integer, "Bytes" bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireAgent"();
  RETURN QUERY
  SELECT left(n."NotificationSubject", 1000)::varchar,
         CASE WHEN coalesce(octet_length(n."NotificationMessage"), 0) <= "ServerMail_Notification"."MaxBytes"
              THEN n."NotificationMessage"::text END,
         coalesce(n."HTMLMail", false), coalesce(n."RecipientField", 0)::integer,
         coalesce(octet_length(n."NotificationMessage"), 0)::bigint
  FROM public."JobNotification" n WHERE n."JobNotificationID" = "ServerMail_Notification"."MessageID";
END
$$;

COMMENT ON FUNCTION "ServerMail_Notification"(bigint, bigint) IS
  'A job notification''s subject, text (within a size) and kind.';

-- The recipients a notification still goes to: not yet taken by the mail
-- server and not refused for good.
CREATE OR REPLACE FUNCTION "ServerMail_NotificationRecipients"(
  "MessageID" bigint)
RETURNS TABLE ("ContactName" varchar, "EmailAddress" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireAgent"();
  RETURN QUERY
  SELECT r."ContactName"::varchar, trim(r."EmailAddress")::varchar
  FROM public."JobNotificationRecipient" r
  WHERE r."JobNotificationID" = "ServerMail_NotificationRecipients"."MessageID"
    AND coalesce(trim(r."EmailAddress"), '') <> '' AND r."DateSent" IS NULL AND NOT r."Refused"
  ORDER BY r."JobNotificationRecipientID";
END
$$;

COMMENT ON FUNCTION "ServerMail_NotificationRecipients"(bigint) IS
  'The recipients a job notification still goes to.';

-- The documents of a notification: the stored file, unless the files so far
-- are more than the agent may carry (then only its size comes back), or the
-- link of a document that is a link.
CREATE OR REPLACE FUNCTION "ServerMail_NotificationDocuments"(
  "MessageID" bigint,
  "MaxBytes" bigint)
RETURNS TABLE ("DocumentName" varchar, "URL" varchar, "Bytes" bigint, "Document" bytea)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireAgent"();
  RETURN QUERY
  SELECT d."DocumentName"::varchar, nullif(trim(d."URL"), '')::varchar, octet_length(d."Document")::bigint,
         CASE WHEN sum(octet_length(d."Document")) OVER (ORDER BY a."JobNotificationAttachmentID")
                   <= "ServerMail_NotificationDocuments"."MaxBytes" THEN d."Document" END
  FROM public."JobNotificationAttachment" a
  JOIN public."Document" d ON d."DocumentID" = a."DocumentID"
  WHERE a."JobNotificationID" = "ServerMail_NotificationDocuments"."MessageID"
  ORDER BY a."JobNotificationAttachmentID";
END
$$;

COMMENT ON FUNCTION "ServerMail_NotificationDocuments"(bigint, bigint) IS
  'A job notification''s documents: file (within a size), size and link.';

-- A report mail: its one recipient, text and the report, unless the report
-- is larger than the agent may carry (then only its size comes back).
CREATE OR REPLACE FUNCTION "ServerMail_Report"(
  "MessageID" bigint,
  "MaxBytes" bigint)
RETURNS TABLE ("Subject" varchar, "Message" text, "HTMLMail" boolean, "ToAddress" varchar, "ToName" varchar,
               "AttachmentName" varchar, "Bytes" bigint, "Attachment" bytea)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireAgent"();
  RETURN QUERY
  SELECT m."Subject"::varchar, m."Message", m."HTMLMail", m."ToAddress"::varchar, m."ToName"::varchar,
         m."AttachmentName"::varchar, octet_length(m."Attachment")::bigint,
         CASE WHEN octet_length(m."Attachment") <= "ServerMail_Report"."MaxBytes" THEN m."Attachment" END
  FROM public."ServerMail" m WHERE m."ServerMailID" = "ServerMail_Report"."MessageID";
END
$$;

COMMENT ON FUNCTION "ServerMail_Report"(bigint, bigint) IS 'A report mail with its attachment (within a size).';

-- ===========================================================================
-- Report runs
-- ===========================================================================

-- A run's result, written again from its mails: what went to how many, the
-- addresses still waiting with their errors, a remark of the agent's and
-- the run's note.
CREATE OR REPLACE FUNCTION "ServerJob_ReportRun_Result"(
  "ReportScheduleRunID" bigint,
  "Remark" text DEFAULT NULL)
RETURNS TABLE ("Result" text, "Sent" integer, "Recipients" integer)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  run record;
  sent integer;
  bytes bigint;
  waiting text;
  result text;
BEGIN
  PERFORM public."sa_RequireAgent"();
  SELECT r.*, p."ReportName" INTO run FROM public."sa_ReportScheduleRun" r
  JOIN public."sa_ReportSchedule" s ON s."ReportScheduleID" = r."ReportScheduleID"
  JOIN public."sa_Report" p ON p."ReportID" = s."ReportID"
  WHERE r."ReportScheduleRunID" = "ServerJob_ReportRun_Result"."ReportScheduleRunID";
  IF NOT FOUND THEN
    RETURN;
  END IF;
  SELECT count(*) FILTER (WHERE m."DateSent" IS NOT NULL), coalesce(max(octet_length(m."Attachment")), 0),
         string_agg(m."ToAddress" || ': ' || m."Error", '; ' ORDER BY m."ServerMailID")
           FILTER (WHERE m."DateSent" IS NULL AND m."Error" IS NOT NULL)
    INTO sent, bytes, waiting
  FROM public."ServerMail" m WHERE m."ReportScheduleRunID" = run."ReportScheduleRunID";
  result := format('"%s" (%s KB) mailed to %s of %s recipient(s).', run."ReportName", (bytes + 1023) / 1024, sent,
                   run."Recipients")
            || coalesce(' ' || nullif("ServerJob_ReportRun_Result"."Remark", ''), '')
            || coalesce(' Not yet sent: ' || waiting || '.', '')
            || coalesce(' ' || nullif(run."Note", ''), '');
  UPDATE public."sa_ReportScheduleRun" r SET "Result" = result, "Sent" = sent
  WHERE r."ReportScheduleRunID" = run."ReportScheduleRunID";
  RETURN QUERY SELECT result, sent, run."Recipients";
END
$$;

COMMENT ON FUNCTION "ServerJob_ReportRun_Result"(bigint, text) IS
  'Writes a report run''s result again from its mails and returns it.';

-- A report schedule as its run needs it: the report, the parameters, the
-- user it runs as (the user of the contact who made it) and the template.
CREATE OR REPLACE FUNCTION "ServerJob_ReportSchedule"(
  "ReportScheduleID" bigint)
RETURNS TABLE ("ReportID" bigint, "ParamStr" varchar, "ReportName" varchar, "OwnerUserID" bigint,
               "HasTemplate" boolean, "Subject" varchar, "Message" text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireAgent"();
  RETURN QUERY
  SELECT s."ReportID"::bigint, s."ParamStr"::varchar, r."ReportName"::varchar,
         (SELECT min(u."UserID") FROM public."sa_User" u WHERE u."CompanyContactID" = s."CreatedBy")::bigint,
         s."EmailTemplateID" IS NOT NULL, t."Subject"::varchar, t."Message"::text
  FROM public."sa_ReportSchedule" s
  JOIN public."sa_Report" r ON r."ReportID" = s."ReportID"
  LEFT JOIN public."EmailTemplate" t ON t."EmailTemplateID" = s."EmailTemplateID"
  WHERE s."ReportScheduleID" = "ServerJob_ReportSchedule"."ReportScheduleID";
END
$$;

COMMENT ON FUNCTION "ServerJob_ReportSchedule"(bigint) IS 'A report schedule''s report, parameters, owner and template.';

CREATE OR REPLACE FUNCTION "ServerJob_ReportRecipients"(
  "ReportScheduleID" bigint)
RETURNS TABLE ("FirstName" varchar, "LastName" varchar, "EmailAddress" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireAgent"();
  RETURN QUERY
  SELECT c."FirstName"::varchar, c."LastName"::varchar, trim(c."EmailAddress")::varchar
  FROM public."sa_ReportScheduleRecipient" r
  JOIN public."CompanyContact" c ON c."CompanyContactID" = r."CompanyContactID"
  WHERE r."ReportScheduleID" = "ServerJob_ReportRecipients"."ReportScheduleID"
    AND coalesce(trim(c."EmailAddress"), '') <> ''
  ORDER BY r."SortOrder", r."CompanyContactID";
END
$$;

COMMENT ON FUNCTION "ServerJob_ReportRecipients"(bigint) IS 'The recipients of a report schedule with an address.';

-- Records a run of a schedule (with its result when it failed); null when
-- the schedule is gone.
CREATE OR REPLACE FUNCTION "ServerJob_ReportRun_Add"(
  "ReportScheduleID" bigint,
  "Recipients" integer,
  "Note" varchar DEFAULT NULL,
  "Result" text DEFAULT NULL)
RETURNS bigint
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  id bigint;
BEGIN
  PERFORM public."sa_RequireAgent"();
  INSERT INTO public."sa_ReportScheduleRun" ("ReportScheduleID", "Recipients", "Note", "Result")
  SELECT s."ReportScheduleID", greatest(coalesce("ServerJob_ReportRun_Add"."Recipients", 0), 0),
         left("ServerJob_ReportRun_Add"."Note", 2000), left("ServerJob_ReportRun_Add"."Result", 4000)
  FROM public."sa_ReportSchedule" s WHERE s."ReportScheduleID" = "ServerJob_ReportRun_Add"."ReportScheduleID"
  RETURNING "ReportScheduleRunID" INTO id;
  RETURN id;
END
$$;

COMMENT ON FUNCTION "ServerJob_ReportRun_Add"(bigint, integer, varchar, text) IS 'Records a run of a report schedule.';

-- Queues a run's mail to one recipient.
CREATE OR REPLACE FUNCTION "ServerMail_Queue"(
  "ReportScheduleRunID" bigint,
  "ToAddress" varchar,
  "ToName" varchar,
  "Subject" varchar,
  "Message" text,
  "AttachmentName" varchar,
  "Attachment" bytea)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireAgent"();
  INSERT INTO public."ServerMail" ("ReportScheduleRunID", "ToAddress", "ToName", "Subject", "Message",
                                   "AttachmentName", "Attachment")
  VALUES ("ServerMail_Queue"."ReportScheduleRunID", left("ServerMail_Queue"."ToAddress", 200),
          left("ServerMail_Queue"."ToName", 200), left(coalesce("ServerMail_Queue"."Subject", ''), 500),
          "ServerMail_Queue"."Message", left("ServerMail_Queue"."AttachmentName", 200), "ServerMail_Queue"."Attachment");
END
$$;

COMMENT ON FUNCTION "ServerMail_Queue"(bigint, varchar, varchar, varchar, text, varchar, bytea) IS
  'Queues one mail of a report run.';

-- The run a dead agent left with its mails queued, since its claim began.
CREATE OR REPLACE FUNCTION "ServerJob_ReportRun_Earlier"(
  "ReportScheduleID" bigint,
  "Since" timestamptz)
RETURNS TABLE ("ReportScheduleRunID" bigint, "Recipients" integer, "ReportName" varchar, "Bytes" bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireAgent"();
  RETURN QUERY
  SELECT r."ReportScheduleRunID", r."Recipients", p."ReportName"::varchar,
         (SELECT max(octet_length(m."Attachment"))::bigint FROM public."ServerMail" m
          WHERE m."ReportScheduleRunID" = r."ReportScheduleRunID")
  FROM public."sa_ReportScheduleRun" r
  JOIN public."sa_ReportSchedule" s ON s."ReportScheduleID" = r."ReportScheduleID"
  JOIN public."sa_Report" p ON p."ReportID" = s."ReportID"
  WHERE r."ReportScheduleID" = "ServerJob_ReportRun_Earlier"."ReportScheduleID"
    AND r."RunDate" >= "ServerJob_ReportRun_Earlier"."Since" AND r."Recipients" > 0
  ORDER BY r."ReportScheduleRunID" DESC LIMIT 1;
END
$$;

COMMENT ON FUNCTION "ServerJob_ReportRun_Earlier"(bigint, timestamptz) IS
  'The run of a schedule whose mails an earlier claim queued.';

-- ===========================================================================
-- Marks
-- ===========================================================================

-- Marks what became of a message the agent claimed. "Delivered": the mail
-- server took it, for every recipient but those refused (named in
-- "Refused", with their errors and whether for good). A notification is
-- sent when no recipient is left waiting; one refused for now waits with
-- the message, which goes out again to it alone after a growing pause; one
-- refused for good is dropped. "Outcome": sent, partly (sent to some, the
-- others wait), retry, failed (for good), or lost (the claim went to
-- another agent meanwhile). "Detail": the refused addresses and errors.
CREATE OR REPLACE FUNCTION "ServerMail_Done"(
  "Agent" varchar,
  "Queue" varchar,
  "MessageID" bigint,
  "Delivered" boolean,
  "Permanent" boolean,
  "Error" text,
  "Refused" varchar[],
  "RefusedErrors" varchar[],
  "RefusedForGood" boolean[],
  "MaxAttempts" integer,
  "RetryBaseSeconds" integer)
RETURNS TABLE ("Outcome" varchar, "Detail" text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
  attempts integer;
  run bigint;
  took integer;
  waiting integer;
  detail text;
  error text;
  retry timestamptz;
BEGIN
  PERFORM public."sa_RequireAgent"();
  detail := (SELECT string_agg(format('%s (%s)', x.address, x.error), ', ')
             FROM unnest("ServerMail_Done"."Refused", "ServerMail_Done"."RefusedErrors") x(address, error));
  IF "ServerMail_Done"."Queue" = 'notification' THEN
    SELECT n."Attempts" INTO attempts FROM public."JobNotification" n
    WHERE n."JobNotificationID" = "ServerMail_Done"."MessageID" AND n."SendingBy" = "ServerMail_Done"."Agent" AND n."DateSent" IS NULL
    FOR UPDATE;
    IF NOT FOUND THEN
      RETURN QUERY SELECT 'lost'::varchar, detail;
      RETURN;
    END IF;
    UPDATE public."JobNotificationRecipient" r
    SET "Refused" = x.forgood, "Error" = left(x.error, 1000)
    FROM unnest("ServerMail_Done"."Refused", "ServerMail_Done"."RefusedErrors", "ServerMail_Done"."RefusedForGood") x(address, error, forgood)
    WHERE r."JobNotificationID" = "ServerMail_Done"."MessageID" AND r."DateSent" IS NULL AND NOT r."Refused"
      AND lower(trim(r."EmailAddress")) = lower(x.address);
    IF "ServerMail_Done"."Delivered" THEN
      UPDATE public."JobNotificationRecipient" r SET "DateSent" = now(), "Error" = NULL
      WHERE r."JobNotificationID" = "ServerMail_Done"."MessageID" AND r."DateSent" IS NULL AND NOT r."Refused"
        AND coalesce(trim(r."EmailAddress"), '') <> ''
        AND lower(trim(r."EmailAddress")) <> ALL (SELECT lower(a) FROM unnest("ServerMail_Done"."Refused") a);
      GET DIAGNOSTICS took = ROW_COUNT;
    END IF;
    SELECT count(*) FILTER (WHERE r."DateSent" IS NULL AND NOT r."Refused" AND coalesce(trim(r."EmailAddress"), '') <> '')
      INTO waiting
    FROM public."JobNotificationRecipient" r WHERE r."JobNotificationID" = "ServerMail_Done"."MessageID";
    error := coalesce("ServerMail_Done"."Error", CASE WHEN detail IS NOT NULL THEN 'Refused: ' || detail || '.' END);
    IF "ServerMail_Done"."Delivered" AND waiting = 0 THEN
      UPDATE public."JobNotification" n
      SET "DateSent" = localtimestamp, "Attempts" = n."Attempts" + 1, "Error" = error,
          "ErrorDate" = CASE WHEN error IS NOT NULL THEN localtimestamp END, "RetryDate" = NULL
      WHERE n."JobNotificationID" = "ServerMail_Done"."MessageID";
      RETURN QUERY SELECT 'sent'::varchar, detail;
      RETURN;
    END IF;
    retry := CASE WHEN waiting = 0 OR ("ServerMail_Done"."Permanent" AND NOT "ServerMail_Done"."Delivered") OR attempts + 1 >= "ServerMail_Done"."MaxAttempts"
                  THEN NULL
                  ELSE now() + least(make_interval(secs => "ServerMail_Done"."RetryBaseSeconds" * power(2, attempts)),
                                     interval '6 hours') END;
    UPDATE public."JobNotification" n
    SET "Attempts" = n."Attempts" + 1, "Error" = coalesce(error, 'Not sent.'), "ErrorDate" = localtimestamp,
        "SendingDate" = NULL, "SendingBy" = NULL, "RetryDate" = retry
    WHERE n."JobNotificationID" = "ServerMail_Done"."MessageID";
    RETURN QUERY SELECT (CASE WHEN coalesce(took, 0) > 0 THEN 'partly' WHEN retry IS NULL THEN 'failed'
                              ELSE 'retry' END)::varchar, detail;
    RETURN;
  END IF;

  SELECT m."Attempts", m."ReportScheduleRunID" INTO attempts, run FROM public."ServerMail" m
  WHERE m."ServerMailID" = "ServerMail_Done"."MessageID" AND m."SendingBy" = "ServerMail_Done"."Agent" AND m."DateSent" IS NULL
  FOR UPDATE;
  IF NOT FOUND THEN
    RETURN QUERY SELECT 'lost'::varchar, detail;
    RETURN;
  END IF;
  error := coalesce("ServerMail_Done"."Error", CASE WHEN detail IS NOT NULL THEN 'Refused: ' || detail || '.' END);
  IF "ServerMail_Done"."Delivered" THEN
    UPDATE public."ServerMail" m
    SET "DateSent" = now(), "Attempts" = m."Attempts" + 1, "Error" = NULL, "ErrorDate" = NULL, "RetryDate" = NULL
    WHERE m."ServerMailID" = "ServerMail_Done"."MessageID";
    PERFORM public."ServerJob_ReportRun_Result"(run);
    RETURN QUERY SELECT 'sent'::varchar, detail;
    RETURN;
  END IF;
  retry := CASE WHEN "ServerMail_Done"."Permanent" OR coalesce("ServerMail_Done"."RefusedForGood"[1], false) OR attempts + 1 >= "ServerMail_Done"."MaxAttempts"
                THEN NULL
                ELSE now() + least(make_interval(secs => "ServerMail_Done"."RetryBaseSeconds" * power(2, attempts)),
                                   interval '6 hours') END;
  UPDATE public."ServerMail" m
  SET "Attempts" = m."Attempts" + 1, "Error" = coalesce(error, 'Not sent.'), "ErrorDate" = now(),
      "SendingDate" = NULL, "SendingBy" = NULL, "RetryDate" = retry
  WHERE m."ServerMailID" = "ServerMail_Done"."MessageID";
  PERFORM public."ServerJob_ReportRun_Result"(run);
  RETURN QUERY SELECT (CASE WHEN retry IS NULL THEN 'failed' ELSE 'retry' END)::varchar, detail;
END
$$;

COMMENT ON FUNCTION "ServerMail_Done"(varchar, varchar, bigint, boolean, boolean, text, varchar[], varchar[],
                                      boolean[], integer, integer) IS
  'Marks a claimed message sent, partly sent, to be retried or failed, recipient by recipient.';

-- ===========================================================================
-- Grants: the agent's login alone
-- ===========================================================================

DO $$
DECLARE
  f regprocedure;
BEGIN
  FOR f IN
    SELECT p.oid::regprocedure FROM pg_proc p
    WHERE p.pronamespace = 'public'::regnamespace
      AND p.proname IN ('ServerAgent_SmtpSettings', 'ServerMail_Claim', 'ServerMail_Renew', 'ServerMail_Notification',
                        'ServerMail_NotificationRecipients', 'ServerMail_NotificationDocuments', 'ServerMail_Report',
                        'ServerJob_ReportRun_Result', 'ServerJob_ReportSchedule', 'ServerJob_ReportRecipients',
                        'ServerJob_ReportRun_Add', 'ServerMail_Queue', 'ServerJob_ReportRun_Earlier', 'ServerMail_Done',
                        'ServerJob_Claim', 'ServerJob_Renew', 'ServerJob_Finish', 'ServerJob_NextWake')
  LOOP
    EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', f);
    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO tavimor_agent', f);
  END LOOP;
END
$$;
