#pragma once

#include "RecordPicker.h"

#include <QVector>

class QComboBox;
class QLineEdit;
class QTableView;
class QWidget;
class TADOStoredProc;
class TGridLink;

// Picks one active account of the chart: one filter per segment (its
// values in a drop-down), filters on the code and the description, and the
// accounts that match, filtered by the server as the user types. Other
// subsystems open it by name: PickRecord(owner, "TAccountSelectDlg",
// {{"CompanyTenantID", tenant}}, {{"AccountID", held}}).
class TAccountSelectDlg : public TPickerDlg {
  Q_OBJECT
public:
  explicit TAccountSelectDlg(QWidget *parent = nullptr);
  static TPickerDecl Declaration();

  // Before showing: narrows the list to the customer's value of the debtor
  // segment and keeps the user on it (0: no customer).
  void SetCompanyTenantID(int CompanyTenantID);
  // Before showing: moves to the account when it is listed.
  void SetAccountID(qint64 AccountID);
  // After OK: the current row's account, 0 when the list is empty.
  qint64 GetAccountID() const;

  // CompanyTenantID narrows it as SetCompanyTenantID does.
  void SetPickFilter(const QVariantMap &filter) override;

  // The width of a segment's columns, in characters.
  static int SegmentColumnChars(const QString &description, int segmentLength);

  TADOStoredProc *AccountListSP = nullptr;
  QWidget *FilterPnl = nullptr;
  QLineEdit *AccountCodeEdit = nullptr;
  QLineEdit *AccountDescriptionEdit = nullptr;
  QTableView *AccountGrid = nullptr;
  TGridLink *AccountGridLink = nullptr;
  // The segment filters in the order of their columns.
  QVector<QComboBox *> SegmentCombos;
};

// Registers the picker by its class name. Whatever includes this header
// has it registered before main runs, so a test that answers the dialog
// finds it opened by name.
bool RegisterAccountPicker();
inline const bool AccountPickerRegistered = RegisterAccountPicker();
