// The company form's Notifications page: the job notifications sent to a
// company, their texts, recipients and attachments, and sending one again.

#include "CompanyNotificationsPage.h"
#include "FrmCompanyDetails.h"
#include "RecordFormFixture.h"

#include "ADODataSet.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

#include "../core/ModalDriver.h"

namespace {

// The two notifications differ on purpose: 771 has two recipients, two attachments and no error,
// while 772 has no recipients, one attachment and an error. Company 752 has no notifications at
// all, for the empty page.
const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (751, 'Spark Electrical'), (752, 'Quiet Ltd');
INSERT INTO "Document" ("DocumentID", "DocumentName") VALUES (761, 'Work order.pdf'), (762, 'Site map.pdf');
INSERT INTO "JobNotification" ("JobNotificationID", "JobID", "CompanyID", "DateSent", "NotificationSubject",
  "NotificationMessage", "Error") VALUES
  (771, 5001, 751, '2026-11-02 09:00', 'Job 5001 issued', 'Please attend the site by Friday.', NULL),
  (772, 5002, 751, '2026-11-03 10:00', 'Job 5002 issued', 'Urgent repair.', 'Mailbox full');
INSERT INTO "JobNotificationRecipient" ("JobNotificationRecipientID", "JobNotificationID", "ContactName",
  "EmailAddress") VALUES (781, 771, 'Ada Kerr', 'ada@spark.example'), (782, 771, 'Bo Lind', 'bo@spark.example');
INSERT INTO "JobNotificationAttachment" ("JobNotificationAttachmentID", "JobNotificationID", "DocumentID") VALUES
  (791, 771, 761), (792, 771, 762), (793, 772, 761);
)SQL";

class CompanyNotificationsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kData));
    RegisterCompanyForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TCompanyDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // The form on a company with its Notifications page in front.
  TCompanyNotificationsPage *PageOf(int companyId) {
    // Kept in the member because Caption reads it; Caption must not be called before a form is
    // open. A form that fails to open gives null, which the tests assert against.
    form = Open<TCompanyDetailsFrm>(QStringLiteral("TCompanyDetailsFrm"), companyId);
    if (!form)
      return nullptr;
    // Bringing the page to the front is what makes it read its list.
    form->DetailsPageControl->setCurrentWidget(form->NotificationsPage->NotificationTS);
    return form->NotificationsPage;
  }
  QString Caption() const {
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->NotificationsPage->NotificationTS));
  }
  // Makes the notification the current row and returns its zero-based grid row, as RecNo counts
  // from 1. The move is a lasting side effect that callers may rely on. An id that is not found
  // fails the test but still returns a row.
  int RowOf(TCompanyNotificationsPage &page, int notification) const {
    EXPECT_TRUE(page.JobNotificationSP->Locate(QStringLiteral("JobNotificationID"), notification));
    return page.JobNotificationSP->RecNo() - 1;
  }

  TCompanyDetailsFrm *form = nullptr;
};

TEST_F(CompanyNotificationsTest, CaptionCountsTheCompanysNotificationsBeforeThePageShows) {
  form = Open<TCompanyDetailsFrm>(QStringLiteral("TCompanyDetailsFrm"), 751);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Caption(), QStringLiteral("Notifications (2)"));
  // The list is still closed here, so the 2 in the caption cannot have been counted from it.
  EXPECT_FALSE(form->NotificationsPage->JobNotificationSP->Active()) << "read only when its page shows";
  form->DetailsPageControl->setCurrentWidget(form->NotificationsPage->NotificationTS);
  EXPECT_EQ(form->NotificationsPage->JobNotificationSP->RecordCount(), 2);
}

TEST_F(CompanyNotificationsTest, CompanyWithoutNotificationsShowsNone) {
  TCompanyNotificationsPage *page = PageOf(752);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Caption(), QStringLiteral("Notifications (0)"));
  EXPECT_TRUE(page->JobNotificationSP->IsEmpty());
  // Sending with no current row must simply return; no message is scripted for it.
  page->SendNotificationAction->trigger();
}

struct MemoCase {
  const char *label;
  // The dataset field whose cell is opened; caption is the window title expected for it.
  const char *field;
  const char *caption;
  const char *text;
};

class NotificationMemoTest : public CompanyNotificationsTest, public ::testing::WithParamInterface<MemoCase> {};

TEST_P(NotificationMemoTest, ShowsTheWholeTextReadOnly) {
  TCompanyNotificationsPage *page = PageOf(751);
  ASSERT_NE(page, nullptr);
  // The memo is only at hand inside the handler, so what it shows is copied out and checked after
  // it closes.
  QString caption, text;
  bool readOnly = false;
  QSize size;
  auto reader = OnNextModal<QDialog>([&](QDialog &memo) {
    caption = memo.windowTitle();
    size = memo.size();
    // If the editor is not found, text stays empty and readOnly false, so the checks below fail
    // without a null being dereferenced.
    if (auto *edit = memo.findChild<QPlainTextEdit *>(QStringLiteral("NotificationMemo"))) {
      text = edit->toPlainText();
      readOnly = edit->isReadOnly();
    }
    memo.reject();
  });
  // Started before OpenCell, which brings up the memo that the handler reads and rejects.
  reader->start();
  // Notification 772 is used because it is the one with an error text, so all three fields have
  // something to show.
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

struct UnfoldCase {
  const char *label;
  int notification;
  const char *field;
  int rows; // 0: nothing unfolds
};

class NotificationUnfoldTest : public CompanyNotificationsTest, public ::testing::WithParamInterface<UnfoldCase> {};

TEST_P(NotificationUnfoldTest, ShowsTheRowsOfTheNotificationOrNothing) {
  const UnfoldCase &c = GetParam();
  TCompanyNotificationsPage *page = PageOf(751);
  ASSERT_NE(page, nullptr);
  // Compares the text, not the pointers. The field decides both which popup should open and which
  // dataset feeds it.
  const bool recipients = QLatin1String(c.field) == QLatin1String("NoOfRecipients");
  QFrame *popup = recipients ? page->RecipientPopup : page->AttachmentPopup;
  TADOStoredProc *list = recipients ? page->JobNotificationRecipientSP : page->JobNotificationAttachmentSP;
  page->OpenCell(RowOf(*page, c.notification), QString::fromLatin1(c.field));
  // With 0 expected rows the popup must stay hidden and the list empty: 772 has no recipients, so
  // its case checks exactly that.
  EXPECT_EQ(popup->isVisible(), c.rows > 0);
  EXPECT_EQ(list->RecordCount(), c.rows);
  // Puts an open popup away before the form is torn down.
  popup->hide();
}

// The counts follow the seed: recipients 781 and 782 and attachments 791 and 792 belong to 771,
// and attachment 793 to 772.
INSTANTIATE_TEST_SUITE_P(Cells, NotificationUnfoldTest,
                         ::testing::Values(UnfoldCase{"two_recipients", 771, "NoOfRecipients", 2},
                                           UnfoldCase{"no_recipients", 772, "NoOfRecipients", 0},
                                           UnfoldCase{"two_attachments", 771, "NoOfAttachments", 2},
                                           UnfoldCase{"one_attachment", 772, "NoOfAttachments", 1}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(CompanyNotificationsTest, SendingAgainQueuesTheNotificationAndShowsIt) {
  TCompanyNotificationsPage *page = PageOf(751);
  ASSERT_NE(page, nullptr);
  // Called only to make 772 current, since the action sends the current row; the returned row
  // number is not needed.
  RowOf(*page, 772);
  page->SendNotificationAction->trigger();
  // Before sending, 772 had a date and the error "Mailbox full". concat_ws skips nulls, so once
  // both columns are cleared nothing is left to join.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('|', \"DateSent\", \"Error\") FROM \"JobNotification\" "
                                  "WHERE \"JobNotificationID\" = 772")),
            QString());
  EXPECT_EQ(page->JobNotificationSP->FieldByName(u"JobNotificationID").AsInteger(), 772) << "the row stays current";
  // The database was checked above; this checks that the page's own list shows the cleared values
  // too.
  EXPECT_TRUE(page->JobNotificationSP->FieldByName(u"DateSent").IsNull());
  EXPECT_TRUE(page->JobNotificationSP->FieldByName(u"Error").IsNull());
  // The company's other notification must keep its date, which shows that only the current row was
  // queued.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DateSent\" FROM \"JobNotification\" WHERE \"JobNotificationID\" = 771")),
            QStringLiteral("2026-11-02 09:00:00"));
}

} // namespace
