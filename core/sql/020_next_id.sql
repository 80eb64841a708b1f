-- ---------------------------------------------------------------------------
-- Key generation: the last key handed out per table or key name
-- ---------------------------------------------------------------------------

-- One row per name ("Job", "Comment", "sa_User", ...). sa_GetNextID moves
-- "IDValue" on under the row's lock, so a value is never handed out twice.
CREATE TABLE "sa_NextID" (
  "IDName" varchar(128) PRIMARY KEY,
  "IDValue" bigint NOT NULL,
  -- Every caller of a name once queued on its row and flushed a commit per
  -- key. A sequence hands out keys without either; the row keeps the name
  -- and where its sequence started.
  "IDSequence" regclass
);

COMMENT ON TABLE "sa_NextID" IS 'The last key handed out for each table or key name.';
COMMENT ON COLUMN "sa_NextID"."IDSequence" IS
  'The sequence that hands out the name''s keys; "IDValue" is then the key it started after.';
