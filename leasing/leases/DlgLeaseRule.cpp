/*
 * Loads the lease rules and four lookup lists into memory, lets the user edit the rules in a grid
 * and writes the differences on OK. The rule vector is the model: grid row n shows element n, a
 * cell or combo edit goes straight into that element, and adding or deleting a rule rebuilds the
 * grid from the vector. Reading uses the shared main connection, writing the dialog's own. The New
 * and Changed flags and the list of deleted IDs tell the save what to send, and a filling flag
 * keeps the grid's handlers quiet while code, not the user, changes it.
 */
#include "DlgLeaseRule.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>

using namespace FormBuilder;

namespace {

// The four lookup columns: list procedure, key field, text field, column
// of the rule row.
struct TRuleList {
  const char *Procedure;
  const char16_t *Key;
  const char16_t *Text;
  const char *Column;
};
// The position in this table is shared by the whole dialog: entry n fills m_lists[n], is held in
// TRule::Keys[n] and appears in grid column n + 1. The SQL in save() lists its columns in the same
// order, so entry 3, the renewal rule, is column 4 and parameter $6. Reorder all of them together
// or none.
const TRuleList kRuleLists[4] = {
    {"LU_CompanyEntity_All", u"CompanyID", u"CompanyName", "EntityCompanyID"},
    {"LU_ReviewRule_All", u"ReviewRuleID", u"RuleName", "ReviewRuleID"},
    {"LU_NewLeaseRule_All", u"NewLeaseRuleID", u"RuleName", "NewLeaseRuleID"},
    {"LU_RenewalRule_All", u"RenewalRuleID", u"RuleName", "LeaseRenewalRuleID"},
};

const char *const kRuleDateFormat = "dd/MM/yyyy";

// A null key gives an empty array, so save() tests for null first and sends SQL NULL instead of an
// empty text.
QByteArray KeyText(const QVariant &key) { return key.isNull() ? QByteArray() : key.toString().toUtf8(); }

} // namespace

TLeaseRuleDlg::TLeaseRuleDlg(QWidget *parent) : TTemplateMenuBaseDlg(parent) {
  setObjectName(S("LeaseRuleDlg"));
  setWindowTitle(S("Lease Rule"));
  TemplateOkBtn->setText(S("&Ok"));
  TemplateCancelBtn->setText(S("&Cancel"));
  RuleConnection = new TsaADOConnection(this);
  RuleConnection->setObjectName(S("RuleConnection"));
  RuleConnection->SetSessionLender(MainDM->FormSessionLender());

  AddRuleBtn = new QPushButton(S("Add"), this);
  AddRuleBtn->setObjectName(S("AddRuleBtn"));
  AddRuleBtn->setAutoDefault(false);
  DeleteRuleBtn = new QPushButton(S("Delete"), this);
  DeleteRuleBtn->setObjectName(S("DeleteRuleBtn"));
  DeleteRuleBtn->setAutoDefault(false);
  connect(AddRuleBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { AddRule(); }); });
  connect(DeleteRuleBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { DeleteRule(); }); });
  RuleGrid = new QTableWidget(0, 5, this);
  RuleGrid->setObjectName(S("RuleGrid"));
  RuleGrid->setHorizontalHeaderLabels(
      {S("Change Date"), S("Entity Company"), S("Review Rule"), S("New Lease Rule"), S("Lease Renewal Rule")});
  RuleGrid->verticalHeader()->hide();
  RuleGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  RuleGrid->horizontalHeader()->setStretchLastSection(true);
  // Only the date column holds items; the combos report through their own signal. Rebuilding the
  // grid also raises itemChanged, which m_filling filters out.
  connect(RuleGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
    if (m_filling || item->column() != 0 || item->row() >= int(m_rules.size()))
      return;
    TRule &rule = m_rules[size_t(item->row())];
    QDate date = QDate::fromString(item->text().trimmed(), S(kRuleDateFormat));
    // An ISO date is accepted as a second form: 2024-03-05 is stored and then shown as 05/03/2024.
    if (!date.isValid())
      date = QDate::fromString(item->text().trimmed(), Qt::ISODate);
    if (date.isValid()) {
      rule.ChangeDate = date;
      rule.Changed = true;
    }
    // The cell is rewritten from the rule, which puts an accepted date in the display format and
    // brings back the old date after unreadable text. setText raises itemChanged again, so the
    // flag stops the handler from calling itself.
    m_filling = true;
    item->setText(rule.ChangeDate.toString(S(kRuleDateFormat)));
    m_filling = false;
  });
  auto *layout = Body()->layout() ? qobject_cast<QBoxLayout *>(Body()->layout()) : new QVBoxLayout(Body());
  layout->addWidget(Row{S("Lease Rule"), st, AddRuleBtn, DeleteRuleBtn}.Emerge());
  layout->addWidget(RuleGrid);
  resize(800, 540);
  load();
}

// Appends to m_lists and m_rules without clearing them, so it is meant to run once, from the
// constructor. The lists are read before fill() because the combos are made from them.
void TLeaseRuleDlg::load() {
  TADOConnection &main = *MainDM->ADOConnection;
  for (int list = 0; list < 4; ++list) {
    TADOStoredProc rows;
    rows.SetConnection(&main);
    rows.SetProcedureName(S(kRuleLists[list].Procedure));
    rows.Open();
    for (rows.First(); !rows.Eof(); rows.Next())
      m_lists[list].push_back({rows.FieldByName(kRuleLists[list].Key).Value(),
                               rows.FieldByName(kRuleLists[list].Text).AsString(),
                               rows.FindField(u"RuleDesc") ? rows.FieldByName(u"RuleDesc").AsString() : QString(),
                               rows.FieldByName(u"InActive").AsBoolean()});
  }
  TADOStoredProc rules;
  rules.SetConnection(&main);
  rules.SetProcedureName(S("LeaseRule_List_All"));
  rules.Open();
  for (rules.First(); !rules.Eof(); rules.Next()) {
    TRule rule;
    rule.ID = rules.FieldByName(u"LeaseRuleID").AsLargeInt();
    rule.ChangeDate = rules.FieldByName(u"ChangeDate").AsDate();
    for (int list = 0; list < 4; ++list)
      rule.Keys[list] = rules.FieldByName(QString::fromLatin1(kRuleLists[list].Column)).Value();
    m_rules.push_back(rule);
  }
  fill();
}

// A combo offers the active choices; a choice made before that has since
// gone inactive still shows its name.
void TLeaseRuleDlg::fillCombo(QComboBox *combo, int list, const QVariant &chosen) {
  // The blank first entry carries a null key. It stays current when the rule has no key for this
  // column, and choosing it clears the key.
  combo->addItem(QString(), QVariant());
  for (const TChoice &choice : m_lists[list]) {
    // Keys are compared as text, so the same number matches even if the list and the rule row
    // deliver it in different variant types.
    const bool isChosen = !chosen.isNull() && choice.Key.toString() == chosen.toString();
    if (choice.InActive && !isChosen)
      continue;
    combo->addItem(choice.Description.isEmpty() ? choice.Name : choice.Name + S(" - ") + choice.Description,
                   choice.Key);
    if (isChosen)
      combo->setCurrentIndex(combo->count() - 1);
  }
}

void TLeaseRuleDlg::fill() {
  m_filling = true;
  // The guard resets the flag on every way out, also when an exception leaves the loop; otherwise
  // later edits would be ignored.
  const auto done = qScopeGuard([this] { m_filling = false; });
  RuleGrid->setRowCount(int(m_rules.size()));
  for (int row = 0; row < int(m_rules.size()); ++row) {
    const TRule &rule = m_rules[size_t(row)];
    RuleGrid->setItem(row, 0, new QTableWidgetItem(rule.ChangeDate.toString(S(kRuleDateFormat))));
    for (int list = 0; list < 4; ++list) {
      auto *combo = new QComboBox(RuleGrid);
      combo->setObjectName(QStringLiteral("RuleCombo_%1_%2").arg(row).arg(list + 1));
      // Filled before the signal is connected, so preselecting the stored key does not mark the
      // rule as changed.
      fillCombo(combo, list, rule.Keys[list]);
      // The combos are made again whenever rows come or go, so the row stays.
      connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, row, list] {
        if (m_filling || row >= int(m_rules.size()))
          return;
        m_rules[size_t(row)].Keys[list] = combo->currentData();
        m_rules[size_t(row)].Changed = true;
      });
      RuleGrid->setCellWidget(row, list + 1, combo);
    }
  }
}

// Gives null for column 0, which holds an item and no widget, and for a row or column outside the
// grid.
QComboBox *TLeaseRuleDlg::Combo(int row, int column) const {
  return qobject_cast<QComboBox *>(RuleGrid->cellWidget(row, column));
}

void TLeaseRuleDlg::AddRule() {
  TRule rule;
  // The ID is fetched at once, so the INSERT in save() already has its key. An added rule that is
  // then cancelled leaves that ID unused.
  rule.ID = MainDM->GetNextID(S("LeaseRule"));
  rule.ChangeDate = QDate::currentDate();
  rule.New = rule.Changed = true;
  m_rules.push_back(rule);
  fill();
  RuleGrid->setCurrentCell(int(m_rules.size()) - 1, 0);
  RuleGrid->setFocus();
}

void TLeaseRuleDlg::DeleteRule() {
  const int row = RuleGrid->currentRow();
  if (m_rules.empty() || row < 0 || row >= int(m_rules.size()))
    return;
  if (MessageDlg(S("Are you sure you want to delete the selected Rule?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  // A row never written is only dropped.
  if (!m_rules[size_t(row)].New)
    m_deleted.push_back(m_rules[size_t(row)].ID);
  // The ID had to be noted before this: once the element is erased, the same index means the
  // following rule.
  m_rules.erase(m_rules.begin() + row);
  fill();
}

// Deletes go first, then inserts and updates in row order, all in one transaction. An error undoes
// everything and is thrown on to OkClicked(), which then leaves the dialog open with the edits and
// flags untouched, so OK can be pressed again.
void TLeaseRuleDlg::save() {
  TADOConnection &db = *RuleConnection;
  db.BeginTrans();
  try {
    for (const qint64 id : m_deleted)
      db.Exec(S("SELECT \"sa_Row_Delete\"('LeaseRule', '{LeaseRuleID}', ARRAY[$1])"),
              {SqlParam::Text(QByteArray::number(id))});
    for (const TRule &rule : m_rules) {
      if (!rule.New && !rule.Changed)
        continue;
      // The order is fixed by both statements below: $1 the ID, $2 the date, $3 to $6 the four
      // keys. The date goes as ISO text, independent of the display format.
      SqlParams params{SqlParam::Text(QByteArray::number(rule.ID)),
                       SqlParam::Text(rule.ChangeDate.toString(Qt::ISODate).toUtf8())};
      for (const QVariant &key : rule.Keys)
        params.push_back(key.isNull() ? SqlParam::Null() : SqlParam::Text(KeyText(key)));
      // New is tested first because an added rule carries Changed as well and has no stored row to
      // update.
      if (rule.New)
        db.Exec(S("INSERT INTO \"LeaseRule\" (\"LeaseRuleID\", \"ChangeDate\", \"EntityCompanyID\", \"ReviewRuleID\", "
                  "\"NewLeaseRuleID\", \"LeaseRenewalRuleID\") VALUES ($1, $2, $3, $4, $5, $6)"),
                params);
      else
        db.Exec(S("SELECT * FROM \"sa_Row_Update\"('LeaseRule', '{LeaseRuleID}', ARRAY[$1], "
                  "'{ChangeDate,EntityCompanyID,ReviewRuleID,NewLeaseRuleID,LeaseRenewalRuleID}', "
                  "ARRAY[$2, $3, $4, $5, $6], '{}', '{}', '{}')"),
                params);
    }
    db.CommitTrans();
  } catch (...) {
    // Asked first because the transaction may already be closed when the error arrives; the
    // original error is the one passed on.
    if (db.InTransaction())
      db.RollbackTrans();
    throw;
  }
}

// A row the user wrote must name at least one rule: a row of nothing but a
// date and a company says nothing about the leases. Rows stored earlier and
// left alone are not the user's to mend now.
bool TLeaseRuleDlg::rulesChosen() {
  for (int row = 0; row < int(m_rules.size()); ++row) {
    const TRule &rule = m_rules[size_t(row)];
    if (!rule.New && !rule.Changed)
      continue;
    // Keys[0] is the company and does not count. A changed row with a date and company 12 but
    // nulls in Keys[1] to Keys[3] is refused.
    if (!rule.Keys[1].isNull() || !rule.Keys[2].isNull() || !rule.Keys[3].isNull())
      continue;
    RuleGrid->setCurrentCell(row, 2);
    MessageDlg(S("Please select a Review Rule, New Lease Rule or Lease Renewal Rule for the rule of %1, "
                 "or delete the row.")
                   .arg(rule.ChangeDate.toString(S(kRuleDateFormat))),
               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
    return false;
  }
  return true;
}

// The check runs before anything is written, and the dialog closes only when both the check and
// the save succeed.
void TLeaseRuleDlg::OkClicked() {
  if (rulesChosen() && RunGuarded(this, [this] { save(); }))
    accept();
}
