/*
 * Builds the band of pricing fields that stands on a job's details page and keeps its four
 * tax-inclusive labels in step with the job record. The editors are bound to the form's fields,
 * while the labels hold plain text that ShowIncTax rewrites as a set. That happens after each
 * opening of the job data set and whenever one of six named fields changes. The hours label takes
 * no part in this: it is fed from outside through SetActualHours.
 */
#include "JobChargePanel.h"

#include "JobCompletion.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "EditSession.h"
#include "FormBuilder.h"
#include "FrmJobDetails.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace FormBuilder;

namespace {

// The minimum width keeps the row from collapsing while the label is still empty, and the object
// name lets the label be found by name.
QLabel *Figure(const char *name, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setObjectName(S(name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumWidth(70);
  return label;
}

} // namespace

TJobChargePanel::TJobChargePanel(TJobDetailsFrm &form, QWidget *parent) : QWidget(parent), m_form(form) {
  setObjectName(S("ChargeDetailPnl"));
  TFormFields f(*form.Fields, this);
  const TBoundField estimated = f.Money(S("EstimatedCharge"), S("Chg. Est."), S("EstimatedChargeEdit"));
  const TBoundField fixed = f.Money(S("FixedCharge"), S("Fixed Chg."), S("FixedChargeEdit"));
  const TBoundField required = f.Number(S("RequiredHours"), S("Req'd Hrs"), S("RequiredHoursEdit"));
  const TBoundField invoice = f.Text(S("InvoiceNo"), S("Invoice No."), S("InvoiceNoEdit"));
  EstimatedChargeEdit = estimated.As<QLineEdit>();
  FixedChargeEdit = fixed.As<QLineEdit>();
  RequiredHoursEdit = required.As<QLineEdit>();
  InvoiceNoEdit = invoice.As<QLineEdit>();
  // Typing stops at 20 characters, and longer text set by code is cut to that length too.
  InvoiceNoEdit->setMaxLength(20);
  EditChargePnl = Form{estimated, fixed}.Emerge(this);
  EditChargePnl->setObjectName(S("EditChargePnl"));
  EstimatedPriceIncTaxLbl = Figure("EstimatedPriceIncTaxLbl", this);
  FixedPriceIncTaxLbl = Figure("FixedPriceIncTaxLbl", this);
  EstimatedChargeIncTaxLbl = Figure("EstimatedChargeIncTaxLbl", this);
  FixedChargeIncTaxLbl = Figure("FixedChargeIncTaxLbl", this);
  ActualHourLbl = Figure("ActualHourLbl", this);
  // Stands until the first SetActualHours call, so that the label is not blank before any labour
  // has been counted.
  ActualHourLbl->setText(S("0.0"));
  // Two rows of their own, so that the amounts with tax do not share the
  // columns of the editors above them.
  auto *group = new QGroupBox(S("Charge"), this);
  group->setObjectName(S("ChargeGrp"));
  Column{Row{EditChargePnl, required, S("Actual Hrs"), ActualHourLbl, invoice, st},
         Row{S("Cost Est. (Inc Tax)"), EstimatedPriceIncTaxLbl, S("Fixed Cost (Inc Tax)"), FixedPriceIncTaxLbl,
             S("Chg. Est. (Inc Tax)"), EstimatedChargeIncTaxLbl, S("Fixed Chg. (Inc Tax)"), FixedChargeIncTaxLbl, st}}
      .AttachTo(group);
  Column{group}.AttachTo(this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  // The panel is a single target, so its editors follow the editing states together and need no
  // entries of their own.
  form.DeclareStateRights()->Add({.Target = this, .In = InEditing});

  // Chained rather than assigned, because AfterOpen is shared: the costs tab hangs its summary
  // refresh on the same event.
  ChainEvent(form.JobsSP->AfterOpen, [this](TDataSet &) { ShowIncTax(); });
  connect(form.JobsSP, &TDataSet::fieldChanged, this, [this](int field) {
    // Four amounts and two company fields; a change to another field leaves the labels as they
    // are. The list is built once, on the first signal.
    static const QStringList amounts{S("EstimatedPrice"), S("FixedPrice"), S("EstimatedCharge"), S("FixedCharge"),
                                     S("IssuedToCompanyID"), S("CompanyTenantID")};
    if (amounts.contains(m_form.JobsSP->Fields(field).FieldName(), Qt::CaseInsensitive))
      ShowIncTax();
  });
}

// Writes one text to two places, here and to a second label looked up by name in the form, so the
// two cannot differ. If the form has no such label yet, only this panel is updated.
void TJobChargePanel::SetActualHours(const QString &hours) {
  ActualHourLbl->setText(hours);
  if (QLabel *labour = m_form.findChild<QLabel *>(S("LabourActualHourLbl")))
    labour->setText(hours);
}

void TJobChargePanel::ShowIncTax() {
  const TDataSet &job = *m_form.JobsSP;
  const bool loaded = job.Active() && !job.IsEmpty();
  const TJobIncTax incTax = loaded ? JobIncTaxPrices(job) : TJobIncTax{};
  // Blank without a job, so that no job is not mistaken for a price of zero. Without the main data
  // module the amount gets two plain decimals: 1234.5 reads 1234.50.
  const auto text = [loaded](TMoney amount) {
    return !loaded ? QString() : MainDM ? MainDM->FormatCurrency(amount) : QString::number(amount.ToDouble(), 'f', 2);
  };
  EstimatedPriceIncTaxLbl->setText(text(incTax.EstimatedPrice));
  FixedPriceIncTaxLbl->setText(text(incTax.FixedPrice));
  EstimatedChargeIncTaxLbl->setText(text(incTax.EstimatedCharge));
  FixedChargeIncTaxLbl->setText(text(incTax.FixedCharge));
}
