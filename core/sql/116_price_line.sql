-- ---------------------------------------------------------------------------
-- One priced line
--
-- The server's side of the program's price line (labour, cost, stock, order
-- and invoice lines): a quantity at a cost and a charge per item, the markup
-- between them, the charge's tax and the totals. Each step is money
-- arithmetic, to four decimals with halves away from zero; each total goes
-- to the cent by the rounding type (0 nearest, 1 up, 2 down), and the
-- tax-inclusive total is the exclusive total plus the tax, exactly.
-- ---------------------------------------------------------------------------

-- The charge per item ("Charge" as typed, or the cost marked up), the
-- markup (from a typed charge when there is a cost), the cost and charge
-- totals, the tax and the total with tax. Every amount is within the range
-- of numeric(19,4); anything else, NaN or an unknown rounding type is
-- refused.
CREATE OR REPLACE FUNCTION "PriceLine_Calculate"(
  "Quantity" numeric(19,4),
  "Cost" numeric(19,4),
  "MarkupPercent" numeric(19,4),
  "Charge" numeric(19,4),
  "TaxRate" numeric(19,4),
  "RoundingType" integer,
  OUT "ChargePerItem" numeric(19,4),
  OUT "Markup" numeric(19,4),
  OUT "CostExTax" numeric(19,4),
  OUT "ExTax" numeric(19,4),
  OUT "Tax" numeric(19,4),
  OUT "IncTax" numeric(19,4))
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  -- The largest amount numeric(19,4) and the program's money type hold.
  amount_limit CONSTANT numeric := 922337203685477.5807;
  quantity numeric := coalesce("PriceLine_Calculate"."Quantity", 1);
  cost numeric := coalesce("PriceLine_Calculate"."Cost", 0);
  markup numeric := coalesce("PriceLine_Calculate"."MarkupPercent", 0);
  charge numeric := "PriceLine_Calculate"."Charge";
  rate numeric := coalesce("PriceLine_Calculate"."TaxRate", 0);
  rounding integer := coalesce("PriceLine_Calculate"."RoundingType", 0);
  amount numeric;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF rounding NOT IN (0, 1, 2) THEN
    RAISE EXCEPTION 'The rounding type % is not known.', rounding USING ERRCODE = 'invalid_parameter_value';
  END IF;
  FOREACH amount IN ARRAY ARRAY[quantity, cost, markup, coalesce(charge, 0), rate] LOOP
    -- NaN compares above every number, so it fails here too.
    IF NOT (abs(amount) <= amount_limit) THEN
      RAISE EXCEPTION 'The amount is too large.' USING ERRCODE = 'numeric_value_out_of_range';
    END IF;
  END LOOP;
  quantity := round(quantity, 4);
  cost := round(cost, 4);
  markup := round(markup, 4);
  charge := round(charge, 4);
  rate := round(rate, 4);

  IF charge IS NULL THEN
    "ChargePerItem" := round(round(cost * (100 + markup), 4) / 100, 4);
    "Markup" := markup;
  ELSE
    "ChargePerItem" := charge;
    "Markup" := CASE WHEN cost = 0 THEN markup
                     ELSE round(round((charge - cost) * 100 / cost, 4), 2) END;
  END IF;
  -- The totals to the cent: 0 to the nearest (halves away from zero), 1
  -- every fraction up, 2 every fraction down.
  "CostExTax" := round(cost * quantity, 4);
  "ExTax" := round("ChargePerItem" * quantity, 4);
  "CostExTax" := CASE rounding WHEN 1 THEN ceil("CostExTax" * 100) / 100 WHEN 2 THEN floor("CostExTax" * 100) / 100
                               ELSE round("CostExTax", 2) END;
  "ExTax" := CASE rounding WHEN 1 THEN ceil("ExTax" * 100) / 100 WHEN 2 THEN floor("ExTax" * 100) / 100
                           ELSE round("ExTax", 2) END;
  "Tax" := round(round("ExTax" * rate, 4) / 100, 4);
  "Tax" := CASE rounding WHEN 1 THEN ceil("Tax" * 100) / 100 WHEN 2 THEN floor("Tax" * 100) / 100
                         ELSE round("Tax", 2) END;
  "IncTax" := "ExTax" + "Tax";
  FOREACH amount IN ARRAY ARRAY["ChargePerItem", "Markup", "CostExTax", "ExTax", "Tax", "IncTax"] LOOP
    IF NOT (abs(amount) <= amount_limit) THEN
      RAISE EXCEPTION 'The amount is too large.' USING ERRCODE = 'numeric_value_out_of_range';
    END IF;
  END LOOP;
END
$$;

COMMENT ON FUNCTION "PriceLine_Calculate"(numeric, numeric, numeric, numeric, numeric, integer) IS
  'A priced line: charge per item, markup, cost and charge totals, tax and the total with tax.';
