-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the user who queued a request
-- ---------------------------------------------------------------------------

-- Users' keys are bigint; a request for the accounting package holds the
-- key of the user who queued it whole.
ALTER TABLE "WebServiceOutgoing" ALTER COLUMN "UserID" TYPE bigint;
