-- The task pane's in-progress lists (a controller's, a client's site and
-- building's, a service provider's jobs of one status) are read a page at a
-- time by job number. With the job number after the keys they filter on,
-- each page is one range of an index read in order, stopping at the page's
-- end; the counts read the same ranges from the index alone. Every change
-- of a job's status writes an entry in each index of "Job", so no narrower
-- copy of these is kept beside them.
CREATE INDEX "Job_JobStatusID_ControlledBy_JobID" ON "Job" ("JobStatusID", "ControlledBy", "JobID");
CREATE INDEX "Job_JobStatusID_Client_JobID"
  ON "Job" ("JobStatusID", "ClientCompanyID", "SiteID", "BuildingSiteID", "JobID");
CREATE INDEX "Job_JobStatusID_IssuedTo_JobID" ON "Job" ("JobStatusID", "IssuedToCompanyID", "JobID");
