/*
 * Fills the Financial tab with one year's figures for one contract. The setters only store the
 * connection, contract and year; Rebuild does the reading, so they have to be called before it. It
 * tints the grid by the year's status, shows the one-off amounts for a purchase contract, and has
 * fillMatrix turn the procedure's cells into rows of an in-memory table. The grid is bound to that
 * table, and its columns are set last because a purchase contract takes them from the fields
 * fillMatrix has just made.
 */
#include "ContractFinancialPage.h"

#include "ADODataSet.h"
#include "BandedGrid.h"
#include "ContractMonths.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "Money.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The String settings that caption the one-off panel and the non-routine
// band.
constexpr int kLabelSiteBudgetSetting = 42;
constexpr int kLabelNonRoutineSetting = 43;

// The fallback serves both when the settings module does not exist and when the setting's text is
// empty, so a caption is not left blank.
QString stringSetting(int index, const QString &fallback) {
  const QString text = SettingDM ? SettingDM->GetStringSetting(index) : QString();
  return text.isEmpty() ? fallback : text;
}

// An amount as the program writes money (negative in parentheses), from
// its decimal text: never through a double.
QString moneyText(const QVariant &value) {
  TMoney amount;
  // A value that is money already is taken as it stands. Null, or text that does not parse as an
  // amount, shows as zero.
  if (value.userType() == qMetaTypeId<TMoney>())
    amount = value.value<TMoney>();
  else if (!value.isNull())
    amount = TMoney::Parse(value.toString()).value_or(TMoney());
  // Without the main data module the amount is written by the default locale's rules.
  return MainDM ? MainDM->FormatCurrency(amount) : FormatCurrencyAmount(amount, QLocale());
}

} // namespace

TContractFinancialPage::TContractFinancialPage(QWidget *parent) : QWidget(parent) { build(); }

void TContractFinancialPage::build() {
  setObjectName(S("ContractFinancialPage"));
  ContractFinancialMatrixSP =
      NewStoredProc(this, "ContractFinancialMatrixSP", "Contract_FinancialMatrix_ByContractID");
  // The grid is bound here to a table that has no fields yet; fields and columns both come with
  // Rebuild.
  FinancialMatrix = new TMemTable(this);
  FinancialMatrix->setObjectName(S("FinancialMatrix"));
  FinancialGrid = new TBandedGrid(FinancialMatrix, this);
  FinancialGrid->setObjectName(S("FinancialGrid"));

  OneOffPanel = new QWidget(this);
  OneOffPanel->setObjectName(S("OneOffPanel"));
  SiteBudgetLbl = new QLabel(OneOffPanel);
  SiteBudgetLbl->setObjectName(S("SiteBudgetLbl"));
  BudgetLbl = new QLabel(OneOffPanel);
  BudgetLbl->setObjectName(S("BudgetLbl"));
  AllocatedLbl = new QLabel(OneOffPanel);
  AllocatedLbl->setObjectName(S("AllocatedLbl"));
  VarianceLbl = new QLabel(OneOffPanel);
  VarianceLbl->setObjectName(S("VarianceLbl"));
  auto *panel = new QHBoxLayout(OneOffPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(SiteBudgetLbl);
  panel->addWidget(BudgetLbl);
  panel->addSpacing(12);
  panel->addWidget(new QLabel(S("Allocated"), OneOffPanel));
  panel->addWidget(AllocatedLbl);
  panel->addSpacing(12);
  panel->addWidget(new QLabel(S("Var"), OneOffPanel));
  panel->addWidget(VarianceLbl);
  panel->addStretch(1);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(OneOffPanel);
  layout->addWidget(FinancialGrid, 1);
}

void TContractFinancialPage::SetConnection(TADOConnection *connection) {
  m_connection = connection;
  ContractFinancialMatrixSP->SetConnection(connection);
}

// Nothing is read here: the page goes on showing the former contract's figures until Rebuild runs.
void TContractFinancialPage::SetContract(qint64 contractID, bool salesContract) {
  m_contractID = contractID;
  m_sales = salesContract;
}

void TContractFinancialPage::SetFinancialYear(qint64 financialYearID) { m_yearID = financialYearID; }

void TContractFinancialPage::Rebuild() {
  // All three are needed by the calls below. With one lacking, as for a contract without an ID
  // yet, the method returns before it touches the grid or the panel.
  if (!m_connection || m_contractID <= 0 || m_yearID <= 0)
    return;
  m_yearStatus = Call(*m_connection, S("FinancialYear_CalculateStatus"), {{S("FinancialYearID"), m_yearID}})
                     .Value(S("Status"))
                     .toInt();
  TintByYearStatus(FinancialGrid->View(), m_yearStatus);

  // Only a purchase contract has the one-off panel, so a sales contract is spared the call as
  // well.
  OneOffPanel->setVisible(!m_sales);
  if (!m_sales) {
    const TProcCall oneOff = Call(*m_connection, S("Contract_GetOneOffAllocation_ByContractID"),
                                  {{S("ContractID"), m_contractID}, {S("FinancialYearID"), m_yearID}});
    SiteBudgetLbl->setText(stringSetting(kLabelSiteBudgetSetting, S("Site Budget")));
    BudgetLbl->setText(moneyText(oneOff.Value(S("Budget"))));
    AllocatedLbl->setText(moneyText(oneOff.Value(S("Allocated"))));
    VarianceLbl->setText(moneyText(oneOff.Value(S("Variation"))));
  }

  // The procedure's rows are needed only while fillMatrix copies them, so they are closed straight
  // after; the grid reads the copy.
  OpenWith(*ContractFinancialMatrixSP, {{S("ContractID"), m_contractID}, {S("FinancialYearID"), m_yearID}});
  fillMatrix();
  ContractFinancialMatrixSP->Close();

  std::vector<TBandedColumn> columns{{QString(), S("Year"), S("Year")}, {QString(), S("Month"), S("ChargeMonthDesc")}};
  // A sales contract has a fixed set of columns. The final true marks the amounts; Year and Month
  // go without it.
  if (m_sales) {
    columns.push_back({S("Routine"), S("Budget"), S("SalesBudget"), true});
    columns.push_back({S("Routine"), S("Actual"), S("SalesActual"), true});
    columns.push_back({S("Routine"), S("Var"), S("SalesVar"), true});
    columns.push_back({stringSetting(kLabelNonRoutineSetting, S("Non Routine")), S("Actual"), S("ExtraSales"), true});
  } else {
    // The names come from the table's own fields, so fillMatrix has to have run for this contract
    // and year first.
    QStringList names;
    for (int f = 0; f < FinancialMatrix->FieldCount(); ++f)
      names << FinancialMatrix->Fields(f).FieldName();
    for (TBandedColumn &column : BandedFields(names))
      columns.push_back(std::move(column));
  }
  FinancialGrid->SetColumns(std::move(columns));
}

void TContractFinancialPage::fillMatrix() {
  // A row per month, a money field per field the database named, in its
  // order.
  TADOStoredProc &cells = *ContractFinancialMatrixSP;
  // The cells are walked twice. This pass only gathers the distinct field names, because the
  // table's fields must be declared before it is opened and filled.
  QStringList fields;
  for (cells.First(); !cells.Eof(); cells.Next()) {
    const QString name = cells.FieldByName(u"FieldName").AsString();
    if (!fields.contains(name))
      fields << name;
  }
  // The former matrix may have had other fields, so the definitions are emptied before the new
  // ones are added.
  FinancialMatrix->Close();
  FinancialMatrix->FieldDefs.clear();
  FinancialMatrix->AddField(S("Year"), TFieldType::ftInteger);
  FinancialMatrix->AddField(S("Month"), TFieldType::ftInteger);
  FinancialMatrix->AddField(S("ChargeMonthDesc"), TFieldType::ftString, 20);
  for (const QString &name : fields)
    FinancialMatrix->AddField(name, TFieldType::ftCurrency);
  FinancialMatrix->Open();
  // No row has been started while this is -1.
  int month = -1;
  for (cells.First(); !cells.Eof(); cells.Next()) {
    const int cellMonth = cells.FieldByName(u"Month").AsInteger();
    // A change of month ends one row and starts the next, so a month's cells have to arrive
    // together. For example, cells for month 7 Budget, 7 Actual and 8 Budget make two rows, the
    // first posted when the 8 is met. The year is not compared, only the month.
    if (cellMonth != month) {
      if (month != -1)
        FinancialMatrix->Post();
      FinancialMatrix->Append();
      FinancialMatrix->FieldByName(u"Year").SetValue(cells.FieldByName(u"Year").AsInteger());
      FinancialMatrix->FieldByName(u"Month").SetValue(cellMonth);
      FinancialMatrix->FieldByName(u"ChargeMonthDesc").SetValue(cells.FieldByName(u"ChargeMonthDesc").AsString());
      month = cellMonth;
    }
    FinancialMatrix->FieldByName(cells.FieldByName(u"FieldName").AsString())
        .SetValue(cells.FieldByName(u"Value").Value());
  }
  // The loop posts a row only when another month follows, so the last one is posted here. With no
  // cells at all there is nothing to post.
  if (month != -1)
    FinancialMatrix->Post();
  FinancialMatrix->First();
}
