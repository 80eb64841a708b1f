/*
 * Lets the user edit CPI settings, their index figures, the conversion factors and an assumed
 * percentage, all held in memory until OK. load copies the rows into m_settings, m_index and
 * m_types; the grids are drawn from these lists and the edit handlers write back to them. Rows of
 * the settings and factor grids match list positions, while an index row is found by setting and
 * review type. m_filling keeps the dialog's own writes to cells from being taken as edits. save
 * sends the changes in one transaction.
 */
#include "DlgCPISetting.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>

using namespace FormBuilder;

namespace {

const char *const kDateFormat = "dd/MM/yyyy";

QString MoneyText(const std::optional<TMoney> &value) { return value ? value->ToString() : QString(); }

// Null gives no value, which is not the same as zero: MoneyText shows it as an empty cell, and
// IndexOf refuses to divide by it. A variant that already holds a TMoney is taken as it is; other
// types go through their text.
std::optional<TMoney> MoneyOf(const QVariant &value) {
  if (value.isNull())
    return std::nullopt;
  if (value.userType() == qMetaTypeId<TMoney>())
    return value.value<TMoney>();
  return TMoney::Parse(value.toString());
}

// "0.00;": two places, zero shown empty.
QString PercentText(TMoney percent) {
  if (percent == TMoney())
    return {};
  // Cuts the last two of the decimals that ToString writes, so 2.5000 is shown as 2.50. The digits
  // are cut off, not rounded.
  const QString text = percent.ToString();
  return text.left(text.size() - 2);
}

QTableWidget *Grid(const char *name, const QStringList &heads, QWidget *parent) {
  auto *grid = new QTableWidget(0, int(heads.size()), parent);
  grid->setObjectName(S(name));
  grid->setHorizontalHeaderLabels(heads);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

QTableWidgetItem *Cell(const QString &text, bool editable) {
  auto *item = new QTableWidgetItem(text);
  if (!editable)
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// Runs work under the hourglass cursor, the normal one back whatever happens.
template <class Work> void Hourglass(Work &&work) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  work();
}

} // namespace

TCPISettingDlg::TCPISettingDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("CPISettingDlg"));
  setWindowTitle(S("CPI Setting"));
  TemplateOkBtn->setText(S("&Ok"));
  TemplateCancelBtn->setText(S("&Cancel"));
  resize(700, 480);
  // Reads go through the program's connection; OK's transaction takes a
  // server session of the dialog's own for as long as it lasts.
  CPIConnection = new TsaADOConnection(this);
  CPIConnection->setObjectName(S("CPIConnection"));
  CPIConnection->SetSessionLender(MainDM->FormSessionLender());
  // build must come first, because load writes into the grids and the percentage box.
  build();
  load();
}

// Gives the index to store for a displayed figure: 120 with a factor of 1.5 gives 80. A missing,
// zero or negative factor gives no value, and the callers then keep the index they had.
std::optional<TMoney> TCPISettingDlg::IndexOf(TMoney display, const std::optional<TMoney> &factor) {
  if (!factor || *factor <= TMoney())
    return std::nullopt;
  return display / *factor;
}

// --- layout -------------------------------------------------------------------------------

void TCPISettingDlg::build() {
  PageControl = new QTabWidget(Body());
  PageControl->setObjectName(S("PageControl"));
  const auto button = [this](QPushButton *&b, const char *name, const char *text, std::function<void()> run) {
    b = new QPushButton(S(text), this);
    b->setObjectName(S(name));
    // Keeps Enter in the dialog from pressing one of these buttons, which would add or delete a
    // setting unasked.
    b->setAutoDefault(false);
    // run is captured by value because the click comes long after build and its lambdas are gone.
    connect(b, &QPushButton::clicked, this, [this, run] { RunGuarded(this, run); });
  };
  button(AddCPIBtn, "AddCPIBtn", "Add", [this] { AddSetting(); });
  button(DeleteCPIBtn, "DeleteCPIBtn", "Delete", [this] { DeleteSetting(); });
  button(CalculateReviewChargeBtn, "CalculateReviewChargeBtn", "Calculate Lease Charge",
         [this] { CalculateReviewCharge(); });
  button(CalculateReviewChargeBtn2, "CalculateReviewChargeBtn2", "Calculate Lease Charge",
         [this] { CalculateReviewCharge(); });
  CPISettingGrid = Grid("CPISettingGrid", {S("Change Date")}, this);
  CPIIndexGrid = Grid("CPIIndexGrid", {S("CPI Type"), S("CPI Index")}, this);
  CPIReviewTypeGrid = Grid("CPIReviewTypeGrid", {S("CPI Type"), S("Conversion Factor")}, this);
  connect(CPISettingGrid, &QTableWidget::currentCellChanged, this, [this](int row) { ShowSetting(row); });
  connect(CPISettingGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
    RunGuarded(this, [this, item] { settingEdited(item); });
  });
  connect(CPIIndexGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
    RunGuarded(this, [this, item] { indexEdited(item); });
  });
  connect(CPIReviewTypeGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
    RunGuarded(this, [this, item] { factorEdited(item); });
  });
  CPIPercentEdit = new QLineEdit(this);
  CPIPercentEdit->setObjectName(S("CPIPercentEdit"));
  CPIPercentEdit->setMaxLength(20);
  QWidget *settings = Column{Row{S("CPI Setting"), st, AddCPIBtn, DeleteCPIBtn, CalculateReviewChargeBtn},
                             Row{CPISettingGrid, CPIIndexGrid}, Row{S("Assumed CPI Percentage"), CPIPercentEdit, st}}
                          .Page(S("CPISettingTS"));
  QWidget *factors = Column{Row{S("CPI Conversion Factors"), st, CalculateReviewChargeBtn2}, CPIReviewTypeGrid}
                         .Page(S("ReReferencingTS"));
  PageControl->addTab(settings, S("CPI Setting"));
  PageControl->addTab(factors, S("Re-Referencing"));
  // A widget takes only one layout, so one that Body already has is used and a new one is made
  // only when there is none.
  auto *layout = Body()->layout();
  if (!layout)
    layout = new QVBoxLayout(Body());
  layout->addWidget(PageControl);
}

void TCPISettingDlg::load() {
  TADOConnection &main = *MainDM->ADOConnection;
  const auto rows = [&main](const char *procedure, TProcCall::Inputs inputs = {}) {
    auto list = std::make_unique<TADOStoredProc>();
    list->SetConnection(&main);
    list->SetProcedureName(S(procedure));
    OpenWith(*list, inputs);
    return list;
  };
  // Names are read for all review types, but m_types holds only those from LU_ReviewType_CPI. An
  // index row of another type can therefore still show its name, while typeOf finds nothing for
  // it.
  const auto names = rows("LU_ReviewType_All");
  for (names->First(); !names->Eof(); names->Next())
    m_typeNames.insert(names->FieldByName(u"ReviewTypeID").AsInteger(), names->FieldByName(u"ReviewTypeDesc").AsString());
  const auto types = rows("LU_ReviewType_CPI");
  for (types->First(); !types->Eof(); types->Next())
    m_types.push_back({types->FieldByName(u"ReviewTypeID").AsInteger(), types->FieldByName(u"ReviewTypeDesc").AsString(),
                       MoneyOf(types->FieldByName(u"ConversionFactor").Value())});
  const auto settings = rows("sa_CPISetting_GetAllSetting");
  for (settings->First(); !settings->Eof(); settings->Next()) {
    const qint64 id = settings->FieldByName(u"CPISettingID").AsLargeInt();
    m_settings.push_back({id, settings->FieldByName(u"ChangeDate").AsDate()});
    // One call per setting; each index row carries the setting's key, which ties it to its setting
    // from here on.
    const auto index = rows("sa_CPISettingIndex_ByCPISetting", {{S("CPISettingID"), id}});
    for (index->First(); !index->Eof(); index->Next())
      m_index.push_back({id, index->FieldByName(u"ReviewTypeID").AsInteger(),
                         MoneyOf(index->FieldByName(u"CPIDisplay").Value()),
                         MoneyOf(index->FieldByName(u"CPIIndex").Value())});
  }
  const auto options = rows("Plendrik_Details");
  // Kept as loaded so that save can tell whether the user changed it. A null percentage counts as
  // zero and leaves the box empty.
  m_assumedPercent = MoneyOf(options->FieldByName(u"CPIPercent").Value()).value_or(TMoney());
  CPIPercentEdit->setText(PercentText(m_assumedPercent));
  CPIChanged = false;
  fillSettings();
  fillTypes();
}

void TCPISettingDlg::fillSettings() {
  m_filling = true;
  const auto done = qScopeGuard([this] { m_filling = false; });
  CPISettingGrid->setRowCount(int(m_settings.size()));
  for (int row = 0; row < int(m_settings.size()); ++row)
    CPISettingGrid->setItem(row, 0, Cell(m_settings[size_t(row)].ChangeDate.toString(S(kDateFormat)), true));
  if (!m_settings.empty() && CPISettingGrid->currentRow() < 0)
    CPISettingGrid->setCurrentCell(0, 0);
  // Called directly as well, because the grid signals only when the current cell changes. With the
  // same row still current, or no rows at all, the index grid would otherwise keep old figures.
  ShowSetting(CPISettingGrid->currentRow());
}

void TCPISettingDlg::fillTypes() {
  m_filling = true;
  const auto done = qScopeGuard([this] { m_filling = false; });
  CPIReviewTypeGrid->setRowCount(int(m_types.size()));
  for (int row = 0; row < int(m_types.size()); ++row) {
    const TCPIType &type = m_types[size_t(row)];
    CPIReviewTypeGrid->setItem(row, 0, Cell(type.Description, false));
    CPIReviewTypeGrid->setItem(row, 1, Cell(MoneyText(type.ConversionFactor), true));
  }
}

void TCPISettingDlg::ShowSetting(int row) {
  // With no valid row the shown setting is 0, and the index grid is left without that setting's
  // figures.
  m_shownSetting = row >= 0 && row < int(m_settings.size()) ? m_settings[size_t(row)].ID : 0;
  // The earlier state is put back rather than false, because fillSettings calls this while it is
  // still filling and must stay guarded afterwards.
  const bool filling = m_filling;
  m_filling = true;
  const auto done = qScopeGuard([this, filling] { m_filling = filling; });
  CPIIndexGrid->setRowCount(0);
  for (const TIndexRow &index : m_index) {
    if (index.SettingID != m_shownSetting)
      continue;
    const int at = CPIIndexGrid->rowCount();
    CPIIndexGrid->insertRow(at);
    auto *type = Cell(m_typeNames.value(index.ReviewTypeID), false);
    // The grid shows only some of m_index, so its row number says nothing about the list position.
    // indexEdited reads the type back from here.
    type->setData(Qt::UserRole, index.ReviewTypeID);
    CPIIndexGrid->setItem(at, 0, type);
    CPIIndexGrid->setItem(at, 1, Cell(MoneyText(index.Display), true));
  }
}

// --- edits -------------------------------------------------------------------------------

TCPISettingDlg::TCPIType *TCPISettingDlg::typeOf(int reviewTypeID) {
  for (TCPIType &type : m_types)
    if (type.ReviewTypeID == reviewTypeID)
      return &type;
  return nullptr;
}

void TCPISettingDlg::settingEdited(QTableWidgetItem *item) {
  if (m_filling || item->row() >= int(m_settings.size()))
    return;
  // The grid's own format is tried first, then ISO: 2024-03-05 is accepted and shown again as
  // 05/03/2024. Text that is neither leaves the date alone, and the cell goes back to the old one.
  QDate date = QDate::fromString(item->text().trimmed(), S(kDateFormat));
  if (!date.isValid())
    date = QDate::fromString(item->text().trimmed(), Qt::ISODate);
  TSetting &setting = m_settings[size_t(item->row())];
  if (date.isValid()) {
    setting.ChangeDate = date;
    setting.Changed = true;
    CPIChanged = true;
  }
  // setText raises itemChanged again; without the flag this handler would call itself for its own
  // text.
  m_filling = true;
  item->setText(setting.ChangeDate.toString(S(kDateFormat)));
  m_filling = false;
}

// A figure entered: the stored index follows by the type's factor; the
// setting's other figures stay.
void TCPISettingDlg::indexEdited(QTableWidgetItem *item) {
  if (m_filling || item->column() != 1)
    return;
  const int type = CPIIndexGrid->item(item->row(), 0)->data(Qt::UserRole).toInt();
  for (TIndexRow &index : m_index) {
    if (index.SettingID != m_shownSetting || index.ReviewTypeID != type)
      continue;
    const std::optional<TMoney> display = TMoney::Parse(item->text().trimmed());
    if (display) {
      index.Display = display;
      index.Changed = true;
      CPIChanged = true;
      const TCPIType *cpi = typeOf(type);
      // With no usable factor the stored index stays as it was, though the new display figure is
      // kept.
      if (const std::optional<TMoney> stored = IndexOf(*display, cpi ? cpi->ConversionFactor : std::nullopt))
        index.Index = stored;
      // The distance from the start of m_types is the row in the factor grid, as fillTypes writes
      // one row per element: the third type is row 2.
      if (cpi)
        CPIReviewTypeGrid->setCurrentCell(int(cpi - m_types.data()), 1);
    }
    m_filling = true;
    item->setText(MoneyText(index.Display));
    m_filling = false;
    return;
  }
}

// A factor changed: every stored index of its type is re-referenced.
void TCPISettingDlg::factorEdited(QTableWidgetItem *item) {
  if (m_filling || item->column() != 1 || item->row() >= int(m_types.size()))
    return;
  TCPIType &type = m_types[size_t(item->row())];
  const std::optional<TMoney> factor = TMoney::Parse(item->text().trimmed());
  if (factor) {
    type.ConversionFactor = factor;
    type.Changed = true;
    // These index rows are not marked Changed, so save does not write them one by one on this
    // account; it passes the new factor to the server instead. Rows without a displayed figure are
    // skipped.
    for (TIndexRow &index : m_index)
      if (index.ReviewTypeID == type.ReviewTypeID && index.Display)
        if (const std::optional<TMoney> stored = IndexOf(*index.Display, factor))
          index.Index = stored;
  }
  m_filling = true;
  item->setText(MoneyText(type.ConversionFactor));
  m_filling = false;
}

void TCPISettingDlg::AddSetting() {
  // Keyed for the dialog until OK has the server take its key.
  const qint64 id = --m_lastNewID;
  m_settings.push_back({id, QDate::currentDate(), true, true});
  // Each CPI type gets a zero row, or the index grid would offer nothing to edit. The rows start
  // unmarked, so save writes only the figures the user then enters.
  for (const TCPIType &type : m_types)
    m_index.push_back({id, type.ReviewTypeID, TMoney(), TMoney(), false});
  CPIChanged = true;
  fillSettings();
  CPISettingGrid->setCurrentCell(int(m_settings.size()) - 1, 0);
}

void TCPISettingDlg::DeleteSetting() {
  const int row = CPISettingGrid->currentRow();
  if (m_settings.empty() || row < 0 || row >= int(m_settings.size()))
    return;
  if (MessageDlg(S("Are you sure you would like to delete the selected CPI Setting?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  // A copy, since the erase below would leave a reference pointing at another setting. Only
  // settings the server knows go into m_deleted; one added in this dialog simply disappears.
  const TSetting setting = m_settings[size_t(row)];
  if (!setting.New)
    m_deleted.push_back(setting.ID);
  std::erase_if(m_index, [&](const TIndexRow &index) { return index.SettingID == setting.ID; });
  m_settings.erase(m_settings.begin() + row);
  // Clearing the current cell makes fillSettings select the first remaining row and show its
  // figures.
  CPISettingGrid->setCurrentCell(-1, -1);
  fillSettings();
}

void TCPISettingDlg::CalculateReviewCharge() {
  if (MessageDlg(S("Are you sure you would like to calculate all lease review charge?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  // Worked out with what OK writes, in its transaction.
  CalculateAsked = true;
}

// --- OK ------------------------------------------------------------------------------------

void TCPISettingDlg::save() {
  // The dialog's lists and flags are only read here and the new keys are kept in a local map, so
  // after a failure a second OK sends everything again from the same state.
  TADOConnection &db = *CPIConnection;
  db.BeginTrans();
  try {
    for (const qint64 id : m_deleted)
      Call(db, S("sa_CPISetting_Delete"), {{S("CPISettingID"), id}});
    // Maps the dialog's temporary keys to those the server returns from sa_CPISetting_Add.
    // Settings must be written before the index rows, which need these keys.
    QHash<qint64, qint64> keys;
    for (const TSetting &setting : m_settings) {
      if (setting.New) {
        keys.insert(setting.ID, Call(db, S("sa_CPISetting_Add"),
                                     {{S("ChangeDate"), setting.ChangeDate}, {S("CPISettingID"), QVariant()}})
                                    .Out<qint64>(S("CPISettingID")));
      } else if (setting.Changed)
        Call(db, S("sa_CPISetting_Update"), {{S("CPISettingID"), setting.ID}, {S("ChangeDate"), setting.ChangeDate}});
    }
    for (const TCPIType &type : m_types)
      if (type.Changed && type.ConversionFactor)
        Call(db, S("sa_CPISetting_UpdateCPIDisplayIndex"),
             {{S("ReviewTypeID"), type.ReviewTypeID}, {S("ConversionFactor"), QVariant::fromValue(*type.ConversionFactor)}});
    // Keys not in the map stand for themselves: if -3 was added as 57 its figures go to 57, while
    // an existing 12 stays 12. An index that could not be worked out is sent as null.
    for (const TIndexRow &index : m_index)
      if (index.Changed && index.Display)
        Call(db, S("sa_CPISettingIndex_Update"),
             {{S("CPISettingID"), keys.value(index.SettingID, index.SettingID)},
              {S("ReviewTypeID"), index.ReviewTypeID},
              {S("CPIDisplay"), QVariant::fromValue(*index.Display)},
              {S("CPIIndex"), index.Index ? QVariant::fromValue(*index.Index) : QVariant()}});
    const QString percentText = CPIPercentEdit->text().trimmed();
    // An empty box means zero. Other text that does not parse throws inside the transaction, so
    // the calls above are undone too.
    const std::optional<TMoney> percent = percentText.isEmpty() ? TMoney() : TMoney::Parse(percentText);
    if (!percent)
      throw Exception(S("The assumed CPI percentage must be a number."));
    if (*percent != m_assumedPercent)
      Call(db, S("sa_CPISetting_SetAssumedPercent"), {{S("CPIPercent"), QVariant::fromValue(*percent)}});
    // Must stay the last call before the commit, so that it works with the settings, factors,
    // figures and percentage written above.
    if (CPIChanged || CalculateAsked)
      Hourglass([&db] { Call(db, S("sa_CPISetting_CalculateReviewCharge")); });
    db.CommitTrans();
  } catch (...) {
    // Rolls back only a transaction that is still open, then passes the exception on so that
    // OkClicked does not close the dialog.
    if (db.InTransaction())
      db.RollbackTrans();
    throw;
  }
}

// Written all at once or not at all; a refusal leaves the dialog open with
// what was entered.
void TCPISettingDlg::OkClicked() {
  if (RunGuarded(this, [this] { save(); }))
    accept();
}
