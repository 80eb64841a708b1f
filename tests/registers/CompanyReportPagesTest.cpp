// The company form's pages that show what others hold: the job
// notifications sent to a company, their texts, recipients and attachments,
// and sending one again; the chart of its late responses and completions;
// the VQN system's insurance and licences in place of the form's own.

#include "ChildList.h"
#include "CertificateRows.h"
#include "CompanyContactRegisters.h"
#include "CompanyInsurancePage.h"
#include "NotificationsView.h"
#include "CompanyPerformancePage.h"
#include "FrmCompanyDetails.h"
#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DMMain.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include <QDialog>
#include <QFrame>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

#include "../core/ModalDriver.h"

namespace {

// The tests' expected numbers come from these rows. Notification 771 has two recipients, two
// attachments and no error; 772 has no recipients, one attachment and an error text; company 752
// has no notifications. A row added here for company 751 changes the caption count and the cases
// of the memo and unfold tests.
const char *const kReportData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (751, 'Spark Electrical'), (752, 'Quiet Ltd');
INSERT INTO "Document" ("DocumentID", "DocumentName") VALUES (761, 'Work order.pdf'), (762, 'Site map.pdf');
INSERT INTO "LU_JobStatus" ("JobStatusID", "JobStatusDescription") VALUES (751, 'Issued');
INSERT INTO "Job" ("JobID", "JobStatusID") VALUES (5001, 751), (5002, 751);
INSERT INTO "JobNotification" ("JobNotificationID", "JobID", "CompanyID", "DateSent", "NotificationSubject",
  "NotificationMessage", "Error") VALUES
  (771, 5001, 751, '2026-11-02 09:00', 'Job 5001 issued', 'Please attend the site by Friday.', NULL),
  (772, 5002, 751, '2026-11-03 10:00', 'Job 5002 issued', 'Urgent repair.', 'Mailbox full');
INSERT INTO "JobNotificationRecipient" ("JobNotificationRecipientID", "JobNotificationID", "ContactName",
  "EmailAddress") VALUES (781, 771, 'Ada Kerr', 'ada@spark.example'), (782, 771, 'Bo Lind', 'bo@spark.example');
INSERT INTO "JobNotificationAttachment" ("JobNotificationAttachmentID", "JobNotificationID", "DocumentID") VALUES
  (791, 771, 761), (792, 771, 762), (793, 772, 761);
)SQL";

// Each test gets the rows above, the company forms registered and a logged-in user. PageOf opens
// the form and keeps it in the member that Caption reads, so Caption can be called only after a
// form has been opened.
class CompanyReportPagesTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kReportData));
    // The tests open the form by its class name, so the class is registered before any of them
    // runs; TearDown takes the same name out again before the base class cleans up.
    RegisterCompanyForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TCompanyDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // The form on a company with its Notifications page in front.
  TNotificationsView *PageOf(int companyId) {
    form = Open<TCompanyDetailsFrm>(QStringLiteral("TCompanyDetailsFrm"), companyId);
    // A form that did not open gives null, and callers assert on the result before they touch the
    // page.
    if (!form)
      return nullptr;
    // Bringing the page to the front is what makes it read its rows, so callers receive a page
    // whose list is already filled.
    form->DetailsPageControl->setCurrentWidget(form->NotificationsPage->TabPage());
    return form->NotificationsPage;
  }
  // The tab is found through the page itself and not by a fixed number, so the order of the tabs
  // can change without breaking the tests.
  QString Caption() const {
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->NotificationsPage->TabPage()));
  }
  // Turns a notification's ID into the row number that OpenCell takes. RecNo counts from 1 and
  // rows from 0, so the first record gives 0. Locate also makes the notification the current
  // record, and the test that sends one again relies on that side effect.
  int RowOf(TNotificationsView &page, int notification) const {
    EXPECT_TRUE(page.JobNotificationSP->Locate(QStringLiteral("JobNotificationID"), notification));
    return page.JobNotificationSP->RecNo() - 1;
  }

  // Set by PageOf or by the test itself, and null until then.
  TCompanyDetailsFrm *form = nullptr;
};

TEST_F(CompanyReportPagesTest, CaptionCountsTheCompanysNotificationsBeforeThePageShows) {
  form = Open<TCompanyDetailsFrm>(QStringLiteral("TCompanyDetailsFrm"), 751);
  ASSERT_NE(form, nullptr);
  // The 2 counts notifications 771 and 772. The list is still closed at this point, as the next
  // check shows, so the caption's count cannot come from its rows.
  EXPECT_EQ(Caption(), QStringLiteral("Notifications (2)"));
  EXPECT_FALSE(form->NotificationsPage->JobNotificationSP->Active()) << "read only when its page shows";
  form->DetailsPageControl->setCurrentWidget(form->NotificationsPage->TabPage());
  EXPECT_EQ(form->NotificationsPage->JobNotificationSP->RecordCount(), 2);
}

TEST_F(CompanyReportPagesTest, CompanyWithoutNotificationsShowsNone) {
  TNotificationsView *page = PageOf(752);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Caption(), QStringLiteral("Notifications (0)"));
  EXPECT_TRUE(page->JobNotificationSP->IsEmpty());
  // There is no current row to send here. Nothing is checked afterwards: the step only shows that
  // the action returns when the list is empty.
  page->SendNotificationAction->trigger();
}

// One column of notification 772: the field whose cell is opened, and the window title and text
// the dialog must then show. The label becomes part of the test's name, so it has to be unique and
// made of letters, digits or underscores.
struct MemoCase {
  const char *label;
  const char *field;
  const char *caption;
  const char *text;
};

class NotificationMemoTest : public CompanyReportPagesTest, public ::testing::WithParamInterface<MemoCase> {};

TEST_P(NotificationMemoTest, ShowsTheWholeTextReadOnly) {
  TNotificationsView *page = PageOf(751);
  ASSERT_NE(page, nullptr);
  QString caption, text;
  bool readOnly = false;
  QSize size;
  // The reader has to be waiting before OpenCell is called, because a modal dialog holds up the
  // caller until it closes. It copies what it sees into the locals above, so the checks can run
  // after the dialog is gone.
  auto reader = OnNextModal<QDialog>([&](QDialog &memo) {
    caption = memo.windowTitle();
    size = memo.size();
    // If the editor is missing, the text stays empty and readOnly stays false. The checks below
    // then fail after the dialog has closed, and no assertion has to leave the callback early.
    if (auto *edit = memo.findChild<QPlainTextEdit *>(QStringLiteral("NotificationMemo"))) {
      text = edit->toPlainText();
      readOnly = edit->isReadOnly();
    }
    // Closes the dialog so that OpenCell can return.
    memo.reject();
  });
  reader->start();
  // Notification 772 is used because it has an error text; 771's Error is null and would leave the
  // third case nothing to show.
  page->OpenCell(RowOf(*page, 772), QString::fromLatin1(GetParam().field));
  EXPECT_EQ(caption, QString::fromUtf8(GetParam().caption));
  EXPECT_EQ(text, QString::fromUtf8(GetParam().text));
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(size, QSize(561, 396));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, NotificationMemoTest,
    ::testing::Values(MemoCase{"subject", "NotificationSubject", "Notification Subject", "Job 5002 issued"},
                      MemoCase{"message", "NotificationMessage", "Notification Message", "Urgent repair."},
                      MemoCase{"error", "Error", "Notification Error Message", "Mailbox full"}),
    [](const auto &info) { return std::string(info.param.label); });

// A count cell to open, and how many rows must unfold from it. The same number decides whether the
// popup is to be visible at all.
struct UnfoldCase {
  const char *label;
  int notification;
  const char *field;
  int rows; // 0: nothing unfolds
};

class NotificationUnfoldTest : public CompanyReportPagesTest, public ::testing::WithParamInterface<UnfoldCase> {};

TEST_P(NotificationUnfoldTest, ShowsTheRowsOfTheNotificationOrNothing) {
  const UnfoldCase &c = GetParam();
  TNotificationsView *page = PageOf(751);
  ASSERT_NE(page, nullptr);
  // The field name picks both the popup and the list behind it. Any name other than NoOfRecipients
  // means attachments, so a case for a third column would need its own branch here.
  const bool recipients = QLatin1String(c.field) == QLatin1String("NoOfRecipients");
  QFrame *popup = recipients ? page->RecipientsPopup : page->AttachmentsPopup;
  TADOStoredProc *list = recipients ? page->JobNotificationRecipientSP : page->JobNotificationAttachmentSP;
  page->OpenCell(RowOf(*page, c.notification), QString::fromLatin1(c.field));
  // For 772's recipients the expected number is 0, so the popup must stay hidden; for its single
  // attachment it is 1, so the popup must show.
  EXPECT_EQ(popup->isVisible(), c.rows > 0);
  // The attachment table holds three rows, two for 771 and one for 772. A list that was not
  // limited to the opened notification would count 3 and fail both attachment cases.
  EXPECT_EQ(list->RecordCount(), c.rows);
  // Hidden again so that an open popup does not outlive the check.
  popup->hide();
}

INSTANTIATE_TEST_SUITE_P(Cells, NotificationUnfoldTest,
                         ::testing::Values(UnfoldCase{"two_recipients", 771, "NoOfRecipients", 2},
                                           UnfoldCase{"no_recipients", 772, "NoOfRecipients", 0},
                                           UnfoldCase{"two_attachments", 771, "NoOfAttachments", 2},
                                           UnfoldCase{"one_attachment", 772, "NoOfAttachments", 1}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(CompanyReportPagesTest, SendingAgainQueuesTheNotificationAndShowsIt) {
  TNotificationsView *page = PageOf(751);
  ASSERT_NE(page, nullptr);
  // Called only to make 772 the current record, which is the one the action sends; the returned
  // row number is not needed.
  RowOf(*page, 772);
  page->SendNotificationAction->trigger();
  // The server's concat_ws leaves out nulls, so the result is empty only when both columns have
  // been cleared. Before the action it would read "2026-11-03 10:00:00|Mailbox full".
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('|', \"DateSent\", \"Error\") FROM \"JobNotification\" "
                                  "WHERE \"JobNotificationID\" = 772")),
            QString());
  EXPECT_EQ(page->JobNotificationSP->FieldByName(u"JobNotificationID").AsInteger(), 772) << "the row stays current";
  // The list must show the cleared values as well, without the test reading it again.
  EXPECT_TRUE(page->JobNotificationSP->FieldByName(u"DateSent").IsNull());
  EXPECT_TRUE(page->JobNotificationSP->FieldByName(u"Error").IsNull());
  // The other notification keeps its date, so only the chosen one was queued.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DateSent\" FROM \"JobNotification\" WHERE \"JobNotificationID\" = 771")),
            QStringLiteral("2026-11-02 09:00:00"));
}

// --- performance ------------------------------------------------------------------------

TEST(PerformanceChartTest, ShowsBothSharesByMonthInOrderOnPercentAxes) {
  // The chart is drawn from a table in memory, so this test needs neither the database nor the
  // form.
  TMemTable rows;
  // The month is year times 100 plus month, so 202609 is September 2026. Ordering by this number
  // is ordering by date, across a change of year too: 202612 comes before 202701. The captions
  // could not serve, as "Nov" sorts before "Sep".
  rows.AddField(QStringLiteral("JobMonth"), TFieldType::ftInteger);
  rows.AddField(QStringLiteral("MonthDesc"), TFieldType::ftString);
  rows.AddField(QStringLiteral("PercentRespondedLate"), TFieldType::ftFloat);
  rows.AddField(QStringLiteral("PercentCompletedLate"), TFieldType::ftFloat);
  rows.Open();
  // Given out of order: the chart runs from the earliest month.
  for (auto [month, caption, responded, completed] :
       {std::tuple{202611, "Nov 2026", 10.0, 25.5}, {202609, "Sep 2026", 0.0, 100.0}, {202610, "Oct 2026", 50.0, 0.0}}) {
    rows.Append();
    rows.FieldByName(u"JobMonth").SetValue(month);
    rows.FieldByName(u"MonthDesc").SetValue(QString::fromLatin1(caption));
    rows.FieldByName(u"PercentRespondedLate").SetValue(responded);
    rows.FieldByName(u"PercentCompletedLate").SetValue(completed);
    rows.Post();
  }
  QChart chart;
  // Drawn twice: the second drawing replaces the first.
  ShowPerformance(&chart, rows);
  ShowPerformance(&chart, rows);
  // One series, one month axis and two percent axes are expected after two drawings. If the first
  // drawing were left in place, each of these counts would be doubled.
  ASSERT_EQ(chart.series().size(), 1);
  auto *series = qobject_cast<QBarSeries *>(chart.series().front());
  ASSERT_NE(series, nullptr);
  ASSERT_EQ(series->count(), 2);
  // Collects a set's bars in their order, so that one comparison checks the values, their number
  // and their order.
  const auto values = [](QBarSet *set) {
    QList<double> all;
    for (int i = 0; i < set->count(); ++i)
      all << set->at(i);
    return all;
  };
  EXPECT_EQ(series->barSets()[0]->label(), QStringLiteral("Overdue Response"));
  EXPECT_EQ(series->barSets()[0]->color(), QColor(207, 231, 231));
  // The rows went in as November 10, September 0, October 50; by month that is 0, 50, 10.
  EXPECT_EQ(values(series->barSets()[0]), (QList<double>{0.0, 50.0, 10.0}));
  EXPECT_EQ(series->barSets()[1]->label(), QStringLiteral("Overdue Completion"));
  EXPECT_EQ(series->barSets()[1]->color(), QColor(Qt::red));
  // The same reordering for completions: 25.5, 100, 0 as entered becomes 100, 0, 25.5.
  EXPECT_EQ(values(series->barSets()[1]), (QList<double>{100.0, 0.0, 25.5}));
  const auto months = chart.axes(Qt::Horizontal);
  ASSERT_EQ(months.size(), 1);
  EXPECT_EQ(qobject_cast<QBarCategoryAxis *>(months.front())->categories(),
            (QStringList{QStringLiteral("Sep 2026"), QStringLiteral("Oct 2026"), QStringLiteral("Nov 2026")}));
  const auto percents = chart.axes(Qt::Vertical);
  ASSERT_EQ(percents.size(), 2);
  for (QAbstractAxis *axis : percents) {
    auto *percent = qobject_cast<QValueAxis *>(axis);
    // The cast gives null for another kind of axis, so it is checked before the range is read.
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->min(), 0);
    EXPECT_EQ(percent->max(), 100);
    // In Qt Charts an axis added to a chart does not scale a series until it is attached to it, so
    // being in the chart is not enough.
    EXPECT_TRUE(series->attachedAxes().contains(axis));
  }
}

TEST_F(CompanyReportPagesTest, PerformanceIsReadWhenItsPageShows) {
  form = Open<TCompanyDetailsFrm>(QStringLiteral("TCompanyDetailsFrm"), 751);
  ASSERT_NE(form, nullptr);
  TCompanyPerformancePage &page = *form->PerformancePage;
  EXPECT_FALSE(page.CompanyPerformanceSP->Active());
  form->DetailsPageControl->setCurrentWidget(page.PerformanceTS);
  EXPECT_TRUE(page.CompanyPerformanceSP->Active());
  // The two vertical axes show that the chart was drawn when the page came up, and not only that
  // its data was read.
  EXPECT_EQ(page.PerformanceChart->chart()->axes(Qt::Vertical).size(), 2);
}

// --- the VQN system's records ------------------------------------------------------------

struct VQNCase {
  // An installation with or without a VQN client, and what the form must show for it: the two tab
  // captions, the object names of the sheets in front, and whether the lists can be changed.
  const char *label;
  const char *client; // the option VQNClientID
  const char *insuranceCaption;
  const char *authorisationCaption;
  const char *insuranceSheet, *authorisationSheet;
  bool changesInEdit; // new, delete and add certificate of both lists
};

class VQNRecordsTest : public CompanyReportPagesTest, public ::testing::WithParamInterface<VQNCase> {};

TEST_P(VQNRecordsTest, ShowTheSystemsRowsReadOnlyInPlaceOfTheFormsOwn) {
  const VQNCase &c = GetParam();
  // The company is linked to supplier 5 and its contact to VQN contact 7. Supplier 5 has two
  // policies, and the one of supplier 6 must not appear. The company's own tables hold one
  // insurance and no authorisation, hence the captions "Insurance (1)" and "Authorisation (0)" of
  // the first case.
  Sql(QStringLiteral(R"SQL(
UPDATE "Company" SET "VQNID" = 5 WHERE "CompanyID" = 751;
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "ContactStatusID", "VQNID")
  VALUES (753, 751, 'Ada', 'Kerr', 1, 7);
INSERT INTO "LU_InsuranceType" ("InsuranceTypeID", "InsuranceType") VALUES (754, 'Public Liability');
INSERT INTO "CompanyInsurance" ("CompanyInsuranceID", "CompanyID", "InsuranceTypeID", "Amount") VALUES (755, 751, 754, 1000);
INSERT INTO "VQN_SupplierInsurance" ("VQNSupplierInsuranceID", "SupplierVQNID", "PolicyType", "PolicyNumber") VALUES
  (1, 5, 'Public Liability', 'PL-1'), (2, 5, 'Workers Compensation', 'WC-1'), (3, 6, 'Other supplier', 'X');
INSERT INTO "VQN_ContactLicense" ("VQNContactLicenseID", "ContactVQNID", "LicenseType", "LicenseNumber") VALUES
  (1, 7, 'Electrical', 'E-77');
)SQL"));
  SetOption(QStringLiteral("VQNClientID"), QString::fromLatin1(c.client));
  // The option has just changed in the database, so the options already held are read again before
  // the form opens and chooses its sheets.
  MainDM->ProgramOptions().Requery();
  form = Open<TCompanyDetailsFrm>(QStringLiteral("TCompanyDetailsFrm"), 751);
  ASSERT_NE(form, nullptr);
  TCompanyInsurancePage &insurance = *form->InsurancePage;
  TCompanyContactRegisters &contact = *form->ContactRegisters;
  // The authorisations belong to a contact, so the contact with the VQN link has to be the current
  // one before its tab and list are checked.
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("CompanyContactID"), 753));
  form->DetailsPageControl->setCurrentWidget(insurance.InsuranceTS);
  // The two tabs differ for a VQN client: the insurance caption then has no count, while the
  // authorisation caption keeps one.
  EXPECT_EQ(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(insurance.InsuranceTS)),
            QString::fromUtf8(c.insuranceCaption));
  auto *contactPages = form->findChild<QTabWidget *>(QStringLiteral("ContactPageCtrl"));
  EXPECT_EQ(contactPages->tabText(contactPages->indexOf(contact.AuthorisationTS)),
            QString::fromUtf8(c.authorisationCaption));
  // The stacked widgets are found by name, "Insurance" giving "InsuranceSheets" and
  // "Authorisation" giving "AuthorisationSheets".
  for (auto [noun, sheet] : {std::pair{"Insurance", c.insuranceSheet}, {"Authorisation", c.authorisationSheet}}) {
    auto *sheets = form->findChild<QStackedWidget *>(QString::fromLatin1(noun) + QStringLiteral("Sheets"));
    ASSERT_NE(sheets, nullptr) << noun;
    EXPECT_EQ(sheets->currentWidget()->objectName(), QString::fromLatin1(sheet));
  }
  if (QLatin1String(c.client).size() > 0) {
    EXPECT_EQ(insurance.VQN_InsuranceSP->RecordCount(), 2);
    EXPECT_EQ(contact.VQN_AuthorisationSP->RecordCount(), 1);
    EXPECT_FALSE(insurance.Certificates->ViewCertificateAction->isEnabled());
    EXPECT_FALSE(insurance.Certificates->VerifyAction->isEnabled());
  }
  // The actions are checked while the form is being edited, so a disabled one cannot be put down
  // to the form merely being browsed.
  Edit(*form);
  for (QAction *action : {insurance.Policies->NewAction, insurance.Certificates->AddCertificateAction,
                          contact.Authorisations->NewAction, contact.Certificates->AddCertificateAction})
    EXPECT_EQ(action->isEnabled(), c.changesInEdit) << action->objectName().toStdString();
  // Deleting is checked only for policies, as the company has one of its own to delete while the
  // contact has no authorisation.
  EXPECT_EQ(insurance.Policies->DeleteAction->isEnabled(), c.changesInEdit);
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Installations, VQNRecordsTest,
                         ::testing::Values(VQNCase{"own_records", "", "Insurance (1)", "Authorisation (0)",
                                                   "InternalInsuranceTS", "InternalAuthorisationTS", true},
                                           VQNCase{"vqn_client", "VQN-1", "Insurance", "Authorisation (1)",
                                                   "VQNInsuranceTS", "VQNAuthorisationTS", false}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
