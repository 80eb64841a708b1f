-- ---------------------------------------------------------------------------
-- The job's work specification keeps its own name
-- ---------------------------------------------------------------------------

-- The job's "Specification" page writes the column "Specification"; a
-- database that still has the column under the name "WorkScope" keeps its
-- texts under the right name.
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_attribute a
             WHERE a.attrelid = 'public."Job"'::regclass AND a.attname = 'WorkScope' AND NOT a.attisdropped)
     AND NOT EXISTS (SELECT 1 FROM pg_attribute a
                     WHERE a.attrelid = 'public."Job"'::regclass AND a.attname = 'Specification'
                       AND NOT a.attisdropped) THEN
    ALTER TABLE public."Job" RENAME COLUMN "WorkScope" TO "Specification";
  END IF;
END
$$;
