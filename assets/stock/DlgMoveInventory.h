#pragma once

#include "Money.h"
#include "TemplateFrmMenuBase.h"

#include <functional>

class QLineEdit;
class TADOStoredProc;
class TLookupComboBox;

// "Move Inventory": the position stock goes to and how much of it.
class TMoveInventoryDlg : public TTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TMoveInventoryDlg(QWidget *parent = nullptr);

  TADOStoredProc *ListStoreSP = nullptr;
  TLookupComboBox *StorePositionLuCmb = nullptr;
  QLineEdit *AmountEdit = nullptr;

  // The amount offered: all there is at the level moved from.
  void SetAmount(TMoney Amount);
  // What is typed; empty when it is no number.
  std::optional<TMoney> GetAmount() const;
  // The position chosen; 0 when none is.
  int GetStorePositionID() const;
  // Makes the move once OK's checks pass; false (it said why) keeps the
  // dialog open with what was typed.
  std::function<bool()> Apply;

protected:
  void OkClicked() override;
};

// "Inventory Adjustment": a position, the quantity added (negative: taken
// away) and why.
class TInventoryAdjustmentDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TInventoryAdjustmentDlg(QWidget *parent = nullptr);

  TADOStoredProc *ListStoreSP = nullptr;
  TLookupComboBox *StorePositionLuCmb = nullptr;
  QLineEdit *AmountEdit = nullptr;
  class QPlainTextEdit *NoteEdit = nullptr;

  std::optional<TMoney> GetAmount() const;
  int GetStorePositionID() const;
  QString GetNotes() const;
  // Makes the adjustment once OK's checks pass; false (it said why) keeps
  // the dialog open with what was typed.
  std::function<bool()> Apply;

protected:
  void OkClicked() override;
};

// The move of a stock item form or a store form: from a level row
// (item, position, quantity on hand) to a position the user chooses, run on
// the main connection so that it is kept whatever the form's edit does.
// A move the server refuses is said with its reason and the dialog stays
// open on what was typed. refresh reads the form's lists again afterwards;
// a failure there is told apart from a failed move, so nobody moves the
// stock twice.
void RunInventoryMove(QWidget *owner, int InventoryID, int FromStorePositionID, const QVariant &QtyOnHand,
                      const std::function<void()> &refresh);
// The adjustment of a stock item form, likewise.
void RunInventoryAdjustment(QWidget *owner, int InventoryID, const std::function<void()> &refresh);
