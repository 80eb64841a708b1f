-- ---------------------------------------------------------------------------
-- Petty cash claims: the claim, its lines, who may approve it, and the
-- receipt photos of its lines
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('PettyCashClaim_Detail_ByClaimID', '"PettyCashClaim"', 'PettyCashClaimID');

-- The claimant's lines the claim may take: those it includes, and the
-- claimant's petty cash lines that no claim or invoice holds yet. Edited in
-- place by the claim form.
CREATE OR REPLACE FUNCTION "PettyCashClaim_Cost_ByContactID"(
  "PettyCashClaimID" bigint,
  "CompanyContactID" integer)
RETURNS SETOF "JobAdditionalCost"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c.* FROM public."JobAdditionalCost" c
  WHERE c."CompanyContactID" = "PettyCashClaim_Cost_ByContactID"."CompanyContactID"
    AND (c."PettyCashClaimID" = "PettyCashClaim_Cost_ByContactID"."PettyCashClaimID"
         OR (c."PettyCashClaimID" IS NULL AND c."PurchaseInvoiceID" IS NULL AND c."CostItemTypeID" = 2))
  ORDER BY c."CostDate", c."JobAdditionalCostID";
END
$$;

COMMENT ON FUNCTION "PettyCashClaim_Cost_ByContactID"(bigint, integer) IS
  'The lines of a claimant that a petty cash claim includes or may include.';

-- Whether the session's user may approve a claim of the claimant for the
-- amount: one holding Approve, with a contact, and not the claimant.
CREATE OR REPLACE FUNCTION "PettyCashClaim_CheckApproval"(
  "CompanyContactID" integer,
  "Amount" numeric,
  "CanApprove" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  me integer := public."sa_SessionContactID"();
BEGIN
  "CanApprove" := public."sa_SessionHasRight"('TPettyCashFrm', 'ApprovePettyCashClaimAction')
                  AND me IS NOT NULL
                  AND me IS DISTINCT FROM "PettyCashClaim_CheckApproval"."CompanyContactID"
                  AND coalesce("PettyCashClaim_CheckApproval"."Amount", 0) > 0;
END
$$;

COMMENT ON FUNCTION "PettyCashClaim_CheckApproval"(integer, numeric, boolean) IS
  'Whether the session''s user may approve a claim of the claimant for the amount.';

-- Who recommended and approved is the session's user. An approval is given
-- only by one who may give it; changing the amount or the claimant, or
-- lines that no longer add up to the amount, withdraw it, to be given again.
CREATE OR REPLACE FUNCTION "PettyCashClaim_Approval"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  me integer;
  was_approved boolean := TG_OP = 'UPDATE' AND OLD."Approved";
  was_recommended boolean := TG_OP = 'UPDATE' AND OLD."Recommended";
BEGIN
  -- The database tool's own rows (demonstration data) are taken as given.
  IF public."sa_SessionUserID"() IS NULL THEN
    RETURN NEW;
  END IF;
  me := public."sa_SessionContactID"();
  IF was_approved AND (NEW."ClaimAmount" IS DISTINCT FROM OLD."ClaimAmount"
                       OR NEW."CompanyContactID" IS DISTINCT FROM OLD."CompanyContactID"
                       OR coalesce(NEW."ClaimAmount", 0) <> public."PettyCashClaim_LineTotal"(NEW."PettyCashClaimID")) THEN
    NEW."Approved" := false;
    NEW."ApprovedBy" := NULL;
  ELSIF NEW."Approved" IS DISTINCT FROM was_approved THEN
    IF NEW."Approved" AND NOT (SELECT r."CanApprove"
                               FROM public."PettyCashClaim_CheckApproval"(NEW."CompanyContactID", NEW."ClaimAmount") r) THEN
      RAISE EXCEPTION 'You can not approve this claim.' USING ERRCODE = '42501';
    END IF;
    IF NOT NEW."Approved" AND NOT public."sa_SessionHasRight"('TPettyCashFrm', 'ApprovePettyCashClaimAction') THEN
      RAISE EXCEPTION 'You can not withdraw the approval of this claim.' USING ERRCODE = '42501';
    END IF;
    NEW."ApprovedBy" := CASE WHEN NEW."Approved" THEN me END;
  ELSE
    NEW."ApprovedBy" := CASE WHEN TG_OP = 'UPDATE' THEN OLD."ApprovedBy" END;
  END IF;
  -- An approved claim is recommended, by its approver when nobody had.
  IF NEW."Approved" AND NOT NEW."Recommended" THEN
    NEW."Recommended" := true;
  END IF;
  IF NEW."Recommended" IS DISTINCT FROM was_recommended THEN
    NEW."RecommendedBy" := CASE WHEN NEW."Recommended" THEN me END;
  ELSE
    NEW."RecommendedBy" := CASE WHEN TG_OP = 'UPDATE' THEN OLD."RecommendedBy" END;
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "PettyCashClaim_Approval"() IS
  'Records the session''s user as recommender and approver, and withdraws an approval the claim outgrew.';

CREATE OR REPLACE TRIGGER "PettyCashClaim_Approval"
BEFORE INSERT OR UPDATE ON "PettyCashClaim"
FOR EACH ROW EXECUTE FUNCTION "PettyCashClaim_Approval"();

-- Stores a receipt photo (a JPEG of at most 10 MB) for a petty cash line,
-- as the document "PettyCashClaim_<line>.jpg", inside the claim form's
-- edit; a line with a photo has it replaced.
CREATE OR REPLACE FUNCTION "PettyCashClaim_SetPhoto"(
  "JobAdditionalCostID" bigint,
  "Photo" bytea,
  "DocumentID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  line record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT (public."sa_SessionHasRight"('TPettyCashFrm', 'AddPhotoAction')
          OR public."sa_SessionHasRight"('TPettyCashFrm', 'CapturePictureAction')) THEN
    RAISE EXCEPTION 'You do not have the right to add receipt photos.' USING ERRCODE = '42501';
  END IF;
  IF "PettyCashClaim_SetPhoto"."Photo" IS NULL OR length("PettyCashClaim_SetPhoto"."Photo") > 10 * 1024 * 1024
     OR substring("PettyCashClaim_SetPhoto"."Photo" FROM 1 FOR 3) <> '\xffd8ff'::bytea THEN
    RAISE EXCEPTION 'A receipt photo is a JPEG picture of at most 10 MB.' USING ERRCODE = 'check_violation';
  END IF;
  SELECT c."JobAdditionalCostID", c."DocumentID" INTO line FROM public."JobAdditionalCost" c
  WHERE c."JobAdditionalCostID" = "PettyCashClaim_SetPhoto"."JobAdditionalCostID"
    AND c."CompanyContactID" IS NOT NULL AND (c."PettyCashClaimID" IS NOT NULL OR c."CostItemTypeID" = 2)
  FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The line % is not a petty cash line.', "PettyCashClaim_SetPhoto"."JobAdditionalCostID"
      USING ERRCODE = 'no_data_found';
  END IF;
  IF line."DocumentID" IS NOT NULL
     AND EXISTS (SELECT 1 FROM public."Document" d WHERE d."DocumentID" = line."DocumentID") THEN
    UPDATE public."Document" d SET "Document" = "PettyCashClaim_SetPhoto"."Photo"
    WHERE d."DocumentID" = line."DocumentID";
    "PettyCashClaim_SetPhoto"."DocumentID" := line."DocumentID";
    RETURN;
  END IF;
  "PettyCashClaim_SetPhoto"."DocumentID" := (SELECT n."IDValue" FROM public."sa_GetNextID"('Document') n);
  INSERT INTO public."Document" ("DocumentID", "DocumentName", "Document", "EnteredBy", "DateEntered")
  VALUES ("PettyCashClaim_SetPhoto"."DocumentID", 'PettyCashClaim_' || line."JobAdditionalCostID" || '.jpg',
          "PettyCashClaim_SetPhoto"."Photo", public."sa_SessionUserID"(), localtimestamp);
  UPDATE public."JobAdditionalCost" c SET "DocumentID" = "PettyCashClaim_SetPhoto"."DocumentID"
  WHERE c."JobAdditionalCostID" = line."JobAdditionalCostID";
END
$$;

COMMENT ON FUNCTION "PettyCashClaim_SetPhoto"(bigint, bytea, bigint) IS
  'Stores the receipt photo of a petty cash line as its document.';

-- A stored document made the receipt photo of a petty cash line, inside the
-- claim's edit.
CREATE OR REPLACE FUNCTION "PettyCashClaim_SetPhotoDocument"(
  "JobAdditionalCostID" bigint,
  "DocumentID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireRight"('TPettyCashFrm', 'AddPhotoAction', 'You do not have the right to add receipt photos.');
  IF NOT EXISTS (SELECT 1 FROM public."Document" d
                 WHERE d."DocumentID" = "PettyCashClaim_SetPhotoDocument"."DocumentID") THEN
    RAISE EXCEPTION 'The document % does not exist.', "PettyCashClaim_SetPhotoDocument"."DocumentID"
      USING ERRCODE = 'no_data_found';
  END IF;
  UPDATE public."JobAdditionalCost" c SET "DocumentID" = "PettyCashClaim_SetPhotoDocument"."DocumentID"
  WHERE c."JobAdditionalCostID" = "PettyCashClaim_SetPhotoDocument"."JobAdditionalCostID"
    AND c."CompanyContactID" IS NOT NULL AND (c."PettyCashClaimID" IS NOT NULL OR c."CostItemTypeID" = 2);
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The line % is not a petty cash line.', "PettyCashClaim_SetPhotoDocument"."JobAdditionalCostID"
      USING ERRCODE = 'no_data_found';
  END IF;
END
$$;

COMMENT ON FUNCTION "PettyCashClaim_SetPhotoDocument"(bigint, bigint) IS
  'Makes a stored document the receipt photo of a petty cash line.';

SELECT "sa_Define_Search"('PettyCashClaim_Search', '"PettyCashClaimSearch"', 'Petty Cash', ARRAY['PettyCashClaimID'],
  'The petty cash form''s search: claims matching up to three filters, by key.');

-- The ways a claimed cost may have been paid, inactive ones too (a line keeps
-- its name).
CREATE OR REPLACE FUNCTION "LU_PaymentType_All"()
RETURNS SETOF "LU_PaymentType"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT t.* FROM public."LU_PaymentType" t ORDER BY t."PaymentTypeDesc", t."PaymentTypeID"
$$;

COMMENT ON FUNCTION "LU_PaymentType_All"() IS 'The payment types of petty cash lines.';

-- The number of the sale invoice that billed each of the lines a claim
-- lists (the claimant's), where one did.
CREATE OR REPLACE FUNCTION "PettyCashClaim_SaleInvoice_ByContactID"(
  "PettyCashClaimID" bigint,
  "CompanyContactID" integer)
RETURNS TABLE ("JobAdditionalCostID" bigint, "InvoiceNo" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT DISTINCT ON (c."JobAdditionalCostID") c."JobAdditionalCostID", i."InvoiceNo"::varchar
  FROM public."PettyCashClaim_Cost_ByContactID"("PettyCashClaim_SaleInvoice_ByContactID"."PettyCashClaimID",
                                                 "PettyCashClaim_SaleInvoice_ByContactID"."CompanyContactID") c
  JOIN public."SaleInvoiceItem" l ON l."JobAdditionalCostID" = c."JobAdditionalCostID"
  JOIN public."SaleInvoice" i ON i."SaleInvoiceID" = l."SaleInvoiceID"
  WHERE NOT l."InActive"
  ORDER BY c."JobAdditionalCostID", i."InvoiceDate" DESC, i."SaleInvoiceID" DESC;
END
$$;

COMMENT ON FUNCTION "PettyCashClaim_SaleInvoice_ByContactID"(bigint, integer) IS
  'The sale invoice numbers of the lines a petty cash claim lists.';
