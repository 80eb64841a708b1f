#pragma once

#include "TemplateFrmMenuBase.h"

class QComboBox;
class QDoubleSpinBox;
class TDeclaredEnabling;

// Asks how to generate financial years: the month they start in and how
// many years before and after the current one. The caller keeps the month
// of the years that exist already.
class TFinancialYearDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TFinancialYearDlg(QWidget *parent = nullptr);

  // The chosen month's number ("July" 7 ... "June" 6); 1 when none is chosen.
  int GetStartMonth() const;
  // The spin values rounded to whole years.
  int GetYearsBack() const;
  int GetYearsForward() const;
  // The years start in month (its number), which is not to be changed.
  void KeepMonth(int month);

  QComboBox *MonthCmb = nullptr;
  QDoubleSpinBox *YearsBackSpin = nullptr;
  QDoubleSpinBox *YearsForwardSpin = nullptr;

private:
  TDeclaredEnabling *m_enabling = nullptr;
  bool m_monthKept = false;
};
