// Jobs from purchase-invoice lines on a real server: the fields the options
// require (shown ones only) are named in one message before anything is
// written; OK creates the job issued to the invoice's supplier and says
// so, or says why not and stays open; the server refuses a user without
// the invoice form's New Job, a supplier whose invoices raise no jobs, and
// a session that has not logged in.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "DlgAccountSelect.h"
#include "DlgServiceTypeSelect.h"
#include "LookupComboBox.h"
#include "PurchaseInvoiceCreateJobDlg.h"
#include "ScriptedMessages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Every case starts from these rows. Company 7 has CreatePO set and company 8 does not, which is
// the one difference the supplier refusal case relies on. Status 1 is marked as the default, and
// the dialog tests never choose a status themselves. Security level 2 is added with ON CONFLICT DO
// NOTHING, so a database that already has that level keeps its own row.
const char *const kInvoiceJobData = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "LU_JobType" ("JobTypeID", "JobTypeDesc") VALUES (3, 'Repair');
INSERT INTO "Company" ("CompanyID", "CompanyName", "CreatePO") VALUES (7, 'Harbour Supplies', true),
  (8, 'Cash Supplies', false);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff') ON CONFLICT DO NOTHING;
)SQL";

const QString kBlankJobType = QStringLiteral(
    "The following error(s) occurred. Please fix and try again.\r\n\r\n\t- Job Type can not be blank\r\n");

class InvoiceJobCreateDlgTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kInvoiceJobData));
    LogIn(QStringLiteral("buyer"));
  }
  // Sums up the whole Job table as one string. concat_ws skips nulls, so a job without a type or
  // price reads "7 t", while one with both would read "3 7 t 12.5000". The "t" says that EnteredBy
  // was filled. string_agg over no rows is null, which coalesce turns into "-". There is no ORDER
  // BY, so compare it only where at most one job is expected.
  QString Jobs() const {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(concat_ws(' ', \"JobTypeID\", \"IssuedToCompanyID\", "
                                 "\"EnteredBy\" IS NOT NULL, \"EstimatedPrice\"), ','), '-') FROM \"Job\""));
  }
  // Makes a dialog for supplier 7, the one allowed to raise jobs. The supplier is passed by
  // property name, so a misspelt name would still compile and merely become a dynamic property.
  // Options must be stored before this call, since the tests look at their effect as soon as it
  // returns.
  std::unique_ptr<TPurchaseInvoiceCreateJobDlg> Dialog() {
    auto d = std::make_unique<TPurchaseInvoiceCreateJobDlg>();
    d->setProperty("IssuedToCompanyID", 7);
    return d;
  }
};

// Bit 0 of each option is the job type.
struct InvoiceJobFieldCase {
  const char *label;
  // The two masks read in opposite senses: a set bit in mandatory requires the field, but a set
  // bit in visible hides it. With "1" in both, the job type is hidden and so is not asked for;
  // with "0" or an empty visible option it is shown and checked.
  const char *visible, *mandatory;
  int jobType; // 0: none chosen
  // The full text of the one message expected. It also settles the expected dialog result, so the
  // wording of the success message here must match the comparison at the end of the test.
  const char *said;
  const char *jobs;
};

class InvoiceJobFieldTest : public InvoiceJobCreateDlgTest,
                            public ::testing::WithParamInterface<InvoiceJobFieldCase> {};

TEST_P(InvoiceJobFieldTest, RequiresWhatTheOptionsRequireAndShow) {
  const InvoiceJobFieldCase &c = GetParam();
  // nullptr: the option is empty.
  SetOption(QStringLiteral("JobVisibleField"), c.visible ? QString::fromLatin1(c.visible) : QString());
  SetOption(QStringLiteral("JobMandatoryField"), c.mandatory ? QString::fromLatin1(c.mandatory) : QString());
  auto d = Dialog();
  if (c.jobType)
    d->JobTypeCmb->SetKeyValue(c.jobType);
  // The reply is queued before the click because the message is raised and answered while click()
  // is still running.
  messages.Answer({mrOk});
  d->TemplateOkBtn->click();
  // Joining the texts makes a second, unexpected message fail the comparison as well as a wrong
  // one.
  EXPECT_EQ(messages.Texts().join(QLatin1Char('|')), QString::fromUtf8(c.said));
  EXPECT_EQ(Jobs(), QString::fromLatin1(c.jobs));
  // 1 is QDialog::Accepted. 0 is what a dialog holds until it is accepted, so a refused OK must
  // leave it at that value.
  EXPECT_EQ(d->result(), QString::fromUtf8(c.said) == QStringLiteral("Job created successfully.") ? 1 : 0);
}

// The label becomes the last part of the test's name, so it must be unique and use only letters,
// digits and underscores. In the hidden case the job is written without a type, hence "7 t" rather
// than "3 7 t".
INSTANTIATE_TEST_SUITE_P(
    Options, InvoiceJobFieldTest,
    ::testing::Values(
        InvoiceJobFieldCase{"required_and_blank", "0", "1", 0, "The following error(s) occurred. Please fix and try "
                            "again.\r\n\r\n\t- Job Type can not be blank\r\n", "-"},
        InvoiceJobFieldCase{"required_and_chosen", nullptr, "1", 3, "Job created successfully.", "3 7 t"},
        InvoiceJobFieldCase{"required_but_hidden", "1", "1", 0, "Job created successfully.", "7 t"},
        InvoiceJobFieldCase{"not_required", nullptr, nullptr, 0, "Job created successfully.", "7 t"}),
    [](const auto &info) { return std::string(info.param.label); });

// With the job type both preset by one option and required by the other, OK must pass without
// anyone touching the combo. The stored job carries type 3, which shows that the preset value is
// sent and not just displayed.
TEST_F(InvoiceJobCreateDlgTest, TheOptionsJobTypeIsChosenAtOnce) {
  SetOption(QStringLiteral("RepairJobTypeID"), QStringLiteral("3"));
  SetOption(QStringLiteral("JobMandatoryField"), QStringLiteral("1"));
  auto d = Dialog();
  EXPECT_EQ(d->JobTypeCmb->KeyValue().toInt(), 3);
  messages.Answer({mrOk});
  d->TemplateOkBtn->click();
  EXPECT_EQ(Jobs(), QStringLiteral("3 7 t"));
}

// The first dialog stores a valid price, so the table is not empty when the second one fails. The
// final comparison then shows both that the failed attempt added nothing and that the earlier job
// was left as it was.
TEST_F(InvoiceJobCreateDlgTest, ACostTheServerCannotTakeFailsAndStaysOpen) {
  auto d = Dialog();
  d->EstimatedPriceEdit->setText(QStringLiteral("12.50"));
  messages.Answer({mrOk});
  d->TemplateOkBtn->click();
  EXPECT_EQ(Jobs(), QStringLiteral("7 t 12.5000"));
  // Drops the success message of the first dialog, so that the count below covers the second
  // dialog alone.
  messages.Clear();
  auto again = Dialog();
  again->EstimatedPriceEdit->setText(QStringLiteral("twelve"));
  messages.Answer({mrOk});
  again->TemplateOkBtn->click();
  // Stops the test here if nothing was said, because first() may not be called on an empty list.
  ASSERT_EQ(messages.Texts().size(), 1);
  // Only the dialog's own prefix is compared; the reason that follows it is left open.
  EXPECT_TRUE(messages.Texts().first().startsWith(QStringLiteral("Create job failed. "))) << messages.Texts().first().toStdString();
  EXPECT_EQ(again->result(), 0);
  EXPECT_EQ(Jobs(), QStringLiteral("7 t 12.5000"));
}

// Two users raising a job for one line each from their own picker: the
// first line gets its job, the second dialog is refused and makes none.
TEST_F(InvoiceJobCreateDlgTest, OneLineGetsOneJob) {
  Sql(QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"Qty\", \"NetCost\", "
                     "\"SupplierCompanyID\") VALUES (301, 1, 40, 7)"));
  // Both dialogs exist before either is confirmed, so the second was opened while the line was
  // still free. The refusal therefore has to come at the moment of creation, not from what was
  // known on opening.
  std::unique_ptr<TPurchaseInvoiceCreateJobDlg> first = Dialog(), second = Dialog();
  for (TPurchaseInvoiceCreateJobDlg *d : {first.get(), second.get()}) {
    d->setProperty("ItemTypeID", 1);
    d->setProperty("PrimaryID", 301);
  }
  messages.Answer({mrOk});
  first->TemplateOkBtn->click();
  // The checks that follow use CreatedJobID(), which means something only after a successful OK,
  // so the test ends here otherwise and prints the messages.
  ASSERT_EQ(first->result(), int(QDialog::Accepted)) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"JobID\" FROM \"JobAdditionalCost\" WHERE \"JobAdditionalCostID\" = 301")),
            QString::number(first->CreatedJobID()));
  messages.Clear();
  messages.Answer({mrOk});
  second->TemplateOkBtn->click();
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_EQ(messages.Texts().first(),
            QStringLiteral("Create job failed. The line 301 has job %1 already.").arg(first->CreatedJobID()));
  EXPECT_EQ(second->result(), 0);
  // Counts the whole table, so a job created but left unlinked by the refused attempt would be
  // noticed too.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")), QStringLiteral("1"));
}

struct InvoiceJobRefusalCase {
  const char *label;
  bool denied;
  int supplier;
  // The SQLSTATE expected from the server, with an empty string for success. 42501 is PostgreSQL's
  // insufficient privilege and 23514 its check violation.
  const char *state;
};

// Builds on the base fixture rather than the dialog one, because no dialog is involved: the
// function is called directly over a separate client's own session.
class InvoiceJobRefusalTest : public RecordFormTest, public ::testing::WithParamInterface<InvoiceJobRefusalCase> {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kInvoiceJobData));
  }
};

TEST_P(InvoiceJobRefusalTest, TheServerCreatesForTheSessionsUserOnly) {
  const InvoiceJobRefusalCase &c = GetParam();
  // The job form's rights do not count.
  auto client = OrdinaryClient(QStringLiteral("clerk"), QStringLiteral("Clerk#2026"), {QStringLiteral("TJobDetailsFrm")});
  // The action is looked up by form and action name, so no ID is fixed here. If no action matched,
  // the INSERT would add no row and the denied case would fail by succeeding on the server.
  if (c.denied)
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = 'TPurchaseInvoiceFrm' AND a.\"ActionName\" = 'NewJobAction'"));
  EXPECT_EQ(FailureState(*client, QStringLiteral("SELECT \"PurchaseInvoice_CreateJob_ByJobDetails\"("
                                                 "\"IssuedToCompanyID\" => $1, \"CallerName\" => 'x')"),
                         {Int(c.supplier)}),
            QString::fromLatin1(c.state));
  // The call names no user, so an EnteredBy equal to clerk's UserID can only have come from the
  // session. The refused cases skip this, as they have no job to read.
  if (QString::fromLatin1(c.state).isEmpty())
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"IssuedToCompanyID\" || ' ' || \"EnteredBy\" FROM \"Job\"")),
              Scalar(QStringLiteral("SELECT '7 ' || \"UserID\" FROM \"sa_User\" WHERE \"UserName\" = 'clerk'")));
}

// Each refusal differs from the allowed case in a single value, the denied right or the supplier,
// so the state returned can be put down to that value.
INSTANTIATE_TEST_SUITE_P(Cases, InvoiceJobRefusalTest,
                         ::testing::Values(InvoiceJobRefusalCase{"allowed", false, 7, ""},
                                           InvoiceJobRefusalCase{"without_new_job", true, 7, "42501"},
                                           InvoiceJobRefusalCase{"supplier_raises_no_jobs", false, 8, "23514"}),
                         [](const auto &info) { return std::string(info.param.label); });

// The functions that supply the options and lists are tried along with the one that creates. Any
// error state will do, since the point is that the call fails, not how. The fixture's own login as
// buyer must not help this separate client.
TEST_F(InvoiceJobCreateDlgTest, NothingBeforeLogin) {
  auto client = ClientNotLoggedIn();
  for (const char *sql : {R"(SELECT "PurchaseInvoice_CreateJob_ByJobDetails"("IssuedToCompanyID" => 7))",
                          R"(SELECT * FROM "sa_AppSetting_GetJobVisibleField"(0))",
                          R"(SELECT * FROM "sa_AppSetting_GetJobMandatoryField"(0))",
                          R"(SELECT * FROM "Site_List_ByOwnerCompanyID"())", R"(SELECT * FROM "Company_List_Client"())",
                          R"(SELECT * FROM "Account_GetAccountDesc_All"())"})
    EXPECT_FALSE(FailureState(*client, QString::fromUtf8(sql)).isEmpty()) << sql;
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")), QStringLiteral("0"));
}

} // namespace

namespace {

// Checks the refresh mode each combo was given and does not open any list. A lookup combo added to
// the dialog needs adding here too, or it goes unchecked.
TEST_F(InvoiceJobCreateDlgTest, ListsAreReadAgainAtEveryDropDownWhenTheOptionSaysSo) {
  SetOption(QStringLiteral("RefreshDropDownList"), QStringLiteral("1"));
  auto d = Dialog();
  for (TLookupComboBox *combo : {d->JobTypeCmb, d->JobPriorityLuCmb, d->AccountLuCmb, d->ServiceTypeLuCmb, d->ControllerCmb})
    EXPECT_EQ(combo->RefreshMode(), int(TLookupComboBox::rmOnDropDown)) << combo->objectName().toStdString();
}

} // namespace

namespace {

// The account and the service type are searched in their pickers: a record
// picked there is the combo's, one added since the combo's list was read
// too; a cancelled picker leaves the combo as it was. The service type
// picked gives the account code shown where accounts are not chosen.
struct InvoiceJobPickCase {
  const char *label;
  // Chooses which combo and picker are used, and also the value of EditAccount, as the account
  // picker is offered only with that option on.
  bool account;
  bool accept;
  // Keys in the order they matter: held is in the combo before the picker opens, picked is chosen
  // in it, shown is expected afterwards. 0 stands for none, and picked is unused when the picker
  // is cancelled.
  int held, picked, shown;
};

class InvoiceJobPickTest : public InvoiceJobCreateDlgTest, public ::testing::WithParamInterface<InvoiceJobPickCase> {};

TEST_P(InvoiceJobPickTest, ThePickersFillTheirCombos) {
  const InvoiceJobPickCase &c = GetParam();
  SetOption(QStringLiteral("EditAccount"), c.account ? QStringLiteral("True") : QStringLiteral("False"));
  Sql(QStringLiteral("INSERT INTO \"Account\" (\"AccountID\", \"AccountCode\", \"AccountDescription\") VALUES "
                     "(71, '6100', 'Filters'), (72, '6200', 'Spares');"
                     "INSERT INTO \"LU_ServiceType\" (\"ServiceTypeID\", \"ServiceTypeDesc\") VALUES "
                     "(81, 'Filters'), (82, 'Lamps')"));
  auto d = Dialog();
  TLookupComboBox *combo = c.account ? d->AccountLuCmb : d->ServiceTypeLuCmb;
  QPushButton *button = c.account ? d->PickAccountBtn : d->PickServiceTypeBtn;
  // isVisibleTo is used because the dialog itself is never shown, which would make isVisible false
  // for all its children.
  ASSERT_TRUE(button->isVisibleTo(d.get()));
  // Added after the dialog read its lists.
  Sql(c.account ? QStringLiteral("INSERT INTO \"Account\" (\"AccountID\", \"AccountCode\", \"AccountDescription\") "
                                 "VALUES (73, '6300', 'Lamps')")
                : QStringLiteral("INSERT INTO \"LU_ServiceType\" (\"ServiceTypeID\", \"ServiceTypeDesc\") VALUES "
                                 "(83, 'Doors')"));
  // A held of 0 is passed as a null QVariant, which empties the combo instead of looking for a
  // record with key 0.
  combo->SetKeyValue(c.held ? QVariant(c.held) : QVariant());
  QVariant startedOn;
  {
    // The handler must be armed before the click, because click() does not return until the picker
    // closes. It captures startedOn by reference, so that variable is declared outside this block,
    // while the timer ends with it.
    std::unique_ptr<QTimer> answer;
    if (c.account)
      answer = OnNextModal<TAccountSelectDlg>([&c, &startedOn](TAccountSelectDlg &p) {
        // Read before Locate moves the record, so it holds the row the picker opened on.
        startedOn = p.AccountListSP->FieldByName(u"AccountID").Value();
        if (!c.accept)
          return p.reject();
        p.AccountListSP->Locate(QStringLiteral("AccountID"), c.picked);
        p.accept();
      });
    else
      answer = OnNextModal<TServiceTypeSelectDlg>([&c, &startedOn](TServiceTypeSelectDlg &p) {
        startedOn = p.ServiceTypeSP->FieldByName(u"ServiceTypeID").Value();
        if (!c.accept)
          return p.reject();
        p.ServiceTypeSP->Locate(QStringLiteral("ServiceTypeID"), c.picked);
        p.TemplateOkBtn->click();
      });
    button->click();
  }
  // With nothing held, no particular starting row is promised, so none is checked.
  if (c.held)
    EXPECT_EQ(startedOn.toInt(), c.held);
  EXPECT_EQ(combo->KeyValue().toInt(), c.shown);
  // A key can be set without its record being in the combo's list, and the face would then be
  // blank. This is what the added_since cases depend on.
  EXPECT_FALSE(combo->FaceText().isEmpty() && c.shown) << "the picked record has no text in the combo";
  // The expected code is worked out for the picked service type with company 7, the supplier that
  // Dialog() sets.
  if (!c.account && c.accept)
    EXPECT_EQ(d->AccountCodeLbl->text(), MainDM->CalculateAccountCode(c.picked, 0, 7, 0));
}

// In account_added_since the combo holds 71, the picker opens on 71, moves to 73, which was
// inserted after the dialog read its lists, and the combo must end on 73 with its text. In the
// cancelled cases the combo keeps the 71 or 81 it held.
INSTANTIATE_TEST_SUITE_P(
    Pickers, InvoiceJobPickTest,
    ::testing::Values(InvoiceJobPickCase{"account_picked", true, true, 0, 72, 72},
                      InvoiceJobPickCase{"account_added_since", true, true, 71, 73, 73},
                      InvoiceJobPickCase{"account_cancelled", true, false, 71, 0, 71},
                      InvoiceJobPickCase{"service_type_picked", false, true, 81, 82, 82},
                      InvoiceJobPickCase{"service_type_added_since", false, true, 0, 83, 83},
                      InvoiceJobPickCase{"service_type_cancelled", false, false, 81, 0, 81}),
    [](const auto &info) { return std::string(info.param.label); });

// Where accounts are not chosen, neither is the account picker offered.
TEST_F(InvoiceJobCreateDlgTest, TheAccountPickerIsOfferedWhereAccountsAreChosen) {
  SetOption(QStringLiteral("EditAccount"), QStringLiteral("False"));
  auto d = Dialog();
  EXPECT_FALSE(d->PickAccountBtn->isVisibleTo(d.get()));
  EXPECT_FALSE(d->AccountLuCmb->isVisibleTo(d.get()));
  // The service type picker does not depend on the option, which also shows that hiding is limited
  // to the account controls.
  EXPECT_TRUE(d->PickServiceTypeBtn->isVisibleTo(d.get()));
}

} // namespace
