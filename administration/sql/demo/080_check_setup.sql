-- The demonstration frequencies' intervals as the check set-up keeps them.
UPDATE "LU_Frequency" f SET "Interval" = v.amount, "IntervalID" = v.unit
FROM (VALUES (1, 1, 3), (2, 3, 3), (3, 6, 3), (4, 1, 4), (5, 5, 4)) AS v(id, amount, unit)
WHERE f."FrequencyID" = v.id AND f."Interval" IS NULL;
