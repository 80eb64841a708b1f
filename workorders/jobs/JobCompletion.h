#pragma once

#include "Money.h"

#include <QString>
#include <functional>

class TADOConnection;
class TDataSet;

// What "Complete Job" and "Price Up Job" need of the job form: its key and
// its own roads, run as the user would run them.
struct TJobFormRoads {
  std::function<qint64()> PrimaryID;
  // The Edit action: re-read, lock check, edit state (or a refusal shown).
  std::function<void()> Edit;
  // Whether the form is in the edit state.
  std::function<bool()> Editing;
  // The Save action, its whole road.
  std::function<void()> Save;
};

// Complete Job (CompleteJobAction): edits the job, dates its completion
// now when it has none, and saves. Nothing for an unsaved job, nothing more
// when the edit was refused.
void JobCompleteJob(const TJobFormRoads &form, TDataSet &job);

// Price Up Job (PriceUpAction): edits the job, completes it now unless it
// is paid in advance or has a completion date, dates the response now when
// it has none, prices it up, checks its assets were maintained (on the
// job's connection, inside its edit; an error stops here with the edit
// open) and saves; a save that went through is told to the user.
void JobPriceUp(const TJobFormRoads &form, TDataSet &job, TADOConnection &jobConnection);

// The job's estimates and fixed amounts with tax: prices at the issued-to
// company's rate, charges at the tenant's, each to the nearest 0.0001.
struct TJobIncTax {
  TMoney EstimatedPrice, FixedPrice, EstimatedCharge, FixedCharge;
};
TJobIncTax JobIncTaxPrices(const TDataSet &job);
// An amount with a tax rate in percent, rounded to 0.0001, halves to even.
TMoney WithTax(TMoney amount, double ratePercent);

// The hours of the labour lines (Hours + Minutes / 60), written as the
// caption of the actual-hours labels shows it, with two decimals ("8.23").
QString JobActualHours(TDataSet &labour);

// The sums of the job's sale invoices (the costs tab's sale-invoice grid
// footers); the list's current row stays where it was.
struct TSaleInvoiceTotals {
  TMoney TotalExcGST, TotalIncGST, GSTAmount, JobAmount;
};
TSaleInvoiceTotals JobSaleInvoiceTotals(TDataSet &saleInvoices);
