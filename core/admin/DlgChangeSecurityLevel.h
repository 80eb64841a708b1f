#pragma once

#include "TemplateFrmMenuBase.h"

#include <QComboBox>
#include <QVariant>
#include <functional>

class QLineEdit;
class TADOConnection;
class TADOStoredProc;

// A drop-down list that reads its items again each time it drops down.
class TSecurityLevelComboBox : public QComboBox {
  Q_OBJECT
public:
  using QComboBox::QComboBox;
  std::function<void()> BeforeDropDown;
  void showPopup() override;
};

// The name of a security group, and for a new group the level whose rights
// it starts with.
class TChangeSecurityLevelDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  // The list of groups is read on connection (the caller's, so that groups
  // it has added but not yet committed are offered too).
  explicit TChangeSecurityLevelDlg(TADOConnection *connection, QWidget *parent = nullptr);

  QLineEdit *GroupName = nullptr;
  QWidget *BasedOnPanel = nullptr;
  TSecurityLevelComboBox *BasedOn = nullptr;
  TADOStoredProc *BasedOnSP = nullptr;

  static constexpr int HelpContext = 100320;
  static constexpr int InsertingHeight = 121;
  static constexpr int EditingHeight = 93;

  // True: a new group, with the list of levels to base it on, read now.
  // False: renaming; no list.
  void SetInserting(bool inserting);
  // The chosen level; null when none is chosen.
  QVariant BasedOnSecurityLevel() const;
  // Reads the groups again, keeping the choice when it is still there.
  void LoadBasedOnList();
};
