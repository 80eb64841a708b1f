#pragma once

// The sub-contractors of a purchase contract ("Sub Contractor") and the
// sites of a contract ("Sites"): one column chosen from a list, rows added
// and deleted in the contract's edit and written by its save.

#include "ContractSidePage.h"

class QPushButton;
class TGridLink;

class TContractListPage : public TContractSidePage {
  Q_OBJECT
public:
  struct TKind {
    const char *Name;          // the page's object name
    const char *Caption;       // the tab's name before its count
    const char *ListName;      // the rows of a contract: their name, procedure,
    const char *Procedure;     // key (from the next key of its table) and the
    const char *KeyField;      // column chosen
    const char *Table;
    const char *ValueField;
    const char *ColumnCaption;
    bool ColumnHeader;
    const char *ChoiceName;    // the choices (key, text)
    const char *ListProcedure;
    const char *ListKey;
    const char *ListText;
    const char *GridName;
    const char *NewAction;
    const char *DeleteAction;
    const char *Question;      // asked before a saved row is deleted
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

  TADOStoredProc *ContractRowsSP = nullptr;
  TADOStoredProc *ContractChoiceSP = nullptr;
  QTableView *Grid = nullptr;
  TGridLink *GridLink = nullptr;
  QAction *NewAction = nullptr;
  QAction *DeleteAction = nullptr;

protected:
  void UpdateActions() override;

private:
  const TKind &m_kind;
};
