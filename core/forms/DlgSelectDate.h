#pragma once

#include "TemplateFrmMenuBase.h"

#include <QDate>
#include <QLocale>

class QLabel;
class TDateEdit;

// Asks for one date. The caller sets SelectLabel's text (and the date when it
// has one), runs the dialog and on OK reads SelectDateDTP's date.
class TSelectDateDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TSelectDateDlg(QWidget *parent = nullptr);

  QLabel *SelectLabel = nullptr;
  TDateEdit *SelectDateDTP = nullptr;

  // A typed date; a two-digit year is one of 1950 to 2049.
  static QDate ReadDate(QStringView text, const QLocale &locale = QLocale());

protected:
  void OkClicked() override;

private:
  // Shows what was typed as the date it is read as; False when it is none.
  bool settleDate();
};

extern TSelectDateDlg *SelectDateDlg;
