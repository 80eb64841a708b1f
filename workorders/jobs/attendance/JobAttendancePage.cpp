/*
 * Shows a job's attendance visits on a tab of the job form and runs the actions on them. The
 * constructor declares the visit list in the form's edit session, then builds the grid, the totals
 * and the buttons over that one data set. Creating, opening and deleting a visit share the form's
 * state, its job key and the current row, and reread the list after a change. The map actions only
 * read the current row: OpenMap picks the coordinates and AttendanceMapUrl turns them into a link
 * or an empty URL.
 */
#include "JobAttendancePage.h"

#include "JobAttendanceDlg.h"
#include "JobCostsTab.h"
#include "JobLabourPage.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "EditSession.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FrmJobDetails.h"
#include "GridStrip.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QAction>
#include <QDesktopServices>
#include <QPushButton>
#include <QTableView>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <cmath>

using namespace FormBuilder;

namespace {

// The public web map whose directions page opens at a place.
const char kAttendanceMapBase[] = "https://maps.google.com/maps";

// What the grid only shows: everything but the sign-off date and the
// manual mark.
bool AttendanceCellEditable(const QString &field) {
  return field.compare(S("StaffSignoffDate"), Qt::CaseInsensitive) == 0 ||
         field.compare(S("ManualEntry"), Qt::CaseInsensitive) == 0;
}

} // namespace

QUrl AttendanceMapUrl(double latitude, double longitude) {
  // A comparison with NaN is false, so without isfinite it would pass both range tests. The limits
  // themselves are allowed: a latitude of 90 or a longitude of -180 still gives a link.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 || std::abs(longitude) > 180)
    return {};
  QUrl url(QString::fromLatin1(kAttendanceMapBase));
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
    return {};
  QUrlQuery query;
  // QString::number ignores the locale, so the decimal mark stays a point and cannot be confused
  // with the separating comma, and 'f' keeps tiny values out of exponent form. Latitude -33.5 and
  // longitude 151.25 give "-33.5000000000,151.2500000000".
  query.addQueryItem(S("daddr"), QString::number(latitude, 'f', 10) + QLatin1Char(',') +
                                     QString::number(longitude, 'f', 10));
  url.setQuery(query);
  return url;
}

TJobAttendancePage::TJobAttendancePage(TJobDetailsFrm &form, QWidget *page) : QObject(&form), m_form(form) {
  setObjectName(S("JobAttendancePage"));
  JobAttendanceSP = form.DeclareRecordDataSet("JobAttendanceSP", "Job_Attendance_ByJobID");
  form.Session->Own(JobAttendanceSP, tr("Attendance"));
  // The marks are set when the list opens, field by field, so a column new to the procedure's
  // result is read-only until AttendanceCellEditable names it.
  ChainEvent(JobAttendanceSP->AfterOpen, [](TDataSet &visits) {
    for (int f = 0; f < visits.FieldCount(); ++f)
      visits.Fields(f).ReadOnly = !AttendanceCellEditable(visits.Fields(f).FieldName());
  });
  ShowCountOnTab(page, S("Attendance"), JobAttendanceSP);

  const auto map = [&](const char *name, const char *text, bool signOut) {
    // The stored callback copies signOut, because this helper's arguments are gone by the time the
    // action runs.
    return form.DeclareAction({.Name = S(name),
                               .Text = S(text),
                               .Run = [this, signOut] { OpenMap(signOut); },
                               .Category = S("JobAttendanceGrid")});
  };
  OpenAttendanceMapAction = map("OpenAttendanceMapAction", "Open Sign In Map", false);
  OpenAttendanceSignOutMapAction = map("OpenAttendanceSignOutMapAction", "Open Sign Out Map", true);
  connect(form.NewAttendanceAction, &QAction::triggered, this,
          [this] { RunGuarded(&m_form, [this] { NewAttendance(); }); });
  connect(form.DeleteAttendanceAction, &QAction::triggered, this,
          [this] { RunGuarded(&m_form, [this] { DeleteAttendance(); }); });

  TPageParts parts = form.Parts();
  JobAttendanceGrid = parts.Grid({.Name = S("JobAttendanceGrid"),
                                  .DataSet = JobAttendanceSP,
                                  .Columns = {{S("CompanyName"), 140, S("Company")},
                                              {S("TechnicianName"), 130, S("Technician")},
                                              {S("SignInDate"), 130, S("Sign In")},
                                              {S("SignOutDate"), 130, S("Sign Out")},
                                              {S("StaffSignoffName"), 120, S("Sign Off By")},
                                              {S("StaffSignoffDate"), 130, S("Sign Off Date")},
                                              {S("C_Hour"), 50, S("Hours")},
                                              {S("C_Minute"), 55, S("Minutes")},
                                              {S("C_HourMinute"), 75, S("Total Hours")},
                                              {S("ManualEntry"), 85, S("Manual Entry")}},
                                  .EditableIn = InEditing,
                                  .Menu = {OpenAttendanceMapAction, OpenAttendanceSignOutMapAction}});
  AttendanceFooter = new TGridStrip(JobAttendanceGrid, page);
  AttendanceFooter->setObjectName(S("AttendanceFooter"));
  AttendanceTotals = form.Session->DeclareTotals(JobAttendanceGrid->model(), {{S("C_HourMinute")}});
  AttendanceTotals->ShowIn(AttendanceFooter);
  AttendanceDetailBtn = parts.Button(S("AttendanceDetailBtn"), S("..."), [this] { OpenAttendance(); });

  // A page without a layout gives null here and gets a vertical one.
  auto *rows = qobject_cast<QBoxLayout *>(page->layout());
  if (!rows)
    rows = new QVBoxLayout(page);
  Row buttons = parts.ListButtons(form.NewAttendanceAction, form.DeleteAttendanceAction, S("AddAttendanceBtn"),
                                  S("DeleteAttendanceBtn"), {});
  rows->addWidget(Row{buttons, AttendanceDetailBtn, st}.Page(S("AttendanceButtonsPnl")));
  rows->addWidget(JobAttendanceGrid, 1);
  rows->addWidget(AttendanceFooter);
}

qint64 TJobAttendancePage::currentKey() const {
  // Zero stands for no current visit; OpenAttendance and DeleteAttendance stop on it.
  if (!JobAttendanceSP->Active() || JobAttendanceSP->IsEmpty())
    return 0;
  return JobAttendanceSP->FieldByName(u"JobAttendanceID").AsLargeInt();
}

void TJobAttendancePage::NewAttendance() {
  if (m_form.FormState == fsBrowse || m_form.PrimaryID <= 0)
    return;
  // The dialog reads the job from the server: as typed, not as last saved.
  m_form.JobsSP->CheckBrowseMode();
  TJobAttendanceDlg dlg(&m_form);
  dlg.NewAttendance(m_form.JobConnection, m_form.PrimaryID, m_form.JobsSP->FieldByName(u"IssuedToCompanyID").Value());
  if (dlg.exec() != QDialog::Accepted)
    return;
  // The conditions run in order: CreateLabour is called only after Yes, and before the costs tab
  // is looked at. So it runs even when that tab is not there, and only the refresh of the labour
  // list and hours is left out.
  if (MessageDlg(tr("Create labour for attendance record?"), TMsgDlgType::mtWarning,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, &m_form) == mrYes &&
      dlg.CreateLabour() && m_form.CostsTab && m_form.CostsTab->LabourPage) {
    m_form.CostsTab->LabourPage->JobLabourSP->Requery();
    m_form.CostsTab->LabourPage->CalculateActualHours();
  }
  JobAttendanceSP->Requery();
  JobAttendanceSP->Last();
}

void TJobAttendancePage::OpenAttendance() {
  const qint64 visit = currentKey();
  if (m_form.PrimaryID < 1 || visit == 0)
    return;
  m_form.JobsSP->CheckBrowseMode();
  TJobAttendanceDlg dlg(&m_form);
  // Changed only in the job's edit, by those who may change visits.
  const bool mayEdit = MainDM->HasActionRight(S("EditAttendanceAction"), S("TJobDetailsFrm"), MainDM->UserID);
  // Without the right the dialog is put in browse state whatever state the form is in, so a visit
  // can still be opened to be looked at.
  dlg.Enabling->SetState(mayEdit ? m_form.FormState : fsBrowse);
  dlg.OpenAttendance(m_form.JobConnection, m_form.PrimaryID, visit);
  if (dlg.exec() != QDialog::Accepted)
    return;
  // The row number is taken before the requery and used again only if the list still reaches that
  // far: row 3 is restored in a list of 5, but not in one that has shrunk to 2.
  const int at = JobAttendanceSP->RecNo();
  JobAttendanceSP->Requery();
  if (at > 0 && at <= JobAttendanceSP->RecordCount())
    JobAttendanceSP->SetRecNo(at);
}

void TJobAttendancePage::DeleteAttendance() {
  // The key is read before the question, so the visit deleted is the one that was current when the
  // user asked.
  const qint64 visit = currentKey();
  if (visit == 0 || m_form.FormState == fsBrowse)
    return;
  if (MessageDlg(tr("Are you sure you want to delete this attendance?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, &m_form) != mrYes)
    return;
  m_form.Session->Call(S("JobAttendance_Delete"), {{S("JobAttendanceID"), visit}});
  JobAttendanceSP->Requery();
}

void TJobAttendancePage::OpenMap(bool signOut) {
  if (!JobAttendanceSP->Active() || JobAttendanceSP->IsEmpty())
    return;
  const TField &latitude = JobAttendanceSP->FieldByName(signOut ? u"SignOutGPSLatitude" : u"SignInGPSLatitude");
  const TField &longitude = JobAttendanceSP->FieldByName(signOut ? u"SignOutGPSLongitude" : u"SignInGPSLongitude");
  // Null has to be caught here, since 0 and 0 are coordinates that AttendanceMapUrl accepts.
  if (latitude.IsNull() || longitude.IsNull())
    return;
  const QUrl url = AttendanceMapUrl(latitude.AsFloat(), longitude.AsFloat());
  if (url.isEmpty())
    return;
  // A handler set in MainDM->OpenUrl takes the place of the system's own way of opening a link.
  if (MainDM->OpenUrl)
    MainDM->OpenUrl(url);
  else
    QDesktopServices::openUrl(url);
}
