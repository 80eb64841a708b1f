// Jobs raised from project items on a real server: Create Job gives a job
// form in insert filled from the project and the item (the required date
// from the item, else the project's target), only in browse; once the job
// is saved the item lists it, Create Job is disabled and Open Job enabled.

#include "ProjectFixture.h"

#include "ADODataSet.h"
#include "FormRegistry.h"
#include "FrmJobDetails.h"
#include "FrmProjectDetail.h"
#include "ScriptedMessages.h"

#include <QAction>
#include <QApplication>

namespace {

// Items 711 (with a required date) and 712 (without) of project 601's
// Electrical budget row; job type 5 is the one the options give project
// jobs.
const char *const kJobData = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true) ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobType" ("JobTypeID", "JobTypeDesc") VALUES (5, 'Project work') ON CONFLICT DO NOTHING;
INSERT INTO "ProjectBudget" ("ProjectBudgetID", "ProjectID", "ServiceTypeID", "Budget") VALUES (801, 601, 1, 1000);
INSERT INTO "ProjectItem" ("ProjectItemID", "ProjectID", "ServiceTypeID", "ItemDescription", "RequiredDate",
                           "RefNo", "EstimatePrice") VALUES
  (711, 601, 1, 'Rewire hall', '2026-12-24 08:00', 'PO-77', 300),
  (712, 601, 1, 'Lights', NULL, NULL, NULL);
)SQL";

class ProjectJobsTest : public ProjectFormTest {
protected:
  void SetUp() override {
    ProjectFormTest::SetUp();
    Sql(QString::fromUtf8(kJobData));
    SetOption(QStringLiteral("ProjectJobTypeID"), QStringLiteral("5"));
    RegisterJobForms();
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    ProjectFormTest::TearDown();
  }
  // The job forms opened since the test began, closed after it.
  TJobDetailsFrm *OpenedJob() {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *job = qobject_cast<TJobDetailsFrm *>(w); job && !known.contains(job)) {
        known << job;
        Keep<QWidget>(job);
        return job;
      }
    return nullptr;
  }
  QList<QWidget *> known;
};

struct CreateJobCase {
  const char *label;
  int item;
  const char *required; // the job's required date
  const char *fields;   // CallerName|JobDesc|JobTypeID|ProjectItemID|CompanyTenantID|ClientPurchaseOrderNo
};

class CreateJobTest : public ProjectJobsTest, public ::testing::WithParamInterface<CreateJobCase> {};

TEST_P(CreateJobTest, ANewJobIsFilledFromTheProjectAndTheItem) {
  const CreateJobCase &c = GetParam();
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->ProjectItemBudgetSP->Locate(QStringLiteral("ProjectBudgetID"), 801));
  ASSERT_TRUE(form->ProjectItemSP->Locate(QStringLiteral("ProjectItemID"), c.item));
  ASSERT_TRUE(form->CreateJobForProjectItemAction->isEnabled());
  EXPECT_FALSE(form->OpenJobAction->isEnabled());
  form->CreateJobForProjectItemAction->trigger();
  TJobDetailsFrm *job = OpenedJob();
  ASSERT_NE(job, nullptr) << Said();
  ASSERT_EQ(job->FormState, fsInsert) << Said();
  TDataSet &row = *job->JobsSP;
  const QStringList fields{row.FieldByName(u"CallerName").AsString(), row.FieldByName(u"JobDesc").AsString(),
                           row.FieldByName(u"JobTypeID").AsString(), row.FieldByName(u"ProjectItemID").AsString(),
                           row.FieldByName(u"CompanyTenantID").AsString(),
                           row.FieldByName(u"ClientPurchaseOrderNo").AsString()};
  EXPECT_EQ(fields.join(QLatin1Char('|')), QString::fromLatin1(c.fields));
  EXPECT_EQ(row.FieldByName(u"RequiredDate").AsDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")),
            QString::fromLatin1(c.required));
  RecordFormTest::Cancel(*job);
}

INSTANTIATE_TEST_SUITE_P(
    Items, CreateJobTest,
    ::testing::Values(CreateJobCase{"item_with_a_required_date", 711, "2026-12-24 08:00",
                                    "Campus upgrade|Rewire hall|5|711|72|PO-77"},
                      CreateJobCase{"item_without_one_takes_the_target", 712, "2027-03-31 00:00",
                                    "Campus upgrade|Lights|5|712|72|"}),
    [](const auto &info) { return std::string(info.param.label); });

// Once the job carries the item, the item lists it: no second job, and the
// job opens instead; in the project's edit no job is raised at all.
TEST_F(ProjectJobsTest, AnItemWithItsJobOpensItInsteadOfRaisingAnother) {
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->ProjectItemBudgetSP->Locate(QStringLiteral("ProjectBudgetID"), 801));
  ASSERT_TRUE(form->ProjectItemSP->Locate(QStringLiteral("ProjectItemID"), 711));
  form->CreateJobForProjectItemAction->trigger();
  TJobDetailsFrm *job = OpenedJob();
  ASSERT_NE(job, nullptr);
  ASSERT_EQ(job->FormState, fsInsert) << Said();
  RecordFormTest::Save(*job);
  ASSERT_EQ(job->FormState, fsBrowse) << Said();
  const qint64 jobId = job->PrimaryID;
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ProjectItemID\" || ':' || \"ProjectID\" FROM \"Job\" WHERE \"JobID\" = $1"),
                   {Int(jobId)}),
            QStringLiteral("711:601"));

  form->ProjectItemSP->Requery();
  ASSERT_TRUE(form->ProjectItemSP->Locate(QStringLiteral("ProjectItemID"), 711));
  EXPECT_EQ(form->ProjectItemSP->FieldByName(u"JobID").AsLargeInt(), jobId);
  EXPECT_FALSE(form->CreateJobForProjectItemAction->isEnabled());
  EXPECT_TRUE(form->OpenJobAction->isEnabled());

  // In edit nothing is raised.
  ASSERT_TRUE(form->ProjectItemSP->Locate(QStringLiteral("ProjectItemID"), 712));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_FALSE(form->CreateJobForProjectItemAction->isEnabled());
  form->CreateJob(form->ProjectItems);
  EXPECT_EQ(OpenedJob(), nullptr);
  Cancel(*form);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\" WHERE \"ProjectID\" = 601")), QStringLiteral("1"));
}

} // namespace
