/*
 * Lets the user pick safety check runs from a filtered list and hands back the keys of the ticked
 * ones. The constructor opens the filter's lists, lays out an in-memory table with a tick column,
 * builds the editors and the grid, and ends with a first search. Search runs the stored procedure
 * with the filter's values and copies its rows into the table. The grid and
 * SelectedJobSafetyCheckIDs work on that copy alone, so ticks last only until the next search.
 */
#include "DlgSafetyCheckSelect.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSet.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

#include <limits>

using namespace FormBuilder;

namespace {

// One column of the in-memory table. The name is used twice, to create the field and to copy its
// value from the search result, so it must match a column the procedure returns.
struct TSelectField {
  const char16_t *Name;
  TFieldType Type;
  int Size;
};

// The columns the search gives, copied into the table in this order.
const TSelectField kSelectFields[] = {
    {u"JobSafetyCheckID", TFieldType::ftInteger, 0}, {u"JobID", TFieldType::ftInteger, 0},
    {u"StartedDate", TFieldType::ftDateTime, 0},     {u"SafetyCheckName", TFieldType::ftString, 100},
    {u"Technician", TFieldType::ftString, 100},      {u"SafetyCheckStatusDesc", TFieldType::ftString, 50},
    {u"CompletedDate", TFieldType::ftDateTime, 0},
};
// These columns come after the Select tick in the table, which is why they stand apart from
// kSelectFields. The constructor and Search both walk the two arrays, so a column added here is
// created and filled alike.
const TSelectField kSelectPlaceFields[] = {
    {u"SiteName", TFieldType::ftString, 50},
    {u"BuildingName", TFieldType::ftString, 50},
    {u"JobDesc", TFieldType::ftString, 8000},
};

TLookupComboBox *FilterCombo(TDataSet *list, const QString &key, const QString &shown, const QString &name) {
  auto *combo = new TLookupComboBox;
  combo->setObjectName(name);
  combo->SetListSource(list, key, {shown});
  return combo;
}

QDateEdit *FilterDate(const QString &name, QDate date) {
  auto *edit = new QDateEdit(date);
  edit->setObjectName(name);
  edit->setCalendarPopup(true);
  return edit;
}

} // namespace

TSafetyCheckSelectDlg::TSafetyCheckSelectDlg(QWidget *parent, QDate today, TADOConnection *connection)
    : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TSafetyCheckSelectDlg"));
  setWindowTitle(tr("Safety Check Selection"));
  resize(1000, 520);
  TADOConnection *main = MainDM->ADOConnection;
  // Only the search may run on the caller's connection; the three lists below are read on the main
  // one.
  JobSafetyCheckSP = NewStoredProc(this, "JobSafetyCheckSP", "SafetyCheckAudit_GetJobSafetyCheck",
                                   connection ? connection : main);
  LU_SafetyCheckStatusSP = NewStoredProc(this, "LU_SafetyCheckStatusSP", "LU_SafetyCheckStatus_All", main);
  LU_SafetyCheckSP = NewStoredProc(this, "LU_SafetyCheckSP", "LU_SafetyCheck_All", main);
  ListTechnicianSP = NewStoredProc(this, "ListTechnicianSP", "CompanyContact_List_ByCompanyID", main);
  LU_SafetyCheckStatusSP->Open();
  LU_SafetyCheckSP->Open();
  // The organisation's own company; without one (or one that is no number)
  // there are no technicians to choose.
  bool company = false;
  // A setting of " 12 " is trimmed and gives 12. Blank text or letters leave company false, and a
  // null then goes to the procedure.
  const int companyId = MainDM->GetProgramSetting(S("CompanyID")).trimmed().toInt(&company);
  OpenWith(*ListTechnicianSP, {{S("CompanyID"), company ? QVariant(companyId) : QVariant()}});

  JobSafetyCheckTbl = new TMemTable(this);
  JobSafetyCheckTbl->setObjectName(S("JobSafetyCheckTbl"));
  for (const TSelectField &field : kSelectFields)
    JobSafetyCheckTbl->AddField(QString::fromUtf16(field.Name), field.Type, field.Size);
  // The tick exists only in this table; the search result does not supply it.
  JobSafetyCheckTbl->AddField(S("Select"), TFieldType::ftBoolean);
  for (const TSelectField &field : kSelectPlaceFields)
    JobSafetyCheckTbl->AddField(QString::fromUtf16(field.Name), field.Type, field.Size);
  JobSafetyCheckTbl->Open();

  StatusLuCmb = FilterCombo(LU_SafetyCheckStatusSP, S("SafetyCheckStatusID"), S("SafetyCheckStatusDesc"),
                            S("StatusLuCmb"));
  TechnicianLuCmb = FilterCombo(ListTechnicianSP, S("CompanyContactID"), S("FullName"), S("TechnicianLuCmb"));
  SafetyCheckLuCmb = FilterCombo(LU_SafetyCheckSP, S("SafetyCheckID"), S("SafetyCheckName"), S("SafetyCheckLuCmb"));
  JobIDEdit = new QLineEdit;
  JobIDEdit->setObjectName(S("JobIDEdit"));
  // The validator keeps out letters and negative numbers but still lets the box be empty, which
  // Search turns into 0.
  JobIDEdit->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), JobIDEdit));
  // Qt moves a day the target month lacks back to that month's last one: from 31 August, six
  // months back is the end of February.
  StartDateEdit = FilterDate(S("StartDateEdit"), today.addMonths(-6));
  EndDateEdit = FilterDate(S("EndDateEdit"), today);
  SearchBtn = Parts().Button(S("SearchBtn"), tr("Search"), [this] { Search(); });

  TGridLink *link = nullptr;
  JobSafetyCheckGrid = Parts().Grid({.Name = S("JobSafetyCheckGrid"),
                                     .DataSet = JobSafetyCheckTbl,
                                     .Columns = {{S("JobID"), 60, S("Job ID")},
                                                 {S("SafetyCheckName"), 140, S("Safety Check")},
                                                 {S("Technician"), 120, S("Technician")},
                                                 {S("SiteName"), 120, S("Site")},
                                                 {S("BuildingName"), 120, S("Building")},
                                                 {S("JobDesc"), 200, S("Job Description")},
                                                 {S("StartedDate"), 110, S("Started Date")},
                                                 {S("CompletedDate"), 110, S("Completed Date")},
                                                 {S("SafetyCheckStatusDesc"), 80, S("Status")},
                                                 {S("Select"), 50, S("Select")}}},
                                    &link);
  // Only the tick is the user's to change.
  link->Model()->SetEditable(true);
  // With all triggers on, making a cell current already starts its editor, so a tick needs no
  // double click.
  JobSafetyCheckGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);

  auto *filter = new QGroupBox(tr("Filter"));
  filter->setObjectName(S("FilterPnl"));
  FormBuilder::Form{"Status", StatusLuCmb, "Job ID", JobIDEdit, "Start Date", StartDateEdit, "End Date", EndDateEdit, br,
       "Technician", TechnicianLuCmb, "Safety Check", SafetyCheckLuCmb, SearchBtn}
      .AttachTo(filter);
  JobSafetyCheckGrid->setParent(Body());
  Column{filter, JobSafetyCheckGrid}.AttachTo(Body());
  // Comes last, because Search reads all the filter editors and fills the table the grid shows.
  Search();
}

// Rebuilds the table from scratch with the current filter, so ticks set before a new search are
// gone.
void TSafetyCheckSelectDlg::Search() {
  // With nothing chosen the procedure gets a plain null, whatever kind of null the combo holds.
  const auto keyOrNull = [](TLookupComboBox *combo) {
    return combo->KeyValue().isNull() ? QVariant() : combo->KeyValue();
  };
  // An empty job box converts to 0, so the procedure gets 0 and not null for any job. Both dates
  // are sent as the first moment of the chosen day.
  OpenWith(*JobSafetyCheckSP, {{S("JobID"), JobIDEdit->text().trimmed().toLongLong()},
                               {S("StatusID"), keyOrNull(StatusLuCmb)},
                               {S("StartDate"), StartDateEdit->date().startOfDay()},
                               {S("EndDate"), EndDateEdit->date().startOfDay()},
                               {S("SafetyCheckID"), keyOrNull(SafetyCheckLuCmb)},
                               {S("TechnicianID"), keyOrNull(TechnicianLuCmb)}});
  JobSafetyCheckTbl->DisableControls();
  // Runs however the function is left, an exception included. The cursor goes to the first row
  // while the controls are still detached, so the grid comes back already at the top.
  const auto attach = qScopeGuard([this] {
    JobSafetyCheckTbl->First();
    JobSafetyCheckTbl->EnableControls();
  });
  // The old rows go only after the procedure has opened, so an exception from OpenWith would leave
  // them and their ticks in place.
  JobSafetyCheckTbl->EmptyTable();
  for (JobSafetyCheckSP->First(); !JobSafetyCheckSP->Eof(); JobSafetyCheckSP->Next()) {
    JobSafetyCheckTbl->Append();
    for (const TSelectField &field : kSelectFields)
      JobSafetyCheckTbl->FieldByName(field.Name).SetValue(JobSafetyCheckSP->FieldByName(field.Name).Value());
    for (const TSelectField &field : kSelectPlaceFields)
      JobSafetyCheckTbl->FieldByName(field.Name).SetValue(JobSafetyCheckSP->FieldByName(field.Name).Value());
    JobSafetyCheckTbl->FieldByName(u"Select").SetValue(false);
    JobSafetyCheckTbl->Post();
  }
}

QList<qint64> TSafetyCheckSelectDlg::SelectedJobSafetyCheckIDs() {
  // The last tick may still sit in a row under edit; it is posted so that the loop below counts
  // it.
  if (JobSafetyCheckTbl->State() != TDataSetState::dsBrowse)
    JobSafetyCheckTbl->Post();
  const int selected = JobSafetyCheckTbl->FieldByName(u"Select").Index();
  const int key = JobSafetyCheckTbl->FieldByName(u"JobSafetyCheckID").Index();
  QList<qint64> keys;
  // Reads by row number and leaves the cursor where it is. A null tick counts as not ticked.
  for (int row = 0; row < JobSafetyCheckTbl->RecordCount(); ++row)
    if (JobSafetyCheckTbl->ValueAt(row, selected).toBool())
      keys << JobSafetyCheckTbl->ValueAt(row, key).toLongLong();
  return keys;
}
