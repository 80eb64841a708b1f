/*
 * Keeps what the contract form tells a side page and passes part of it on: the connection goes to
 * the page's own lists, the edit state to its table of enabling rules. The setters for contract,
 * kind and year only store their value. Rows are read in the page's Reload, so a change of these
 * shows once Reload has been called.
 */
#include "ContractSidePage.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "FormRegistry.h"
#include "TemplateFrmMaintenance.h"
#include "Utf8.h"

#include <QAction>

TContractSidePage::TContractSidePage(QWidget *parent) : QWidget(parent) {
  // The table starts without rules and in browse state; derived constructors add theirs through
  // DeclareEnabling, so it must exist before they run.
  m_enabling = ::DeclareEnabling(this, {});
  m_enabling->SetState(fsBrowse);
}

void TContractSidePage::SetConnection(TADOConnection *connection) {
  m_connection = connection;
  // Lists nested deeper than direct children are not reached, and one marked as shared keeps the
  // connection it has.
  for (TADOStoredProc *list : findChildren<TADOStoredProc *>(QString(), Qt::FindDirectChildrenOnly))
    if (!list->Shared())
      list->SetConnection(connection);
}

void TContractSidePage::SetContractID(qint64 contractID) { m_contractID = contractID; }

void TContractSidePage::SetSalesContract(bool sales) { m_sales = sales; }

void TContractSidePage::SetEditable(bool editable) {
  m_editable = editable;
  m_enabling->SetState(editable ? fsEdit : fsBrowse);
  UpdateActions();
}

void TContractSidePage::SetFinancialYearID(const QVariant &financialYearID) { m_year = financialYearID; }

TADOStoredProc *TContractSidePage::NewList(const char *name, const char *procedure) {
  return NewStoredProc(this, name, procedure, m_connection);
}

void TContractSidePage::SetCaption(const QString &name, int count) {
  m_caption = QStringLiteral("%1 (%2)").arg(name).arg(count);
  Q_EMIT captionChanged(m_caption);
}

QAction *TContractSidePage::OpenAction(const char *name, const QString &text, const QString &formClass,
                                       const char *right, TDataSet *list, const char *keyField) {
  auto *action = new QAction(text, this);
  action->setObjectName(S(name));
  const QString rightName = S(right);
  const QString key = S(keyField);
  // One test serves both to enable the action and to guard its trigger, so a right or row lost
  // since the last enabling still stops the form from opening.
  const auto offered = [list, rightName] {
    return list->Active() && !list->IsEmpty() && MainDM && MainDM->HasMainFrmRight(rightName);
  };
  DeclareEnabling({{.Target = action, .RowOf = list, .Also = offered}});
  connect(action, &QAction::triggered, this, [list, formClass, key, offered] {
    if (offered())
      OpenRecordFormOnRecord(formClass, list->FieldByName(key).AsLargeInt());
  });
  return action;
}

void TContractSidePage::DeclareEnabling(std::initializer_list<TStateRightRule> rows) {
  m_enabling->Add(rows);
  m_enabling->Apply();
}
