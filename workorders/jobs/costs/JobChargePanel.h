#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class TJobDetailsFrm;

// The job's pricing on its details page (ChargeDetailPnl): the charge
// estimate and fixed charge, the required and actual hours, the invoice
// number, and the estimates and fixed amounts with tax. Shown only to users
// with the job form's "EditChargeAction"; the invoice number's date follows
// the dates page's rule.
class TJobChargePanel : public QWidget {
  Q_OBJECT
public:
  explicit TJobChargePanel(TJobDetailsFrm &form, QWidget *parent = nullptr);

  QWidget *EditChargePnl = nullptr;
  QLineEdit *EstimatedChargeEdit = nullptr;
  QLineEdit *FixedChargeEdit = nullptr;
  QLineEdit *RequiredHoursEdit = nullptr;
  QLineEdit *InvoiceNoEdit = nullptr;
  QLabel *EstimatedPriceIncTaxLbl = nullptr;
  QLabel *FixedPriceIncTaxLbl = nullptr;
  QLabel *EstimatedChargeIncTaxLbl = nullptr;
  QLabel *FixedChargeIncTaxLbl = nullptr;
  // "Actual Hrs": the hours of the job's labour lines.
  QLabel *ActualHourLbl = nullptr;

  void SetActualHours(const QString &hours);
  // The four amounts with tax, for the job as it is now.
  void ShowIncTax();

private:
  TJobDetailsFrm &m_form;
};
