#pragma once

// A side tab of the contract form: a list of what hangs off the contract.
// The form hosts the page and tells it what it shows (its connection, the
// contract, its kind, whether the contract is being edited and the year
// chosen); the page reads its rows when the form asks and keeps its tab's
// caption with their count. Pages that edit rows do so inside the form's
// transaction: the form posts or cancels their pending rows with its own.

#include "StateRightsTable.h"

#include <QString>
#include <QVariant>
#include <QWidget>

class QAction;
class QTableView;
class TADOConnection;
class TADOStoredProc;
class TDataSet;
class TDeclaredEnabling;

class TContractSidePage : public QWidget {
  Q_OBJECT
public:
  explicit TContractSidePage(QWidget *parent = nullptr);

  // The contract form's connection, which holds its edit's transaction.
  void SetConnection(TADOConnection *connection);
  TADOConnection *Connection() const { return m_connection; }
  // The contract (its key taken before it is saved too).
  void SetContractID(qint64 contractID);
  qint64 ContractID() const { return m_contractID; }
  // The kind: a sales contract, or a purchase contract.
  void SetSalesContract(bool sales);
  bool SalesContract() const { return m_sales; }
  // Insert or edit: the lists that are edited take changes, and the
  // page's declared enabling is decided in the contract's state.
  void SetEditable(bool editable);
  bool Editable() const { return m_editable; }
  // The financial year chosen for the tab (a FinancialYearID); null when
  // none is.
  void SetFinancialYearID(const QVariant &financialYearID);
  QVariant FinancialYearID() const { return m_year; }

  // Reads the rows again for what the page was given.
  virtual void Reload() = 0;
  // Writes or drops a row being typed; the form does this before its save
  // and its cancel.
  virtual void PostPending() {}
  virtual void CancelPending() {}

  // The tab's caption: its name and the count of the rows last read.
  QString Caption() const { return m_caption; }

Q_SIGNALS:
  void captionChanged(const QString &caption);

protected:
  // A list of the page on the contract form's connection.
  TADOStoredProc *NewList(const char *name, const char *procedure);
  // The contract key as the lists ask for it: one not saved yet (0 or
  // below) is asked for as -1, which has no rows.
  qint64 ContractKey() const { return m_contractID > 0 ? m_contractID : -1; }
  void SetCaption(const QString &name, int count);
  // An action of the grid's menu that opens the record form of the class
  // on the key of the list's current row; it is offered while the user has
  // the main window's right and the list has a row.
  QAction *OpenAction(const char *name, const QString &text, const QString &formClass, const char *right,
                      TDataSet *list, const char *keyField);
  // The page's commands enabled by the contract's state (browse, or insert
  // and edit) and the lists they follow, as rows of a table.
  void DeclareEnabling(std::initializer_list<TStateRightRule> rows);
  // Grids follow the edit state.
  virtual void UpdateActions() {}

private:
  TADOConnection *m_connection = nullptr;
  qint64 m_contractID = 0;
  bool m_sales = false;
  bool m_editable = false;
  QVariant m_year;
  QString m_caption;
  TDeclaredEnabling *m_enabling = nullptr;
};
