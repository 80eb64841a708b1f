// Server sessions of record windows: a window in browse reads through the
// program's main session, one that edits holds a session of its own until
// its Save, Cancel or close, so that a program at rest costs the server one
// process and one more per window editing.
#include "ADODataSet.h"
#include "FormConnectionPool.h"
#include "ProgramForms.h"
#include "RecordFormFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

namespace {

struct WindowSessionsCase {
  const char *label;
  const char *className;
  // The record the window shows, made by the owner.
  const char *recordSql;
  qint64 key;
  const char *table;
  const char *keyColumn;
};

const WindowSessionsCase kWindowSessionsCases[] = {
    {"Job", "TJobDetailsFrm",
     R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "InProgress",
                            "MonitorForUpdate") VALUES (1, 1, 'New', 1, true, true) ON CONFLICT DO NOTHING;
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (9101, 1, 'Caller');
)SQL",
     9101, "Job", "JobID"},
    {"Schedule", "TScheduleDetailsFrm",
     R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (9111, 'City Council');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (9112, 'Civic Centre', 9111);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID") VALUES (9113, 'Chillers', 9112);
)SQL",
     9113, "Schedule", "ScheduleID"},
    {"Company", "TCompanyDetailsFrm",
     R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (9121, 'Harbour Works');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID")
SELECT 9122, 9121, min("CompTypeID") FROM "LU_CompType";
)SQL",
     9121, "Company", "CompanyID"},
    {"Site", "TSiteDetailsFrm",
     R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (9131, 'Coolair');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (9132, 'Depot', 9131);
)SQL",
     9132, "Site", "SiteID"},
};

class WindowSessionsTest : public RecordFormTest, public ::testing::WithParamInterface<WindowSessionsCase> {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    before = RegisteredFormClasses();
    RegisterProgramForms();
    userId = LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
    // A session given back is closed at once rather than kept for the next
    // edit, so that the server's count shows what the windows hold.
    dm->FormConnections->SetIdleLife(std::chrono::milliseconds(0));
  }
  void TearDown() override {
    for (const QString &className : RegisteredFormClasses())
      if (!before.contains(className))
        UnregisterFormClass(className);
    RecordFormTest::TearDown();
  }
  TProjectTemplateMaintenanceFrm *OpenOn(const WindowSessionsCase &c) {
    Sql(QString::fromUtf8(c.recordSql));
    auto *form = Open<TProjectTemplateMaintenanceFrm>(QString::fromLatin1(c.className), c.key);
    if (form)
      EXPECT_TRUE(QTest::qWaitFor([form] { return !form->ScrollTimer->isActive(); }, 5000));
    return form;
  }
  // The server sessions logged in as the user, once they settle at expected
  // (a closed session's process leaves a moment after its client); what
  // they are after five seconds otherwise.
  int Sessions(int expected) const {
    QElapsedTimer waited;
    waited.start();
    int now = -1;
    do {
      QCoreApplication::processEvents();
      now = Scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity a JOIN \"sa_Session\" s "
                                  "ON s.\"BackendPID\" = a.pid WHERE a.datname = current_database() "
                                  "AND s.\"UserID\" = $1"),
                   {Int(userId)})
                .toInt();
      if (now == expected)
        return now;
      QThread::msleep(10);
    } while (waited.elapsed() < 5000);
    return now;
  }
  // Whether an edit holds the record's lock (a lock of its transaction).
  bool Locked(const WindowSessionsCase &c) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' "
                                 "AND classid = to_regclass($1)::oid AND objid = $2"),
                  {SqlParam::Text(QuoteIdent(QLatin1String(c.table))), Int(c.key)}) == QLatin1String("1");
  }
  // The lock written on the record, as committed ("<null>" when none).
  QString LockedBy(const WindowSessionsCase &c) const {
    return Scalar(QStringLiteral("SELECT coalesce(%1::text, '<null>') FROM %2 WHERE %3 = $1")
                      .arg(QString::fromUtf8(QuoteIdent(QStringLiteral("RecordLockedBy"))),
                           QString::fromUtf8(QuoteIdent(QLatin1String(c.table))),
                           QString::fromUtf8(QuoteIdent(QLatin1String(c.keyColumn)))),
                  {Int(c.key)});
  }
  QString Shown() const { return messages.Texts().join(QLatin1Char('|')); }

  qint64 userId = 0;
  QStringList before;
};

TEST_P(WindowSessionsTest, ABrowsingWindowHoldsNoSessionAndAnEditHoldsOneUntilItEnds) {
  const WindowSessionsCase &c = GetParam();
  ASSERT_EQ(Sessions(1), 1) << "the main session";
  TProjectTemplateMaintenanceFrm *form = OpenOn(c);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->MainDataSet->Active() && !form->MainDataSet->IsEmpty()) << Shown().toStdString();
  EXPECT_EQ(Sessions(1), 1) << "browse reads through the main session";

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Shown().toStdString();
  EXPECT_EQ(Sessions(2), 2);
  EXPECT_TRUE(Locked(c)) << "the edit locks its record inside its transaction";
  Cancel(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Shown().toStdString();
  EXPECT_EQ(Sessions(1), 1) << "Cancel gives the edit's session back";
  EXPECT_FALSE(Locked(c));

  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Shown().toStdString();
  EXPECT_EQ(Sessions(2), 2);
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Shown().toStdString();
  EXPECT_EQ(Sessions(1), 1);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Shown().toStdString();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Shown().toStdString();
  EXPECT_EQ(Sessions(1), 1) << "Save gives the edit's session back";
  EXPECT_FALSE(Locked(c));
  EXPECT_EQ(LockedBy(c), QStringLiteral("<null>"));
  EXPECT_TRUE(messages.Shown().isEmpty()) << Shown().toStdString();
}

TEST_P(WindowSessionsTest, AWindowClosedInItsEditRollsItBackAndGivesItsSessionBack) {
  const WindowSessionsCase &c = GetParam();
  TProjectTemplateMaintenanceFrm *form = OpenOn(c);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Shown().toStdString();
  ASSERT_TRUE(Locked(c));
  ASSERT_EQ(Sessions(2), 2);

  delete form;
  EXPECT_EQ(Sessions(1), 1);
  EXPECT_FALSE(Locked(c)) << "the edit was rolled back, its lock with it";
  EXPECT_EQ(LockedBy(c), QStringLiteral("<null>"));
}

INSTANTIATE_TEST_SUITE_P(Forms, WindowSessionsTest, ::testing::ValuesIn(kWindowSessionsCases),
                         [](const auto &info) { return std::string(info.param.label); });

// Each window that edits holds a session of its own, and only while it does.
TEST_F(WindowSessionsTest, TwoWindowsEditingHoldTwoSessions) {
  const WindowSessionsCase &job = kWindowSessionsCases[0];
  const WindowSessionsCase &company = kWindowSessionsCases[2];
  TProjectTemplateMaintenanceFrm *jobForm = OpenOn(job);
  TProjectTemplateMaintenanceFrm *companyForm = OpenOn(company);
  TProjectTemplateMaintenanceFrm *browsing = OpenOn(kWindowSessionsCases[3]);
  ASSERT_TRUE(jobForm && companyForm && browsing);
  EXPECT_EQ(Sessions(1), 1);

  Edit(*jobForm);
  Edit(*companyForm);
  ASSERT_EQ(jobForm->FormState, fsEdit) << Shown().toStdString();
  ASSERT_EQ(companyForm->FormState, fsEdit) << Shown().toStdString();
  EXPECT_EQ(Sessions(3), 3);
  EXPECT_TRUE(Locked(job));
  EXPECT_TRUE(Locked(company));

  // The browsing window reads through the main session meanwhile.
  browsing->SetPrimaryID(kWindowSessionsCases[3].key);
  EXPECT_FALSE(browsing->MainDataSet->IsEmpty());
  EXPECT_EQ(Sessions(3), 3);

  Save(*jobForm);
  ASSERT_EQ(jobForm->FormState, fsBrowse) << Shown().toStdString();
  EXPECT_EQ(Sessions(2), 2);
  EXPECT_FALSE(Locked(job));
  EXPECT_TRUE(Locked(company)) << "the other edit goes on";
  Cancel(*companyForm);
  EXPECT_EQ(Sessions(1), 1);
  EXPECT_FALSE(Locked(company));
}

} // namespace
