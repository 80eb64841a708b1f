-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the key names and the identities
-- ---------------------------------------------------------------------------

-- An integer key runs out after two thousand million keys, and every
-- logged-in user can take keys; the last key handed out, the sequences and
-- "sa_GetNextID"'s result are bigint.

-- The trigger that watches "IDValue" names the column; it comes back with
-- the key functions.
DROP TRIGGER IF EXISTS "sa_NextID_ValueChanged" ON "sa_NextID";
ALTER TABLE "sa_NextID" ALTER COLUMN "IDValue" TYPE bigint;

-- A function's result type cannot be replaced in place: the bigint form
-- comes with the key functions.
DROP FUNCTION IF EXISTS "sa_GetNextID"(varchar, integer);

-- The sequences of the key names, also one whose name's key was set by hand
-- (it is taken up again at the next key). Their upper limit was integer's
-- own, so it becomes bigint's.
DO $$
DECLARE
  key_sequence regclass;
BEGIN
  FOR key_sequence IN
    SELECT c.oid::regclass FROM pg_class c
    WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'S' AND c.relname LIKE 'sa\_NextID\_%'
  LOOP
    EXECUTE format('ALTER SEQUENCE %s AS bigint', key_sequence);
  END LOOP;
END
$$;

-- The news items' identity.
ALTER TABLE "NewsFeed" ALTER COLUMN "NewsFeedID" TYPE bigint;
ALTER TABLE "NewsFeedRead" ALTER COLUMN "NewsFeedID" TYPE bigint;
