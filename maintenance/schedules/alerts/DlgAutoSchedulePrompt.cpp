/*
 * Shows alerts of several kinds, each on a tab with a tickable grid, and has the server make jobs
 * for the ticked rows. The constructor builds a stored procedure, a memory table and a page from
 * each entry of kAlertPromptLists. LoadLists opens the procedures and copyRows copies their rows
 * into the tables, where L_Create holds the tick. Schedules arrive in pages, so scrolling leads
 * through TAlertPromptTable back to copyRows, while countLater asks for the total. OkClicked reads
 * the ticks from the tables, sending schedules in batches and other alerts one by one.
 */
#include "DlgAutoSchedulePrompt.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DataSet.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "DataSetModel.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "SQLini.h"
#include "Utf8.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <iterator>
#include <tuple>
#include <vector>

using namespace FormBuilder;

namespace {

// A field of a list: its name in the dialog's table and in the server's list.
struct TAlertPromptField {
  const char16_t *Name;
  TFieldType Type;
  int Size = 0;
  // Set where the two names differ: the contract's Category, for instance, is filled from the
  // server's ContractCategoryDesc.
  const char16_t *Listed = nullptr; // none: the same name
};

// Field has to name one of the same list's Fields, since the grid shows the table built from them.
struct TAlertPromptColumn {
  const char16_t *Field;
  const char *Caption;
  int Width;
};

struct TAlertPromptList {
  // The stem from which AlertPromptName forms the object names by adding a suffix.
  const char *Name; // "Schedule": ScheduleSP, ScheduleMemTbl, ScheduleGrid, ScheduleTS
  const char *Caption;
  const char *Procedure;
  std::vector<TAlertPromptField> Fields;
  std::vector<TAlertPromptColumn> Columns;
  const char16_t *Fills; // the long text whose column takes the room the others leave
};

using F = TFieldType;

// Indexed by TAlertList and by tab number alike, so the order of the entries matters, and kFlags
// in showActiveKinds has to follow it. Fields without a column, such as CompanyInsuranceID,
// AlertTypeID or ScheduleDate, are there for OkClicked to read. Each caption ends in an open
// bracket, which updateCaption closes after the count.
const TAlertPromptList kAlertPromptLists[TAutoSchedulePromptDlg::ListCount] = {
    {"Schedule", "Schedules (", "Alert_Schedules",
     {{u"ScheduleID", F::ftInteger}, {u"ScheduleDate", F::ftDateTime}, {u"ScheduleDesc", F::ftString, 50},
      {u"ScheduleDateShort", F::ftString, 20}, {u"AssetSystemDesc", F::ftString, 100},
      {u"CompanyName", F::ftString, 100}, {u"SiteName", F::ftString, 200}},
     {{u"ScheduleID", "ID", 50}, {u"ScheduleDesc", "Description", 200}, {u"SiteName", "Site", 140},
      {u"AssetSystemDesc", "System", 100}, {u"CompanyName", "Supplier", 140}, {u"ScheduleDateShort", "Date", 70}},
     u"ScheduleDesc"},
    {"Insurance", "Insurance (", "Alert_Insurance",
     {{u"CompanyInsuranceID", F::ftLargeint}, {u"CompanyName", F::ftString, 100}, {u"InsuranceType", F::ftString, 50},
      {u"EndDate", F::ftDateTime}, {u"PolicyNo", F::ftString, 50}},
     {{u"CompanyName", "Company", 200}, {u"InsuranceType", "Type", 140}, {u"EndDate", "Expiry Date", 90},
      {u"PolicyNo", "Policy No", 100}},
     u"CompanyName"},
    {"Lease", "Lease (", "Alert_Lease",
     {{u"AlertTypeID", F::ftInteger}, {u"AlertLinkID", F::ftLargeint}, {u"AlertTypeDesc", F::ftString, 50},
      {u"JobDesc", F::ftString, 8000}, {u"SiteName", F::ftString, 200}, {u"TenancyName", F::ftString, 200},
      {u"AlertDate", F::ftDateTime}},
     {{u"AlertLinkID", "ID", 50}, {u"JobDesc", "Description", 220}, {u"AlertTypeDesc", "Type", 120},
      {u"SiteName", "Site", 140}, {u"TenancyName", "Tenancy", 120}, {u"AlertDate", "Date", 90}},
     u"JobDesc"},
    {"Contract", "Contract (", "Alert_Contract",
     {{u"ContractID", F::ftInteger}, {u"ContractDescription", F::ftString, 200}, {u"CompanyName", F::ftString, 100},
      {u"ContractType", F::ftString, 50}, {u"ContractTypeDesc", F::ftString, 50},
      {u"Category", F::ftString, 50, u"ContractCategoryDesc"}, {u"Controller", F::ftString, 100},
      {u"FinishDate", F::ftDateTime}},
     {{u"ContractID", "ID", 50}, {u"CompanyName", "Company", 140}, {u"ContractDescription", "Description", 200},
      {u"ContractTypeDesc", "Type", 100}, {u"FinishDate", "Expires", 90}, {u"ContractType", "Rate Type", 90},
      {u"Category", "Category", 100}, {u"Controller", "Controller", 120}},
     u"ContractDescription"},
    {"Asset", "Asset (", "Alert_Asset",
     {{u"AlertTypeID", F::ftInteger}, {u"AssetID", F::ftLargeint}, {u"AlertTypeDesc", F::ftString, 50},
      {u"AssetNo", F::ftString, 50}, {u"AssetName", F::ftString, 200}, {u"AlertDate", F::ftDateTime}},
     {{u"AssetID", "ID", 50}, {u"AssetNo", "No", 80}, {u"AssetName", "Name", 200}, {u"AlertTypeDesc", "Type", 120},
      {u"AlertDate", "Date", 90}},
     u"AssetName"},
    {"Training", "Training (", "Alert_Training",
     {{u"CompanyContactTrainingID", F::ftInteger}, {u"CompanyName", F::ftString, 100}, {u"Contact", F::ftString, 100},
      {u"TrainingDesc", F::ftString, 50}, {u"TrainingDate", F::ftDateTime}, {u"TrainingRepeat", F::ftString, 50}},
     {{u"CompanyName", "Company", 160}, {u"Contact", "Contact", 140}, {u"TrainingDate", "Date", 90},
      {u"TrainingDesc", "Description", 160}, {u"TrainingRepeat", "Repeat", 80}},
     u"TrainingDesc"},
    {"Booking", "Booking (", "Alert_Booking",
     {{u"AlertTypeID", F::ftInteger}, {u"AlertLinkID", F::ftLargeint}, {u"JobDesc", F::ftString, 8000},
      {u"AlertDate", F::ftDateTime}},
     {{u"AlertLinkID", "ID", 50}, {u"JobDesc", "Description", 300}, {u"AlertDate", "Date", 90}},
     u"JobDesc"},
    {"Authorisation", "Authorisation (", "Alert_Authorisation",
     {{u"CompanyContactAuthorisationID", F::ftInteger}, {u"CompanyName", F::ftString, 100},
      {u"FirstName", F::ftString, 50}, {u"LastName", F::ftString, 50}, {u"DateExpired", F::ftDateTime},
      {u"RefNo", F::ftString, 50}, {u"AuthorisationType", F::ftString, 50, u"AuthorisationTypeDesc"}},
     {{u"CompanyName", "Company", 160}, {u"FirstName", "First Name", 100}, {u"LastName", "Last Name", 100},
      {u"AuthorisationType", "Authorisation Type", 130}, {u"DateExpired", "Expired", 90}, {u"RefNo", "Ref No", 90}},
     u"CompanyName"},
    {"Survey", "Survey (", "Alert_Survey",
     {{u"SurveyScheduleLocationID", F::ftInteger, 0, u"AlertLinkID"}, {u"ScheduleDesc", F::ftString, 50},
      {u"Survey", F::ftString, 100, u"SurveyName"}, {u"SiteName", F::ftString, 200},
      {u"Date", F::ftDateTime, 0, u"AlertDate"}},
     {{u"ScheduleDesc", "Schedule", 180}, {u"Survey", "Survey", 160}, {u"SiteName", "Site", 140},
      {u"Date", "Date", 90}},
     u"ScheduleDesc"},
    {"SafetyDataSheet", "Safety Data Sheet (", "Alert_SafetyDataSheet",
     {{u"SafetyDataSheetAssessmentID", F::ftInteger}, {u"Description", F::ftString, 200},
      {u"Category", F::ftString, 50, u"CategoryDesc"}, {u"Risk", F::ftString, 50, u"RiskDesc"},
      {u"EndDate", F::ftDateTime, 0, u"AlertDate"}},
     {{u"SafetyDataSheetAssessmentID", "ID", 50}, {u"Description", "Safety Data Sheet", 220},
      {u"Category", "Category", 100}, {u"Risk", "Risk", 80}, {u"EndDate", "Date", 90}},
     u"Description"},
};

// The job calls of lease and booking alerts by their type; the key is the
// alert's AlertLinkID.
struct TAlertPromptTypeCall {
  int Type;
  const char *Procedure;
  // The name of the procedure's parameter, which differs by type although the value is AlertLinkID
  // each time: type 5 sends it as LeaseOptionID, type 9 as LeaseID.
  const char *Key;
};

const TAlertPromptTypeCall kAlertPromptTypeCalls[] = {
    {4, "Alert_CreateJob_LeaseReview", "LeaseReviewID"},
    {5, "Alert_CreateJob_OptionExpire", "LeaseOptionID"},
    {6, "Alert_CreateJob_ExerciseOption", "LeaseOptionID"},
    {7, "Alert_CreateJob_ReminderToExerciseOption", "LeaseOptionID"},
    {8, "Alert_CreateJob_RolloverSecurity", "LeaseSecurityID"},
    {9, "Alert_CreateJob_RequestCertificate", "LeaseID"},
    {10, "Alert_CreateJob_AttachCertificate", "LeaseID"},
    {11, "Alert_CreateJob_NegotiateLease", "LeaseOptionID"},
    {13, "Alert_CreateJob_LeaseTask", "LeaseTaskID"},
    {17, "Alert_CreateJob_LeaseFee", "LeaseID"},
    {18, "Alert_CreateJob_ReviewFee", "LeaseReviewID"},
    {19, "Alert_CreateJob_RenewalFee", "LeaseOptionID"},
    {20, "Alert_CreateJob_Booking", "BookingResourceID"},
    {21, "Alert_CreateJob_BookingSetup", "BookingResourceID"},
    {22, "Alert_CreateJob_BookingService", "BookingResourceID"},
};

// Types from 20 up belong to bookings and lower ones to leases, and a type asked for under the
// wrong kind finds nothing. Type 8 with booking false gives the LeaseSecurityID call; type 20 with
// booking false gives null, as does a type missing from the table, such as 12. Callers take null
// to mean that the alert makes no job.
const TAlertPromptTypeCall *AlertPromptTypeCall(int type, bool booking) {
  for (const TAlertPromptTypeCall &call : kAlertPromptTypeCalls)
    if (call.Type == type && (call.Type >= 20) == booking)
      return &call;
  return nullptr;
}

QString AlertPromptName(const char *stem, const char *suffix) { return QString::fromLatin1(stem) + QLatin1String(suffix); }

// The dialog's copy of a list the server reads in pages: scrolling to its
// end asks for the next page, which is copied in below the rows shown.
class TAlertPromptTable : public TMemTable {
public:
  using TMemTable::TMemTable;
  // Both functions are set for the schedule list only. In the other tables they stay empty, so
  // CanFetchMore is false and FetchMore does nothing.
  std::function<bool()> More;
  std::function<void()> ReadMore;
  bool CanFetchMore() const override { return More && More(); }
  void FetchMore() override {
    if (CanFetchMore() && ReadMore)
      ReadMore();
  }
};

} // namespace

TAutoSchedulePromptDlg::TAutoSchedulePromptDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TAutoSchedulePromptDlg"));
  setWindowTitle(tr("Alerts"));
  // Wide enough for the widest list's columns on a common screen; a small
  // screen fits the dialog to itself.
  resize(1100, 520);
  AlertPageControl = new QTabWidget(Body());
  AlertPageControl->setObjectName(S("AlertPageControl"));
  // The loop number serves as index into every array and as tab number, so pages must be added in
  // this order. The lambdas capture it by value, because they run long after the loop has ended.
  for (int list = 0; list < ListCount; ++list) {
    const TAlertPromptList &decl = kAlertPromptLists[list];
    ListSPs[list] = NewStoredProc(this, AlertPromptName(decl.Name, "SP").toLatin1().constData(), decl.Procedure,
                                  MainDM->ADOConnection);
    auto *table = new TAlertPromptTable(this);
    MemTbls[list] = table;
    if (list == alSchedule) {
      // A server may hold hundreds of thousands of schedule months: the
      // first page shows at once, the rest as the grid scrolls.
      ListSPs[list]->SetPageSize(SchedulePageSize);
      TADOStoredProc *source = ListSPs[list];
      table->More = [source] { return source->CanFetchMore(); };
      table->ReadMore = [this, list] {
        TADOStoredProc &pages = *ListSPs[list];
        // The rows already copied are the first ones of the source, so its count before the fetch
        // is where copying goes on: with 200 rows before and 400 after, copyRows starts at row
        // 200, counting from 0.
        const int before = pages.RecordCount();
        pages.FetchMore();
        copyRows(list, before);
        updateCaption(list);
      };
    }
    table->setObjectName(AlertPromptName(decl.Name, "MemTbl"));
    for (const TAlertPromptField &field : decl.Fields)
      table->AddField(QString::fromUtf16(field.Name), field.Type, field.Size);
    // The tick is the dialog's own field and not one of decl.Fields, so copyRows neither looks for
    // it in the server's list nor makes it read-only.
    table->AddField(S("L_Create"), F::ftBoolean);
    table->Open();
    // The alerts' dates are days: no midnight beside them.
    for (const TAlertPromptField &field : decl.Fields)
      if (field.Type == F::ftDateTime)
        table->FieldByName(field.Name).DatesOnly = true;

    QWidget *page = Pages[list] = new QWidget;
    page->setObjectName(AlertPromptName(decl.Name, "TS"));
    std::vector<TGridColumn> columns;
    for (const TAlertPromptColumn &column : decl.Columns)
      columns.push_back({QString::fromUtf16(column.Field), column.Width, QString::fromLatin1(column.Caption)});
    columns.push_back({S("L_Create"), 50, S("Create")});
    TGridLink *link = nullptr;
    QTableView *grid = Grids[list] =
        Parts().Grid({.Name = AlertPromptName(decl.Name, "Grid"), .DataSet = table, .Columns = columns}, &link);
    // The whole grid is opened for editing; what keeps the user to the tick column is the ReadOnly
    // that copyRows leaves on the other fields.
    link->Model()->SetEditable(true);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->setParent(page);
    QCheckBox *all = CheckAllCBs[list] = new QCheckBox(tr("Check All"), page);
    all->setObjectName(AlertPromptName(decl.Name, "CheckAllCB"));
    connect(all, &QCheckBox::toggled, this, [this, list](bool checked) { checkAll(list, checked); });
    Column{Row{all, st}, grid}.AttachTo(page);
    AlertPageControl->addTab(page, QString::fromLatin1(decl.Caption) + S("0)"));
  }
  ShowAtStartupCB = new QCheckBox(tr("Show at startup"), Body());
  ShowAtStartupCB->setObjectName(S("ShowAtStartupCB"));
  RefreshBtn = new QPushButton(tr("Refresh"), Body());
  RefreshBtn->setObjectName(S("cxButton1"));
  connect(RefreshBtn, &QPushButton::clicked, this, [this] { Refresh(); });
  Column{AlertPageControl, Row{ShowAtStartupCB, st, RefreshBtn}}.AttachTo(Body());
  // OK makes the jobs of the alerts ticked: the right of the main window's
  // command.
  DeclareEnabling(this, S("TMainFrm"),
                  {{.Target = TemplateOkBtn, .Rights = {S("OpenOutstandingSchedulesAction")}}});

  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  ShowAtStartupCB->setChecked(MainDM->IniFile->ReadBool(S("AutoSchedule"), S("ShowOnStartup"), false, false));
  // Needs the tables, grids, check boxes and tabs made above, since it fills or resets each of
  // them.
  LoadLists();
  showActiveKinds();
}

// Used for the first filling and by Refresh, so whatever an earlier round left behind is reset for
// each list: rows, count, Check All and caption.
void TAutoSchedulePromptDlg::LoadLists() {
  // Makes the counts still waiting from an earlier round out of date; countLater compares its own
  // number with this one.
  ++m_countRound;
  for (int list = 0; list < ListCount; ++list) {
    TADOStoredProc &source = *ListSPs[list];
    TMemTable &table = *MemTbls[list];
    source.Close();
    source.Open();
    // -1 stands for a total not known, which is different from a true count of 0.
    m_counts[list] = -1;
    table.DisableControls();
    table.EmptyTable();
    copyRows(list, 0);
    // A list that fitted into its first page needs no call for the total, as its rows can simply
    // be counted.
    if (source.PageSize() > 0 && source.CanFetchMore())
      countLater(list);
    table.First();
    table.EnableControls();
    // Unticking the box would otherwise emit toggled and send checkAll through all the rows just
    // copied, which are unticked already.
    CheckAllCBs[list]->blockSignals(true);
    CheckAllCBs[list]->setChecked(false);
    CheckAllCBs[list]->blockSignals(false);
    updateCaption(list);
    // Comes after the rows are in and the controls are enabled again, because the widths are taken
    // from the texts.
    fitColumns(list);
  }
}

// A timer of zero runs once control is back in the event loop, so the count does not hold up the
// loading of the lists. The timer is tied to the dialog and does not fire after the dialog is
// destroyed. The procedure called is the schedules' own, so this suits no other list.
void TAutoSchedulePromptDlg::countLater(int list) {
  QTimer::singleShot(0, this, [this, list, round = m_countRound] {
    // The round was copied when the timer was set. If LoadLists has run since, the total would
    // belong to rows already replaced, and the newer round has asked for its own if it needs one.
    if (round != m_countRound)
      return;
    RunGuarded(this, [&] {
      m_counts[list] = Call(*MainDM->ADOConnection, S("Alert_Schedules_Count")).Value(S("AlertCount")).toInt();
    });
    // If no total came back, m_counts is still -1 and the caption goes on showing the rows read so
    // far.
    updateCaption(list);
  });
}

// Appends the source rows from index from to the end. LoadLists passes 0 after emptying the table,
// and the paging function passes the number of rows it had before the fetch; a lower number would
// copy rows twice.
void TAutoSchedulePromptDlg::copyRows(int list, int from) {
  const TAlertPromptList &decl = kAlertPromptLists[list];
  TADOStoredProc &source = *ListSPs[list];
  TMemTable &table = *MemTbls[list];
  const int at = table.RecNo();
  // The grid hears of the rows once, after they are all in: a grid told
  // of each new row as it is appended would take it for the user's.
  table.DisableControls();
  const auto shown = qScopeGuard([&table] { table.EnableControls(); });
  // The previous run left these fields read-only, which has to be lifted before values can be set.
  for (const TAlertPromptField &field : decl.Fields)
    table.FieldByName(field.Name).ReadOnly = false;
  std::vector<int> columns;
  // The source columns are looked up by name once, not again for each row. Their order is that of
  // decl.Fields, so position k means the same field in both.
  for (const TAlertPromptField &field : decl.Fields)
    columns.push_back(source.FieldByName(field.Listed ? field.Listed : field.Name).Index());
  for (int row = from; row < source.RecordCount(); ++row) {
    table.Append();
    for (size_t k = 0; k < decl.Fields.size(); ++k)
      table.FieldByName(decl.Fields[k].Name).SetValue(source.ValueAt(row, columns[k]));
    // Rows start without a tick, including those read in later while scrolling.
    table.FieldByName(u"L_Create").SetValue(false);
    table.Post();
  }
  // Only the tick is the user's to change.
  for (const TAlertPromptField &field : decl.Fields)
    table.FieldByName(field.Name).ReadOnly = true;
  // Rows read on as the grid scrolls leave the current row where it was.
  if (from > 0 && at > 0)
    table.SetRecNo(at);
}

void TAutoSchedulePromptDlg::updateCaption(int list) {
  // Until the server's count arrives, the rows read so far, "+" while more
  // are to be read.
  const bool known = m_counts[list] >= 0 || !ListSPs[list]->CanFetchMore();
  const int count = m_counts[list] >= 0 ? m_counts[list] : MemTbls[list]->RecordCount();
  AlertPageControl->setTabText(list, QString::fromLatin1(kAlertPromptLists[list].Caption) + QString::number(count) +
                                         (known ? S(")") : S("+)")));
}

void TAutoSchedulePromptDlg::fitColumns(int list) {
  // Every column as wide as its caption and texts; the long text takes the
  // room they leave, so the ticks stay in sight.
  QTableView *grid = Grids[list];
  QHeaderView *header = grid->horizontalHeader();
  const auto *model = qobject_cast<const TDataSetModel *>(grid->model());
  // -1 when the model is not a TDataSetModel; no column stretches then.
  const int fills = model ? model->ColumnOf(QString::fromUtf16(kAlertPromptLists[list].Fills)) : -1;
  for (int column = 0; column < header->count(); ++column)
    header->setSectionResizeMode(column, column == fills ? QHeaderView::Stretch : QHeaderView::Interactive);
  grid->resizeColumnsToContents();
}

void TAutoSchedulePromptDlg::showActiveKinds() {
  // The option's bits are the server's: it says which kinds are active.
  QString state = MainDM->GetProgramSetting(S("AlertState")).trimmed();
  // Without a stored setting the state sent is 0. Text that is not a number also becomes 0 through
  // toInt.
  if (state.isEmpty())
    state = S("0");
  const TProcCall flags = Call(*MainDM->ADOConnection, S("sa_AppSetting_GetAlertState"), {{S("AlertState"), state.toInt()}});
  // The names of the procedure's results, in the order of the lists, because the same index picks
  // both the flag and the tab.
  static const char16_t *const kFlags[ListCount] = {u"Schedule", u"Insurance", u"Lease",   u"Contract", u"Asset",
                                                    u"Training", u"Booking",   u"Authorisation", u"Survey",
                                                    u"SafetyDataSheet"};
  int first = -1;
  for (int list = 0; list < ListCount; ++list) {
    const bool active = flags.Value(QString::fromUtf16(kFlags[list])).toBool();
    AlertPageControl->setTabVisible(list, active);
    if (active && first < 0)
      first = list;
  }
  // The first active tab is brought to the front. When no kind is active, first stays -1 and the
  // current tab is not changed.
  if (first >= 0)
    AlertPageControl->setCurrentIndex(first);
}

// Writes the tick into every row the table holds at this moment. For schedules these are the pages
// copied so far, and rows that copyRows adds later come in unticked.
void TAutoSchedulePromptDlg::checkAll(int list, bool checked) {
  TMemTable &table = *MemTbls[list];
  // A tick still being edited is ended first, so that the walk starts from a settled row.
  table.CheckBrowseMode();
  const int at = table.RecNo();
  table.DisableControls();
  for (table.First(); !table.Eof(); table.Next()) {
    table.Edit();
    table.FieldByName(u"L_Create").SetValue(checked);
    table.Post();
  }
  // The walk ends behind the last row, so the user's row is made current again; in an empty table
  // there is none to return to.
  if (at > 0)
    table.SetRecNo(at);
  table.EnableControls();
}

void TAutoSchedulePromptDlg::Refresh() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  // Stays null unless the call fails, and that null is what later selects the message of success.
  QString failure;
  try {
    Call(*MainDM->ADOConnection, S("Alert_GenerateList_All"));
  } catch (const std::exception &error) {
    failure = ErrorText(error);
  }
  // The lists are read again either way: what the server has now.
  RunGuarded(this, [this] { LoadLists(); });
  // Override cursors form a stack, so this one must come off exactly once. It is removed by hand
  // here, so that the message does not appear under a wait cursor, and the guard, meant for an
  // early exit, is dismissed.
  cursor.dismiss();
  QApplication::restoreOverrideCursor();
  if (failure.isNull())
    MessageDlg(tr("Alerts executed successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  else
    MessageDlg(tr("Execute alerts failed. ") + failure, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
}

namespace {

// The jobs of the schedule months ticked, made by the server a batch of
// schedules at a time, each batch committed by itself: a few calls for
// thousands of months. A month that has its job already, or in which the
// schedule plans no work, is left as it is. A batch's months lie within a
// period of under two years.
void CreateTickedScheduleJobs(TADOConnection &connection, std::vector<std::pair<qint64, QDate>> ticked) {
  constexpr int kSchedulesABatch = 250;
  // Sorted by month first, so that each period is one unbroken run of entries and its first entry
  // holds the earliest month.
  std::sort(ticked.begin(), ticked.end(),
            [](const auto &a, const auto &b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
  for (auto period = ticked.begin(); period != ticked.end();) {
    // A copy, because the sort by schedule below moves other entries into this place.
    const QDate first = period->second;
    // The period ends before the same month two years on: starting in March, it takes in months up
    // to February two years later, 24 at most.
    const auto end = std::find_if(period, ticked.end(), [&first](const auto &t) { return t.second >= first.addYears(2); });
    // Taken while the entries are still in month order, when the entry before end is the latest.
    const QDate last = std::prev(end)->second;
    // Sorted again, by schedule and then month, within the period only. This brings a schedule's
    // months together and leaves the later periods in month order.
    std::sort(period, end);
    for (auto batch = period; batch != end;) {
      QStringList ids, months;
      int schedules = 0;
      auto next = batch;
      // The limit counts different schedules, not entries. Once 250 are reached, further months of
      // the last schedule are still taken, so a schedule is not split between two batches of a
      // period. The first entry always passes, as schedules is still 0, so the loop moves on and
      // prev is not asked for an entry before the batch.
      for (; next != end && (schedules < kSchedulesABatch || next->first == std::prev(next)->first); ++next) {
        if (next == batch || next->first != std::prev(next)->first)
          ++schedules;
        // One id for each month, so the two lists have equal length and belong together by
        // position: schedule 12 with two months and 15 with one give the ids 12, 12, 15.
        ids << QString::number(next->first);
        months << next->second.toString(Qt::ISODate);
      }
      // An exception here leaves the function, and the batches after it are not sent. With nothing
      // ticked the outer loop does not run and no call is made.
      Call(connection, S("Schedule_CreateJobs"),
           {{S("FromDate"), first},
            {S("ToDate"), last},
            {S("BatchSize"), kSchedulesABatch},
            {S("ScheduleIDs"), S("{%1}").arg(ids.join(u','))},
            {S("ScheduleMonths"), S("{%1}").arg(months.join(u','))}});
      batch = next;
    }
    period = end;
  }
}

} // namespace

// Makes the jobs kind by kind, collects what fails and then closes the dialog with accept, whether
// or not something failed. Errors of one row do not stop the rows after it.
void TAutoSchedulePromptDlg::OkClicked() {
  // The order the jobs are made in, kind by kind.
  static const TAlertList kOrder[] = {alSchedule, alInsurance,   alAsset, alTraining, alAuthorisation,
                                      alContract, alLease,       alBooking, alSurvey, alSafetyDataSheet};
  TADOConnection &connection = *MainDM->ADOConnection;
  QStringList failures;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  for (const TAlertList list : kOrder) {
    TMemTable &table = *MemTbls[list];
    // Ends an edit still open, so that the tick set last is in the row when it is read below.
    table.CheckBrowseMode();
    // Reads by row number, counted from 0, without moving the table's current row.
    const auto value = [&table](int row, const char16_t *field) {
      return table.ValueAt(row, table.FieldByName(field).Index());
    };
    if (list == alSchedule) {
      std::vector<std::pair<qint64, QDate>> ticked;
      for (int row = 0; row < table.RecordCount(); ++row)
        if (value(row, u"L_Create").toBool()) {
          const QDate date = value(row, u"ScheduleDate").toDate();
          // The server is given months, so the day is brought to the first: an alert for the 17th
          // is sent as the 1st of its month.
          ticked.emplace_back(value(row, u"ScheduleID").toLongLong(), QDate(date.year(), date.month(), 1));
        }
      try {
        CreateTickedScheduleJobs(connection, std::move(ticked));
      } catch (const std::exception &error) {
        // Schedules fail as a whole under a single entry, unlike the other kinds, which add one
        // for each row.
        failures << S("%1: %2").arg(tr("Schedules"), ErrorText(error));
      }
      continue;
    }
    for (int row = 0; row < table.RecordCount(); ++row) {
      if (!value(row, u"L_Create").toBool())
        continue;
      QString item;
      try {
        switch (list) {
        // Not reached, since schedules were dealt with before this loop; it is listed because the
        // switch names each kind.
        case alSchedule:
          break;
        case alInsurance:
          // Set before the call in each case, so that the catch below can name the alert that
          // failed.
          item = tr("Insurance policy %1").arg(value(row, u"PolicyNo").toString());
          Call(connection, S("Alert_CreateJob_Insurance"), {{S("CompanyInsuranceID"), value(row, u"CompanyInsuranceID")}});
          break;
        case alAsset:
          item = tr("Asset %1").arg(value(row, u"AssetNo").toString());
          Call(connection, S("Alert_CreateJob_Asset"),
               {{S("AssetID"), value(row, u"AssetID")}, {S("AlertTypeID"), value(row, u"AlertTypeID")}});
          break;
        case alTraining:
          item = tr("Training of %1").arg(value(row, u"Contact").toString());
          Call(connection, S("Alert_CreateJob_Training"),
               {{S("CompanyContactTrainingID"), value(row, u"CompanyContactTrainingID")}});
          break;
        case alAuthorisation:
          item = tr("Authorisation %1").arg(value(row, u"RefNo").toString());
          Call(connection, S("Alert_CreateJob_Authorisation"),
               {{S("CompanyContactAuthorisationID"), value(row, u"CompanyContactAuthorisationID")}});
          break;
        case alContract:
          item = tr("Contract %1").arg(value(row, u"ContractID").toString());
          Call(connection, S("Alert_CreateJob_Contract"), {{S("ContractID"), value(row, u"ContractID")}});
          break;
        case alLease:
        case alBooking: {
          // Only the types that make a job call anything.
          const TAlertPromptTypeCall *call = AlertPromptTypeCall(value(row, u"AlertTypeID").toInt(), list == alBooking);
          // This leaves the switch and not the row loop: a ticked alert of a type without a call
          // is passed over and not reported.
          if (!call)
            break;
          item = tr("%1 %2").arg(list == alLease ? tr("Lease alert") : tr("Booking alert"),
                                 value(row, u"AlertLinkID").toString());
          Call(connection, QString::fromLatin1(call->Procedure),
               {{QString::fromLatin1(call->Key), value(row, u"AlertLinkID")}});
          break;
        }
        case alSurvey:
          item = tr("Survey %1").arg(value(row, u"Survey").toString());
          Call(connection, S("Alert_CreateJob_Survey"),
               {{S("SurveyScheduleLocationID"), value(row, u"SurveyScheduleLocationID")},
                {S("ScheduleDate"), value(row, u"Date")}});
          break;
        case alSafetyDataSheet:
          item = tr("Safety data sheet %1").arg(value(row, u"Description").toString());
          Call(connection, S("Alert_CreateJob_SafetyDataSheet"),
               {{S("SafetyDataSheetAssessmentID"), value(row, u"SafetyDataSheetAssessmentID")}});
          break;
        }
      } catch (const std::exception &error) {
        // Every item is tried; what failed is told once, at the end.
        failures << S("%1: %2").arg(item, ErrorText(error));
      }
    }
  }
  // The wait cursor is taken off before the message opens, and the guard is dismissed so that it
  // is not taken off twice.
  cursor.dismiss();
  QApplication::restoreOverrideCursor();
  if (!failures.isEmpty())
    MessageDlg(tr("These jobs could not be created:") + S("\r\n\r\n") + failures.join(S("\r\n")),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  accept();
}

void TAutoSchedulePromptDlg::done(int result) {
  // However the dialog closes, the user's choice of showing it at start stays.
  RunGuarded(this, [this] {
    MainDM->IniFile->WriteBool(S("AutoSchedule"), S("ShowOnStartup"), false, ShowAtStartupCB->isChecked());
  });
  // Called after the choice is written and outside the guarded block, with the result passed on
  // unchanged.
  TProjectTemplateMenuBaseDlg::done(result);
}
