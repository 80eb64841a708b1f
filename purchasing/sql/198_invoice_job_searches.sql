-- ---------------------------------------------------------------------------
-- The invoices of a job, listed by the invoice forms in place of their own
-- search (a schedule's job history opens them): the rows their searches
-- show, for the jobs whose number lies from SearchValue to SearchValue2.
-- Read as the session's user, so only what the user may read is listed.
-- ---------------------------------------------------------------------------

-- The condition is the search panel's: 0 (between) is the one these lists
-- know.
CREATE OR REPLACE FUNCTION "Search_InvoiceJobRange"(
  "SearchValue" double precision,
  "SearchCondition" integer,
  "SearchValue2" double precision)
RETURNS int8range
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF coalesce("Search_InvoiceJobRange"."SearchCondition", 0) <> 0 THEN
    RAISE EXCEPTION 'A job''s invoices are searched between two job numbers (condition 0).'
      USING ERRCODE = 'invalid_parameter_value';
  END IF;
  IF "Search_InvoiceJobRange"."SearchValue" IS NULL OR "Search_InvoiceJobRange"."SearchValue" = 'NaN'
     OR abs("Search_InvoiceJobRange"."SearchValue") > 9e15
     OR abs(coalesce("Search_InvoiceJobRange"."SearchValue2", 0)) > 9e15 THEN
    RAISE EXCEPTION 'A job number is needed to list its invoices.' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  RETURN int8range(ceil("Search_InvoiceJobRange"."SearchValue")::bigint,
                   floor(coalesce("Search_InvoiceJobRange"."SearchValue2", "Search_InvoiceJobRange"."SearchValue"))::bigint,
                   '[]');
EXCEPTION WHEN data_exception THEN
  RAISE EXCEPTION 'The job numbers to list invoices of are out of order.' USING ERRCODE = 'invalid_parameter_value';
END
$$;

COMMENT ON FUNCTION "Search_InvoiceJobRange"(double precision, integer, double precision) IS
  'The job numbers a search of a job''s invoices asks for.';

CREATE OR REPLACE FUNCTION "Search_PurchaseInvoice_ByJobID_All"(
  "SearchValue" double precision,
  "SearchCondition" integer,
  "SearchValue2" double precision)
RETURNS SETOF "PurchaseInvoiceSearch"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  jobs constant int8range := public."Search_InvoiceJobRange"("Search_PurchaseInvoice_ByJobID_All"."SearchValue",
                               "Search_PurchaseInvoice_ByJobID_All"."SearchCondition",
                               "Search_PurchaseInvoice_ByJobID_All"."SearchValue2");
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT s.*
  FROM public."PurchaseInvoiceSearch" s
  WHERE s."PurchaseInvoiceID" IN (
          SELECT c."PurchaseInvoiceID" FROM public."JobAdditionalCost" c
          WHERE c."JobID" >= lower(jobs) AND c."JobID" < upper(jobs)
          UNION
          SELECT l."PurchaseInvoiceID" FROM public."JobLabour" l
          WHERE l."JobID" >= lower(jobs) AND l."JobID" < upper(jobs))
  ORDER BY s."InvoiceNo", s."PurchaseInvoiceID";
END
$$;

COMMENT ON FUNCTION "Search_PurchaseInvoice_ByJobID_All"(double precision, integer, double precision) IS
  'Every purchase invoice that carries a line of the jobs asked for, deleted ones too, as the form''s search lists them.';

CREATE OR REPLACE FUNCTION "Search_SaleInvoice_ByJobID"(
  "SearchValue" double precision,
  "SearchCondition" integer,
  "SearchValue2" double precision)
RETURNS SETOF "SaleInvoiceSearch"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  jobs constant int8range := public."Search_InvoiceJobRange"("Search_SaleInvoice_ByJobID"."SearchValue",
                               "Search_SaleInvoice_ByJobID"."SearchCondition",
                               "Search_SaleInvoice_ByJobID"."SearchValue2");
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT s.*
  FROM public."SaleInvoiceSearch" s
  WHERE NOT s."InActive"
    AND s."SaleInvoiceID" IN (SELECT it."SaleInvoiceID" FROM public."SaleInvoiceItem" it
                              WHERE it."JobID" >= lower(jobs) AND it."JobID" < upper(jobs))
  ORDER BY s."InvoiceNo", s."SaleInvoiceID";
END
$$;

COMMENT ON FUNCTION "Search_SaleInvoice_ByJobID"(double precision, integer, double precision) IS
  'Every sale invoice not deleted that bills the jobs asked for, as the form''s search lists them.';
