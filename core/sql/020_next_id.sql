-- ---------------------------------------------------------------------------
-- Key generation: the last key handed out per table or key name
-- ---------------------------------------------------------------------------

-- One row per name ("Job", "Comment", "sa_User", ...). sa_GetNextID moves
-- "IDValue" on under the row's lock, so a value is never handed out twice.
CREATE TABLE "sa_NextID" (
  "IDName" varchar(128) PRIMARY KEY,
  "IDValue" bigint NOT NULL
);

COMMENT ON TABLE "sa_NextID" IS 'The last key handed out for each table or key name.';
