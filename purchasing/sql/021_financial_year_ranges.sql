-- ---------------------------------------------------------------------------
-- Financial years never overlap: a day belongs to one year only, whatever
-- month the years start in. Range types have their own GiST operator class,
-- so no extension is needed.
-- ---------------------------------------------------------------------------

ALTER TABLE "LU_FinancialYear" ADD CONSTRAINT "LU_FinancialYear_NoOverlap"
  EXCLUDE USING gist (daterange("StartDate", "EndDate", '[]') WITH &&);
