-- ---------------------------------------------------------------------------
-- Key generation: a sequence behind each key name
-- ---------------------------------------------------------------------------

-- Every caller of a name once queued on its row and flushed a commit per
-- key. A sequence hands out keys without either; the row keeps the name and
-- where its sequence started.
ALTER TABLE "sa_NextID" ADD COLUMN "IDSequence" regclass;

COMMENT ON COLUMN "sa_NextID"."IDSequence" IS
  'The sequence that hands out the name''s keys; "IDValue" is then the key it started after.';
