/*
 * Shows a lease's outgoings for one financial year, with the charges of the current outgoing below
 * them and the invoiced total above. The year combo and the lease record are the inputs of both
 * the outgoing list and the invoiced query, so changing either moves the two together, while the
 * charges follow the current outgoing row. The years are filled through a handler chained to the
 * year lookup's opening, which serves the combos registered in YearCombos. The free functions that
 * fill, read and step a year combo hold no state and work on the combos handed to them.
 */
#include "LeaseOutgoingPage.h"

#include "FrmLease.h"
#include "LeaseTotals.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "EditSession.h"
#include "FormActions.h"
#include "Field.h"
#include "FormBuilder.h"
#include "GridPage.h"
#include "RowColours.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

using namespace FormBuilder;

// Signals are blocked per combo while it is cleared and filled, because each step could otherwise
// announce a passing year. A closed dataset leaves the combos empty with nothing chosen.
void FillLeaseYears(TDataSet &years, const std::vector<QComboBox *> &combos, QDate today) {
  for (QComboBox *combo : combos) {
    const QSignalBlocker quiet(combo);
    combo->clear();
  }
  // Stays -1 when no year holds today. Setting index -1 deselects, and LeaseYearOf then returns a
  // null value.
  int chosen = -1;
  if (years.Active()) {
    const int start = years.FieldByName(u"StartDate").Index();
    const int end = years.FieldByName(u"EndDate").Index();
    const int key = years.FieldByName(u"FinancialYearID").Index();
    for (int row = 0; row < years.RecordCount(); ++row) {
      const QDate from = years.ValueAt(row, start).toDate();
      const QDate to = years.ValueAt(row, end).toDate();
      const QString text = QString::number(from.year()) + S(" - ") + QString::number(to.year());
      for (QComboBox *combo : combos) {
        const QSignalBlocker quiet(combo);
        combo->addItem(text, years.ValueAt(row, key));
      }
      // Both ends count, so a year from 1 July 2024 to 30 June 2025 is still chosen on 30 June
      // 2025. It appears as "2024 - 2025". There is no break, so a later matching row replaces an
      // earlier one.
      if (from <= today && today <= to)
        chosen = row;
    }
  }
  // Set after the items, so that the lists read once, for the year chosen.
  for (QComboBox *combo : combos)
    combo->setCurrentIndex(chosen);
}

// A null combo is accepted and treated like one with no choice. Callers can pass the result on as
// a query parameter without testing the index themselves.
QVariant LeaseYearOf(const QComboBox *combo) {
  return combo && combo->currentIndex() >= 0 ? combo->currentData() : QVariant();
}

// The current index needs its own test: from -1, a step of +1 would give 0, which looks like a
// valid row. With three years and index 2, a step of +1 gives 3, so the combo stays put and the
// result is false.
bool StepLeaseYear(QComboBox *combo, int by) {
  const int to = combo->currentIndex() + by;
  if (combo->currentIndex() < 0 || to < 0 || to >= combo->count())
    return false;
  combo->setCurrentIndex(to);
  return true;
}

// The click handlers keep the bare combo pointer, so the combo must live as long as the buttons.
// An empty run is allowed; a given one is called through RunGuarded, and only after the index
// really moved.
QWidget *LeaseYearSpinButtons(const QString &name, QComboBox *combo, QWidget *owner, std::function<void()> run) {
  auto *buttons = new QWidget(owner);
  buttons->setObjectName(name);
  auto *stack = new QVBoxLayout(buttons);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  // The up arrow steps by -1 because earlier rows stand higher in the list. Object names come from
  // the given name, such as RzSpinButtons3Up and RzSpinButtons3Down.
  for (int by : {-1, +1}) {
    auto *button = new QToolButton(buttons);
    button->setObjectName(name + (by < 0 ? S("Up") : S("Down")));
    button->setArrowType(by < 0 ? Qt::UpArrow : Qt::DownArrow);
    button->setFixedSize(18, 11);
    stack->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, buttons, [combo, by, owner, run] {
      if (StepLeaseYear(combo, by) && run)
        RunGuarded(owner, run);
    });
  }
  return buttons;
}

TLeaseOutgoingPage::TLeaseOutgoingPage(TLeaseFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("LeaseOutgoingPage"));
  // A year lookup the form already has is reused, so that its years are not declared twice under
  // the same name.
  LU_FinancialYearSP = form->findChild<TADOStoredProc *>(S("LU_FinancialYearSP"));
  if (!LU_FinancialYearSP)
    LU_FinancialYearSP = form->DeclareLookup("LU_FinancialYearSP", "LU_FinancialYear_All");

  OutgoingYearCmb = new QComboBox(form);
  OutgoingYearCmb->setObjectName(S("OutgoingYearCmb"));
  OutgoingYearCmb->setMinimumWidth(110);
  // Read in the edit, for the lease as edited, whenever the lease or the
  // year changes.
  const std::vector<TListInput> inputs{
      {.Param = S("LeaseID"), .Source = form->LeaseDetailSP, .SourceField = S("LeaseID")},
      {.Param = S("FinancialYearID"), .Control = OutgoingYearCmb}};
  // Both lists take the same inputs, which keeps the invoiced total on the lease and year whose
  // outgoings are listed.
  LeaseOutgoingSP = form->DeclareList("LeaseOutgoingSP", "Lease_Outgoing_ByLeaseID", inputs);
  OutgoingInvoicedSP = form->DeclareList("OutgoingInvoicedSP", "Lease_GetOutgoingInvoiced_ByLeaseID", inputs);
  LeaseOutgoingChargeSP = form->DeclareDetailDataSet("LeaseOutgoingChargeSP", "Lease_OutgoingCharge_ByLeaseOutgoingID",
                                                     LeaseOutgoingSP, "LeaseOutgoingID");
  OutgoingCharges = new TChildList(
      form->Session, LeaseOutgoingChargeSP,
      {.TableName = S("LeaseOutgoingCharge"),
       .KeyField = S("LeaseOutgoingChargeID"),
       .ParentField = S("LeaseOutgoingID"),
       .NewActionName = S("AddOutgoingChargeAction"),
       .DeleteActionName = S("RemoveOutgoingChargeAction"),
       .NewText = S("Add"),
       .DeleteText = S("Remove"),
       .DeleteQuestion = S("Are you sure you would like to delete the selected outgoing charge?"),
       .DeleteRefusal = S("Failed to delete the selected outgoing charge."),
       .Master = LeaseOutgoingSP,
       .MasterKey = S("LeaseOutgoingID"),
       .InitRow =
           [](TDataSet &row) {
             // A new charge takes effect today at zero percent. The zero is stored as a TMoney,
             // the type ChargedOtherThanLease looks for first when it compares percentages.
             row.FieldByName(u"ChangeDate").SetValue(QDate::currentDate());
             row.FieldByName(u"PercentCharged").SetValue(QVariant::fromValue(TMoney()));
           },
       // One change a day: a day that has one already keeps it.
       .AddRows =
           [this] {
             TDataSet &charges = *LeaseOutgoingChargeSP;
             const int date = charges.FieldByName(u"ChangeDate").Index();
             for (int row = 0; row < charges.RecordCount(); ++row)
               if (charges.ValueAt(row, date).toDate() == QDate::currentDate())
                 return;
             charges.Append();
           }});

  // No run function is needed here: the combo is itself an input of the two lists, so moving its
  // index is enough to have them read again.
  RzSpinButtons3 = LeaseYearSpinButtons(S("RzSpinButtons3"), OutgoingYearCmb, form, {});
  OutgoingInvoicedLbl = new QLabel(form);
  OutgoingInvoicedLbl->setObjectName(S("OutgoingInvoicedLbl"));

  OutgoingPage = DeclareGridPage(form, {.Name = S("OutgoingPage"),
                                        .Grid = {.Name = S("OutgoingGrid"),
                                                 .DataSet = LeaseOutgoingSP,
                                                 .Columns = {{S("ServiceTypeDesc"), 200, S("Service Type")},
                                                             {S("Budget"), 130, S("Budget (PA)\n(Ex Tax)")},
                                                             {S("Contribution"), 130, S("Contribution (PA)\n(Ex Tax)")}},
                                                 .EditableIn = InEditing},
                                        .Footer = {.Name = S("OutgoingFooter"),
                                                   .Totals = {{.Field = S("Budget"), .Caption = S("Budget")},
                                                              {.Field = S("Contribution"),
                                                               .Caption = S("Contribution")}}}});
  // The keys used with Totals must match the Field names given in the footer above, since the
  // labels are looked up by them.
  FollowLeaseTotals(this, LeaseOutgoingSP,
                    {{S("Budget"), OutgoingPage->Totals[S("Budget")]},
                     {S("Contribution"), OutgoingPage->Totals[S("Contribution")]}});
  // An outgoing charged at another percentage than the lease's stands out
  // in red; the current row in blue, bold.
  new TRowColours(OutgoingPage->Grid, [this](int row, int) {
    // Grid rows count from 0 and RecNo from 1, so record 5 is row 4. The current row is tested
    // first, so it is blue even when its percentage differs. Only blue and red are lightened;
    // other rows get the button colour in form state 0 and white otherwise.
    TDataSet &outgoings = *LeaseOutgoingSP;
    QColor background;
    if (row == outgoings.RecNo() - 1)
      background = QColor(Qt::blue);
    else if (ChargedOtherThanLease(row))
      background = QColor(Qt::red);
    else
      return TCellColours{.Background = m_form->FormState == 0 ? m_form->palette().color(QPalette::Button)
                                                                : QColor(Qt::white)};
    return TCellColours{.Background = m_form->LightenColor(background)};
  });
  OutgoingChargePage =
      DeclareGridPage(form, {.Name = S("OutgoingChargePage"),
                             .Grid = {.Name = S("OutgoingChargeGrid"),
                                      .DataSet = LeaseOutgoingChargeSP,
                                      .Columns = {{S("ChangeDate"), 110, S("Change Date")},
                                                  {S("PercentCharged"), 90, S("% Charged")}},
                                      .EditableIn = InEditing,
                                      .FocusesNewRow = true},
                             .Rows = OutgoingCharges,
                             .AddButton = S("AddOutgoingChargeBtn"),
                             .RemoveButton = S("RemoveOutgoingChargeBtn")});
  OutgoingChargePage->setMaximumHeight(180);

  // The total starts at zero, so a closed or empty result shows a zero amount instead of the
  // previous year's figure. Without MainDM the amount is shown in TMoney's own format.
  const auto showInvoiced = [this] {
    TDataSet &invoiced = *OutgoingInvoicedSP;
    TMoney total;
    if (invoiced.Active() && !invoiced.IsEmpty())
      total = invoiced.FieldByName(u"TotalExcGST").AsCurrency();
    OutgoingInvoicedLbl->setText(MainDM ? MainDM->FormatCurrency(total) : total.ToString());
  };
  connect(OutgoingInvoicedSP, &TDataSet::dataSetReset, this, showInvoiced);

  OutgoingTS = Column{Row{S("Financial Year"), OutgoingYearCmb, RzSpinButtons3, S("Outgoing Invoiced"),
                          OutgoingInvoicedLbl, st},
                      OutgoingPage, OutgoingChargePage}
                   .Page(S("OutgoingTS"));
  form->AddDetailsPage(OutgoingTS, S("Outgoing"));

  // The handler reads YearCombos when the lookup opens, not now, so a combo added to the vector
  // later is filled at the next opening.
  YearCombos.push_back(OutgoingYearCmb);
  ChainEvent(LU_FinancialYearSP->AfterOpen, [this](TDataSet &years) { FillLeaseYears(years, YearCombos); });
}

// Returns false when a field is missing, the row is out of range or the lease is closed, so the
// grid can ask while data is still loading.
bool TLeaseOutgoingPage::ChargedOtherThanLease(int row) const {
  TDataSet &outgoings = *LeaseOutgoingSP;
  const TField *current = outgoings.FindField(u"CurrentPercentCharged");
  const TField *lease = m_form->LeaseDetailSP->FindField(u"PercentOutgoingCharged");
  if (!current || !lease || row < 0 || row >= outgoings.RecordCount() || !m_form->LeaseDetailSP->Active())
    return false;
  // Values may arrive as TMoney or as something else, which is parsed from its text. Text that
  // can't be parsed, including that of a null, counts as zero, so a null percentage equals a lease
  // percentage of 0 but differs from 5. Comparing as TMoney also makes "12.5" and "12.50" equal.
  const auto percent = [](const QVariant &value) {
    return value.userType() == qMetaTypeId<TMoney>() ? value.value<TMoney>()
                                                     : TMoney::Parse(value.toString()).value_or(TMoney());
  };
  return percent(outgoings.ValueAt(row, current->Index())) != percent(lease->Value());
}

// The outgoings are reread before the charges because the charges depend on the current outgoing.
// A list that is not open is left closed.
void TLeaseOutgoingPage::Reload() {
  if (LeaseOutgoingSP->Active())
    m_form->Session->Reread(LeaseOutgoingSP);
  if (LeaseOutgoingChargeSP->Active())
    m_form->Session->Reread(LeaseOutgoingChargeSP);
}
