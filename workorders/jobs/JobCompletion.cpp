#include "JobCompletion.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSet.h"
#include "MessageService.h"
#include "PriceLine.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <cmath>

namespace {

QVariant Now() {
  QDateTime now = QDateTime::currentDateTime();
  now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
  return now;
}

// Edits the job as the Edit action does; false when the form did not get
// into the edit state (the job is gone or another user holds it: the form
// has said so).
bool EditJob(const TJobFormRoads &form) {
  if (form.PrimaryID() < 1)
    return false;
  form.Edit();
  return form.Editing();
}

void Set(TDataSet &job, const char *field, const QVariant &value) {
  if (job.State() != TDataSetState::dsEdit && job.State() != TDataSetState::dsInsert)
    job.Edit();
  job.FieldByName(S(field)).SetValue(value);
}
} // namespace

void JobCompleteJob(const TJobFormRoads &form, TDataSet &job) {
  if (!EditJob(form))
    return;
  if (job.FieldByName(u"CompletedDate").IsNull())
    Set(job, "CompletedDate", Now());
  form.Save();
}

void JobPriceUp(const TJobFormRoads &form, TDataSet &job, TADOConnection &jobConnection) {
  if (!EditJob(form))
    return;
  const TField &inAdvance = job.FieldByName(u"PaymentInAdvance");
  const bool completing = job.FieldByName(u"CompletedDate").IsNull() && !(!inAdvance.IsNull() && inAdvance.AsBoolean());
  if (completing)
    Set(job, "CompletedDate", Now());
  if (job.FieldByName(u"ResponseReceived").IsNull())
    Set(job, "ResponseReceived", Now());
  // The priced-up date follows through the dates page's rule.
  Set(job, "PricedUp", true);
  Call(jobConnection, S("JobAsset_CheckMaintained_ByJobID"), {{S("JobID"), form.PrimaryID()}});
  form.Save();
  // A save that did not go through has said why and left the edit open.
  if (form.Editing())
    return;
  const QString done = completing ? QObject::tr("Job %1 has been completed and priced up.")
                                  : QObject::tr("Job %1 has been priced up.");
  MessageDlg(done.arg(form.PrimaryID()), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
}

TMoney WithTax(TMoney amount, double ratePercent) {
  // The rate to four decimals, as the money type holds it, so that it stays exact.
  return WithPercents(amount, TMoney::FromUnits(std::llround(ratePercent * double(TMoney::Scale))), TMoney(), true);
}

TJobIncTax JobIncTaxPrices(const TDataSet &job) {
  const auto rate = [&job](const char *keyField, bool tenant) {
    const TField &key = job.FieldByName(S(keyField));
    if (key.IsNull() || !MainDM)
      return 0.0;
    return tenant ? MainDM->GetCompanyTenantTaxRate(key.AsInteger()) : MainDM->GetCompanyTaxRate(key.AsInteger());
  };
  const auto amount = [&job](const char *field) {
    const TField &f = job.FieldByName(S(field));
    return f.IsNull() ? TMoney() : f.AsCurrency();
  };
  const double r = rate("IssuedToCompanyID", false);
  const double t = rate("CompanyTenantID", true);
  return {WithTax(amount("EstimatedPrice"), r), WithTax(amount("FixedPrice"), r),
          WithTax(amount("EstimatedCharge"), t), WithTax(amount("FixedCharge"), t)};
}

QString JobActualHours(TDataSet &labour) {
  if (!labour.Active())
    return QString::number(0.0, 'f', 2);
  double hours = 0;
  const int hoursField = labour.FieldByName(u"Hours").Index();
  const int minutesField = labour.FieldByName(u"Minutes").Index();
  for (int row = 0; row < labour.RecordCount(); ++row)
    hours += labour.ValueAt(row, hoursField).toDouble() + labour.ValueAt(row, minutesField).toInt() / 60.0;
  // Two decimals, as hours are shown everywhere: a third of a minute is noise.
  return QString::number(hours, 'f', 2);
}

TSaleInvoiceTotals JobSaleInvoiceTotals(TDataSet &saleInvoices) {
  TSaleInvoiceTotals totals;
  if (!saleInvoices.Active())
    return totals;
  const auto sum = [](const TField &f) { return f.IsNull() ? TMoney() : f.AsCurrency(); };
  const TBookmark at = saleInvoices.GetBookmark();
  saleInvoices.DisableControls();
  try {
    for (saleInvoices.First(); !saleInvoices.Eof(); saleInvoices.Next()) {
      totals.TotalExcGST += sum(saleInvoices.FieldByName(u"TotalExcGST"));
      totals.TotalIncGST += sum(saleInvoices.FieldByName(u"TotalIncGST"));
      totals.GSTAmount += sum(saleInvoices.FieldByName(u"GSTAmount"));
      totals.JobAmount += sum(saleInvoices.FieldByName(u"JobAmount"));
    }
  } catch (...) {
    saleInvoices.EnableControls();
    throw;
  }
  if (saleInvoices.BookmarkValid(at))
    saleInvoices.GotoBookmark(at);
  saleInvoices.EnableControls();
  return totals;
}
