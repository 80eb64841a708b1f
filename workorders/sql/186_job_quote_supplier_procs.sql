-- ---------------------------------------------------------------------------
-- The suppliers asked to quote for a job, and a supplier registered on the
-- spot from the quote dialog
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Quote suppliers
-- ===========================================================================

-- The suppliers asked to quote for a job, in the order they were added.
CREATE OR REPLACE FUNCTION "JobQuoteSupplier_Details_ByJobID"(
  "JobID" bigint)
RETURNS SETOF "JobQuoteSupplier"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT q.* FROM public."JobQuoteSupplier" q
  WHERE q."JobID" = "JobQuoteSupplier_Details_ByJobID"."JobID"
  ORDER BY q."JobQuoteSupplierID";
END
$$;

COMMENT ON FUNCTION "JobQuoteSupplier_Details_ByJobID"(bigint) IS 'The suppliers asked to quote for a job.';

-- A supplier chosen twice for one job is refused in words; the unique
-- index stands behind it.
CREATE OR REPLACE FUNCTION "JobQuoteSupplier_CheckSupplier"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF NEW."SupplierCompanyID" IS NOT NULL AND EXISTS (
       SELECT 1 FROM public."JobQuoteSupplier" q
       WHERE q."JobID" = NEW."JobID" AND q."SupplierCompanyID" = NEW."SupplierCompanyID"
         AND q."JobQuoteSupplierID" IS DISTINCT FROM NEW."JobQuoteSupplierID") THEN
    RAISE EXCEPTION 'This supplier has already been asked to quote for this job.' USING ERRCODE = '23505';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "JobQuoteSupplier_CheckSupplier"() IS 'Refuses a supplier asked twice to quote for a job.';

CREATE OR REPLACE TRIGGER "JobQuoteSupplier_CheckSupplier"
BEFORE INSERT OR UPDATE OF "JobID", "SupplierCompanyID" ON "JobQuoteSupplier"
FOR EACH ROW EXECUTE FUNCTION "JobQuoteSupplier_CheckSupplier"();

-- ===========================================================================
-- A new supplier
-- ===========================================================================

-- A supplier company with its main address and one contact, for users who
-- may quote suppliers on the job form. The texts come as typed; a company
-- needs its name, and each text keeps to its length. The keys are taken by
-- the caller from the key names, as the company form takes them: these
-- tables' keys are integers.
CREATE OR REPLACE FUNCTION "Company_CreateSupplier"(
  "CompanyName" varchar,
  "Address" varchar,
  "Suburb" varchar,
  "State" varchar,
  "PostCode" varchar,
  "CompanyPhone" varchar,
  "CompanyFax" varchar,
  "Title" varchar,
  "FirstName" varchar,
  "LastName" varchar,
  "Phone" varchar,
  "Fax" varchar,
  "Mobile" varchar,
  "Email" varchar,
  "CompanyID" INOUT integer,
  "CompanyAddressID" integer,
  "CompanyCompTypeID" integer,
  "CompanyContactID" integer)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  field record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TJobDetailsFrm', 'EditQuoteSuppliersAction') THEN
    RAISE EXCEPTION 'You do not have the right to add suppliers.' USING ERRCODE = '42501';
  END IF;
  IF coalesce(btrim("Company_CreateSupplier"."CompanyName"), '') = '' THEN
    RAISE EXCEPTION 'Company Name can not be blank.' USING ERRCODE = '23502';
  END IF;
  FOR field IN
    SELECT * FROM (VALUES
      ('Company Name', "Company_CreateSupplier"."CompanyName", 100), ('Address', "Company_CreateSupplier"."Address", 500),
      ('Suburb', "Company_CreateSupplier"."Suburb", 100), ('State', "Company_CreateSupplier"."State", 30),
      ('Post code', "Company_CreateSupplier"."PostCode", 10), ('Phone No.', "Company_CreateSupplier"."CompanyPhone", 20),
      ('Fax No.', "Company_CreateSupplier"."CompanyFax", 20), ('Title', "Company_CreateSupplier"."Title", 10),
      ('First Name', "Company_CreateSupplier"."FirstName", 50), ('Last Name', "Company_CreateSupplier"."LastName", 50),
      ('Phone No.', "Company_CreateSupplier"."Phone", 20), ('Fax No.', "Company_CreateSupplier"."Fax", 20),
      ('Mobile No.', "Company_CreateSupplier"."Mobile", 20), ('Email', "Company_CreateSupplier"."Email", 200))
      AS f(label, value, size)
  LOOP
    IF length(field.value) > field.size THEN
      RAISE EXCEPTION '% can be at most % characters long.', field.label, field.size USING ERRCODE = '22001';
    END IF;
  END LOOP;
  IF "Company_CreateSupplier"."CompanyID" IS NULL OR "Company_CreateSupplier"."CompanyAddressID" IS NULL
     OR "Company_CreateSupplier"."CompanyCompTypeID" IS NULL OR "Company_CreateSupplier"."CompanyContactID" IS NULL THEN
    RAISE EXCEPTION 'A new supplier needs its keys.' USING ERRCODE = '23502';
  END IF;
  INSERT INTO public."Company" ("CompanyID", "CompanyName")
  VALUES ("Company_CreateSupplier"."CompanyID", btrim("Company_CreateSupplier"."CompanyName"));
  INSERT INTO public."CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID")
  VALUES ("Company_CreateSupplier"."CompanyCompTypeID", "Company_CreateSupplier"."CompanyID", 3);
  INSERT INTO public."CompanyAddress" ("CompanyAddressID", "CompanyID", "Address", "Suburb", "State", "PostCode",
                                      "PhoneNo", "FaxNo", "MainAddress")
  VALUES ("Company_CreateSupplier"."CompanyAddressID", "Company_CreateSupplier"."CompanyID",
          "Company_CreateSupplier"."Address", "Company_CreateSupplier"."Suburb", "Company_CreateSupplier"."State",
          "Company_CreateSupplier"."PostCode", "Company_CreateSupplier"."CompanyPhone",
          "Company_CreateSupplier"."CompanyFax", true);
  INSERT INTO public."CompanyContact" ("CompanyContactID", "CompanyID", "Title", "FirstName", "LastName", "PhoneNo",
                                      "FaxNo", "MobileNo", "EmailAddress")
  VALUES ("Company_CreateSupplier"."CompanyContactID", "Company_CreateSupplier"."CompanyID",
          "Company_CreateSupplier"."Title", "Company_CreateSupplier"."FirstName", "Company_CreateSupplier"."LastName",
          "Company_CreateSupplier"."Phone", "Company_CreateSupplier"."Fax", "Company_CreateSupplier"."Mobile",
          "Company_CreateSupplier"."Email");
END
$$;

COMMENT ON FUNCTION "Company_CreateSupplier"(varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar,
                                             varchar, varchar, varchar, varchar, varchar, varchar, integer, integer,
                                             integer, integer) IS
  'Registers a supplier company with its main address and one contact.';

-- ===========================================================================
-- Where a quote request goes
-- ===========================================================================

-- The e-mail address and fax number of a company's main address.
CREATE OR REPLACE FUNCTION "JobQuoteSupplier_SupplierAddress"(
  "CompanyID" integer,
  "EmailAddress" OUT varchar,
  "FaxNo" OUT varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT a."EmailAddress", a."FaxNo" INTO "JobQuoteSupplier_SupplierAddress"."EmailAddress",
                                          "JobQuoteSupplier_SupplierAddress"."FaxNo"
  FROM public."CompanyAddress" a
  WHERE a."CompanyID" = "JobQuoteSupplier_SupplierAddress"."CompanyID"
  ORDER BY a."MainAddress" DESC, a."CompanyAddressID"
  LIMIT 1;
END
$$;

COMMENT ON FUNCTION "JobQuoteSupplier_SupplierAddress"(integer) IS
  'Where a quote request to a supplier goes: its main address''s e-mail and fax.';
