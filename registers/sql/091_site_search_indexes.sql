-- ---------------------------------------------------------------------------
-- The site search's begins-with filter on the name
-- ---------------------------------------------------------------------------

-- A begins-with filter compares lower("SiteName") with LIKE and lists in
-- that order (see "sa_Search_Filter"); only a text_pattern_ops index on the
-- same expression serves both, as the company name's does. The trigram
-- index serves the contains filters only, so without this one every search
-- by a site's name read the whole table. The key follows the name for the
-- job search, which lists the jobs of a site together.
CREATE INDEX IF NOT EXISTS "Site_SiteName_Prefix" ON "Site" (lower("SiteName") text_pattern_ops, "SiteID");
