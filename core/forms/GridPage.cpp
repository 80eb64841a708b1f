/*
 * Builds a page around one list from its declaration and keeps the page in step with that list.
 * The constructor makes the grid, the enabling table, the buttons and the footer in turn, each
 * from m_decl, which stays the page's source for the list and its commands. From then on signals
 * drive it: the list's changes sum the footer again, and the form's state reaches the enabling
 * table through SetState.
 */
#include "GridPage.h"

#include "ChildList.h"
#include "DMMain.h"
#include "DataSet.h"
#include "FlowLayout.h"
#include "GridLink.h"
#include "Money.h"
#include "TemplateFrmMaintenance.h"

#include <QAction>
#include <QLabel>
#include <QBoxLayout>
#include <QTableView>
#include <algorithm>

using namespace FormBuilder;

namespace {

// An amount at the footer's decimals, halves away from zero: exact at any
// size, where a sum of doubles loses a cent.
QString moneyText(TMoney amount, int decimals) {
  // Money has four decimals here, so step is the number of its smallest units in one shown unit:
  // 100 for two decimals, 10000 for none. Dividing by step rounds and multiplying restores the
  // scale. The chop counts on ToString ending in four decimals: 12.3500 loses two characters and
  // reads 12.35, while with no decimals the point goes too, five characters in all.
  decimals = std::clamp(decimals, 0, 4);
  int64_t step = 1;
  for (int d = decimals; d < 4; ++d)
    step *= 10;
  QString text = (amount / step * step).ToString();
  text.chop(4 - decimals + (decimals == 0 ? 1 : 0));
  return text;
}

} // namespace

TGridPage::TGridPage(TGridPageDecl decl, TPageParts parts, QWidget *parent) : QWidget(parent), m_decl(std::move(decl)) {
  setObjectName(m_decl.Name);
  // A copy: Open is added to what the grid is built from, while m_decl.Grid stays as declared.
  TGridDecl grid = m_decl.Grid;
  if (m_decl.Open) {
    grid.DoubleClick = m_decl.Open;
    if (!grid.Menu.contains(m_decl.Open))
      grid.Menu.prepend(m_decl.Open);
  }
  // Fills GridLink as well, which the Enter connection below needs.
  Grid = parts.Grid(grid, &GridLink);
  if (m_decl.Open)
    connect(GridLink, &TGridLink::enterPressed, m_decl.Open, &QAction::trigger);

  auto hasRight = m_decl.HasRight;
  // Without a main data module the fallback grants every right.
  if (!hasRight)
    hasRight = [](const QString &right) { return !MainDM || MainDM->HasMainFrmRight(right); };
  Enabling = new TStateRightsTable(std::move(hasRight), this);
  Enabling->setObjectName(m_decl.Name + QStringLiteral("Enabling"));
  for (TStateRightRule rule : m_decl.Enabling) {
    // Tied to the list, Open's rule depends on the current row too; a rule that names its own list
    // keeps it.
    if (rule.Target == m_decl.Open && !rule.RowOf)
      rule.RowOf = List();
    Enabling->Add(std::move(rule));
  }

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (!m_decl.AddButton.isEmpty() || !m_decl.RemoveButton.isEmpty()) {
    QWidget *buttons = parts.ListButtons(Add(), Remove(), m_decl.AddButton, m_decl.RemoveButton).Emerge(this);
    buttons->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buttons);
  }
  column->addWidget(Grid);

  const TGridFooter &footer = m_decl.Footer;
  if (!footer.Totals.empty()) {
    Footer = new QWidget(this);
    Footer->setObjectName(footer.Name);
    // The totals, each with its caption, wrap onto more lines on a narrow
    // window.
    auto *totals = new TFlowLayout(Footer);
    totals->setContentsMargins(0, 0, 0, 0);
    if (!footer.Caption.isEmpty())
      totals->addWidget(new QLabel(footer.Caption, Footer));
    for (const TFooterTotal &total : footer.Totals) {
      auto *label = new QLabel(Footer);
      label->setObjectName(total.Field + QStringLiteral("TotalLbl"));
      Totals[total.Field] = label;
      QWidget *shown = Row{total.Caption, label}.Emerge(Footer);
      shown->layout()->setContentsMargins(0, 0, 0, 0);
      totals->addWidget(shown);
    }
    totals->addStretch(1);
    column->addWidget(Footer);
    const auto recalc = [this] { RecalcFooter(); };
    // Two loops, because the signals of one braced list must share a signature, and these take
    // different arguments.
    for (auto signal : {&TDataSet::dataSetReset, &TDataSet::stateChanged})
      connect(List(), signal, this, recalc);
    for (auto signal : {&TDataSet::rowInserted, &TDataSet::rowRemoved, &TDataSet::rowChanged})
      connect(List(), signal, this, recalc);
    // Gives the labels their text before the list's first signal.
    RecalcFooter();
  }

  if (!m_decl.Caption.isEmpty())
    ShowCountOnTab(m_decl.Tab ? m_decl.Tab : this, m_decl.Caption, List());
}

// A child list's own action wins over Add, even when both are declared.
QAction *TGridPage::Add() const { return m_decl.Rows ? m_decl.Rows->NewAction : m_decl.Add; }
QAction *TGridPage::Remove() const { return m_decl.Rows ? m_decl.Rows->DeleteAction : m_decl.Remove; }

void TGridPage::SetState(int formState) { Enabling->Apply(formState); }

// Starts from zero at each call instead of adjusting the old totals, so it can run after any
// change. A closed list has no field to ask for its type and shows a plain zero, "0.00" at two
// decimals. Nulls, rows Sums refuses and values that don't convert to money are left out: 10.10,
// null and 5.25 give 15.35.
void TGridPage::RecalcFooter() {
  TDataSet *list = List();
  for (const TFooterTotal &total : m_decl.Footer.Totals) {
    // Amounts add up in money, other numbers as numbers.
    TMoney amount;
    double number = 0;
    bool money = false;
    if (list->Active()) {
      const TField &field = list->FieldByName(total.Field);
      money = field.DataType() == TFieldType::ftCurrency;
      for (int row = 0; row < list->RecordCount(); ++row) {
        if (m_decl.Footer.Sums && !m_decl.Footer.Sums(*list, row))
          continue;
        const QVariant value = list->ValueAt(row, field.Index());
        if (value.isNull())
          continue;
        if (!money) {
          number += value.toDouble();
          continue;
        }
        bool converted = false;
        if (const QVariant cents = ConvertForField(value, TFieldType::ftCurrency, &converted); converted)
          amount += cents.value<TMoney>();
      }
    }
    Totals[total.Field]->setText(money ? moneyText(amount, total.Decimals)
                                       : QString::number(number, 'f', total.Decimals));
  }
}

TGridPage *DeclareGridPage(TProjectTemplateMaintenanceFrm *form, TGridPageDecl decl) {
  // The form is the page's parent and so deletes it.
  auto *page = new TGridPage(std::move(decl), form->Parts(), form);
  form->StateRules->Follow([page](int formState) { page->SetState(formState); });
  return page;
}
