-- ---------------------------------------------------------------------------
-- Demonstration documents listed on the task pane: pages of the intranet, so
-- they open without a stored file.
-- ---------------------------------------------------------------------------

INSERT INTO "Document" ("DocumentID", "DocumentName", "IncludeInTaskPane", "URL", "DateEntered")
SELECT "sa_GetNextID"('Document'), v.name, true, v.url, localtimestamp
FROM (VALUES ('Asset management policy', 'https://example.com/library/asset-management-policy'),
             ('Work health and safety guide', 'https://example.com/library/work-health-and-safety'),
             ('Fire door inspection checklist', 'https://example.com/library/fire-door-checklist'),
             ('Legionella control guidance', 'https://example.com/library/legionella-control'),
             ('Energy efficiency in buildings', 'https://example.com/library/energy-efficiency'))
     AS v(name, url)
WHERE NOT EXISTS (SELECT 1 FROM "Document" d WHERE d."DocumentName" = v.name);
