/*
 * Fills a month list and two year spin boxes and turns the user's choices into whole numbers for
 * the caller to read. The month list carries each month's number as item data, so the getters and
 * KeepMonth work with numbers rather than with list positions. KeepMonth also locks the list
 * through the declared enabling rule.
 */
#include "DlgFinancialYear.h"

#include "DataSet.h"
#include "DeclaredEnabling.h"
#include "FormBuilder.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <cmath>

TFinancialYearDlg::TFinancialYearDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("FinancialYearDlg"));
  setWindowTitle(QStringLiteral("Populate Financial Year"));
  MonthCmb = new QComboBox(Body());
  MonthCmb->setObjectName(QStringLiteral("MonthCmb"));
  // The year usually starts in July, so the list does too.
  static const char *const kMonths[] = {"July",    "August",  "September", "October", "November", "December",
                                        "January", "February", "March",    "April",   "May",      "June"};
  // Position to month number: i = 0 (July) gives 6 % 12 + 1 = 7, i = 5 gives 12, i = 6 (January)
  // wraps to 1 and i = 11 gives 6.
  for (int i = 0; i < 12; ++i)
    MonthCmb->addItem(QString::fromLatin1(kMonths[i]), (i + 6) % 12 + 1);
  MonthCmb->setCurrentIndex(0);
  const auto spin = [this](const char *name) {
    auto *box = new QDoubleSpinBox(Body());
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(1);
    box->setRange(0, 50);
    return box;
  };
  YearsBackSpin = spin("YearsBackSpin");
  YearsForwardSpin = spin("YearsForwardSpin");

  FormBuilder::Form{"Month", MonthCmb, FormBuilder::br, "Years Backward", YearsBackSpin, FormBuilder::br, "Years Forward", YearsForwardSpin, FormBuilder::br}.AttachTo(Body());
  resize(300, 170);
  m_enabling = DeclareEnabling(this, {{.Target = MonthCmb, .Also = [this] { return !m_monthKept; }}});
  FormCreate();
}

void TFinancialYearDlg::KeepMonth(int month) {
  MonthCmb->setCurrentIndex(MonthCmb->findData(month));
  m_monthKept = true;
  // The rule reads m_monthKept when applied, so the flag has to be set first.
  m_enabling->Apply();
}

int TFinancialYearDlg::GetStartMonth() const {
  return MonthCmb->currentIndex() < 0 ? 1 : MonthCmb->currentData().toInt();
}

// The box takes one decimal, and lround takes halves away from zero: 2.5 becomes 3, 2.4 becomes 2.
int TFinancialYearDlg::GetYearsBack() const { return int(std::lround(YearsBackSpin->value())); }

int TFinancialYearDlg::GetYearsForward() const { return int(std::lround(YearsForwardSpin->value())); }
