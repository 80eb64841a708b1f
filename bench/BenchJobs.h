#pragma once

class TADOConnection;

// Fills a new database with what a large user has: 200,000 jobs (or as
// many as given) in seven views of statuses, 300 companies with 2,000 sites, and a quarter as
// many (50,000) each of purchase orders, sale invoices and purchase invoices; then analyses it.
void LoadJobs(TADOConnection &c, int jobs = 200000);
