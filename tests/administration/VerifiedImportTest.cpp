// The verified import on a real server: the unmatched records, the jobs a
// record may belong to under each filter, matching (which completes the
// job's asset and drops the record) and its failures, deleting, the
// logbook, and who may add, match or delete records.

#include "FrmVerifiedImport.h"
#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DlgViewDocument.h"
#include "Exceptions.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "SubsystemHooks.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

namespace verified_import_test {

QString S(const char *text) { return QString::fromUtf8(text); }

// Two buildings; two schedule jobs in the first (March and April) with two
// assets each and one in the second, issued to one provider; three
// imported records, the last without a logbook.
const char *const kImports = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (1, 'Owner'), (2, 'Testers Pty'), (3, 'Other Testers');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (1, 2, 2), (2, 3, 2);
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (1, 'Harbour Campus', 1);
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (11, 1, 'North'), (12, 1, 'South');
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc", "Note") VALUES (1, 'Extinguisher', 'Six-monthly test');
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "Barcode", "AssetTypeID", "SiteID", "SiteBuildingID") VALUES
  (21, 'EX-1', 'Extinguisher 1', 'B0001', 1, 1, 11), (22, 'EX-2', 'Extinguisher 2', 'B0002', 1, 1, 11),
  (23, 'EX-3', 'Extinguisher 3', 'B0003', 1, 1, 12);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "SiteBuildingID", "ServiceProviderCompanyID")
VALUES (1, 'Fire equipment', 1, 11, 2), (2, 'Fire equipment south', 1, 12, 3);
INSERT INTO "Job" ("JobID", "JobStatusID", "SiteID", "BuildingSiteID", "IssuedToCompanyID", "ScheduleID",
                   "ScheduleYear", "ScheduleMonth", "RequiredDate") VALUES
  (31, 1, 1, 11, 2, 1, 2026, 3, '2026-03-31'), (32, 1, 1, 11, 2, 1, 2026, 4, '2026-04-30'),
  (33, 1, 1, 12, 3, 2, 2026, 3, '2026-03-31');
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID") VALUES
  (41, 31, 21), (42, 31, 22), (43, 32, 21), (44, 32, 22), (45, 33, 23);
INSERT INTO "Document" ("DocumentID", "DocumentName") VALUES (51, 'March logbook');
INSERT INTO "VerifiedImport" ("ImportID", "BuildingID", "ServiceProviderCompanyID", "TestDate", "AssetCode",
                              "LogSheetCode", "DocumentID", "DefectFound") VALUES
  (61, 11, 2, '2026-03-12 10:00', 'EX-2', 'LS-1', 51, true),
  (62, 11, 2, '2026-04-09 09:00', 'B0001', 'LS-2', 51, false),
  (63, 12, 3, '2026-03-20 14:00', 'EX-3', 'LS-3', NULL, false);
)SQL";

class VerifiedImportTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(S(kImports));
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  static QString Column(TDataSet &rows, const char *field) {
    QStringList values;
    const int index = rows.FieldByName(S(field)).Index();
    for (int row = 0; row < rows.RecordCount(); ++row)
      values << rows.ValueAt(row, index).toString();
    return values.join(QLatin1Char(','));
  }
  // A user of level 2 denied the named actions ("Form.Action").
  void LogInDenied(const QStringList &denied) {
    Sql(S("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") VALUES (2, 'Staff') "
          "ON CONFLICT DO NOTHING"));
    for (const QString &right : denied)
      Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
            "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
            "WHERE a.\"FormName\" = split_part($1, '.', 1) AND a.\"ActionName\" = split_part($1, '.', 2)"),
          {Text(right)});
    LogIn(S("tess"));
  }
};

TEST_F(VerifiedImportTest, ListsTheRecordsAndTheJobsOfTheFirstOnesBuildingAndProvider) {
  LogIn(S("import_admin"), S("Secret-1"), 1);
  TVerifiedImportFrm form;
  EXPECT_EQ(form.windowTitle(), S("Verified Import"));
  EXPECT_EQ(form.HeaderLbl->text(), S("Verified Mismatch Import"));
  EXPECT_EQ(Column(*form.ImportSP, "ImportID"), S("61,62,63"));
  EXPECT_EQ(Column(*form.ImportSP, "BuildingName"), S("North,North,South"));
  EXPECT_EQ(Column(*form.ImportSP, "SeviceProviderName"), S("Testers Pty,Testers Pty,Other Testers"));
  EXPECT_EQ(form.ImportCountLbl->text(), S("3 unmatch import"));
  EXPECT_EQ(form.BuildingLuCmb->KeyValue().toInt(), 11);
  EXPECT_EQ(form.ServiceProviderLuCmb->KeyValue().toInt(), 2);
  EXPECT_EQ(Column(*form.ListJobSP, "JobAssetID"), S("41,42,43,44"));
  EXPECT_EQ(form.JobCountLbl->text(), S("4 records"));
  // The next record is in the other building, with the other provider.
  form.ImportSP->Last();
  EXPECT_EQ(form.BuildingLuCmb->KeyValue().toInt(), 12);
  EXPECT_EQ(Column(*form.ListJobSP, "JobAssetID"), S("45"));
  EXPECT_EQ(form.JobCountLbl->text(), S("1 records"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// The filters the server is asked with, on the first record (North, test
// date in March, asset EX-2).
struct FilterCase {
  const char *label;
  bool byDate, byCode, completed, maintained;
  const char *jobAssets;
};

class VerifiedImportFilterTest : public VerifiedImportTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(VerifiedImportFilterTest, TheTickedFiltersChooseTheJobs) {
  const FilterCase &c = GetParam();
  // A completed job's asset and a maintained asset, shown only when asked.
  Sql(S("UPDATE \"Job\" SET \"CompletedDate\" = '2026-04-30' WHERE \"JobID\" = 32; "
        "UPDATE \"JobAsset\" SET \"Maintained\" = true WHERE \"JobAssetID\" = 41"));
  LogIn(S("import_admin"), S("Secret-1"), 1);
  TVerifiedImportFrm form;
  form.MatchByDateChk->setChecked(c.byDate);
  form.MatchByAssetCodeChk->setChecked(c.byCode);
  form.ShowCompletedChk->setChecked(c.completed);
  form.ShowMaintainedChk->setChecked(c.maintained);
  EXPECT_EQ(Column(*form.ListJobSP, "JobAssetID"), S(c.jobAssets));
  // @Date is the record's test date when matched by date, otherwise null.
  const QVariant date = form.ListJobSP->Parameters().ParamByName(u"Date").Value();
  EXPECT_EQ(date.isNull(), !c.byDate);
  if (c.byDate)
    EXPECT_EQ(date.toDateTime(), QDateTime(QDate(2026, 3, 12), QTime(10, 0)));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

const FilterCase kFilters[] = {
    {"None", false, false, false, false, "42"},
    {"ShowMaintained", false, false, false, true, "41,42"},
    {"ShowCompleted", false, false, true, false, "42,43,44"},
    {"ShowBoth", false, false, true, true, "41,42,43,44"},
    {"ByDate", true, false, true, true, "41,42"},
    {"ByAssetCode", false, true, true, true, "42,44"},
    {"ByDateAndAssetCode", true, true, true, true, "42"},
};

INSTANTIATE_TEST_SUITE_P(Filters, VerifiedImportFilterTest, ::testing::ValuesIn(kFilters),
                         [](const auto &info) { return std::string(info.param.label); });

// Matching the last record: the job asset is maintained with the record's
// defect, the job completed once all its assets are, the record gone and
// the cursor on the new last row.
TEST_F(VerifiedImportTest, MatchingCompletesTheJobAndDropsTheRecord) {
  Sql(S("UPDATE \"JobAsset\" SET \"Maintained\" = true WHERE \"JobAssetID\" = 41"));
  LogIn(S("import_admin"), S("Secret-1"), 1);
  TVerifiedImportFrm form;
  ASSERT_TRUE(form.ListJobSP->Locate(S("JobAssetID"), 42));
  messages.Expect(TMsgDlgType::mtInformation, S("Job matched and completed successfully."));
  form.MatchJobBtn->click();
  EXPECT_EQ(Scalar(S("SELECT concat(\"Maintained\", '/', \"Defect\") FROM \"JobAsset\" WHERE \"JobAssetID\" = 42")),
            S("t/t"));
  EXPECT_EQ(Scalar(S("SELECT \"CompletedDate\"::text FROM \"Job\" WHERE \"JobID\" = 31")), S("2026-03-12 10:00:00"));
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"VerifiedImport\" WHERE \"ImportID\" = 61")), S("0"));
  EXPECT_EQ(form.ImportCountLbl->text(), S("2 unmatch import"));
  EXPECT_EQ(form.ImportSP->FieldByName(u"ImportID").AsInteger(), 62);

  form.ImportSP->Last();
  form.MatchByAssetCodeChk->setChecked(true);
  ASSERT_EQ(Column(*form.ListJobSP, "JobAssetID"), S("45"));
  messages.Expect(TMsgDlgType::mtInformation, S("Job matched and completed successfully."));
  form.MatchJobAction->trigger();
  EXPECT_EQ(form.ImportCountLbl->text(), S("1 unmatch import"));
  EXPECT_EQ(form.ImportSP->RecNo(), 1);
  EXPECT_EQ(form.ImportSP->FieldByName(u"ImportID").AsInteger(), 62);
  EXPECT_EQ(Scalar(S("SELECT \"CompletedDate\"::text FROM \"Job\" WHERE \"JobID\" = 33")), S("2026-03-20 14:00:00"));
}

// The failures the user is told of; nothing changes.
struct MatchFailureCase {
  const char *label;
  const char *setUp;    // SQL run after the window opened
  bool noJobs;          // the job list is empty when pressed
  const char *said;
};

class VerifiedImportMatchFailureTest : public VerifiedImportTest,
                                       public ::testing::WithParamInterface<MatchFailureCase> {};

TEST_P(VerifiedImportMatchFailureTest, SaysWhyAndChangesNothing) {
  const MatchFailureCase &c = GetParam();
  LogIn(S("import_admin"), S("Secret-1"), 1);
  TVerifiedImportFrm form;
  if (c.noJobs) {
    form.MatchByAssetCodeChk->setChecked(true);
    form.ShowMaintainedChk->setChecked(false);
    Sql(S("UPDATE \"VerifiedImport\" SET \"AssetCode\" = 'none' WHERE \"ImportID\" = 61"));
    form.ImportSP->Requery();
    form.LoadScheduleJobs();
    ASSERT_TRUE(form.ListJobSP->IsEmpty());
  } else {
    ASSERT_TRUE(form.ListJobSP->Locate(S("JobAssetID"), 42));
  }
  if (*c.setUp)
    Sql(S(c.setUp));
  messages.Expect(S(c.said));
  form.MatchJobBtn->click();
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"JobAsset\" WHERE \"Maintained\"")), S("0"));
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Job\" WHERE \"CompletedDate\" IS NOT NULL")), S("0"));
  EXPECT_EQ(form.ImportCountLbl->text(), S("3 unmatch import"));
  EXPECT_EQ(form.ImportSP->FieldByName(u"ImportID").AsInteger(), 61);
}

const MatchFailureCase kMatchFailures[] = {
    {"NoJob", "", true, "Please select job and try again."},
    {"JobAssetGone", "DELETE FROM \"JobAsset\" WHERE \"JobAssetID\" = 42", false,
     "Match job failed. The job asset is no longer there."},
    {"RecordGoneMeanwhile", "DELETE FROM \"VerifiedImport\" WHERE \"ImportID\" = 61", false,
     "Match job failed. The import record is no longer there."},
};

INSTANTIATE_TEST_SUITE_P(Failures, VerifiedImportMatchFailureTest, ::testing::ValuesIn(kMatchFailures),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(VerifiedImportTest, DeletingAsksFirstAndALogbooklessRecordOpensNothing) {
  LogIn(S("import_admin"), S("Secret-1"), 1);
  TVerifiedImportFrm form;
  form.ImportSP->Last();
  // No logbook: nothing happens, nothing is said.
  form.ViewLogbookAction->trigger();
  messages.Expect(TMsgDlgType::mtConfirmation, S("Delete selected import record?"), mrCancel);
  form.DeleteImportRecordAction->trigger();
  EXPECT_EQ(form.ImportCountLbl->text(), S("3 unmatch import"));
  messages.Expect(TMsgDlgType::mtConfirmation, S("Delete selected import record?"), mrOk);
  form.DeleteImportRecordAction->trigger();
  EXPECT_EQ(Scalar(S("SELECT string_agg(\"ImportID\"::text, ',' ORDER BY \"ImportID\") FROM \"VerifiedImport\"")),
            S("61,62"));
  EXPECT_EQ(form.ImportSP->FieldByName(u"ImportID").AsInteger(), 62);
  // The job menu's commands need a job.
  form.MatchByAssetCodeChk->setChecked(true);
  form.ShowCompletedChk->setChecked(false);
  Sql(S("UPDATE \"Job\" SET \"CompletedDate\" = now()"));
  form.LoadScheduleJobs();
  form.JobPopupMenuPopup();
  EXPECT_FALSE(form.OpenJobAction->isEnabled());
  EXPECT_FALSE(form.OpenAssetAction->isEnabled());
  EXPECT_FALSE(form.OpenAssetCheckAction->isEnabled());
}

// The job menu's commands open the form of the current job row's job,
// asset or asset type; View Logbook opens the record's logbook, asking the
// user what to do with it.
struct OpenCase {
  const char *label;
  const char *formClass;
  int jobAsset; // the job row made current
  qint64 key;   // the key the form opens on
};

class VerifiedImportOpenTest : public VerifiedImportTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(VerifiedImportOpenTest, TheJobMenuOpensTheRowsForm) {
  const OpenCase &c = GetParam();
  LogIn(S("import_admin"), S("Secret-1"), 1);
  TVerifiedImportFrm form;
  ASSERT_TRUE(form.ListJobSP->Locate(S("JobAssetID"), c.jobAsset));
  QList<TKeyedRecordForm *> opened;
  for (const char *name : {"TJobDetailsFrm", "TAssetDetailsFrm", "TAssetTypeDetailsFrm"})
    RegisterFormClass(S(name), [&opened, name] {
      auto *f = new TKeyedRecordForm;
      f->setObjectName(S(name));
      opened << f;
      return static_cast<QWidget *>(f);
    });
  // The menu as it shows: its commands enabled on a job row.
  Q_EMIT form.JobPopupMenu->aboutToShow();
  QAction *command = nullptr;
  for (QAction *a : form.JobPopupMenu->actions())
    if (a->objectName() == S(c.label) + S("Action"))
      command = a;
  ASSERT_NE(command, nullptr) << c.label;
  EXPECT_TRUE(command->isEnabled());
  command->trigger();
  for (const char *name : {"TJobDetailsFrm", "TAssetDetailsFrm", "TAssetTypeDetailsFrm"})
    UnregisterFormClass(S(name));
  for (TKeyedRecordForm *f : opened)
    Keep(static_cast<QWidget *>(f));
  ASSERT_EQ(opened.size(), 1) << Said();
  EXPECT_EQ(opened.at(0)->objectName(), S(c.formClass));
  EXPECT_EQ(opened.at(0)->key, c.key);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Job 32's second asset, EX-2 (asset 22) of type 1.
const OpenCase kOpens[] = {
    {"OpenJob", "TJobDetailsFrm", 44, 32},
    {"OpenAsset", "TAssetDetailsFrm", 44, 22},
    {"OpenAssetCheck", "TAssetTypeDetailsFrm", 44, 1},
};

INSTANTIATE_TEST_SUITE_P(Commands, VerifiedImportOpenTest, ::testing::ValuesIn(kOpens),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(VerifiedImportTest, ViewLogbookOpensTheRecordsLogbookAskingWhatToDo) {
  Sql(S("UPDATE \"Document\" SET \"URL\" = 'https://example.com/logbooks/march' WHERE \"DocumentID\" = 51"));
  LogIn(S("import_admin"), S("Secret-1"), 1);
  TVerifiedImportFrm form;
  QList<QUrl> opened;
  QStringList asked;
  MainDM->OpenUrl = [&opened](const QUrl &url) {
    opened << url;
    return true;
  };
  SubsystemHooks::SetDocumentActionAsker([&asked](const QString &name) {
    asked << name;
    return int(vdaOpen);
  });
  form.ViewLogbookBtn->click();
  // A record without a logbook opens nothing and asks nothing.
  form.ImportSP->Last();
  form.ViewLogbookAction->trigger();
  SubsystemHooks::SetDocumentActionAsker(nullptr);
  MainDM->OpenUrl = nullptr;
  EXPECT_EQ(asked, QStringList{S("March logbook")});
  EXPECT_EQ(opened, QList<QUrl>{QUrl(S("https://example.com/logbooks/march"))});
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Who may do what: matching needs the job form's Save, deleting the
// window's own right; adding is the importing system's alone.
TEST_F(VerifiedImportTest, MatchingNeedsTheRightToSaveJobs) {
  LogInDenied({S("TJobDetailsFrm.SaveJobAction")});
  TVerifiedImportFrm form;
  ASSERT_TRUE(form.ListJobSP->Locate(S("JobAssetID"), 42));
  messages.Expect(S("Match job failed. You have no right to complete jobs."));
  form.MatchJobBtn->click();
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"VerifiedImport\"")), S("3"));
}

// Who may add records: the importing system's logins, whose sessions never
// log in to the program, and no client. A login that imports and is also a
// client's is not left logged in by importing.
enum class Caller { Importer, ImportingClient, ClientNotLoggedIn, OrdinaryUser };

struct AddCase {
  const char *label;
  Caller caller;
  int building;        // 99 names no building
  const char *failure; // the SQLSTATE; empty: the record is added
};

class VerifiedImportAddTest : public VerifiedImportTest, public ::testing::WithParamInterface<AddCase> {
protected:
  void TearDown() override {
    if (!role.isEmpty())
      Sql(S("DROP OWNED BY %1; DROP ROLE %1").arg(role));
    VerifiedImportTest::TearDown();
  }
  // A session of a login of the importing system's role, switched to from
  // the test's own as the server's authentication would make it.
  std::unique_ptr<TADOConnection> ImporterSession(bool alsoClient) {
    role = QString::fromUtf8(QuoteIdent(RoleName(S("importer"))));
    Sql(S("DROP ROLE IF EXISTS %1; CREATE ROLE %1 IN ROLE tavimor_verified_import").arg(role));
    if (alsoClient)
      Sql(S("GRANT tavimor_client TO %1").arg(role));
    auto c = std::make_unique<TsaADOConnection>();
    c->SetConnectionString(ConnStr());
    c->Open();
    c->Execute(S("SET SESSION AUTHORIZATION %1").arg(role));
    return c;
  }
  QString role;
};

TEST_P(VerifiedImportAddTest, OnlyTheImportingSystemAddsRecords) {
  const AddCase &c = GetParam();
  std::unique_ptr<TADOConnection> session;
  switch (c.caller) {
  case Caller::Importer: session = ImporterSession(false); break;
  case Caller::ImportingClient: session = ImporterSession(true); break;
  case Caller::ClientNotLoggedIn: session = ClientNotLoggedIn(); break;
  case Caller::OrdinaryUser: session = OrdinaryClient(S("tess"), S("Secret-1")); break;
  }
  const QString add = S("SELECT * FROM \"Verified_AddImport\"($1, 2, '2026-05-01 08:30', 'EX-1', 'LS-9', 51, true)");
  EXPECT_EQ(FailureState(*session, add, {Int(c.building)}), S(c.failure));
  const QString added = Scalar(S("SELECT count(*) FROM \"VerifiedImport\" WHERE \"LogSheetCode\" = 'LS-9'"));
  EXPECT_EQ(added, *c.failure ? S("0") : S("1"));
  // Importing logs no one in: the session still reads nothing.
  if (c.caller != Caller::OrdinaryUser)
    EXPECT_EQ(FailureState(*session, S("SELECT * FROM \"Verified_ListImport\"()")), S("42501"));
  if (c.caller == Caller::ImportingClient)
    EXPECT_EQ(Row(*session, S("SELECT count(*) AS n FROM \"Job\"")).value(S("n")), S("0"));
  if (*c.failure)
    return;
  // The user sees the record in the window, with its provider and logbook.
  LogIn(S("import_admin"), S("Secret-1"), 1);
  TVerifiedImportFrm form;
  EXPECT_EQ(form.ImportCountLbl->text(), S("4 unmatch import"));
  ASSERT_TRUE(form.ImportSP->Locate(S("LogSheetCode"), S("LS-9")));
  EXPECT_EQ(form.ImportSP->FieldByName(u"BuildingName").AsString(), S("North"));
  EXPECT_EQ(form.ImportSP->FieldByName(u"SeviceProviderName").AsString(), S("Testers Pty"));
  EXPECT_EQ(form.ImportSP->FieldByName(u"DocumentName").AsString(), S("March logbook"));
  EXPECT_TRUE(form.ImportSP->FieldByName(u"DefectFound").AsBoolean());
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

const AddCase kAdds[] = {
    {"Importer", Caller::Importer, 11, ""},
    {"ImporterWithAKeyNamingNothing", Caller::Importer, 99, "23503"},
    {"ImporterThatIsAlsoAClient", Caller::ImportingClient, 11, ""},
    {"ImporterThatIsAlsoAClientFailing", Caller::ImportingClient, 99, "23503"},
    {"ClientNotLoggedIn", Caller::ClientNotLoggedIn, 11, "42501"},
    {"OrdinaryUser", Caller::OrdinaryUser, 11, "42501"},
};

INSTANTIATE_TEST_SUITE_P(Callers, VerifiedImportAddTest, ::testing::ValuesIn(kAdds),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(VerifiedImportTest, NoOneReadsOrChangesRecordsBeforeLogin) {
  std::unique_ptr<TADOConnection> stranger = ClientNotLoggedIn();
  EXPECT_FALSE(FailureState(*stranger, S("SELECT * FROM \"Verified_ListImport\"()")).isEmpty());
  EXPECT_FALSE(FailureState(*stranger, S("SELECT \"Verified_MatchJob\"(61, 42)")).isEmpty());
  std::unique_ptr<TADOConnection> staff = OrdinaryClient(S("tess"), S("Secret-1"));
  EXPECT_EQ(FailureState(*staff, S("DELETE FROM \"VerifiedImport\"")), S("42501"));
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"VerifiedImport\"")), S("3"));
}

} // namespace verified_import_test
