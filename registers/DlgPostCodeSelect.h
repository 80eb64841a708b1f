#pragma once

#include "RecordPicker.h"

#include <optional>

class QLineEdit;
class QTableView;
class TADOStoredProc;

// "Please select address": searches the postcode list by suburb, postcode
// and state and hands the chosen row back. The filter row above the result
// columns is never stored; each committed filter text searches again.
// Other subsystems open it by name: PickRecord(owner, "TPostCodeSelectDlg",
// {}, {{"Suburb", ..}, {"Postcode", ..}, {"State", ..}}) hands back the
// suburb as the key and its Postcode and State.
class TPostCodeSelectDlg : public TPickerDlg {
  Q_OBJECT
public:
  explicit TPostCodeSelectDlg(QWidget *parent = nullptr);
  static TPickerDecl Declaration();

  QLineEdit *SuburbFilter = nullptr;
  QLineEdit *PostcodeFilter = nullptr;
  QLineEdit *StateFilter = nullptr;
  QTableView *PostcodeGrid = nullptr;
  TADOStoredProc *PostcodeSP = nullptr;

  // Moves to the first row with exactly these three values, if any.
  void LocateSuburb(const QString &Suburb, const QString &Postcode, const QString &State);
  // The current row's fields; empty when there is none.
  QString GetSuburb() const;
  QString GetPostcode() const;
  QString GetState() const;

private:
  QString current(const char16_t *field) const;
};

// A suburb with its postcode and state (the state's code).
struct TPickedAddress {
  QString Suburb;
  QString Postcode;
  QString State;
};

// Shows the postcode picker at an address; the address chosen, none when
// the picker is cancelled or no address is chosen.
std::optional<TPickedAddress> PickAddress(QWidget *owner, const TPickedAddress &from);

// Registers the picker by its class name. Whatever includes this header
// has it registered before main runs, so a test that answers the dialog
// finds it opened by name.
bool RegisterPostCodePicker();
inline const bool PostCodePickerRegistered = RegisterPostCodePicker();
