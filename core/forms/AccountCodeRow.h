#pragma once

#include <QString>

class QLabel;
class QWidget;
class TDataSet;

namespace FormBuilder {
struct TBoundField;
}

// The account row of the forms that book work to an account (jobs,
// schedules): the account's drop-down and picker where the program option
// EditAccount lets users choose it, otherwise a panel with the code the
// record books to.
struct TAccountCodeRow {
  QLabel *Caption = nullptr; // "Account", named AccountCaption
  QLabel *CodePanel = nullptr; // named AccountPnl
  QWidget *Row = nullptr;    // the drop-down, its picker and the panel
  QWidget *Editor = nullptr;
  QWidget *Picker = nullptr;

  // Builds the row on owner around the bound account field.
  static TAccountCodeRow Build(QWidget *owner, const FormBuilder::TBoundField &account);
  // The choice or the code, as the option says.
  void ShowAsOptionSays() const;
  // The code of the record's service type, site, company (the field named)
  // and tenant in the panel, empty without a record; nothing while the
  // panel is hidden.
  void ShowCode(const TDataSet &record, bool hasRecord, const QString &companyField) const;
};
