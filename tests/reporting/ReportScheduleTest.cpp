// Report schedules: the dialog's default recipient, its refusals, a schedule
// stored with its recurrence, parameters and recipients in one transaction
// (and none of it after Cancel), a stored schedule shown again, and the
// report list opening the dialog.

#include "../core/ModalDriver.h"
#include "ReportingFixture.h"

#include "ADODataSet.h"
#include "DateEdit.h"
#include "DialogRoads.h"
#include "DlgReportSchedule.h"
#include "DlgSchedule.h"
#include "FrmReport.h"
#include "ServerAgent.h"
#include "TestSmtpReceiver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// Sets up one report with four parameters and three contacts, and offers helpers that work the
// dialog through its own buttons and fields.
class ReportScheduleTest : public ReportingWindowTest {
protected:
  void SetUp() override {
    ReportingWindowTest::SetUp();
    // Contacts 701 and 702 have an e-mail address, 703 has none. User 1 is tied to 701, which
    // makes that contact the default recipient of a new schedule. Each row is inserted before the
    // one that refers to it.
    Sql(QStringLiteral(
        "INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (700, 'Harbour Works');"
        "INSERT INTO \"CompanyContact\" (\"CompanyContactID\", \"CompanyID\", \"FirstName\", \"LastName\", "
        "\"EmailAddress\") VALUES (701, 700, 'Ada', 'Lovelace', 'ada@harbour.example'), "
        "(702, 700, 'Brook', 'Taylor', 'brook@harbour.example'), (703, 700, 'Cy', 'Nomail', NULL);"
        "UPDATE \"sa_User\" SET \"CompanyContactID\" = 701 WHERE \"UserID\" = 1"));
    // Assigned to TReportFrm, so that the report list can select it in the test that starts from
    // there.
    reportId = AddReport(QStringLiteral("Echo"), DetailLayout(QStringLiteral("Echo"), {QStringLiteral("Echo")}),
                         {{QStringLiteral("Test_ReportEcho"), QStringLiteral("Echo")}}, {QStringLiteral("TReportFrm")});
    AddParam(reportId, QStringLiteral("@PrimaryID"), QStringLiteral("Record"), QStringLiteral("int"), false);
    // The only required parameter. Tests that press OK successfully therefore have to choose a
    // value for Since first.
    AddParam(reportId, QStringLiteral("@Since"), QStringLiteral("Since"), QStringLiteral("datetime"), true);
    AddParam(reportId, QStringLiteral("@Name"), QStringLiteral("Name"), QStringLiteral("varchar"), false);
    // Takes its choices from a lookup table, given with its key and description columns. Several
    // can be ticked, and their keys are stored as one quoted list.
    AddParam(reportId, QStringLiteral("@Kinds"), QStringLiteral("Kinds"), QStringLiteral("varchar"), false,
             QStringLiteral("LU_ReportScheduleDateList"), QStringLiteral("ReportScheduleDateID"),
             QStringLiteral("ReportScheduleDateDesc"));
  }
  // Opens the dialog for the fixture's report; 0 stands for a new schedule. The report is loaded
  // first, because the values of a schedule belong to the parameters of its report.
  std::unique_ptr<TReportScheduleDlg> Dialog(int reportScheduleId = 0) {
    auto dialog = std::make_unique<TReportScheduleDlg>();
    dialog->LoadReport(reportId);
    dialog->LoadSchedule(reportScheduleId);
    return dialog;
  }
  // Reads the names by row number rather than by stepping through the data set.
  QStringList Recipients(const TReportScheduleDlg &dialog) const {
    QStringList names;
    for (int row = 0; row < dialog.RecipientsMT->RecordCount(); ++row)
      names << dialog.RecipientsMT->ValueAt(row, dialog.RecipientsMT->FieldByName(u"ContactName").Index()).toString();
    return names;
  }
  // A weekly recurrence on Mondays from 6 January 2025, entered through the
  // Schedule button.
  void DefineMondays(TReportScheduleDlg &dialog) {
    // Has to be in place before the click below, which does not return until the modal editor is
    // closed. The result is held in a variable so that it lives until then.
    const auto driver = OnNextModal<TScheduleDlg>([](TScheduleDlg &editor) {
      editor.FrequencyCmb->setCurrentIndex(1);
      editor.WeeklyChecks[0]->setChecked(true);
      editor.DurationStartDTP->SetDate(QDate(2025, 1, 6));
      editor.TemplateOkBtn->click();
    });
    dialog.ScheduleBtn->click();
  }
  // A text that is not in the list gives index -1, which leaves the box without a choice instead
  // of failing here.
  static void Choose(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }
  // Collects the check marks from the model, as a combo box itself knows only one current entry.
  // The box must have a QStandardItemModel.
  static QStringList Ticked(QComboBox *box) {
    QStringList texts;
    const auto *model = qobject_cast<QStandardItemModel *>(box->model());
    for (int i = 0; i < model->rowCount(); ++i)
      if (model->item(i)->checkState() == Qt::Checked)
        texts << model->item(i)->text();
    return texts;
  }
  // Set by SetUp and used by Dialog, so each dialog of a test belongs to the same report.
  int reportId = 0;
};

TEST_F(ReportScheduleTest, ANewScheduleStartsWithTheUserAsRecipientAndDatesRelativeToTheRun) {
  const auto dialog = Dialog();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Report Schedule"));
  EXPECT_EQ(Recipients(*dialog), QStringList{QStringLiteral("Ada Lovelace")});
  // Zero means that no recurrence has been defined yet, which is also why the description below is
  // empty.
  EXPECT_EQ(dialog->TaskScheduleID, 0);
  EXPECT_TRUE(dialog->DescriptionLbl->text().isEmpty());
  // The dialog names each parameter's editor after the parameter, without the @.
  auto *since = dialog->findChild<QComboBox *>(QStringLiteral("Since"));
  ASSERT_NE(since, nullptr);
  // Nothing is chosen beforehand: the date is required, and the user has to pick it.
  EXPECT_EQ(since->currentIndex(), -1);
  EXPECT_EQ(since->itemText(0), QStringLiteral("Today"));
  // The value behind the choice is a section sign and a number, not a date. That is what lets a
  // stored schedule mean the day of each run rather than the day it was made.
  EXPECT_EQ(since->itemData(0).toString(), QStringLiteral("\u00A71"));
}

TEST_F(ReportScheduleTest, AUserWhoseContactCannotReceiveReportsStartsWithNoRecipient) {
  // Ties the user to the contact without an e-mail address, before the dialog is made and looks
  // for its default recipient.
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 703 WHERE \"UserID\" = 1"));
  EXPECT_TRUE(Recipients(*Dialog()).isEmpty());
}

// OK with something missing: the message, the dialog stays open and
// nothing is stored.
struct RefusalCase {
  const char *label;
  // These three tell what is filled in before OK. Exactly one of them is false in each case, so
  // the message can be traced to that one omission.
  bool recipient;
  bool recurrence;
  bool since;
  const char *message;
};

class ScheduleRefusals : public ReportScheduleTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ScheduleRefusals, KeepTheDialogOpenAndStoreNothing) {
  const RefusalCase &c = GetParam();
  const auto dialog = Dialog();
  // Needed for the check at the end: a dialog that was never shown is not visible anyway, and
  // would look as if OK had closed it.
  dialog->show();
  // The user's own contact is there from the start, so a missing recipient has to be made by
  // deleting it.
  if (!c.recipient)
    dialog->ReportDelProcBtn->click();
  if (c.recurrence)
    DefineMondays(*dialog);
  if (c.since)
    Choose(dialog->findChild<QComboBox *>(QStringLiteral("Since")), QStringLiteral("Yesterday"));
  messages.Expect(TMsgDlgType::mtError, QString::fromUtf8(c.message));
  dialog->TemplateOkBtn->click();
  EXPECT_EQ(messages.Last(), QString::fromUtf8(c.message));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ReportSchedule\"")), QStringLiteral("0"));
  // Closes the dialog that the refusal left open.
  dialog->TemplateCancelBtn->click();
}

INSTANTIATE_TEST_SUITE_P(
    Missing, ScheduleRefusals,
    ::testing::Values(RefusalCase{"NoRecurrence", true, false, true, "Please define a schedule for this report"},
                      RefusalCase{"NoRecipient", false, true, true, "Please enter at least one recipient"},
                      RefusalCase{"RequiredDate", true, true, false,
                                  "The follow parameters are required\r\n  -Since"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(ReportScheduleTest, OkStoresTheScheduleRecurrenceAndRecipientsTogether) {
  const auto dialog = Dialog();
  DefineMondays(*dialog);
  // The recurrence has its id already, although the count below finds no committed row.
  ASSERT_GT(dialog->TaskScheduleID, 0);
  EXPECT_EQ(dialog->DescriptionLbl->text(), QStringLiteral("Occurs every week on Monday starting 06 Jan 2025"));
  // Until OK the recurrence is the dialog's own.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"TaskSchedule\"")), QStringLiteral("0"));

  Choose(dialog->findChild<QComboBox *>(QStringLiteral("Since")), QStringLiteral("First day of last month"));
  // A comma and quotes, so that the value has to be quoted to survive in the parameter string.
  dialog->findChild<QLineEdit *>(QStringLiteral("Name"))->setText(QStringLiteral("North, \"East\""));
  dialog->ReportAddProcBtn->click();
  // The new row is filled but not posted here; OK has to do that itself.
  dialog->RecipientsMT->FieldByName(u"Contact").SetValue(702);
  dialog->TemplateOkBtn->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);

  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('|', s.\"ReportID\", s.\"ParamStr\", s.\"CreatedBy\", "
                                  "t.\"Freq\", t.\"RecurSub\", t.\"StartDate\") FROM \"sa_ReportSchedule\" s "
                                  "JOIN \"TaskSchedule\" t USING (\"TaskScheduleID\")")),
            QStringLiteral("%1|@Since=\u00A710,@Name=\"North, \"\"East\"\"\"|701|1|1|2025-01-06").arg(reportId));
  // The default recipient comes first and the added one after it, in the order of the list.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(r.\"CompanyContactID\"::text, ',' ORDER BY r.\"SortOrder\") "
                                  "FROM \"sa_ReportScheduleRecipient\" r")),
            QStringLiteral("701,702"));
}

// A schedule made in the dialog to run daily from today is run by the
// server agent as soon as it is stored: each recipient gets one mail with
// the report as a PDF.
TEST_F(ReportScheduleTest, AScheduleFromTodayIsMailedByTheServerAgent) {
  // Takes the mails in place of a real server; the settings below send the agent to the port it
  // listens on.
  TTestSmtpReceiver receiver;
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"SMTPServer\" = '127.0.0.1', \"SMTPPort\" = $1, "
                     "\"SMTPEmailAddress\" = 'reports@harbour.example'"),
      {Int(receiver.Port())});
  {
    const auto dialog = Dialog();
    const auto driver = OnNextModal<TScheduleDlg>([](TScheduleDlg &editor) {
      editor.FrequencyCmb->setCurrentIndex(0);
      editor.DailyRecurSpin->setValue(1);
      // Starting today is what makes the schedule due at once.
      editor.DurationStartDTP->SetDate(QDate::currentDate());
      editor.TemplateOkBtn->click();
    });
    dialog->ScheduleBtn->click();
    Choose(dialog->findChild<QComboBox *>(QStringLiteral("Since")), QStringLiteral("First day of this month"));
    dialog->ReportAddProcBtn->click();
    dialog->RecipientsMT->FieldByName(u"Contact").SetValue(702);
    dialog->TemplateOkBtn->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
  }
  // The report's data function is one the schema registered as a source.
  Sql(QStringLiteral("INSERT INTO \"sa_ReportSource\" (\"ProcName\") VALUES ('Test_ReportEcho')"));
  TServerAgent agent(TestServer::AgentConnectionString(DatabaseName()), QStringLiteral("test-agent"));
  // Replaces the agent's logging with a function that does nothing.
  agent.Log = [](const QString &) {};
  agent.Connect();
  // Limited to report schedules, so no other kind of job can add to the count. One schedule is one
  // job, however many recipients it has.
  EXPECT_EQ(agent.RunDueJobs({QStringLiteral("ReportSchedule")}), 1);
  const QList<TReceivedMail> mails = receiver.Mails();
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(mails.size(), 2);
  // Each mail has a single recipient, so the two do not see each other's address.
  EXPECT_EQ(mails[0].recipients, QStringList{QStringLiteral("ada@harbour.example")});
  EXPECT_EQ(mails[1].recipients, QStringList{QStringLiteral("brook@harbour.example")});
  for (const TReceivedMail &mail : mails) {
    EXPECT_EQ(mail.Header("Subject"), QStringLiteral("Echo"));
    ASSERT_EQ(mail.Attachments().size(), 1);
    EXPECT_EQ(mail.Attachments()[0].first, QStringLiteral("Echo.pdf"));
    EXPECT_TRUE(mail.Attachments()[0].second.startsWith("%PDF"));
  }
  // The run counts the mails, one for each of the two recipients.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Sent\" FROM \"sa_ReportScheduleRun\"")), QStringLiteral("2"));
}

// A schedule of a record's report runs on the record chosen for it, and
// shows it again when opened.
TEST_F(ReportScheduleTest, TheChosenRecordIsKeptWithTheSchedule) {
  {
    const auto dialog = Dialog();
    DefineMondays(*dialog);
    Choose(dialog->findChild<QComboBox *>(QStringLiteral("Since")), QStringLiteral("Today"));
    // An integer parameter is edited in a spin box, found by the parameter's name like the other
    // editors.
    auto *record = dialog->findChild<QSpinBox *>(QStringLiteral("PrimaryID"));
    ASSERT_NE(record, nullptr);
    record->setValue(4711);
    dialog->TemplateOkBtn->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
  }
  // The items follow the order in which the parameters were added to the report, and the empty
  // ones are left out.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ParamStr\" FROM \"sa_ReportSchedule\"")),
            QStringLiteral("@PrimaryID=4711,@Since=\u00A71"));
  // Opened afresh from the stored row, so the number can only come from the parameter string.
  const auto again = Dialog(Scalar(QStringLiteral("SELECT \"ReportScheduleID\" FROM \"sa_ReportSchedule\"")).toInt());
  EXPECT_EQ(again->findChild<QSpinBox *>(QStringLiteral("PrimaryID"))->value(), 4711);
}

TEST_F(ReportScheduleTest, CancelLeavesNeitherScheduleNorRecurrence) {
  {
    const auto dialog = Dialog();
    // The recurrence editor is closed with its own OK here. Cancelling the outer dialog afterwards
    // has to drop that recurrence as well.
    DefineMondays(*dialog);
    Choose(dialog->findChild<QComboBox *>(QStringLiteral("Since")), QStringLiteral("Today"));
    dialog->TemplateCancelBtn->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
  }
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"TaskSchedule\"")), QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ReportSchedule\"")), QStringLiteral("0"));
}

TEST_F(ReportScheduleTest, AStoredScheduleShowsItsValuesAndOnlyItsRecipients) {
  Sql(QStringLiteral("INSERT INTO \"TaskSchedule\" VALUES (60, 0, '2025-02-01', NULL, 2, NULL, NULL, NULL)"));
  Sql(QStringLiteral(
          "INSERT INTO \"sa_ReportSchedule\" (\"ReportScheduleID\", \"ReportID\", \"TaskScheduleID\", \"ParamStr\") "
          "VALUES (61, $1, 60, '@Since=\u00A72,@Kinds=\"4,9\",@Name=\"Dock \"\"B\"\"\",@Gone=5')"),
      {Int(reportId)});
  Sql(QStringLiteral("INSERT INTO \"sa_ReportScheduleRecipient\" VALUES (61, 702, 1)"));
  const auto dialog = Dialog(61);
  // The user's own contact is proposed for a new schedule only; a stored one shows just what was
  // stored with it.
  EXPECT_EQ(Recipients(*dialog), QStringList{QStringLiteral("Brook Taylor")});
  EXPECT_EQ(dialog->TaskScheduleID, 60);
  EXPECT_EQ(dialog->DescriptionLbl->text(), QStringLiteral("Occurs every 2 days starting 01 Feb 2025"));
  EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("Since"))->currentText(), QStringLiteral("Yesterday"));
  EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("Name"))->text(), QStringLiteral("Dock \"B\""));
  EXPECT_EQ(Ticked(dialog->findChild<QComboBox *>(QStringLiteral("Kinds"))),
            (QStringList{QStringLiteral("First day of this week"), QStringLiteral("Last day of this month")}));

  // Saved again, it stays one schedule with the recipients as listed now.
  dialog->ReportAddProcBtn->click();
  dialog->RecipientsMT->FieldByName(u"Contact").SetValue(701);
  dialog->TemplateOkBtn->click();
  // Both rows carry schedule 61, so saving has updated it instead of making another. Contact 702
  // stays in front, as 701 was added after it.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat(r.\"ReportScheduleID\", ':', r.\"CompanyContactID\"), ',' "
                                  "ORDER BY r.\"SortOrder\") FROM \"sa_ReportScheduleRecipient\" r")),
            QStringLiteral("61:702,61:701"));
}

TEST_F(ReportScheduleTest, TheReportListOpensTheDialogAndListsTheNewSchedule) {
  auto *form = Keep(new TReportFrm);
  ASSERT_TRUE(form->SelectReport(reportId));
  EXPECT_EQ(form->ReportSchedulesSP->RecordCount(), 0);
  // The function runs while the schedule dialog is open, and DefineMondays opens the recurrence
  // editor on top of it: one modal window is driven from within another.
  const auto driver = OnNextModal<TReportScheduleDlg>([this](TReportScheduleDlg &dialog) {
    DefineMondays(dialog);
    Choose(dialog.findChild<QComboBox *>(QStringLiteral("Since")), QStringLiteral("Today"));
    dialog.TemplateOkBtn->click();
  });
  form->ScheduleBtn->click();
  // The list has to show the new schedule by itself after the dialog closes, without the report
  // being selected again.
  ASSERT_EQ(form->ReportSchedulesSP->RecordCount(), 1);
  // The description joins the recurrence and the names of the recipients.
  EXPECT_EQ(form->ReportSchedulesSP->FieldByName(u"ScheduleDesc").AsString(),
            QStringLiteral("Occurs every week on Monday starting 06 Jan 2025 to Ada Lovelace"));
}

// A recipient typed into the list, then another row chosen or not, then OK
// or Cancel: the recipient is stored exactly when the user said OK. The
// dialog has no pages, and its recipients are held in memory, never read
// again.
class RecipientNoLossTest : public ReportScheduleTest, public ::testing::WithParamInterface<TDialogRoad> {};

TEST_P(RecipientNoLossTest, ARecipientTypedIsKeptByOkAndDroppedByCancel) {
  const TDialogRoad &road = GetParam();
  const QString typed =
      QStringLiteral("SELECT count(*) FROM \"sa_ReportScheduleRecipient\" WHERE \"CompanyContactID\" = 702");
  const auto dialog = Dialog();
  DefineMondays(*dialog);
  Choose(dialog->findChild<QComboBox *>(QStringLiteral("Since")), QStringLiteral("Today"));
  ASSERT_EQ(Recipients(*dialog), QStringList{QStringLiteral("Ada Lovelace")});
  dialog->ReportAddProcBtn->click();
  dialog->RecipientsMT->FieldByName(u"Contact").SetValue(702);
  // The row is still being inserted, neither posted nor dropped. On the road without a change of
  // row, OK finds it in this state.
  ASSERT_EQ(dialog->RecipientsMT->State(), TDataSetState::dsInsert);
  // Moving to another row leaves the new one, so OK meets it already posted in memory.
  if (road.Step == TDialogRoad::ChangeRow)
    dialog->RecipientsMT->First();
  EXPECT_EQ(Scalar(typed), QStringLiteral("0")) << "nothing is committed before OK";
  (road.Ok ? dialog->TemplateOkBtn : dialog->TemplateCancelBtn)->click();
  EXPECT_EQ(dialog->result(), int(road.Ok ? QDialog::Accepted : QDialog::Rejected));
  EXPECT_EQ(Scalar(typed), road.Ok ? QStringLiteral("1") : QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ReportSchedule\"")),
            road.Ok ? QStringLiteral("1") : QStringLiteral("0"));
  // Neither OK nor Cancel may ask or report anything on any of these roads.
  EXPECT_EQ(messages.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Roads, RecipientNoLossTest,
                         ::testing::ValuesIn(DialogRoadsWithout({TDialogRoad::ChangePage, TDialogRoad::Reread})),
                         [](const auto &info) { return DialogRoadName("Recipients", info.param); });

} // namespace
