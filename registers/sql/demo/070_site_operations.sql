-- ---------------------------------------------------------------------------
-- Demonstration of the site's operations: authorisations the sites require,
-- service dates, and spaces of the space management product that the
-- civic centre and its buildings are linked to
-- ---------------------------------------------------------------------------

-- The kinds are those of the company register's demonstration (white card,
-- electrical and plumbing licences).
INSERT INTO "SiteAuthorisation" ("SiteAuthorisationID", "SiteID", "AuthorisationTypeID") VALUES
  (1, 1, 4), (2, 1, 1), (3, 3, 4), (4, 3, 2), (5, 4, 4)
ON CONFLICT ("SiteAuthorisationID") DO NOTHING;

-- The civic centre is serviced every other Monday from the start of this
-- year to the end of next year; the depot on the first of every month.
INSERT INTO "SiteScheduleDate" ("SiteScheduleDateID", "SiteID", "ScheduleDate")
SELECT row_number() OVER (ORDER BY d.site, d.day), d.site, d.day
FROM (SELECT 1 AS site, g::date AS day
      FROM generate_series(date_trunc('week', date_trunc('year', current_date)),
                           date_trunc('year', current_date) + interval '2 years - 1 day', interval '14 days') g
      UNION ALL
      SELECT 3, g::date
      FROM generate_series(date_trunc('year', current_date),
                           date_trunc('year', current_date) + interval '2 years - 1 day', interval '1 month') g) d
ON CONFLICT DO NOTHING;

INSERT INTO "VQN_Space" ("SpaceID", "SpaceName") VALUES
  (5001, 'Civic Centre'), (5002, 'Civic Centre - Council Chambers'), (5003, 'Civic Centre - Customer Service'),
  (5004, 'Harbour Library'), (5005, 'Harbour Library - Reading Room'), (5006, 'Depot Road - Workshop')
ON CONFLICT ("SpaceID") DO NOTHING;

-- The space pickers show once the installation names its client of the
-- space management product.
UPDATE "Plendrik" SET "VQNClientID" = 'DEMO' WHERE "PlendrikID" = 1 AND "VQNClientID" IS NULL;
UPDATE "Site" SET "VQNID" = 5001 WHERE "SiteID" = 1 AND "VQNID" IS NULL;
