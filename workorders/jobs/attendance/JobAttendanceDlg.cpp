/*
 * Edits one attendance of a job on the caller's connection and can turn it into a labour line.
 * NewAttendance and OpenAttendance both go through openVisit, which stores the keys, opens the
 * lists, begins the borrowed session and reads the visit; a new visit is then appended and filled
 * by afterInsert. The bound editors work on JobAttendanceSP, and OkClicked passes that dataset to
 * AcceptLine. CreateLabour needs a visit already open, as it copies its values into a labour
 * dialog.
 */
#include "JobAttendanceDlg.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "JobLabourDlg.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "ResultOutput.h"
#include "Utf8.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>

using namespace FormBuilder;

namespace {

// Given to the drop-downs of all three lookups to leave inactive entries out of what can be
// picked; a row with no InActive value still counts as active.
const QString kActiveOnly = QStringLiteral("InActive = 0 or InActive = null");

QLabel *SignatureBox(QWidget *owner, const char *name) {
  auto *box = new QLabel(owner);
  box->setObjectName(S(name));
  box->setFrameShape(QFrame::StyledPanel);
  box->setAlignment(Qt::AlignCenter);
  // ShowPicture also takes its scaling limit from this size, so a change here changes how large
  // signatures are drawn.
  box->setMinimumSize(160, 60);
  return box;
}

// The picture stored in a field, fitted to its box; an empty box when there
// is none or the bytes are not a picture.
void ShowPicture(QLabel *box, const TField &field) {
  QImage picture;
  if (!field.IsNull())
    picture = QImage::fromData(field.Value().toByteArray());
  if (picture.isNull()) {
    // Clears what an earlier record may have left in the box.
    box->setPixmap(QPixmap());
    return;
  }
  // The limit is twice the minimum size, 320 by 120, with the proportions kept: a picture of 640
  // by 480 becomes 160 by 120.
  box->setPixmap(QPixmap::fromImage(picture.scaled(box->minimumSize() * 2, Qt::KeepAspectRatio,
                                                   Qt::SmoothTransformation)));
}

} // namespace

TJobAttendanceDlg::TJobAttendanceDlg(QWidget *parent) : TTemplateMenuBaseDlg(parent) {
  setObjectName(S("TJobAttendanceDlg"));
  setWindowTitle(tr("Attendance"));
  TADOConnection *main = MainDM->ADOConnection;
  CompanyListSP = NewStoredProc(this, "CompanyListSP", "Company_List_SupplierServiceProvider", main);
  StaffListSP = NewStoredProc(this, "StaffListSP", "Job_ListContact_ByCompanyID", main);
  JobDetailSP = NewStoredProc(this, "JobDetailSP", "Job_Detail_ByJobID", main);
  // The key is asked for through the member, so m_attendanceId must be set before the list is
  // read. It is 0 for a new visit, which gives an empty key.
  JobAttendanceSP = Session->DeclareDependentList(
      S("JobAttendance_GetDetails_ByJobAttendanceID"),
      {.Name = S("JobAttendanceSP"),
       .Param = S("@JobAttendanceID"),
       .Key = [this] { return m_attendanceId > 0 ? QVariant(m_attendanceId) : QVariant(); }});
  Session->Own(JobAttendanceSP, tr("Attendance"));
  // Append leads to afterInsert through this event, so the defaults are in place by the time
  // NewAttendance returns.
  ChainEvent(JobAttendanceSP->AfterInsert, [this](TDataSet &visit) { afterInsert(visit); });
  ChainEvent(JobAttendanceSP->AfterOpen, [this](TDataSet &) { showSignatures(); });
  // The technicians of the visit's company: a company chosen clears the
  // technician.
  TechnicianListSP = Session->DeclareDependentList(S("Job_ListContact_ByCompanyID"),
                                                   {.Name = S("TechnicianListSP"),
                                                    .Source = JobAttendanceSP,
                                                    .SourceField = S("SupplierCompanyID"),
                                                    .Param = S("@CompanyID"),
                                                    .FollowsField = true,
                                                    .ClearOnChange = {S("CompanyContactID")}});

  TFieldBindings &bindings = *Session->BindingsFor(JobAttendanceSP);
  bindings.SetAutoEdit(true);
  TFormFields f(bindings, this);
  const TBoundField company =
      f.Lookup(S("SupplierCompanyID"), S("Company"), CompanyListSP, S("CompanyID"), {S("CompanyName")}, S("CompanyLuCmb"));
  CompanyLuCmb = company.Editor;
  const TBoundField technician = f.Lookup(S("CompanyContactID"), S("Technician"), TechnicianListSP,
                                          S("CompanyContactID"), {S("FullName")}, S("TechnicianLuCmb"));
  TechnicianLuCmb = technician.Editor;
  const TBoundField staff =
      f.Lookup(S("StaffSignoffID"), S("Staff Name"), StaffListSP, S("CompanyContactID"), {S("FullName")}, S("StaffLuCmb"));
  StaffLuCmb = staff.Editor;
  // The editors are held as plain widgets, so the cast finds the lookup combos among them and
  // passes over anything else.
  for (QWidget *list : {CompanyLuCmb, TechnicianLuCmb, StaffLuCmb})
    if (auto *combo = qobject_cast<TLookupComboBox *>(list))
      combo->SetDropDownFilter(kActiveOnly);
  // A date and its time of day on one field each.
  const auto when = [&](const char *field, const char *label, const char *name) {
    // Both editors are bound to the same field and share a name stem: "SignIn" gives
    // "SignInPicker" and "SignInTimePicker".
    const TBoundField date = f.Date(S(field), S(label), S(name) + S("Picker"));
    const TBoundField time = f.Time(S(field), QString(), S(name) + S("TimePicker"));
    return Row{date.Editor, time.Editor};
  };
  // Wide enough for a whole position with its ten decimals.
  const int positionWidth = fontMetrics().horizontalAdvance(S("-180.0000000000")) + 12;
  const auto position = [&](const char *field, const char *name) {
    // The label follows from the end of the field name: "SignInGPSLatitude" is labelled "GPS
    // Latitude", and a name with another ending "GPS Longitude".
    const TBoundField edit =
        f.Number(S(field), S(field).endsWith(S("Latitude")) ? S("GPS Latitude") : S("GPS Longitude"), S(name));
    edit.Editor->setMinimumWidth(positionWidth);
    return edit;
  };
  TechnicianSignatureImg = SignatureBox(this, "TechnicianSignatureImg");
  StaffSignatureImg = SignatureBox(this, "StaffSignatureImg");

  auto *technicianBox = new QGroupBox(tr("Technician Attendance Details"), this);
  technicianBox->setObjectName(S("TechnicianGrp"));
  FormBuilder::Form{company,
       br,
       technician,
       br,
       S("Sign In"),
       when("SignInDate", "Sign In", "SignIn"),
       position("SignInGPSLatitude", "SignInLatitudeEdit"),
       position("SignInGPSLongitude", "SignInLongitudeEdit"),
       br,
       S("Sign Out"),
       when("SignOutDate", "Sign Out", "SignOut"),
       position("SignOutGPSLatitude", "SignOutLatitudeEdit"),
       position("SignOutGPSLongitude", "SignOutLongitudeEdit"),
       br,
       S("Technician Signature"),
       TechnicianSignatureImg,
       st}
      .AttachTo(technicianBox);
  auto *staffBox = new QGroupBox(tr("Staff Sign Off"), this);
  staffBox->setObjectName(S("StaffSignOffGrp"));
  FormBuilder::Form{staff,
       br,
       S("Sign Date"),
       when("StaffSignoffDate", "Sign Date", "StaffSignoff"),
       position("StaffSignoffGPSLatitude", "StaffLatitudeEdit"),
       position("StaffSignoffGPSLongitude", "StaffLongitudeEdit"),
       br,
       S("Staff Signature"),
       StaffSignatureImg,
       st}
      .AttachTo(staffBox);
  DetailPnl = Column{technicianBox, staffBox}.Page(S("DetailPnl"));
  Column{DetailPnl}.AttachTo(Body());
  ResultOutput::ApplyLookupComboRefresh(this, MainDM->GetProgramSetting(S("RefreshDropDownList")));
  resize(860, 460);

  // Declared on the panel holding both groups, so one rule covers every editor in them; the panel
  // has to be built before this point.
  Enabling = DeclareEnabling(this, {{.Target = DetailPnl, .In = InEditing}});
}

QVariant TJobAttendanceDlg::job(const char16_t *field) const {
  // Without a job row the answer is an empty variant, which openVisit then passes on as the staff
  // list's company.
  if (!JobDetailSP->Active() || JobDetailSP->IsEmpty())
    return {};
  return JobDetailSP->FieldByName(field).Value();
}

void TJobAttendanceDlg::openVisit(TADOConnection *connection, qint64 jobId, qint64 attendanceId) {
  // The members are set before anything is read: the key of JobAttendanceSP looks at
  // m_attendanceId during Reread, afterInsert uses m_jobId, and CreateLabour later uses
  // m_connection.
  m_connection = connection;
  m_jobId = jobId;
  m_attendanceId = attendanceId;
  // The job as its edit has it.
  JobDetailSP->SetConnection(connection);
  // Must be open before the staff list below, whose company is taken from this row by job().
  OpenWith(*JobDetailSP, {{S("JobID"), jobId}});
  // The company and staff lists stay on the main connection; only the job's details are moved to
  // the caller's.
  OpenWith(*CompanyListSP, {{S("InActive"), true}, {S("Filter"), false}});
  OpenWith(*StaffListSP, {{S("CompanyID"), job(u"ClientCompanyID")}});
  // The caller's connection, inside its open edit: the dialog's work is
  // kept under a savepoint of its own.
  Session->Borrow(connection);
  // Begun after the connection is borrowed and before the visit is read, so that what is done to
  // the visit falls within the dialog's own savepoint.
  Session->Begin();
  Session->Reread(JobAttendanceSP);
}

void TJobAttendanceDlg::NewAttendance(TADOConnection *Connection, qint64 JobID, const QVariant &SupplierCompanyID) {
  // Set before Append, because afterInsert reads it while the row is being added.
  m_supplier = SupplierCompanyID;
  openVisit(Connection, JobID, 0);
  JobAttendanceSP->Append();
}

void TJobAttendanceDlg::OpenAttendance(TADOConnection *Connection, qint64 JobID, qint64 JobAttendanceID) {
  openVisit(Connection, JobID, JobAttendanceID);
  if (JobAttendanceSP->IsEmpty())
    throw Exception(tr("The attendance %1 does not exist.").arg(JobAttendanceID));
  // Applied once the visit is loaded, so a state the caller gave to Enabling beforehand takes
  // effect on the panel.
  Enabling->Apply();
}

void TJobAttendanceDlg::afterInsert(TDataSet &visit) {
  // The defaults go first. JobID and ManualEntry are written over them, while a default supplier
  // is kept and the caller's is used only when the field is still null.
  MainDM->ApplyDefaultFields(visit, S("JobAttendance"));
  if (m_jobId > 0)
    visit.FieldByName(u"JobID").SetValue(m_jobId);
  // An empty variant converts to 0, so a caller without a supplier leaves the field null.
  if (visit.FieldByName(u"SupplierCompanyID").IsNull() && m_supplier.toLongLong() > 0)
    visit.FieldByName(u"SupplierCompanyID").SetValue(m_supplier);
  visit.FieldByName(u"ManualEntry").SetValue(true);
}

void TJobAttendanceDlg::showSignatures() {
  // With the list closed or empty both boxes are cleared, so no signature of another visit
  // remains.
  const bool row = JobAttendanceSP->Active() && !JobAttendanceSP->IsEmpty();
  for (auto [box, field] : {std::pair{TechnicianSignatureImg, u"TechnicianSignature"},
                            std::pair{StaffSignatureImg, u"StaffSignoffSignature"}}) {
    if (row)
      ShowPicture(box, JobAttendanceSP->FieldByName(field));
    else
      box->setPixmap(QPixmap());
  }
}

void TJobAttendanceDlg::OkClicked() { AcceptLine(*JobAttendanceSP, S("JobAttendance")); }

// --- labour from the visit ---------------------------------------------------------------

bool TJobAttendanceDlg::CreateLabour() {
  // The guarded pointer is null before a visit is opened and again once the connection object is
  // destroyed, so both cases end here.
  if (!m_connection || !JobAttendanceSP->Active() || JobAttendanceSP->IsEmpty())
    return false;
  const TDataSet &visit = *JobAttendanceSP;
  const QVariant supplier = visit.FieldByName(u"SupplierCompanyID").Value();
  // Parented to this dialog's own parent, so it does not depend on this dialog being on screen. It
  // lives on the stack and is gone when the method returns.
  TJobLabourDlg labour(parentWidget());
  labour.ShowCharge(MainDM->HasActionRight(S("EditChargeAction"), S("TJobDetailsFrm"), MainDM->UserID));
  try {
    // The labour line must exist before its fields are set below; it is created on the same
    // connection, within the caller's transaction.
    labour.NewLabour(m_connection, m_jobId, supplier.toLongLong(), 0, false);
    // Each value in the order the labour dialog follows it: the supplier's
    // technicians, the technician's work type and rates, the date's rates,
    // then the time, which prices the line.
    TDataSet &line = *labour.JobLabourSP;
    line.FieldByName(u"SupplierCompanyID").SetValue(supplier);
    line.FieldByName(u"CompanyContactID").SetValue(visit.FieldByName(u"CompanyContactID").Value());
    line.FieldByName(u"LabourDate").SetValue(visit.FieldByName(u"SignInDate").Value());
    // The length of the visit is worked out by the server from both times and comes back as
    // separate hours and minutes.
    const TProcCall time = Call(*m_connection, S("JobAttendance_Duration"),
                                {{S("SignInDate"), visit.FieldByName(u"SignInDate").Value()},
                                 {S("SignOutDate"), visit.FieldByName(u"SignOutDate").Value()}});
    line.FieldByName(u"Hours").SetValue(time.Value(S("C_Hour")));
    line.FieldByName(u"Minutes").SetValue(time.Value(S("C_Minute")));
  } catch (const std::exception &e) {
    // Whatever the labour dialog began is undone to its savepoint.
    labour.reject();
    // Shown after the labour dialog has been rejected, so its work is already undone while the
    // user reads the message.
    MessageDlg(tr("Labour could not be created for the attendance. ") + QString::fromUtf8(e.what()),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
  // Filling the line does not keep it: the user still sees it in the labour dialog, and any result
  // other than Accepted returns false.
  return labour.exec() == QDialog::Accepted;
}
