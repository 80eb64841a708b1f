// The project form's roll-ups and sub-projects: the cost and charge totals
// of its sub-projects, items and variations as the server works them out,
// with their budget balances, and the sub-projects attached and detached in
// the project's edit.

#include "FrmProjectDetail.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DlgProjectSelect.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "MessageService.h"
#include "Money.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <array>

using namespace FormBuilder;

namespace {

// The string setting captioning the cost summary's budget column; the other
// six columns' captions follow it in order.
constexpr int kFirstCostLabelSetting = 3;

// One row of the totals grid: its caption and the names of the seven fields behind its cells. The
// cost and the charge record use the same field names, so one table serves both panels, and a
// "Cost." or "Charge." prefix keeps their cells apart.
struct TTotalsGroup {
  const char *caption;
  const char *budget; // the fields of the group's measures
  const char *est;
  const char *fixed;
  const char *total;
  const char *actual;
  const char *paid;
  const char *balance;
};

// The order here is the order of the rows, from grid row 1 to 4 below the captions. The Total row
// is read from fields of its own and not added up from the rows above it. The C_ names are no more
// than cell keys: showTotals works out the balance and does not read a field of that name.
const TTotalsGroup kTotalsGroups[] = {
    {"Sub Projects", "ProjectBudget", "ProjectEst", "ProjectFixed", "ProjectTotal", "ProjectActual", "ProjectPaid",
     "C_ProjectBudgetBalance"},
    {"Items", "ItemBudget", "ItemEst", "ItemFixed", "ItemTotal", "ItemActual", "ItemPaid", "C_ItemBudgetBalance"},
    {"Variations", "VariationBudget", "VarEst", "VarFixed", "VarTotal", "VarActual", "VarPaid", "C_VarBudgetBalance"},
    {"Total", "TotalBudget", "TotalEst", "TotalFixed", "TotalTotal", "TotalActual", "TotalPaid",
     "C_TotalBudgetBalance"},
};

// A null field gives nullopt while a stored zero gives an amount, so the grid can leave an unknown
// figure blank and still show a zero.
std::optional<TMoney> moneyOf(const TDataSet &row, const char *field) {
  const TField &f = row.FieldByName(S(field));
  if (f.IsNull())
    return std::nullopt;
  return f.AsCurrency();
}

} // namespace

// Has to run before buildSubProjectsPage, which hands SubProjectSP and the three actions declared
// here to its grid, its figures and its buttons.
void TProjectDetailFrm::declareTotals() {
  TotalsSP = DeclareRecordDataSet("TotalsSP", "Project_Totals_ByProjectID");
  ChargeTotalSP = DeclareRecordDataSet("ChargeTotalSP", "Project_ChargeTotals_ByProjectID");
  SubProjectSP = DeclareRecordDataSet("SubProjectSP", "Project_SubProjectDetail_ByProjectID");
  // The refresh methods requery without painting anything themselves; the labels are filled from
  // these two handlers. The flag picks the panel: false for cost, true for charge.
  ChainEvent(TotalsSP->AfterOpen, [this](TDataSet &) { showTotals(false); });
  ChainEvent(ChargeTotalSP->AfterOpen, [this](TDataSet &) { showTotals(true); });
  AddSubProjectAction = DeclareAction({.Name = S("AddSubProjectAction"),
                                       .Text = S("Add"),
                                       .Run = [this] { AddSubProjects(); },
                                       .EnabledIn = InEditing});
  RemoveSubProjectAction = DeclareAction({.Name = S("RemoveSubProjectAction"),
                                          .Text = S("Remove"),
                                          .Run = [this] { RemoveSubProject(); },
                                          .EnabledIn = InEditing});
  // Takes SubProjectSP as its source, so it is declared after that set. The key comes from the
  // current row of the list, which opens the sub-project in a form of this same kind.
  OpenProjectAction = DeclareLinkAction(
      {.Name = S("OpenProjectAction"), .Text = S("Open Project"), .Category = S("SubProjectGrid")},
      {.Form = S("TProjectDetailFrm"), .KeyField = S("ProjectID"), .Right = S("OpenProjectDetailAction"),
       .Source = SubProjectSP});
}

// Builds one of the two panels with blank cells and enters each cell in m_totalCells, where
// showTotals and TotalText find it by key. The cost panel has seven figure columns; the charge
// panel has six, as it leaves out the actual cost.
QWidget *TProjectDetailFrm::buildTotalsPanel(bool charge) {
  auto *panel = new QWidget(this);
  panel->setObjectName(S(charge ? "ChargeTotalsPnl" : "CostTotalsPnl"));
  auto *grid = new QGridLayout(panel);
  if (charge) {
    // These must stay in step with the field list built further down: "Budget Balance" stands over
    // group.balance and "Invoiced" over group.paid.
    const QStringList captions{S("Budget"), S("Estimated"), S("Fixed"), S("Projected Total"), S("Budget Balance"),
                               S("Invoiced")};
    // Shifted by one because column 0 holds the captions of the groups.
    for (int column = 0; column < captions.size(); ++column)
      grid->addWidget(new QLabel(captions[column], panel), 0, column + 1, Qt::AlignRight);
  } else {
    // The cost columns are captioned as the installation calls them (the
    // project label settings, from the fourth string setting on).
    const std::array<std::pair<const char *, const char *>, 7> captions{{{"BudgetLbl", "Budget"},
                                                                         {"EstimatedLbl", "Estimated"},
                                                                         {"FixedLbl", "Fixed"},
                                                                         {"ProjectedTotalLbl", "Projected Total"},
                                                                         {"CostToDateLbl", "Cost To Date"},
                                                                         {"BudgetBalanceLbl", "Budget Balance"},
                                                                         {"CostPaidLbl", "Cost Paid"}}};
    // Column 0 reads string setting 3 and column 6 reads setting 9, so the order of the captions
    // above is tied to the numbering of the settings.
    for (int column = 0; column < int(captions.size()); ++column) {
      // Without a settings module, or with an empty setting, the built-in caption is used. The
      // object name set below stays the same whichever caption is shown.
      const QString set = SettingDM ? SettingDM->GetStringSetting(kFirstCostLabelSetting + column) : QString();
      auto *caption = new QLabel(set.isEmpty() ? S(captions[column].second) : set, panel);
      caption->setObjectName(S(captions[column].first));
      grid->addWidget(caption, 0, column + 1, Qt::AlignRight);
    }
  }
  int row = 1;
  for (const TTotalsGroup &group : kTotalsGroups) {
    grid->addWidget(new QLabel(S(group.caption), panel), row, 0);
    // The order of this list decides the columns. For cost, actual lands in column 5, balance in 6
    // and paid in 7; for charge, with no actual, balance lands in 5 and paid in 6. A change here
    // needs the same change in both caption lists.
    QList<const char *> fields{group.budget, group.est, group.fixed, group.total};
    if (!charge)
      fields << group.actual;
    fields << group.balance << group.paid;
    for (int column = 0; column < fields.size(); ++column) {
      auto *cell = new QLabel(panel);
      // The key is the prefix plus the field name, for example "Cost.ItemEst" or "Charge.ItemEst",
      // and doubles as the label's object name.
      const QString key = S(charge ? "Charge." : "Cost.") + S(fields[column]);
      cell->setObjectName(key);
      cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      cell->setMinimumWidth(110);
      m_totalCells.insert(key, cell);
      grid->addWidget(cell, row, column + 1);
    }
    ++row;
  }
  // Column and row numbers start at 0, so columnCount() is the first column past the cells and row
  // is by now 5, the first row below the groups. Stretching these empty ones takes up the spare
  // space and keeps the figures together at the top left.
  grid->setColumnStretch(grid->columnCount(), 1);
  grid->setRowStretch(row, 1);
  return panel;
}

// Repaints every cell of one panel from the current record. With the set closed or empty each cell
// is blanked, so figures of an earlier project do not linger.
void TProjectDetailFrm::showTotals(bool charge) {
  TDataSet &totals = charge ? *ChargeTotalSP : *TotalsSP;
  const QString prefix = S(charge ? "Charge." : "Cost.");
  const bool row = totals.Active() && !totals.IsEmpty();
  for (const TTotalsGroup &group : kTotalsGroups) {
    // Actual is tried for the charge panel too; that panel has no such cell, so the lookup gives
    // null and the field is skipped.
    for (const char *field : {group.budget, group.est, group.fixed, group.total, group.actual, group.paid}) {
      if (QLabel *cell = m_totalCells.value(prefix + S(field))) {
        const std::optional<TMoney> value = row ? moneyOf(totals, field) : std::nullopt;
        cell->setText(value ? MainDM->FormatCurrency(*value) : QString());
      }
    }
    // The balance against the actual cost, or against the projected charge;
    // blank when either is not known.
    const std::optional<TMoney> budget = row ? moneyOf(totals, group.budget) : std::nullopt;
    // A budget of 1000 with 400 spent shows a balance of 600; with 1250 spent it shows -250, as
    // the result is not held at zero.
    const std::optional<TMoney> spent = row ? moneyOf(totals, charge ? group.total : group.actual) : std::nullopt;
    if (QLabel *cell = m_totalCells.value(prefix + S(group.balance)))
      cell->setText(budget && spent ? MainDM->FormatCurrency(*budget - *spent) : QString());
  }
}

// Takes the field name without its prefix and gives the text as displayed, already formatted. An
// unknown field and a blank cell both come back as an empty string.
QString TProjectDetailFrm::TotalText(bool charge, const QString &field) const {
  const QLabel *cell = m_totalCells.value(S(charge ? "Charge." : "Cost.") + field);
  return cell ? cell->text() : QString();
}

// A set that is not open yet is left alone: its totals are read when it is first opened, so there
// is nothing stale to refresh.
void TProjectDetailFrm::RefreshCostTotals() {
  if (TotalsSP->Active())
    TotalsSP->Requery();
}

void TProjectDetailFrm::RefreshChargeTotals() {
  if (ChargeTotalSP->Active())
    ChargeTotalSP->Requery();
}

// Rereads the list whether or not it has been opened. Callers that changed which projects are
// attached pass true, since the roll-ups then change as well.
void TProjectDetailFrm::LoadSubProjects(bool RefreshTotals) {
  if (SubProjectSP->Active())
    SubProjectSP->Requery();
  else
    Session->Reread(SubProjectSP);
  if (RefreshTotals) {
    RefreshCostTotals();
    RefreshChargeTotals();
  }
}

// Checks the form state itself although the action is already limited to editing, so a direct call
// outside an edit does nothing.
void TProjectDetailFrm::AddSubProjects() {
  if (!HasRecord() || !(FormState == fsInsert || FormState == fsEdit))
    return;
  // Done before the dialog opens, so pending changes to the project stay posted even when the
  // dialog is then cancelled.
  if (ProjectDetailSP->State() != TDataSetState::dsBrowse)
    ProjectDetailSP->Post();
  TProjectSelectDlg dialog(this);
  dialog.SetCurrentProjectID(PrimaryID);
  if (dialog.exec() != QDialog::Accepted)
    return;
  // The chosen project is the child and goes in as ProjectID; the project on this form is the
  // ParentID. Swapping them would turn the hierarchy round. Each project has its own call.
  for (const qint64 project : dialog.SelectedProjectIDs())
    Session->Call(S("Project_SubProject_Add"), {{S("ProjectID"), project}, {S("ParentID"), PrimaryID}});
  LoadSubProjects(true);
}

// Acts on the current row of the list, so a closed or empty list ends it before the question is
// asked.
void TProjectDetailFrm::RemoveSubProject() {
  if (!(FormState == fsInsert || FormState == fsEdit) || !SubProjectSP->Active() || SubProjectSP->IsEmpty())
    return;
  if (MessageDlg(tr("Remove selected sub project?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbCancel, this) != mrYes)
    return;
  // The sub-project's own key is enough to detach it; the parent is not passed.
  Session->Call(S("Project_SubProject_Remove"), {{S("ProjectID"), SubProjectSP->FieldByName(u"ProjectID").Value()}});
  LoadSubProjects(true);
}

void TProjectDetailFrm::buildSubProjectsPage() {
  TPageParts parts = Parts();
  SubProjectGrid = parts.Grid({.Name = S("SubProjectGrid"),
                               .DataSet = SubProjectSP,
                               .Columns = {{.FieldName = S("ProjectName"), .Width = 200, .Caption = S("Project")},
                                           {.FieldName = S("StartDate"), .Width = 90, .Caption = S("Start Date")},
                                           {.FieldName = S("SiteName"), .Width = 140, .Caption = S("Site")},
                                           {.FieldName = S("BuildingName"), .Width = 120, .Caption = S("Building")},
                                           {.FieldName = S("CompletedDate"), .Width = 90, .Caption = S("Completed Date")},
                                           {.FieldName = S("ProjectStatusDesc"), .Width = 90, .Caption = S("Status")},
                                           {.FieldName = S("CostPercentage"), .Width = 80, .Caption = S("Cost % Completed")},
                                           {.FieldName = S("TimePercentage"), .Width = 80, .Caption = S("Time % Completed")}},
                               .Menu = {OpenProjectAction}});
  // The current sub-project's figures beside the list.
  TFormFields f(*BindingsFor(SubProjectSP), this);
  // Each line pairs a cost field with its charge counterpart. The editors are bound to
  // SubProjectSP and so follow the row selected in the grid; they are disabled because the figures
  // are there to be read, not entered.
  QWidget *figures =
      FormBuilder::Form{S(""), S("Cost (Ex Tax)"), S("Charge (Ex Tax)"), br,
                        S("Budget"), f.Money(S("Budget"), {}, S("SubBudgetEdit")).Disabled(),
                        f.Money(S("ChargeBudget"), {}, S("SubChargeBudgetEdit")).Disabled(), br,
                        S("Est."), f.Money(S("EstimatedPrice"), {}, S("SubEstimatedPriceEdit")).Disabled(),
                        f.Money(S("EstimatedCharge"), {}, S("SubEstimatedChargeEdit")).Disabled(), br,
                        S("Fixed"), f.Money(S("FixedPrice"), {}, S("SubFixedPriceEdit")).Disabled(),
                        f.Money(S("FixedCharge"), {}, S("SubFixedChargeEdit")).Disabled(), br,
                        S("Projected Total"), f.Money(S("Total"), {}, S("SubTotalEdit")).Disabled(),
                        f.Money(S("ChargeTotal"), {}, S("SubChargeTotalEdit")).Disabled(), br,
                        S("Actual"), f.Money(S("ActualCost"), {}, S("SubActualCostEdit")).Disabled(),
                        f.Money(S("ActualCharge"), {}, S("SubActualChargeEdit")).Disabled(), br,
                        S("Variation"), f.Money(S("Variation"), {}, S("SubVariationEdit")).Disabled(),
                        f.Money(S("ChargeVariation"), {}, S("SubChargeVariationEdit")).Disabled()}
          .Page(S("SubProjectFiguresPnl"));
  SubProjectsTS = Row{Column{parts.ListButtons(AddSubProjectAction, RemoveSubProjectAction, S("AddSubProjectBtn"),
                                               S("RemoveSubProjectBtn")),
                             SubProjectGrid},
                      figures}
                      .Page(S("SubProjectsTS"));
  AddDetailsPage(SubProjectsTS, S("Sub Projects"), SubProjectSP);
}
