/*
 * Seeds the shard database with a small set of companies, sites and projects, and gives the
 * project form tests short helpers to open the form and to read and write its fields. SetUp builds
 * on the base fixture, then loads the rows, registers the forms and logs in; TearDown undoes the
 * registration before the base cleans up. Field and Set both go through the form's ProjectDetailSP
 * dataset, so a test sees what the form holds, saved or not.
 */
#include "ProjectFixture.h"

#include "ADODataSet.h"
#include "FrmProjectDetail.h"
#include "Projects.h"

namespace {

// Rows go in parents first: companies before their contacts and sites, and projects last, since
// they carry keys of all of these. The tests rely on the exact keys and counts; a second contact
// for client 11, for example, would break the cascade case expecting "21,71,72,".
const char *const kProjectData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Campus Client'), (14, 'Two Contacts'),
  (12, 'Sparks Electrical');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES
  (911, 11, 1), (914, 14, 1), (912, 12, 2);
INSERT INTO "CompanyDepartment" ("CompanyDepartmentID", "CompanyID", "DepartmentDesc") VALUES (71, 11, 'Facilities');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "ApprovalAmount",
                              "CompanyDepartmentID") VALUES
  (21, 11, 'Ann', 'Client', 5000, 71), (23, 14, 'Cy', 'One', NULL, NULL), (24, 14, 'Di', 'Two', NULL, NULL),
  (25, 12, 'Ed', 'Sparks', NULL, NULL);
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (72, 11, 'Cafe');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Campus', 11), (42, 'Depot', 14);
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES
  (51, 41, 'Hall'), (52, 42, 'Shed'), (53, 42, 'Yard');
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc") VALUES (1, 'Electrical'), (2, 'Plumbing')
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_ProjectStatus" ("ProjectStatusID", "ProjectStatusDesc") VALUES (1, 'Proposed');
INSERT INTO "Project" ("ProjectID", "ProjectName", "ProjectStatusID", "SiteID", "SiteBuildingID", "ClientCompanyID",
                       "ClientContactID", "CompanyDepartmentID", "CompanyTenantID", "TargetCompletedDate") VALUES
  (601, 'Campus upgrade', 1, 41, 51, 11, 21, 71, 72, '2027-03-31 00:00'),
  (602, 'Gone', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
)SQL";

} // namespace

void ProjectFormTest::SetUp() {
  RecordFormTest::SetUp();
  Sql(QString::fromUtf8(kProjectData));
  RegisterProjectForms();
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
}

void ProjectFormTest::TearDown() {
  UnregisterFormClass(QStringLiteral("TProjectDetailFrm"));
  RecordFormTest::TearDown();
}

TProjectDetailFrm *ProjectFormTest::Project(qint64 key) {
  return Open<TProjectDetailFrm>(QStringLiteral("TProjectDetailFrm"), key);
}

// Joins the texts with '|', so a test comparing the whole string also fails when an extra message
// appears.
std::string ProjectFormTest::Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }

// A cleared field is expected to read as empty text, which the cascade tests count on.
QString ProjectFormTest::Field(TProjectDetailFrm &form, const char16_t *name) {
  return form.ProjectDetailSP->FieldByName(name).AsString();
}

// After New the dataset is already in dsInsert, so Edit is skipped and the value joins the pending
// insert. Nothing is posted here; the test ends with Save or Cancel. An empty QVariant clears the
// field.
void ProjectFormTest::Set(TProjectDetailFrm &form, const char16_t *name, const QVariant &value) {
  if (form.ProjectDetailSP->State() == TDataSetState::dsBrowse)
    form.ProjectDetailSP->Edit();
  form.ProjectDetailSP->FieldByName(name).SetValue(value);
}
