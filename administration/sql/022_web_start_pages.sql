-- ---------------------------------------------------------------------------
-- The pages of the web requisition portal one may open at ("Start Page" of
-- the web interface settings, the option "WebStartPage").
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_WebStartPage" (
  "StartPageID" integer PRIMARY KEY CHECK ("StartPageID" > 0),
  "PageName" varchar(100) NOT NULL UNIQUE CHECK (btrim("PageName") <> '')
);

COMMENT ON TABLE "LU_WebStartPage" IS 'The web portal''s pages a user may start at.';

INSERT INTO "LU_WebStartPage" ("StartPageID", "PageName") VALUES
  (1, 'Log a Request'), (2, 'Job Search'), (3, 'Login');
