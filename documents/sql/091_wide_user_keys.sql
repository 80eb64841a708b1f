-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the user who entered a document
-- ---------------------------------------------------------------------------

-- Users' keys are bigint; a document, its history and the history rows the
-- document form lists hold the key of the user who entered it whole.
ALTER TABLE "Document" ALTER COLUMN "EnteredBy" TYPE bigint;
ALTER TABLE "DocumentHistory" ALTER COLUMN "EnteredBy" TYPE bigint;
ALTER TYPE "DocumentHistoryListRow" ALTER ATTRIBUTE "EnteredBy" TYPE bigint;
