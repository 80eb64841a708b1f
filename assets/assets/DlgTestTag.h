#pragma once

#include "TemplateFrmMenuBase.h"

#include <QDate>

class QButtonGroup;
class QGroupBox;
class TDeclaredEnabling;
class TDateEdit;

// What a failed test and tag leads to; the number is what the database
// is given.
enum class TTestTagAction { Nothing = 0, RaiseRepairJob = 1, DisposeOfAsset = 2 };

// "New Test & Tag": the date and result of one test and tag of an asset,
// and for a failure what is to be done about it. A pass always carries
// "Nothing".
class TTestTagDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TTestTagDlg(QWidget *parent = nullptr);

  TDateEdit *TestDateDTP = nullptr;
  QGroupBox *PassFailGroup = nullptr;
  QGroupBox *ActionGroup = nullptr;

  QDate TestDate() const;
  // 0 "Pass", 1 "Fail".
  int PassFailIndex() const;
  void SetPassFailIndex(int index);
  // 0 "Nothing", 1 "Raise Repair Job", 2 "Dispose of Asset".
  int ActionIndex() const;
  void SetActionIndex(int index);
  bool Passed() const { return PassFailIndex() == 0; }
  TTestTagAction Action() const { return static_cast<TTestTagAction>(ActionIndex()); }

protected:
  void OkClicked() override;

private:
  void resultChosen();

  QButtonGroup *m_result = nullptr;
  QButtonGroup *m_action = nullptr;
  TDeclaredEnabling *m_enabling = nullptr;
};
