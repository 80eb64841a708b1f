-- ---------------------------------------------------------------------------
-- A company's job notifications, for the company form's Notifications page
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "JobNotification_List_ByCompanyID"(
  "CompanyID" integer)
RETURNS TABLE ("JobNotificationID" bigint, "JobID" bigint, "DateSent" timestamp,
               "NotificationSubject" varchar(500), "NotificationMessage" text, "NoOfRecipients" integer,
               "NoOfAttachments" integer, "Error" text)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT n."JobNotificationID", n."JobID", n."DateSent", n."NotificationSubject", n."NotificationMessage",
         (SELECT count(*)::integer FROM "JobNotificationRecipient" r WHERE r."JobNotificationID" = n."JobNotificationID"),
         (SELECT count(*)::integer FROM "JobNotificationAttachment" a WHERE a."JobNotificationID" = n."JobNotificationID"),
         n."Error"
  FROM "JobNotification" n
  WHERE n."CompanyID" = "JobNotification_List_ByCompanyID"."CompanyID"
  ORDER BY n."DateSent" DESC NULLS FIRST, n."JobNotificationID" DESC
$$;

COMMENT ON FUNCTION "JobNotification_List_ByCompanyID"(integer) IS
  'The job notifications of a company, newest first, those waiting to be sent at the top.';

CREATE OR REPLACE FUNCTION "JobNotification_Count_ByCompanyID"(
  "CompanyID" integer,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT count(*)::integer INTO "JobNotification_Count_ByCompanyID"."Count"
  FROM "JobNotification" n WHERE n."CompanyID" = "JobNotification_Count_ByCompanyID"."CompanyID";
END
$$;

COMMENT ON FUNCTION "JobNotification_Count_ByCompanyID"(integer, integer) IS
  'How many job notifications a company has.';

SELECT "sa_Define_RowsByKey"('JobNotificationRecipient_List_ByJobNotificationID', '"JobNotificationRecipient"',
                             'JobNotificationID', ARRAY['ContactName', 'JobNotificationRecipientID']);

CREATE OR REPLACE FUNCTION "JobNotificationAttachment_List_ByJobNotificationID"(
  "JobNotificationID" bigint)
RETURNS TABLE ("JobNotificationAttachmentID" bigint, "DocumentID" bigint, "DocumentName" varchar(200))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT a."JobNotificationAttachmentID", a."DocumentID", d."DocumentName"
  FROM "JobNotificationAttachment" a
  JOIN "Document" d ON d."DocumentID" = a."DocumentID"
  WHERE a."JobNotificationID" = "JobNotificationAttachment_List_ByJobNotificationID"."JobNotificationID"
  ORDER BY d."DocumentName", a."JobNotificationAttachmentID"
$$;

COMMENT ON FUNCTION "JobNotificationAttachment_List_ByJobNotificationID"(bigint) IS
  'The documents sent with a job notification.';

-- Sending is the server's: a notification sent again waits for it like a
-- new one, its last error and spent attempts cleared (a failure left dated
-- would keep it out of the queue). The job, company and purchase order
-- forms send again through here, each under its own command's right.
CREATE OR REPLACE FUNCTION "JobNotification_Resend"(
  "JobNotificationID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT (public."sa_SessionHasRight"('TJobDetailsFrm', 'SendNotificationAction')
          OR public."sa_SessionHasRight"('TCompanyDetailsFrm', 'SendNotificationAction')
          OR public."sa_SessionHasRight"('TPurchaseOrderDetailsFrm', 'SendNotificationAction')) THEN
    RAISE EXCEPTION 'You do not have the right to send a notification again.' USING ERRCODE = '42501';
  END IF;
  UPDATE public."JobNotification" n
  SET "DateSent" = NULL, "Error" = NULL, "ErrorDate" = NULL, "QueuedDate" = localtimestamp,
      "Attempts" = 0, "RetryDate" = NULL
  WHERE n."JobNotificationID" = "JobNotification_Resend"."JobNotificationID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'There is no job notification %.', "JobNotification_Resend"."JobNotificationID"
      USING ERRCODE = 'no_data_found';
  END IF;
  PERFORM pg_notify('tavimor_agent', 'mail');
END
$$;

COMMENT ON FUNCTION "JobNotification_Resend"(bigint) IS
  'Queues a job notification to be sent again, for a user who may send one again from any form.';
