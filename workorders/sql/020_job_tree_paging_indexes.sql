-- The task pane's in-progress lists (a controller's, a client's site and
-- building's, a service provider's jobs of one status) are read a page at a
-- time by job number. With the job number after the keys they filter on,
-- each page is one range of an index read in order, stopping at the page's
-- end. The narrower indexes led by the same columns stay: their entries
-- repeat and are stored once, so the counts, which read every in-progress
-- job, read far fewer pages from them.
CREATE INDEX "Job_JobStatusID_ControlledBy_JobID" ON "Job" ("JobStatusID", "ControlledBy", "JobID");
CREATE INDEX "Job_JobStatusID_Client_JobID"
  ON "Job" ("JobStatusID", "ClientCompanyID", "SiteID", "BuildingSiteID", "JobID");
CREATE INDEX "Job_JobStatusID_IssuedTo_JobID" ON "Job" ("JobStatusID", "IssuedToCompanyID", "JobID");
