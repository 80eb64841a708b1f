// The training and certificate pick lists of the job's Information tab on a
// real server: a course or certificate added by someone else while the job
// is open is offered at the next drop-down when the options ask for lists
// read again then ("1"), and not otherwise; an inactive one is never
// offered.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "FrmJobDetails.h"
#include "JobTabs.h"
#include "LookupComboBox.h"
#include "TestDatabase.h"
#include "Utf8.h"

#include <QAction>
#include <QTableView>

namespace {

// Each case pairs a value of the refresh option with what the next drop-down must show. "offered"
// speaks for the row added meanwhile alone; the active row must be listed and the retired one left
// out in all four cases.
struct JobTabsDropDownCase {
  const char *label;
  const char *option;
  // True picks the certificate grid, action and table, false the training ones; the same test body
  // serves both.
  bool certificates;
  bool offered;
};

class JobTabsDropDownTest : public RecordFormTest, public ::testing::WithParamInterface<JobTabsDropDownCase> {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // Each pick list gets one active and one retired row before the form opens, so both can be
    // looked for in the list whatever the option says.
    Sql(S(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Client Co');
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID") VALUES (501, 1, 'Caller', 11);
INSERT INTO "Training" ("TrainingID", "TrainingDesc", "InActive") VALUES
  (71, 'Working at heights', false), (72, 'Retired course', true);
INSERT INTO "LU_Certificate" ("CertificateID", "CertificateDesc", "InActive") VALUES
  (81, 'Gas safety', false), (82, 'Retired certificate', true);
)SQL"));
    RegisterJobForms();
  }
  void TearDown() override {
    // Takes back the registration made by RegisterJobForms, by name and before the base fixture is
    // torn down.
    UnregisterFormClass(S("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
};

TEST_P(JobTabsDropDownTest, ARowAddedMeanwhileIsOfferedWhenTheOptionSays) {
  const JobTabsDropDownCase &c = GetParam();
  // The option is stored before the login and before the form opens, so both start with the case's
  // value already in place.
  SetOption(S("RefreshDropDownList"), S(c.option));
  LogIn(S("olga"));
  auto *form = Open<TJobDetailsFrm>(S("TJobDetailsFrm"), 501);
  ASSERT_NE(form, nullptr);
  TJobInformationPage &info = *form->InformationPage;
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  (c.certificates ? info.NewCertificateAction : info.NewTrainingAction)->trigger();
  // The insert comes after the form is open and in edit, with a new row already begun, so a list
  // read before this point can not hold it. "InActive" is left to its default.
  Sql(c.certificates ? S("INSERT INTO \"LU_Certificate\" (\"CertificateID\", \"CertificateDesc\") "
                         "VALUES (83, 'Added meanwhile')")
                     : S("INSERT INTO \"Training\" (\"TrainingID\", \"TrainingDesc\") VALUES (73, 'Added meanwhile')"));
  // The cell's pick list, as the user opens it.
  QTableView *grid = c.certificates ? info.CertificateGrid : info.TrainingGrid;
  // The row is the grid's current one after the New action; column 0 is the cell whose editor is
  // the pick list.
  const QModelIndex cell = grid->model()->index(grid->currentIndex().row(), 0);
  grid->setCurrentIndex(cell);
  grid->edit(cell);
  // The combo box exists only as the cell's editor, so it is looked up after edit(). No editor
  // gives null, which must stop the test before the popup is used.
  auto *pick = grid->findChild<TLookupComboBox *>();
  ASSERT_NE(pick, nullptr);
  // The popup is what may cause the list to be read again, so the items are collected after it
  // opens and not before.
  pick->showPopup();
  QStringList offered;
  for (int i = 0; i < pick->count(); ++i)
    offered << pick->itemText(i);
  pick->hidePopup();
  EXPECT_EQ(offered.contains(S("Added meanwhile")), c.offered) << offered.join(u'|').toStdString();
  // Acts as the control: without it an empty list would pass the "0" cases, which expect the added
  // row to be missing.
  EXPECT_TRUE(offered.contains(S(c.certificates ? "Gas safety" : "Working at heights")));
  EXPECT_FALSE(offered.contains(S(c.certificates ? "Retired certificate" : "Retired course")));
  // Drops the row begun above, for which no course or certificate was chosen.
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(
    Options, JobTabsDropDownTest,
    ::testing::Values(JobTabsDropDownCase{"TrainingEveryDropDown", "1", false, true},
                      JobTabsDropDownCase{"TrainingNever", "0", false, false},
                      JobTabsDropDownCase{"CertificateEveryDropDown", "1", true, true},
                      JobTabsDropDownCase{"CertificateNever", "0", true, false}),
    [](const ::testing::TestParamInfo<JobTabsDropDownCase> &info) { return std::string(info.param.label); });

} // namespace
