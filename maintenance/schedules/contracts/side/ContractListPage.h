#pragma once

// The sub-contractors of a purchase contract ("Sub Contractor") and the
// sites of a contract ("Sites"): one column chosen from a list, rows added
// and deleted in the contract's edit and written by its save.

#include "ContractSidePage.h"

class QPushButton;

class TContractListPage : public TContractSidePage {
  Q_OBJECT
public:
  struct TKind {
    const char *Name;         // the page's object name
    const char *Caption;      // the tab's name before its count
    const char *Procedure;    // the rows of a contract
    const char *KeyField;     // the row's key, from the next key of its table
    const char *Table;
    const char *ValueField;   // the column chosen
    const char *ColumnCaption;
    const char *ListProcedure;// the choices (key, text)
    const char *ListKey;
    const char *ListText;
    const char *NewAction;
    const char *DeleteAction;
    const char *Question;     // asked before a saved row is deleted
    const char *ListName;     // the names of the rows, choices and grid
    const char *ChoiceName;
    const char *GridName;
    bool ColumnHeader;
  };
  static const TKind SubContractors;
  static const TKind Sites;

  TContractListPage(const TKind &kind, QWidget *parent = nullptr);

  void Reload() override;
  void PostPending() override;
  void CancelPending() override;

  // Appends a row for the contract and puts the user in it.
  void NewRow();
  // Drops a row being added; deletes a saved one once the user agrees.
  void DeleteRow();

  TADOStoredProc *ListSP = nullptr;
  TADOStoredProc *ChoiceSP = nullptr;
  QTableView *Grid = nullptr;
  QAction *NewAction = nullptr;
  QAction *DeleteAction = nullptr;

protected:
  void UpdateActions() override;

private:
  const TKind &m_kind;
};
