// The lease form's reviews, options, tasks, securities and sub-leases as a
// user meets them: the commands that open their jobs (an option's listed
// jobs only) and the payer's company under the main window's rights, the
// row colours of the reviews and options, the options' terms, a task's
// service type picked and the account code it books to, the sub-lease
// tenants offered for the sub-lease's company, and sub-lease comments
// changed or deleted by their author alone.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DataSetModel.h"
#include "DlgServiceTypeSelect.h"
#include "FieldLinks.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "FrmLease.h"
#include "LeaseOptionPages.h"
#include "LeaseReviewPage.h"
#include "LeaseTerms.h"
#include "LookupComboBox.h"
#include "Parameters.h"
#include "RowColours.h"
#include "ScriptedMessages.h"
#include "Utf8.h"

#include "../core/ModalDriver.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Lease 601 lets tenancy 51 of site 41 to debtor 72 of company 11; review
// 701 (status 2) has job 120 and fee job 130, review 702 status 1 and 703
// status 3; option 901 (exercised) has job 120, fee job 140 and the jobs
// 3 (not listed) and 130 listed for it, option 902 is not exercised; task
// 951 has job 140; security 961 was paid by company 12. Service type 82
// books revenue to 4-1100 and expenses to 5-2200. Contacts 701 (the
// login's) and 702 wrote a comment each on sub-lease 971.
const char *const kLinkData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Cafe Co'), (12, 'Bakery Co'), (13, 'Staff');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "InActive") VALUES
  (72, 11, 'Cafe debtor', false), (73, 12, 'Bakery debtor', false), (74, 11, 'Old cafe debtor', true);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (701, 13, 'Mia', 'Own'), (702, 13, 'Noa', 'Other');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (41, 'One Shop');
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "TenancyName", "NettAreaSqm", "PercentOfTotalNettArea",
                           "InActive") VALUES (51, 41, 'Shop 1', 400, 25, false);
INSERT INTO "Lease" ("LeaseID", "SiteID", "SiteTenancyID", "CompanyID", "CompanyTenantID", "StartDate", "ExpiryDate",
                     "RentPA") VALUES (601, 41, 51, 11, 72, '2020-07-01', '2025-06-30', 48000);
INSERT INTO "LeaseChargeType" ("LeaseID", "ChargeTypeID", "AmountPA") VALUES (601, 1, NULL);
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (3, 1, 'A'), (120, 1, 'B'), (130, 1, 'C'),
  (140, 1, 'D');
INSERT INTO "LeaseReview" ("LeaseReviewID", "LeaseID", "ReviewDate", "ReviewStatusID", "JobID", "FeeID") VALUES
  (701, 601, '2020-07-01', 2, 120, 130), (702, 601, '2021-07-01', 1, NULL, NULL),
  (703, 601, '2022-07-01', 3, NULL, NULL);
INSERT INTO "LeaseOption" ("LeaseOptionID", "LeaseID", "OptionNumber", "OptionDate", "ExpiryDate", "Exercised",
                           "JobID", "FeeID") VALUES
  (901, 601, 1, '2025-07-01', '2030-06-30', true, 120, 140), (902, 601, 2, '2030-07-01', NULL, false, NULL, NULL);
INSERT INTO "LeaseOptionJob" ("LeaseOptionJobID", "LeaseOptionID", "JobID", "Listed") VALUES
  (1, 901, 3, false), (2, 901, 130, true);
INSERT INTO "LeaseTask" ("LeaseTaskID", "LeaseID", "TaskDate", "JobID") VALUES (951, 601, '2021-01-01', 140);
INSERT INTO "LeaseSecurity" ("LeaseSecurityID", "LeaseID", "Amount", "PaidBy") VALUES (961, 601, 100, 12);
INSERT INTO "SubLease" ("SubLeaseID", "LeaseID", "CompanyID") VALUES (971, 601, 11), (972, 601, NULL);
INSERT INTO "SubLeaseComment" ("SubLeaseCommentID", "SubLeaseID", "CompanyContactID", "CommentDate", "Comment")
  VALUES (981, 971, 701, '2024-01-01', 'Mine'), (982, 971, 702, '2024-01-02', 'Theirs');
INSERT INTO "Account" ("AccountID", "AccountCode", "AccountDescription") VALUES
  (9001, '4-1100', 'Lamp sales'), (9002, '5-2200', 'Lamp costs');
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc", "RevenueID", "ExpenseID") VALUES
  (81, 'Filters', NULL, NULL), (82, 'Lamps', 9001, 9002);
)SQL";

// Base of the single tests here and, through subclasses, of the three parameterised suites. It
// loads the data and registers the lease form but leaves logging in to the test, because some
// tests deny a right or set an option before the session starts.
class LeaseLinksTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kLinkData));
    RegisterLeaseForms();
  }
  // The factories set by CatchOpened capture this fixture, so they have to be unregistered before
  // it is destroyed; a form opened later would otherwise be recorded in a dead object. Tests that
  // never call CatchOpened pass through here too.
  void TearDown() override {
    UnregisterFormClass(S("TLeaseFrm"));
    UnregisterFormClass(S("TJobDetailsFrm"));
    UnregisterFormClass(S("TCompanyDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // The update matches the user by name and runs after LogIn, since an UPDATE that finds no row
  // changes nothing and raises no error. The default contact 701 is the author of sub-lease
  // comment 981; 982 belongs to contact 702.
  void LogInAs(int contact = 701) {
    LogIn(S("leaser"), S("Secret-1"), 1);
    Sql(S("UPDATE \"sa_User\" SET \"CompanyContactID\" = $1 WHERE \"UserName\" = 'leaser'"), {Int(contact)});
  }
  // The main window's right denied to security level 1.
  void Deny(const char *right) {
    // The action's key is looked up by form and action name. A name that matches no action inserts
    // no row and fails silently, so a misspelt right shows up only as a command that is still
    // enabled.
    Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") SELECT 1, a.\"ActionID\", 2 "
          "FROM \"sa_SecurityAction\" a WHERE a.\"FormName\" = 'TMainFrm' AND a.\"ActionName\" = $1"),
        {Text(QString::fromLatin1(right))});
  }
  // The record forms opened by class, with the keys they were opened on.
  void CatchOpened(const char *formClass) {
    // Stands a plain TKeyedRecordForm in for the real form and notes it in the order of creation.
    // The key is not read here, as the form has only just been constructed; OpenedKeys reads it
    // later. The lambda holds the bare formClass pointer, so pass a string literal or something
    // else that outlives the registration.
    RegisterFormClass(S(formClass), [this, formClass] {
      auto *form = new TKeyedRecordForm;
      opened.push_back({QString::fromLatin1(formClass), form});
      return form;
    });
  }
  // Gives what was opened since the last call as class:key pairs in opening order, such as
  // "TJobDetailsFrm:120,TJobDetailsFrm:130", or an empty string when nothing was. It hands the
  // forms to Keep and clears the list, so a second call in a row returns an empty string.
  QString OpenedKeys() {
    QStringList keys;
    for (auto &[formClass, form] : opened) {
      keys << formClass + S(":") + QString::number(form->key);
      Keep(static_cast<QWidget *>(form));
    }
    opened.clear();
    return keys.join(S(","));
  }
  // Opens lease 601, which owns the reviews, options, task, security and sub-leases of the data.
  // The result may be null, so callers assert on it before going on.
  TLeaseFrm *Lease() { return Open<TLeaseFrm>(S("TLeaseFrm"), 601); }
  // The messages the form has shown so far, joined by a bar. Streamed into assertions so that a
  // refused save or edit reports its reason along with the failure.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }

  // Filled by the factories of CatchOpened and emptied by OpenedKeys. The pointers are plain ones,
  // valid to read only until OpenedKeys has passed the forms on.
  std::vector<std::pair<QString, TKeyedRecordForm *>> opened;
};

// --- links -------------------------------------------------------------------------------

struct JobLink {
  // Object name by which the test finds the QAction among the form's children; the list below is
  // found by its object name in the same way.
  const char *action;
  const char *list; // the list, key and row the command is asked on
  const char *key;
  qint64 row;
  // The exact text OpenedKeys must return, so the order of several jobs counts; an empty string
  // means that no form may open.
  const char *opens;
};

// Shared by two tests: one triggers each command on the row given, the other uses just the action
// names, to check that they are disabled without the right.
const JobLink kJobLinks[] = {
    {"OpenReviewJobAction", "LeaseReviewSP", "LeaseReviewID", 701, "TJobDetailsFrm:120"},
    {"OpenReviewFeeJobAction", "LeaseReviewSP", "LeaseReviewID", 701, "TJobDetailsFrm:130"},
    // Its own job, then those listed for it: job 3 is not.
    {"OpenOptionJobAction", "LeaseOptionSP", "LeaseOptionID", 901, "TJobDetailsFrm:120,TJobDetailsFrm:130"},
    {"OpenOptionFeeJobAction", "LeaseOptionSP", "LeaseOptionID", 901, "TJobDetailsFrm:140"},
    {"OpenTaskJobAction", "LeaseTaskSP", "LeaseTaskID", 951, "TJobDetailsFrm:140"},
    // Rows without a job open nothing.
    {"OpenReviewJobAction", "LeaseReviewSP", "LeaseReviewID", 702, ""},
    {"OpenOptionJobAction", "LeaseOptionSP", "LeaseOptionID", 902, ""},
};

// Each round reads OpenedKeys once, which also empties the record, so a form opened by one command
// can't be counted for the next.
TEST_F(LeaseLinksTest, EachJobCommandOpensTheJobsOfItsRow) {
  CatchOpened("TJobDetailsFrm");
  CatchOpened("TCompanyDetailsFrm");
  LogInAs();
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  for (const JobLink &link : kJobLinks) {
    SCOPED_TRACE(std::string(link.action) + " on " + std::to_string(link.row));
    auto *list = form->findChild<TADOStoredProc *>(S(link.list));
    ASSERT_NE(list, nullptr);
    // Locate makes this the current row of the list, and the command takes its job from there.
    // Review 701, for example, has job 120 and fee job 130, and the two review commands must not
    // mix them up.
    ASSERT_TRUE(list->Locate(S(link.key), link.row));
    auto *action = form->findChild<QAction *>(S(link.action));
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(OpenedKeys(), QString::fromLatin1(link.opens));
  }
  // The payer's company.
  ASSERT_TRUE(form->Links->Enabled(S("PaidByLbl")));
  // The loop never moves the list of securities. Lease 601 has the one security 961, paid by
  // company 12, so that is the company expected.
  form->Links->Open(S("PaidByLbl"));
  EXPECT_EQ(OpenedKeys(), S("TCompanyDetailsFrm:12"));
  // Checked for the whole run, so the commands on review 702 and option 902, which have no job,
  // must stay silent as well as open nothing.
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// The denials are stored before the login and before the lease form is opened, so they hold from
// the start of the session. The forms are still caught, so that one opened in spite of them would
// be noticed.
TEST_F(LeaseLinksTest, WithoutTheMainWindowsRightsNothingOpens) {
  CatchOpened("TJobDetailsFrm");
  CatchOpened("TCompanyDetailsFrm");
  Deny("OpenJobDetailsAction");
  Deny("OpenCompanyDetailsAction");
  LogInAs();
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  for (const JobLink &link : kJobLinks) {
    auto *action = form->findChild<QAction *>(S(link.action));
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isEnabled()) << link.action;
    // Qt ignores a trigger on a disabled action. Calling it anyway proves that the command does
    // nothing, not just that it looks disabled.
    action->trigger();
  }
  EXPECT_FALSE(form->Links->Enabled(S("PaidByLbl")));
  // Open is called although Enabled has just said no: the link has to refuse by itself and not
  // count on its caller to ask first.
  form->Links->Open(S("PaidByLbl"));
  // A single check is enough here, since the record has been gathering from the first trigger of
  // the loop up to the payer's link.
  EXPECT_EQ(OpenedKeys(), QString());
}

// --- colours and terms ------------------------------------------------------------------------

QColor Background(QTableView *grid, int row) {
  // The colour comes from the grid's delegate, asked for the first column of the row. A grid
  // without a TRowColours delegate gives an invalid colour, which fails the comparison instead of
  // crashing the test.
  auto *colours = qobject_cast<TRowColours *>(grid->itemDelegate());
  return colours ? colours->Style(grid->model()->index(row, 0)).backgroundBrush.color() : QColor();
}

TEST_F(LeaseLinksTest, ReviewsAreColouredByStatusAndOptionsByBeingExercised) {
  LogInAs();
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  TLeaseReviewPage &reviews = *form->ReviewPage;
  // Reviews 701, 702, 703 by date: statuses 2, 1, 3.
  EXPECT_EQ(Background(reviews.ReviewGrid, 0), form->LightenColor(QColor(Qt::green)));
  EXPECT_EQ(Background(reviews.ReviewGrid, 1), form->LightenColor(QColor(Qt::white)));
  EXPECT_EQ(Background(reviews.ReviewGrid, 2), form->LightenColor(QColor(Qt::blue)));
  reviews.ReviewTS->setCurrentWidget(reviews.ReviewSummaryTS);
  // An assertion, not an expectation, because item() returns null for a row that does not exist
  // and the lines below dereference it.
  ASSERT_EQ(reviews.ReviewSummary->rowCount(), 3);
  EXPECT_EQ(reviews.ReviewSummary->item(0, 0)->background().color(), form->LightenColor(QColor(Qt::green)));
  EXPECT_EQ(reviews.ReviewSummary->item(2, 0)->background().color(), form->LightenColor(QColor(Qt::blue)));
  TLeaseOptionPages &options = *form->OptionPages;
  // Option 901 is exercised and so green; 902 is not and so blue.
  EXPECT_EQ(Background(options.OptionGrid, 0), form->LightenColor(QColor(Qt::green)));
  EXPECT_EQ(Background(options.OptionGrid, 1), form->LightenColor(QColor(Qt::blue)));
}

// Returns an empty string both for a blank term and for a model of another type. The test
// therefore asserts the model's type first; without that, expecting an empty term would prove
// nothing.
QString TermsShown(TLeaseOptionPages &options, int row) {
  auto *model = qobject_cast<TDataSetModel *>(options.OptionGrid->model());
  return model ? model->index(row, model->ColumnOf(S("cTerms"))).data().toString() : QString();
}

// The list's terms come from the server and follow the dates as the user
// types them.
TEST_F(LeaseLinksTest, TheOptionsTermsFollowTheirDates) {
  LogInAs();
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  TLeaseOptionPages &options = *form->OptionPages;
  auto *model = qobject_cast<TDataSetModel *>(options.OptionGrid->model());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->headerData(model->ColumnOf(S("cTerms")), Qt::Horizontal).toString(), S("Terms"));
  // The expiry day belongs to the term: 2025-07-01 to 2030-06-30 is five full years with nothing
  // left over. Option 902 has no expiry date, so its term is blank.
  EXPECT_EQ(TermsShown(options, 0), S("5 Yr - 0 Mth - 0 Day"));
  EXPECT_EQ(TermsShown(options, 1), QString());
  Edit(*form);
  ASSERT_TRUE(options.LeaseOptionSP->Locate(S("LeaseOptionID"), 902));
  // Edit(*form) puts the form into edit; the option's own row is then put into edit as well before
  // its field is set.
  options.LeaseOptionSP->Edit();
  options.LeaseOptionSP->FieldByName(u"ExpiryDate").SetValue(QDate(2032, 12, 31));
  // From 2030-07-01, two years run to 2032-06-30 and six months more to 2032-12-31, leaving no
  // days. This is read before Save, so the text must follow the value just set and not the stored
  // row.
  EXPECT_EQ(TermsShown(options, 1), S("2 Yr - 6 Mth - 0 Day"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(S("SELECT \"ExpiryDate\"::text FROM \"LeaseOption\" WHERE \"LeaseOptionID\" = 902")),
            S("2032-12-31"));
}

// The label becomes the end of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
struct TermsCase {
  const char *label;
  QDate start, expiry;
};

class LeaseTermsTextTest : public LeaseLinksTest, public ::testing::WithParamInterface<TermsCase> {};

// The server words a term as the form does.
TEST_P(LeaseTermsTextTest, TheServersTermsAreTheForms) {
  LogInAs();
  const TermsCase &c = GetParam();
  // Compares two implementations, the server's function and the form's LeaseTermsText, so a change
  // to the wording or the counting has to be made in both. The dates travel as ISO text and are
  // cast on the server, which keeps them independent of local date formats.
  EXPECT_EQ(Scalar(S("SELECT \"Lease_TermsText\"($1::date, $2::date)"),
                   {Text(c.start.toString(Qt::ISODate)), Text(c.expiry.toString(Qt::ISODate))}),
            LeaseTermsText(c.start, c.expiry));
}

// The dates are picked where counting by months is delicate: 31 January has no counterpart in
// February, 29 February none in 2025, one term crosses the new year, and the shortest one starts
// and expires on the same day.
INSTANTIATE_TEST_SUITE_P(
    Terms, LeaseTermsTextTest,
    ::testing::Values(TermsCase{"whole_years", {2020, 7, 1}, {2025, 6, 30}},
                      TermsCase{"to_a_months_end", {2024, 1, 31}, {2024, 2, 28}},
                      TermsCase{"from_a_leap_day", {2024, 2, 29}, {2025, 2, 27}},
                      TermsCase{"mid_month", {2020, 1, 15}, {2020, 3, 14}},
                      TermsCase{"across_the_year", {2020, 11, 20}, {2021, 2, 3}},
                      TermsCase{"one_day", {2021, 5, 5}, {2021, 5, 5}}),
    [](const auto &info) { return std::string(info.param.label); });

// --- a task as the user enters it --------------------------------------------------------------

struct AccountCase {
  const char *label;
  // Text stored for the EditAccount option: "True" lets the user choose the account in the combo
  // box, "False" shows the account code in a label instead.
  const char *editAccount;
  bool comboShown;
};

class LeaseTaskEntryTest : public LeaseLinksTest, public ::testing::WithParamInterface<AccountCase> {};

// New task, service type picked, description typed, Save: the task is kept
// with the type, and the account shows as the option says: chosen, or the
// code the type books the tenant's revenue to.
TEST_P(LeaseTaskEntryTest, ATaskIsEnteredWithItsServiceTypePicked) {
  const AccountCase &c = GetParam();
  // Set before the form is opened, because the choice between combo box and label is already
  // checked before editing begins.
  SetOption(S("EditAccount"), QString::fromLatin1(c.editAccount));
  LogInAs();
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  TLeaseOptionPages &tasks = *form->OptionPages;
  // isHidden and not isVisible: a widget on a tab that is not in front is never visible, while
  // isHidden tells whether the widget itself was hidden. Exactly one of the two controls may be
  // shown.
  EXPECT_EQ(!tasks.TaskAccountLuCmb->isHidden(), c.comboShown);
  EXPECT_EQ(!tasks.TaskAccountCodeLbl->isHidden(), !c.comboShown);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->DetailsPageControl->setCurrentWidget(tasks.TaskTS);
  auto *add = form->findChild<QPushButton *>(S("AddTaskBtn"));
  ASSERT_NE(add, nullptr);
  add->click();
  // The button must have started a new row; otherwise the service type picked next would land on
  // the existing task 951.
  ASSERT_EQ(tasks.LeaseTaskSP->State(), TDataSetState::dsInsert);
  ASSERT_NE(tasks.PickTaskServiceTypeBtn, nullptr);
  ASSERT_TRUE(tasks.PickTaskServiceTypeBtn->isEnabled());
  {
    // The answer is prepared before the click, because the click opens a modal dialog and does not
    // return until that is closed. The braces end the driver's life right after it.
    auto answer = OnNextModal<TServiceTypeSelectDlg>([](TServiceTypeSelectDlg &d) {
      d.ServiceTypeSP->Locate(S("ServiceTypeID"), 82);
      d.TemplateOkBtn->click();
    });
    static_cast<QPushButton *>(tasks.PickTaskServiceTypeBtn)->click();
  }
  auto *memo = form->findChild<QPlainTextEdit *>(S("TaskDescriptionMemo"));
  ASSERT_NE(memo, nullptr);
  memo->setFocus();
  QTest::keyClicks(memo, S("Replace the lamps"));
  // Service type 82 has revenue account 9001, code 4-1100, and expense account 9002, code 5-2200.
  // The label must show the revenue code, and do so before the task is saved.
  if (!c.comboShown)
    EXPECT_EQ(tasks.TaskAccountCodeLbl->text(), S("4-1100"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // The new task's key isn't known beforehand, so it is found as the one that is not 951. concat
  // treats NULL as empty, so a lost service type would read "|Replace the lamps" and fail visibly.
  EXPECT_EQ(Scalar(S("SELECT concat(\"ServiceTypeID\", '|', \"Description\") FROM \"LeaseTask\" "
                     "WHERE \"LeaseTaskID\" <> 951")),
            S("82|Replace the lamps"));
}

INSTANTIATE_TEST_SUITE_P(Accounts, LeaseTaskEntryTest,
                         ::testing::Values(AccountCase{"account_chosen", "True", true},
                                           AccountCase{"account_code_shown", "False", false}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- sub-leases ----------------------------------------------------------------------------

QStringList Offered(TLookupComboBox *combo) {
  // The popup is really opened, because the list is narrowed for the time it is open. The strings
  // gathered are the texts shown in the first column, in the order offered.
  combo->showPopup();
  QStringList keys;
  QAbstractItemModel *model = combo->ListView()->model();
  for (int row = 0; row < model->rowCount(); ++row)
    keys << model->index(row, 0).data().toString();
  combo->hidePopup();
  return keys;
}

// Sub-lease 971 belongs to company 11, whose debtors are 72 and the inactive 74, so only 72 is
// offered. Sub-lease 972 has no company and offers the active debtors of both companies, 72 and
// 73, but still not 74.
TEST_F(LeaseLinksTest, TheTenantsOfferedAreTheSubLeaseCompanysActiveOnes) {
  LogInAs();
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  TLeaseOptionPages &subs = *form->OptionPages;
  form->DetailsPageControl->setCurrentWidget(subs.SubLeaseTS);
  ASSERT_TRUE(subs.SubLeaseSP->Locate(S("SubLeaseID"), 971));
  EXPECT_EQ(Offered(subs.SubLeaseTenantLuCmb), QStringList{S("Cafe debtor")});
  // Once closed, the list is whole again for the rows that show it.
  QCoreApplication::processEvents();
  // Checked after pending events have run, which leaves room for a list that is restored only once
  // the popup has finished closing.
  EXPECT_FALSE(subs.SubLeaseTenantLuCmb->IsNarrowed());
  ASSERT_TRUE(subs.SubLeaseSP->Locate(S("SubLeaseID"), 972));
  EXPECT_EQ(Offered(subs.SubLeaseTenantLuCmb), (QStringList{S("Bakery debtor"), S("Cafe debtor")}));
  Cancel(*form);
}

TEST_F(LeaseLinksTest, OnlyTheAuthorChangesOrDeletesASubLeaseComment) {
  LogInAs(701);
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  TLeaseOptionPages &subs = *form->OptionPages;
  form->DetailsPageControl->setCurrentWidget(subs.SubLeaseTS);
  // Makes 971 the current sub-lease, as both comments hang on it; the comment list can locate 982
  // and 981 only under that row.
  ASSERT_TRUE(subs.SubLeaseSP->Locate(S("SubLeaseID"), 971));
  auto *memo = form->findChild<QPlainTextEdit *>(S("SubLeaseCommentMemo"));
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(subs.SubLeaseCommentSP->Locate(S("SubLeaseCommentID"), 982));
  // Comment 982 was written by contact 702 and the login is contact 701, so both ways of changing
  // it must be shut: the delete command and the memo. Moving to 981 must open both again.
  EXPECT_FALSE(subs.SubLeaseComments->DeleteAction->isEnabled());
  EXPECT_TRUE(memo->isReadOnly());
  ASSERT_TRUE(subs.SubLeaseCommentSP->Locate(S("SubLeaseCommentID"), 981));
  EXPECT_TRUE(subs.SubLeaseComments->DeleteAction->isEnabled());
  EXPECT_FALSE(memo->isReadOnly());
  // The confirmation is announced before the delete is triggered, as the question is asked and
  // answered within that call.
  messages.Expect(TMsgDlgType::mtConfirmation, S("Are you sure you want to delete this comment?"), mrYes);
  subs.SubLeaseComments->DeleteAction->trigger();
  // A new comment is the user's own.
  subs.SubLeaseComments->NewAction->trigger();
  // After the delete only 702's comment is left, which is read-only, so the memo has to become
  // writable again for the new row.
  EXPECT_FALSE(memo->isReadOnly());
  memo->setFocus();
  QTest::keyClicks(memo, S("Fresh"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // One query covers both changes: 701's "Mine" is gone and "Fresh" is signed 701 without the user
  // entering a contact. Sorting by text keeps the result independent of the new comment's key.
  EXPECT_EQ(Scalar(S("SELECT string_agg(concat(\"CompanyContactID\", ':', \"Comment\"), ',' ORDER BY \"Comment\") "
                     "FROM \"SubLeaseComment\"")),
            S("701:Fresh,702:Theirs"));
}

// Whatever the client: an ordinary user signed as contact 701 writes only
// its own comments.
struct CommentWriteCase {
  const char *label;
  const char *statement;
  bool refused;
  // The whole comment table expected afterwards, as key:contact:text. For a refused statement it
  // equals the data as first loaded.
  const char *after;
};

class LeaseCommentAuthorTest : public LeaseLinksTest, public ::testing::WithParamInterface<CommentWriteCase> {};

// Goes around the form and sends the statement over an ordinary user's own connection, so the rule
// must hold on the server. FailureState is empty when the statement succeeds, and the table is
// then read back to show that a refused write changed nothing.
TEST_P(LeaseCommentAuthorTest, TheServerKeepsACommentItsAuthors) {
  const CommentWriteCase &c = GetParam();
  auto client = OrdinaryClient(S("commenter"), S("Secret-1"));
  Sql(S("UPDATE \"sa_User\" SET \"CompanyContactID\" = 701 WHERE \"UserName\" = 'commenter'"));
  EXPECT_EQ(FailureState(*client, QString::fromLatin1(c.statement)).isEmpty(), !c.refused);
  EXPECT_EQ(Scalar(S("SELECT string_agg(concat(\"SubLeaseCommentID\", ':', \"CompanyContactID\", ':', \"Comment\"), ',' "
                     "ORDER BY \"SubLeaseCommentID\") FROM \"SubLeaseComment\"")),
            QString::fromLatin1(c.after));
}

// The last two cases need different checks. Taking over 982 sets the contact to 701, the user's
// own, so looking at the new value alone would let it pass; the stored author counts. A new
// comment signed 702 has no stored author, so there the new value counts.
INSTANTIATE_TEST_SUITE_P(
    Writes, LeaseCommentAuthorTest,
    ::testing::Values(
        CommentWriteCase{"own_changed",
                         "SELECT * FROM \"sa_Row_Update\"('SubLeaseComment', '{SubLeaseCommentID}', '{981}', "
                         "'{Comment}', ARRAY['Changed']::text[], '{}', '{}', '{}')",
                         false, "981:701:Changed,982:702:Theirs"},
        CommentWriteCase{"anothers_changed",
                         "SELECT * FROM \"sa_Row_Update\"('SubLeaseComment', '{SubLeaseCommentID}', '{982}', "
                         "'{Comment}', ARRAY['Changed']::text[], '{}', '{}', '{}')",
                         true, "981:701:Mine,982:702:Theirs"},
        CommentWriteCase{"anothers_deleted", "SELECT \"sa_Row_Delete\"('SubLeaseComment', '{SubLeaseCommentID}', '{982}')",
                         true, "981:701:Mine,982:702:Theirs"},
        CommentWriteCase{"anothers_taken_over",
                         "SELECT * FROM \"sa_Row_Update\"('SubLeaseComment', '{SubLeaseCommentID}', '{982}', "
                         "'{CompanyContactID}', ARRAY['701']::text[], '{}', '{}', '{}')",
                         true, "981:701:Mine,982:702:Theirs"},
        CommentWriteCase{"signed_as_another",
                         "INSERT INTO \"SubLeaseComment\" (\"SubLeaseCommentID\", \"SubLeaseID\", "
                         "\"CompanyContactID\", \"Comment\") VALUES (983, 971, 702, 'Forged')",
                         true, "981:701:Mine,982:702:Theirs"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- documents ---------------------------------------------------------------------------

// Documents linked to review 701 (kind 6), security 961 (4), options 901
// (5, one) and 902 (5, two) and sub-lease 971 (3); the same key of another
// kind is another record's.
const char *const kDocumentData = R"SQL(
INSERT INTO "Document" ("DocumentID", "DocumentName") VALUES
  (761, 'Review letter.pdf'), (762, 'Bond receipt.pdf'), (763, 'Option notice.pdf'), (764, 'Option plan.pdf'),
  (765, 'Option map.pdf'), (766, 'Sub-lease.pdf');
INSERT INTO "DocumentLink" ("DocumentID", "DocumentTypeID", "PrimaryID") VALUES
  (761, 6, 701), (762, 4, 961), (763, 5, 901), (764, 5, 902), (765, 5, 902), (766, 3, 971), (766, 5, 971);
)SQL";

struct DocumentTab {
  const char *label;
  // A pointer to member, so that one table can name documents held by TLeaseOptionPages. The
  // review's document belongs to the review page, a different class, and is therefore marked by
  // null.
  TDocument *TLeaseOptionPages::*document; // null: the review's
  const char *list;
  const char *key;
  qint64 row;
  int documents;
};

// Review 702 has no documents and follows 701, which has one, so the tab must empty itself when
// the row changes. Document 766 is linked to key 971 under kinds 3 and 5, yet the sub-lease must
// count it once.
const DocumentTab kDocumentTabs[] = {
    {"review", nullptr, "LeaseReviewSP", "LeaseReviewID", 701, 1},
    {"another_review", nullptr, "LeaseReviewSP", "LeaseReviewID", 702, 0},
    {"security", &TLeaseOptionPages::SecurityDocument, "LeaseSecuritySP", "LeaseSecurityID", 961, 1},
    {"option", &TLeaseOptionPages::OptionDocument, "LeaseOptionSP", "LeaseOptionID", 901, 1},
    {"another_option", &TLeaseOptionPages::OptionDocument, "LeaseOptionSP", "LeaseOptionID", 902, 2},
    {"sub_lease", &TLeaseOptionPages::SubLeaseDocument, "SubLeaseSP", "SubLeaseID", 971, 1},
};

TEST_F(LeaseLinksTest, EachDocumentsTabShowsTheDocumentsOfTheRowInView) {
  Sql(QString::fromUtf8(kDocumentData));
  LogInAs();
  TLeaseFrm *form = Lease();
  ASSERT_NE(form, nullptr);
  for (const DocumentTab &tab : kDocumentTabs) {
    SCOPED_TRACE(tab.label);
    TDocument *document = tab.document ? form->OptionPages->*tab.document : form->ReviewPage->ReviewDocument;
    ASSERT_NE(document, nullptr);
    auto *list = form->findChild<TADOStoredProc *>(S(tab.list));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Locate(S(tab.key), tab.row));
    // The user goes to the list's tab and its Documents page.
    QWidget *page = document->Page();
    // A QTabWidget keeps its pages in an inner stacked widget, so a page's tab widget is its
    // grandparent. The walk goes from the documents page up to the window and brings forward each
    // tab page it passes; indexOf confirms that the widget really is a page.
    for (QWidget *w = page; w; w = w->parentWidget())
      if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
        if (tabs->indexOf(w) >= 0)
          tabs->setCurrentWidget(w);
    QCoreApplication::processEvents();
    // Checked along with the count, since an empty grid alone would not show that the tab had
    // moved on to review 702.
    EXPECT_EQ(document->PrimaryID(), tab.row);
    EXPECT_EQ(document->Grid->model()->rowCount(), tab.documents);
  }
}

} // namespace
