#pragma once

#include "RecordPicker.h"

class QLineEdit;
class QTableView;
class QWidget;
class TADOStoredProc;
class TGridLink;

// Picks one service type from the whole list, narrowed by typing part of
// the code or of the description above its column. Other subsystems open it
// by name: PickRecord(owner, "TServiceTypeSelectDlg", {}, {{"ServiceTypeID", held}}).
class TServiceTypeSelectDlg : public TPickerDlg {
  Q_OBJECT
public:
  explicit TServiceTypeSelectDlg(QWidget *parent = nullptr);
  static TPickerDecl Declaration();

  // Puts the list on the service type; a key it does not hold leaves it on
  // its first row.
  void SetServiceTypeID(int ServiceTypeID);
  // The current row's key; 0 when the list shows no row.
  int GetServiceTypeID() const;

  TADOStoredProc *ServiceTypeSP = nullptr;
  QTableView *ServiceTypeGrid = nullptr;
  TGridLink *ServiceTypeGridLink = nullptr;
  QWidget *CodeCol = nullptr;
  QWidget *ServiceTypeCol = nullptr;
  QLineEdit *CodeSearchEdit = nullptr;
  QLineEdit *ServiceTypeSearchEdit = nullptr;
  // The grid position of the code column, which the code box stands over.
  int CodeColTag() const;
};

// Registers the picker by its class name. Whatever includes this header
// has it registered before main runs, so a test that answers the dialog
// finds it opened by name.
bool RegisterServiceTypePicker();
inline const bool ServiceTypePickerRegistered = RegisterServiceTypePicker();
