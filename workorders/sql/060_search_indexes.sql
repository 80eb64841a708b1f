-- ---------------------------------------------------------------------------
-- Indexes of the job and job type searches
--
-- Every search field has an index its condition uses ("sa_Search_Filter"):
-- texts compare lower(column::text), from the start (and for equality) on a
-- text_pattern_ops index of it, anywhere in it (contains, ends with) on a
-- trigram index of exactly that expression; numbers, keys and dates compare
-- the column itself. A field of a joined table is searched on that table's
-- indexes and joined back on the key.
-- ---------------------------------------------------------------------------

-- The job number is the key as text.
CREATE INDEX IF NOT EXISTS "Job_JobNo_Contains" ON "Job" USING gin (lower("JobID"::text) gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Job_CallerName_Contains" ON "Job" USING gin (lower("CallerName") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Job_JobDesc_Prefix" ON "Job" (lower("JobDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Job_JobDesc_Contains" ON "Job" USING gin (lower("JobDesc") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Job_ReceivedDate" ON "Job" ("ReceivedDate");

CREATE INDEX IF NOT EXISTS "LU_JobType_JobTypeDesc_Prefix" ON "LU_JobType" (lower("JobTypeDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_JobType_JobTypeDesc_Contains" ON "LU_JobType" USING gin (lower("JobTypeDesc") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "LU_JobType_JobTypeDesc_Order" ON "LU_JobType" ("JobTypeDesc", "JobTypeID");
CREATE INDEX IF NOT EXISTS "LU_JobType_FunctionID" ON "LU_JobType" ("FunctionID");
CREATE INDEX IF NOT EXISTS "LU_JobType_BudgetCategoryID" ON "LU_JobType" ("BudgetCategoryID");

CREATE INDEX IF NOT EXISTS "LU_Function_FunctionDesc_Prefix" ON "LU_Function" (lower("FunctionDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_Function_FunctionDesc_Contains" ON "LU_Function" USING gin (lower("FunctionDesc") gin_trgm_ops);

CREATE INDEX IF NOT EXISTS "LU_BudgetCategory_BudgetCategoryDesc_Prefix" ON "LU_BudgetCategory" (lower("BudgetCategoryDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_BudgetCategory_BudgetCategoryDesc_Contains" ON "LU_BudgetCategory" USING gin (lower("BudgetCategoryDesc") gin_trgm_ops);
