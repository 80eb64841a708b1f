-- ---------------------------------------------------------------------------
-- Replacing the postcode list. The importer calls Postcode_Clear and then
-- Postcode_Import per line inside one transaction.
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "Postcode_Clear"()
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  DELETE FROM "Postcode"
$$;

COMMENT ON FUNCTION "Postcode_Clear"() IS 'Empties the postcode list.';

CREATE OR REPLACE FUNCTION "Postcode_Import"(
  "Postcode" varchar(10),
  "Suburb" varchar(100),
  "State" varchar(30))
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  INSERT INTO "Postcode" ("Postcode", "Suburb", "State") VALUES ($1, $2, $3)
$$;

COMMENT ON FUNCTION "Postcode_Import"(varchar, varchar, varchar) IS 'Adds one postcode line.';
