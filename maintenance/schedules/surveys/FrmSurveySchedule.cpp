/*
 * Edits a survey schedule: how often it recurs, which surveys it runs at which places, and the
 * jobs made from it. Data sets and actions are declared first, the pages are then built on them,
 * and FormCreate runs once everything is declared. Changes travel through the data sets: a new
 * recurrence value brings showRecurrence, a new place key brings showPlaceNames. The ticked
 * weekdays are stored as one number which only the server packs and unpacks; m_unpacked keeps the
 * answers. SurveyRecurrenceText words the recurrence from plain values and needs no form.
 */
#include "FrmSurveySchedule.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "ColumnDelegates.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "DeclaredEnabling.h"
#include "DropDownKeys.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "LookupComboBox.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "StateRightsTable.h"
#include "Utf8.h"
#include "ValidityRules.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

const QString kSurveyScheduleFormName = QStringLiteral("TSurveyScheduleFrm");
const QString kSurveyScheduleTable = QStringLiteral("SurveySchedule");
const QString kSurveyLocationTable = QStringLiteral("SurveyScheduleLocation");

// Monday comes first, in the order of TSurveyWeekdays and WeekdayCBs, which share its index. The
// names are also the parameter and result names of the server's weekday procedures, so they can't
// be reworded for display alone.
const std::array<const char *, 7> kSurveyWeekdayNames{"Monday",   "Tuesday", "Wednesday", "Thursday",
                                                       "Friday",   "Saturday", "Sunday"};

// dd/mm/yyyy with the system's date separator.
QString SurveyScheduleDate(QDate date) {
  // The separator is the first character of the system's short format that is neither letter nor
  // space: "dd.MM.yyyy" gives a dot, "yyyy-MM-dd" a hyphen. Without one the slash stays.
  const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
  QChar separator = QLatin1Char('/');
  for (QChar c : format)
    if (!c.isLetter() && !c.isSpace()) {
      separator = c;
      break;
    }
  // Only the separator follows the system; the order stays day, month, year.
  return date.toString(QStringLiteral("dd/MM/yyyy")).replace(QLatin1Char('/'), separator);
}

// A cell whose "..." button runs a picker's action while the grid's rows may
// be changed; in browse it is a plain cell.
class TPickerCellDelegate : public QStyledItemDelegate {
public:
  // The editing test is a function because it is asked again at each paint and click, so the
  // delegate needs no word when the form's state changes.
  TPickerCellDelegate(QAction *pick, std::function<bool()> editing, QObject *parent)
      : QStyledItemDelegate(parent), m_pick(pick), m_editing(std::move(editing)) {}

  // Used for both drawing and clicking, so the two can't drift apart. The button is as wide as the
  // cell is high, up to 24. QRect's right edge is the last pixel inside, hence the plus one: in a
  // cell with right edge 199 and height 20 the button covers 180 to 199.
  static QRect ButtonRect(const QRect &cell) {
    const int side = std::min(cell.height(), 24);
    return {cell.right() - side + 1, cell.top(), side, cell.height()};
  }

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    if (!m_editing()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem text = option;
    // The text ends one pixel before the button, so a long name is cut short instead of running
    // beneath it.
    text.rect.setRight(ButtonRect(option.rect).left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    QStyleOptionButton button;
    button.rect = ButtonRect(option.rect);
    button.text = QStringLiteral("...");
    // The button looks disabled whenever the action is, though the cell itself stays as it was.
    button.state = QStyle::State_Raised | (m_pick->isEnabled() ? QStyle::State_Enabled : QStyle::State_None);
    // A view normally hands over its widget; without one the application's style draws the button.
    const QWidget *widget = option.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &button, painter, widget);
  }

  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
    // The press made the row current, so the picker opens on the row clicked.
    if (event->type() == QEvent::MouseButtonRelease && m_editing()) {
      // The event type was tested above, which makes this cast valid.
      const auto *mouse = static_cast<QMouseEvent *>(event);
      if (mouse->button() == Qt::LeftButton && ButtonRect(option.rect).contains(mouse->position().toPoint())) {
        m_pick->trigger();
        // Reports the click as handled, so the base class doesn't act on it as well.
        return true;
      }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }

private:
  QAction *m_pick;
  std::function<bool()> m_editing;
};

} // namespace

// Gives two texts: Caption, which follows the interval box, and Summary, a whole sentence. Weekly
// with interval 2, Monday and Friday ticked and no end date gives "week(s) on" and "Occurs every 2
// week(s) on Monday, Friday".
TSurveyRecurrenceText SurveyRecurrenceText(int recurring, int interval, const TSurveyWeekdays &days, QDate start,
                                           QDate end) {
  const auto every = [interval](const char *unit, const char *single) {
    // An interval of 1 or less takes the plain wording, so an unset interval of 0 reads "Occurs
    // every day" and not "every 0 day(s)".
    return interval > 1 ? S("Occurs every %1 %2").arg(interval).arg(S(unit)) : S(single);
  };
  TSurveyRecurrenceText text;
  // The numbers are those RecurringList offers. 0, no recurrence, has no case here and is worded
  // after the switch.
  switch (recurring) {
  case 1:
    text = {S("day(s)"), every("day(s)", "Occurs every day")};
    break;
  case 2: {
    text = {S("week(s) on"), every("week(s)", "Occurs every week")};
    QStringList ticked;
    for (size_t day = 0; day < days.size(); ++day)
      if (days[day])
        ticked << S(kSurveyWeekdayNames[day]);
    // With no day ticked the sentence stops at the week, without a dangling "on".
    if (!ticked.isEmpty())
      text.Summary += S(" on ") + ticked.join(S(", "));
    break;
  }
  case 3:
    text = {S("month(s)"), every("month(s)", "Occurs every month")};
    break;
  default:
    break;
  }
  // A schedule that doesn't recur is described by its start date alone and its end date is not
  // mentioned. Without a valid start the summary stays empty.
  if (recurring == 0) {
    if (start.isValid())
      text.Summary = S("Occurs on ") + SurveyScheduleDate(start);
  } else if (end.isValid()) {
    text.Summary += S(" until ") + SurveyScheduleDate(end);
  }
  return text;
}

TSurveyScheduleFrm::TSurveyScheduleFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kSurveyScheduleFormName);
  FormCaption = S("Survey Schedules");
  WindowCaption = S("Survey Schedule");
  FormPrimaryField = S("SurveyScheduleID");
  TableName = kSurveyScheduleTable;
  CaptionField = S("ScheduleName");
  ConnectionName = S("Survey Schedule");
  RemembersLastID = true;
  DeletedRecordRefusal = S("Can not edit record. Record has being deleted.");
  // A failed commit leaves the schedule in edit with what was typed; the
  // next Save takes the lock and writes it again.
  KeepsEditAfterFailedCommit = true;
  DeclareActionNoun(S("SurveySchedule"));
  ScheduleConnection = FormConnection;

  // These steps build on one another: declareLocations needs ScheduleSurveySP, the job link needs
  // JobHistorySP, and buildPages places the lists and actions made before it.
  declareData();
  declareLocations();
  OpenJobAction = DeclareLinkAction(
      {.Name = S("OpenJobAction"), .Text = S("Open Job"), .Category = S("JobHistoryGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"),
       .Source = JobHistorySP});
  // Looked at in browse too; the place is taken only in edit.
  SetLocationAction = DeclareAction({.Name = S("SetLocationAction"),
                                     .Text = S("Site..."),
                                     .Run = [this] { SetLocation(); },
                                     .NeedsRecord = true});
  buildPages();
  declareStateRights();
  // Comes after all declarations. If creation failed, the constructor leaves before it touches the
  // pages.
  FormCreate();
  if (CreationFailed())
    return;
  DetailsPageControl->setCurrentWidget(FrequencyTS);
}

TSurveyScheduleFrm::~TSurveyScheduleFrm() = default;

void TSurveyScheduleFrm::declareData() {
  // Declared before the dependent lists below, which take it as their source.
  ScheduleDetailSP = DeclareMainDataSet("ScheduleDetailSP", "SurveySchedule_Details_ByScheduleID");
  ScheduleSurveySP = DeclareRecordDataSet("ScheduleSurveySP", "SurveySchedule_Survey_ByScheduleID");
  JobHistorySP = DeclareRecordDataSet("JobHistorySP", "SurveySchedule_JobHistory_ByScheduleID");
  ListSurveySP = DeclareLookup("ListSurveySP", "Survey_List_All");
  ListClientSP = DeclareLookup("ListClientSP", "Company_List_Client");
  ListSupplierSP = DeclareLookup("ListSupplierSP", "Company_List_SupplierServiceProvider");
  // Inactive ones too, so that a schedule of one still names it; the combo
  // offers active ones only.
  ListSupplierSP->BeforeOpen = [this](TDataSet &) { SetInputs(*ListSupplierSP, {{S("InActive"), true}}); };
  ListControllerSP = DeclareLookup("ListControllerSP", "CompanyContact_ListController");
  LU_ServiceTypeSP = DeclareLookup("LU_ServiceTypeSP", "LU_ServiceType_All");
  // The client's tenants: a new client clears the tenant, and its only
  // tenant is taken.
  ListTenantSP = DeclareDependentList("ListTenantSP", "Company_List_Tenant_ByCompanyID",
                                      {.Source = ScheduleDetailSP,
                                       .SourceField = S("ClientID"),
                                       .Param = S("@CompanyID"),
                                       .FollowsField = true,
                                       .ClearOnChange = {S("CompanyTenantID")},
                                       .FillOnlyCandidate = S("CompanyTenantID"),
                                       .CandidateKey = S("CompanyTenantID")});
  // The accounts of the tenant's segment values.
  ListAccountSP = DeclareDependentList("ListAccountSP", "Account_ListAccount_ByDepartment",
                                       {.Source = ScheduleDetailSP,
                                        .SourceField = S("CompanyTenantID"),
                                        .FollowsField = true});
  // The account procedure also has a department input; it is set to null before each opening, so
  // the tenant alone decides the list.
  ListAccountSP->BeforeOpen = [this](TDataSet &) {
    SetInputs(*ListAccountSP, {{S("CompanyDepartmentID"), QVariant()}});
  };

  // The kinds of recurrence come from this table in memory, not from the server.
  // buildFrequencyPage binds the "Recurring" combo to it.
  RecurringList = new TMemTable(this);
  RecurringList->setObjectName(S("RecurringList"));
  RecurringList->AddField(S("Recurring"), TFieldType::ftInteger);
  RecurringList->AddField(S("RecurringDesc"), TFieldType::ftString, 20);
  RecurringList->Open();
  const char *const kinds[] = {"None", "Daily", "Weekly", "Monthly"};
  // The position in kinds becomes the stored Recurring value, so Weekly is 2. SurveyRecurrenceText
  // and showRecurrence test these numbers; a new kind belongs at the end and needs handling in
  // both.
  for (int kind = 0; kind < 4; ++kind) {
    RecurringList->Append();
    RecurringList->FieldByName(u"Recurring").SetValue(kind);
    RecurringList->FieldByName(u"RecurringDesc").SetValue(S(kinds[kind]));
    RecurringList->Post();
  }
  // A click on a weekday box comes back this way too: WeekdayClicked writes RecurringDay, and
  // showRecurrence then sets the boxes from the stored number.
  DeclareFieldChange({S("Recurring"), S("RecurringDay")}, [this] { showRecurrence(); });
}

void TSurveyScheduleFrm::declareLocations() {
  // The list makes its own add and remove actions, so it has to exist before buildPages puts them
  // on the page and in the grid.
  Locations = new TChildList(Session, ScheduleSurveySP,
                             {.TableName = kSurveyLocationTable,
                              .KeyField = S("SurveyScheduleLocationID"),
                              .ParentField = S("SurveyScheduleID"),
                              .Noun = S("Location"),
                              .NewActionName = S("AddLocationAction"),
                              .DeleteActionName = S("RemoveLocationAction"),
                              .NewText = S("Add"),
                              .DeleteText = S("Remove"),
                              .DeleteQuestion = S("Are you sure you want to delete this record?")});
  AddLocationAction = Locations->NewAction;
  RemoveLocationAction = Locations->DeleteAction;
  // The place names are the server's: shown, never typed.
  ChainEvent(ScheduleSurveySP->AfterOpen, [](TDataSet &rows) {
    for (const char16_t *name : {u"SiteName", u"BuildingName", u"LevelName", u"RoomName"})
      rows.FieldByName(name).ReadOnly = true;
  });
  // Limited to editing: a row that is merely shown keeps the names it was loaded with and costs no
  // call to the server.
  DeclareFieldChange(ScheduleSurveySP,
                     {S("SiteID"), S("SiteBuildingID"), S("SiteBuildingLevelID"), S("SiteBuildingLevelRoomID")},
                     [this] { showPlaceNames(); }, InEditing);
}

void TSurveyScheduleFrm::buildPages() {
  TPageParts parts = Parts();
  TFormFields f(*Fields, this);
  // Made ahead of the form layout because its combo is needed just below to narrow the drop-down;
  // the layout then places it like the other fields.
  const TBoundField controller = f.Lookup(S("ControlledByID"), S("Controller"), ListControllerSP,
                                          S("CompanyContactID"), {S("FullName")}, S("ControllerLuCmb"));
  TLookupComboBox *controllers = controller.As<TLookupComboBox>();
  // The drop-down offers the controllers who may be chosen now; the list
  // stays whole, so that a schedule's retired controller still shows by
  // name.
  OfferKeysFrom(controllers,
                {.KeyField = S("CompanyContactID"), .Inputs = [] { return TKeyInputs{{S("Filter"), true}}; }});
  ScheduleDetailsPnl =
      FormBuilder::Form{
          f.Text(S("ScheduleName"), S("Name"), S("ScheduleNameEdit")), br,
          f.Date(S("StartDate"), S("Start Date"), S("StartDateEdit")), br,
          f.Date(S("EndDate"), S("End Date"), S("EndDateEdit")), br,
          f.Lookup(S("ClientID"), S("Client"), ListClientSP, S("CompanyID"), {S("CompanyName")}, S("ClientLuCmb"))
              .LinksTo(S("ClientLbl"), {.Form = S("TCompanyDetailsFrm"),
                                        .KeyField = S("ClientID"),
                                        .Right = S("OpenCompanyDetailsAction")}),
          br,
          f.Lookup(S("CompanyTenantID"), S("Tenant"), ListTenantSP, S("CompanyTenantID"), {S("CompanyTenant")},
                   S("TenantLuCmb")),
          br,
          f.Lookup(S("ServiceProviderCompanyID"), S("Service Provider"), ListSupplierSP, S("CompanyID"),
                   {S("CompanyName")}, S("SupplierLuCmb"))
              .LinksTo(S("ServiceProviderCompanyLbl"), {.Form = S("TCompanyDetailsFrm"),
                                                        .KeyField = S("ServiceProviderCompanyID"),
                                                        .Right = S("OpenCompanyDetailsAction")}),
          br,
          controller, br,
          f.Lookup(S("AccountID"), S("Account"), ListAccountSP, S("AccountID"), {S("C_AccountDisplay")},
                   S("AccountLuCmb"))
              .PickWith(S("PickAccountBtn"),
                        {.ClassName = S("TAccountSelectDlg"), .Filter = [this] {
                           // Read when the filter is asked for, so the picker gets the tenant the
                           // record has then, not the one it had when the page was built.
                           return QVariantMap{
                               {S("CompanyTenantID"), ScheduleDetailSP->FieldByName(u"CompanyTenantID").Value()}};
                         }}),
          br,
          f.Lookup(S("ServiceTypeID"), S("Service Type"), LU_ServiceTypeSP, S("ServiceTypeID"),
                   {S("ServiceTypeDesc")}, S("ServiceTypeLuCmb"))
              .PickWith(S("PickServiceTypeBtn"), {.ClassName = S("TServiceTypeSelectDlg")})}
          .Page(S("ScheduleDetailsPnl"));
  // Makes FrequencyPnl, which the next line sets beside the details, so it can't be moved below.
  buildFrequencyPage();
  FrequencyTS = Row{ScheduleDetailsPnl, FrequencyPnl}.Page(S("FrequencyTS"));
  AddDetailsPage(FrequencyTS, S("Schedule Frequency"));

  // SurveyID is stored while the survey's name is shown from ListSurveySP. The four place columns
  // hold names only; the keys behind them are set by the picker, which a double click opens.
  LocationGrid = parts.Grid({.Name = S("LocationGrid"),
                             .DataSet = ScheduleSurveySP,
                             .Columns = {{.FieldName = S("SurveyID"),
                                          .Width = 220,
                                          .Caption = S("Survey"),
                                          .LookupList = ListSurveySP,
                                          .LookupKey = S("SurveyID"),
                                          .LookupText = S("Name")},
                                         {.FieldName = S("SiteName"), .Width = 200, .Caption = S("Site")},
                                         {.FieldName = S("BuildingName"), .Width = 160, .Caption = S("Building")},
                                         {.FieldName = S("LevelName"), .Width = 120, .Caption = S("Level")},
                                         {.FieldName = S("RoomName"), .Width = 120, .Caption = S("Room")},
                                         {.FieldName = S("InActive"), .Width = 60, .Caption = S("Inactive")}},
                             .EditableIn = InEditing,
                             .DoubleClick = SetLocationAction,
                             .AppendRow = AddLocationAction,
                             .Menu = {SetLocationAction},
                             .FocusesNewRow = true});
  // The "Site" cell is the location picker's button.
  auto *siteCell = new TPickerCellDelegate(SetLocationAction, [this] { return FormState != fsBrowse; }, LocationGrid);
  // Only the site column carries the button, though one pick sets building, level and room as
  // well.
  PlaceColumnDelegate(LocationGrid, siteCell, {S("SiteName")});
  // Its button comes and goes with the edit.
  StateRules->Follow([this](int) { LocationGrid->viewport()->update(); });
  LocationTS = Column{parts.ListButtons(AddLocationAction, RemoveLocationAction, S("AddLocationBtn"),
                                        S("RemoveLocationBtn"), {SetLocationAction}),
                      LocationGrid}
                   .Page(S("LocationTS"));
  AddDetailsPage(LocationTS, S("Survey and Location"), ScheduleSurveySP);

  // Shows jobs without offering to edit them: a double click or the menu opens the job's own form.
  // Each row's colours come from its record.
  JobHistoryGrid = parts.Grid({.Name = S("JobHistoryGrid"),
                               .DataSet = JobHistorySP,
                               .Columns = {{.FieldName = S("JobID"), .Width = 70, .Caption = S("Job No")},
                                           {.FieldName = S("JobDesc"), .Width = 260, .Caption = S("Description")},
                                           {.FieldName = S("SiteName"), .Width = 160, .Caption = S("Site")},
                                           {.FieldName = S("BuildingName"), .Width = 140, .Caption = S("Building")},
                                           {.FieldName = S("ReceivedDate"), .Width = 90, .Caption = S("Received")},
                                           {.FieldName = S("RequiredDate"), .Width = 90, .Caption = S("Required")},
                                           {.FieldName = S("CompletedDate"), .Width = 90, .Caption = S("Completed")},
                                           {.FieldName = S("JobStatusDescription"), .Width = 120, .Caption = S("Status")},
                                           {.FieldName = S("Cost"), .Width = 80, .Caption = S("Cost")},
                                           {.FieldName = S("Charge"), .Width = 80, .Caption = S("Charge")}},
                               .DoubleClick = OpenJobAction,
                               .Menu = {OpenJobAction},
                               .BackgroundField = S("BackgroundColor"),
                               .TextColourField = S("FontColor")});
  JobHistoryTS = Column{JobHistoryGrid}.Page(S("JobHistoryTS"));
  AddDetailsPage(JobHistoryTS, S("Job History"), JobHistorySP);

  // Only the check boxes themselves go to the status panel, which declareStateRights opens in
  // editing.
  AddToStatusPanel(f.Check(S("AutoCreate"), S("Auto Create"), S("AutoCreateCB")).Editor, InEditing);
  AddToStatusPanel(f.Check(S("InActive"), S("Inactive"), S("InActiveCB")).Editor, InEditing);
}

void TSurveyScheduleFrm::buildFrequencyPage() {
  TFormFields f(*Fields, this);
  // The caption depends on the kind alone, so the interval, days and dates passed here are mere
  // fillers.
  RecurCaptionLbl = f.Computed(S("RecurCaptionLbl"), [](const TDataSet &row) {
    return SurveyRecurrenceText(row.FieldByName(u"Recurring").AsInteger(), 1, {}, {}, {}).Caption;
  });
  // May call the server the first time a weekday number turns up, since the summary needs the days
  // unpacked.
  SummaryLbl = f.Computed(S("SummaryLbl"), [this](const TDataSet &row) { return summary(row); });
  // With several days ticked and an end date the sentence grows long, so it wraps within a usable
  // width.
  SummaryLbl->setWordWrap(true);
  SummaryLbl->setMinimumWidth(320);
  RecurPnl = Row{f.Number(S("RecurringInterval"), S("Recurs every"), S("RecurIntervalEdit")), RecurCaptionLbl,
                 Stretch{}}
                 .Page(S("RecurPnl"));
  // The boxes follow kSurveyWeekdayNames, so index 0 is Monday and its box is called "MondayCB".
  // WeekdayClicked and showRecurrence rely on that order.
  for (size_t day = 0; day < WeekdayCBs.size(); ++day) {
    auto *box = new QCheckBox(S(kSurveyWeekdayNames[day]), this);
    box->setObjectName(S(kSurveyWeekdayNames[day]) + S("CB"));
    // clicked comes from the user's action and not from setChecked, so filling the boxes from the
    // record isn't taken for an edit.
    connect(box, &QCheckBox::clicked, this, [this] { RunGuarded(this, [this] { WeekdayClicked(); }); });
    WeekdayCBs[day] = box;
  }
  WeekdayPnl = Row{WeekdayCBs[0], WeekdayCBs[1], WeekdayCBs[2], WeekdayCBs[3], WeekdayCBs[4], WeekdayCBs[5],
                   WeekdayCBs[6], Stretch{}}
                   .Page(S("WeekdayPnl"));
  // The interval and the weekdays show only for the recurrences that have
  // them, so each sits on a line of its own.
  FrequencyPnl = Column{FormBuilder::Form{f.Lookup(S("Recurring"), S("Recurring"), RecurringList, S("Recurring"),
                                                   {S("RecurringDesc")}, S("RecurringCmb"))},
                        RecurPnl, WeekdayPnl,
                        FormBuilder::Form{f.Number(S("JobCreationDay"), S("Create Day"), S("JobCreationDayEdit")), br,
                                          S("Summary"), SummaryLbl},
                        Stretch{}}
                     .Page(S("FrequencyPnl"));
}

void TSurveyScheduleFrm::declareStateRights() {
  // The location and history pages have no rule here; the location grid carries its own in
  // EditableIn.
  m_stateRights = DeclareStateRights();
  m_stateRights->Add({
      {.Target = FrequencyTS, .In = InEditing},
      {.Target = TemplateStatusPanel, .In = InEditing},
  });
}

// Reads everything from the row it is given, so the label follows the record being typed into,
// before it is saved.
QString TSurveyScheduleFrm::summary(const TDataSet &row) {
  return SurveyRecurrenceText(row.FieldByName(u"Recurring").AsInteger(),
                              row.FieldByName(u"RecurringInterval").AsInteger(),
                              Weekdays(row.FieldByName(u"RecurringDay").AsInteger()),
                              row.FieldByName(u"StartDate").AsDateTime().date(),
                              row.FieldByName(u"EndDate").AsDateTime().date())
      .Summary;
}

// Unpacks a stored weekday number into seven flags. What the number means is left to the server.
// The answer for a number is taken to be fixed, so it is asked for once and kept as long as the
// form lives.
TSurveyWeekdays TSurveyScheduleFrm::Weekdays(int recurringDay) {
  const auto known = m_unpacked.constFind(recurringDay);
  if (known != m_unpacked.constEnd())
    return *known;
  const TProcCall days = Session->Call(S("Survey_GetRecurringDayField"), {{S("RecurringDay"), recurringDay}});
  TSurveyWeekdays unpacked{};
  for (size_t day = 0; day < unpacked.size(); ++day)
    unpacked[day] = days.Value(S(kSurveyWeekdayNames[day])).toBool();
  // Stored only after the whole answer has been read, so a call that throws leaves no half-filled
  // entry behind.
  m_unpacked.insert(recurringDay, unpacked);
  return unpacked;
}

// Sends all seven boxes, not just the one clicked, because the stored number stands for the whole
// week. The server returns that number and it goes into the record.
void TSurveyScheduleFrm::WeekdayClicked() {
  // Ignores boxes being set by showRecurrence, and clicks made when there is no record to write
  // to.
  if (m_fillingWeekdays || !HasRecord())
    return;
  const auto ticked = [this](int day) { return WeekdayCBs[day]->isChecked(); };
  const int packed = Session
                         ->Call(S("Survey_CalRecurringDayField"),
                                {{S("Monday"), ticked(0)},
                                 {S("Tuesday"), ticked(1)},
                                 {S("Wednesday"), ticked(2)},
                                 {S("Thursday"), ticked(3)},
                                 {S("Friday"), ticked(4)},
                                 {S("Saturday"), ticked(5)},
                                 {S("Sunday"), ticked(6)}})
                         .Value(S("RecurringDay"))
                         .toInt();
  TDataSet &row = *ScheduleDetailSP;
  // A record being inserted or edited takes the value as it is; one in browse must be put in edit
  // first. The number is already known here, so a failed call doesn't leave the record in edit.
  if (row.State() == TDataSetState::dsBrowse)
    row.Edit();
  row.FieldByName(u"RecurringDay").SetValue(packed);
}

// Makes the panels and boxes fit the record. Without a record the recurrence counts as 0, so both
// panels hide and all boxes are cleared.
void TSurveyScheduleFrm::showRecurrence() {
  const bool loaded = HasRecord();
  const int recurring = loaded ? ScheduleDetailSP->FieldByName(u"Recurring").AsInteger() : 0;
  RecurPnl->setVisible(recurring != 0);
  // Only weekly schedules, kind 2, have weekdays. The boxes are set below even while hidden, so
  // they are right when the panel appears.
  WeekdayPnl->setVisible(recurring == 2);
  const TSurveyWeekdays days =
      loaded ? Weekdays(ScheduleDetailSP->FieldByName(u"RecurringDay").AsInteger()) : TSurveyWeekdays{};
  // While this is set WeekdayClicked returns at once, so showing a number can't write it back to
  // the record.
  m_fillingWeekdays = true;
  for (size_t day = 0; day < days.size(); ++day)
    WeekdayCBs[day]->setChecked(days[day]);
  m_fillingWeekdays = false;
}

void TSurveyScheduleFrm::SetLocation() {
  TDataSet &location = *ScheduleSurveySP;
  // The picker writes into the current row, so it doesn't open when there is none.
  if (!location.Active() || location.IsEmpty())
    return;
  // The site goes into SiteID and the other three keys into the fields of the same name. In
  // editing their change brings showPlaceNames, which is why no names are set here. The filter
  // hands the picker the client and tenant of the schedule, not of the location row.
  PickInto(this, location, S("SiteID"),
           {.ClassName = S("TSelectSiteBuildingLevelRoomDlg"),
            .Fills = {{S("SiteBuildingID"), S("SiteBuildingID")},
                      {S("SiteBuildingLevelID"), S("SiteBuildingLevelID")},
                      {S("SiteBuildingLevelRoomID"), S("SiteBuildingLevelRoomID")}},
            .Filter = [this] {
              return QVariantMap{{S("CompanyID"), ScheduleDetailSP->FieldByName(u"ClientID").Value()},
                                 {S("CompanyTenantID"), ScheduleDetailSP->FieldByName(u"CompanyTenantID").Value()}};
            },
            .OpensInBrowse = true});
}

void TSurveyScheduleFrm::showPlaceNames() {
  TDataSet &location = *ScheduleSurveySP;
  // All four names come from one call made with the keys as they now stand. A key that is null is
  // passed as null.
  const TProcCall names =
      Session->Call(S("SurveySchedule_PlaceNames"),
                    {{S("SiteID"), location.FieldByName(u"SiteID").Value()},
                     {S("SiteBuildingID"), location.FieldByName(u"SiteBuildingID").Value()},
                     {S("SiteBuildingLevelID"), location.FieldByName(u"SiteBuildingLevelID").Value()},
                     {S("SiteBuildingLevelRoomID"), location.FieldByName(u"SiteBuildingLevelRoomID").Value()}});
  for (const char *name : {"SiteName", "BuildingName", "LevelName", "RoomName"}) {
    TField &shown = location.FieldByName(S(name));
    // declareLocations locks these fields against typing, so the lock is lifted just for this
    // write and put back for each field.
    shown.ReadOnly = false;
    shown.SetValue(names.Value(S(name)));
    shown.ReadOnly = true;
  }
}

void TSurveyScheduleFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  // Writes a default only where the field is still null, so anything the base class has set before
  // stays.
  const auto fill = [&DataSet](const char16_t *field, const QVariant &value) {
    if (DataSet.FieldByName(field).IsNull())
      DataSet.FieldByName(field).SetValue(value);
  };
  // The interval of 1 and the create day of 0 lie within CheckRecord's bounds, so a new record
  // passes that check as it stands.
  fill(u"Recurring", 0);
  fill(u"RecurringInterval", 1);
  fill(u"RecurringDay", 0);
  fill(u"InActive", false);
  fill(u"AutoCreate", false);
  fill(u"JobCreationDay", 0);
  // Proposed as controller only if the contact is found in the controllers' list; otherwise the
  // field stays empty and the combo never starts with a value it can't name.
  const QVariant contact = MainDM->GetCompanyContactID();
  if (!contact.isNull() && !ListControllerSP->Lookup(S("CompanyContactID"), {contact}, S("CompanyContactID")).isNull())
    fill(u"ControlledByID", contact);
}

bool TSurveyScheduleFrm::CheckRecord() {
  // What the spin boxes of the original bounded, said before the server
  // refuses it.
  struct TBound {
    const char16_t *field;
    int low;
    int high;
    const char *message;
    const char *display;
  };
  // Both ends are allowed: an interval of 100 passes and 101 does not, a create day of -25 passes
  // and -26 does not. An empty field is refused like a value out of range.
  static const TBound bounds[] = {
      {u"RecurringInterval", 1, 100, "Recurs every must be from 1 to 100", "Recurs every"},
      {u"JobCreationDay", -25, 25, "Create Day must be from -25 to 25", "Create Day"},
  };
  // Each bound is checked even after one has failed, so the user sees all the messages together.
  bool within = true;
  for (const TBound &bound : bounds) {
    const TField &field = ScheduleDetailSP->FieldByName(bound.field);
    if (!field.IsNull() && field.AsInteger() >= bound.low && field.AsInteger() <= bound.high)
      continue;
    // Old messages are cleared once, before the first new one. Clearing at every failure would
    // wipe the message added just before.
    if (within)
      ClearValidationMessages();
    within = false;
    Validation->AddValidationMessage(field.FieldName(), S(bound.message), S(bound.display), kSurveyScheduleTable,
                                     ScheduleDetailSP->objectName(),
                                     Validation->GetDataTableID(kSurveyScheduleTable));
  }
  if (!within)
    Validation->ShowValidationPage();
  return within;
}

// The base goes first because showRecurrence reads the record it has moved to; the other way round
// the boxes would show the previous schedule's days.
void TSurveyScheduleFrm::SetPrimaryID(qint64 Value) {
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  showRecurrence();
}

// Ties the form's name to a function that makes it, so a form is built only when one is asked for
// by that name.
void RegisterSurveyScheduleForms() {
  RegisterFormClass(kSurveyScheduleFormName, [] { return new TSurveyScheduleFrm; });
}
