// The suppliers asked to quote for a job, on a real server: what the quote
// dialog lets a user do by the job form's state and the job's status; "Use
// Selected Supplier" putting the supplier and its quote on the job inside
// its edit; a supplier chosen twice refused with nothing written; a
// supplier's addresses filled in; the Quote Suppliers command offered by the
// quote suppliers or the quote status; and a supplier registered on the
// spot, for the users who may quote suppliers only.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "CreateSupplierDlg.h"
#include "DataSetModel.h"
#include "FrmJobDetails.h"
#include "QuoteSuppliersDlg.h"
#include "ScriptedMessages.h"
#include "TestDatabase.h"
#include "Utf8.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

const QString kQuotePassword = QStringLiteral("Quote#2026");

class JobQuoteSupplierTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true), (7, 2, 'Quote', 1, false);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES
  (13, 'Coolair Services'), (15, 'Brightway Electrical'), (16, 'Not A Supplier');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (13, 13, 2), (15, 15, 3);
INSERT INTO "CompanyAddress" ("CompanyAddressID", "CompanyID", "EmailAddress", "FaxNo", "MainAddress") VALUES
  (1, 15, 'quotes@brightway.example', '02 9999 0000', true), (2, 16, 'x@example', '1', true);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (601, 1, 'Plain'), (602, 7, 'Out for quotes'),
  (603, 1, 'Quoted');
INSERT INTO "JobQuoteSupplier" ("JobQuoteSupplierID", "JobID", "SupplierCompanyID", "QuotedAmount") VALUES
  (501, 603, 13, 1250.5);
)SQL"));
    SetOption(QStringLiteral("QuoteJobStatusID"), QStringLiteral("7"));
    RegisterJobForms();
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  TJobDetailsFrm *OpenOn(qint64 key) {
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 2);
    return Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), key);
  }
  QString Quotes(qint64 job) const {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(\"SupplierCompanyID\" || ' ' || "
                                 "coalesce(\"QuotedAmount\"::text, '-'), ',' ORDER BY \"JobQuoteSupplierID\"), '') "
                                 "FROM \"JobQuoteSupplier\" WHERE \"JobID\" = $1"),
                  {Int(job)});
  }
  QString JobIssue(qint64 job) const {
    return Scalar(QStringLiteral("SELECT coalesce(\"IssuedToCompanyID\"::text, '-') || ' ' || "
                                 "coalesce(\"FixedPrice\"::text, '-') FROM \"Job\" WHERE \"JobID\" = $1"),
                  {Int(job)});
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// ---------------------------------------------------------------- what the dialog allows

enum class QuoteVia { Browse, Edit };

struct QuoteDialogCase {
  const char *label;
  qint64 job;
  QuoteVia via;
  bool editable;
  bool supplierEditable;
  bool newRows;
  bool useSelected;
  bool newSupplier;
};

const QuoteDialogCase kQuoteDialogCases[] = {
    {"BrowseOnlyShows", 603, QuoteVia::Browse, false, false, false, false, false},
    {"AnEditOutsideTheQuoteStatusKeepsTheSuppliers", 603, QuoteVia::Edit, true, false, false, true, false},
    {"AnEditInTheQuoteStatusTakesNewSuppliers", 602, QuoteVia::Edit, true, true, true, true, true},
};

class QuoteDialogTest : public JobQuoteSupplierTest, public ::testing::WithParamInterface<QuoteDialogCase> {};

TEST_P(QuoteDialogTest, AllowsWhatTheFormStateAndJobStatusAllow) {
  const QuoteDialogCase &c = GetParam();
  TJobDetailsFrm *form = OpenOn(c.job);
  ASSERT_NE(form, nullptr);
  if (c.via == QuoteVia::Edit)
    Edit(*form);
  ASSERT_TRUE(form->EditQuoteSuppliersAction->isEnabled());
  TQuoteSuppliersDlg dlg(*form);
  auto *model = qobject_cast<TDataSetModel *>(dlg.QuoteSupplierGrid->model());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->Editable(), c.editable);
  // What is editable opens its cell editor to the user's keys and clicks.
  EXPECT_EQ(dlg.QuoteSupplierGrid->editTriggers() != QAbstractItemView::NoEditTriggers, c.editable);
  EXPECT_EQ(!form->JobQuoteSupplierSP->FieldByName(u"SupplierCompanyID").ReadOnly, c.supplierEditable);
  EXPECT_EQ(dlg.SelectSupplierBtn->isEnabled(), c.useSelected);
  EXPECT_EQ(dlg.AddSupplierBtn->isEnabled(), c.newSupplier);
  EXPECT_TRUE(dlg.TemplateCancelBtn->isHidden());
  if (c.newRows) {
    dlg.AppendQuoteSupplierAction->trigger();
    EXPECT_EQ(form->JobQuoteSupplierSP->FieldByName(u"JobID").AsLargeInt(), c.job);
    form->JobQuoteSupplierSP->Cancel();
  }
  if (c.via == QuoteVia::Edit)
    Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(States, QuoteDialogTest, ::testing::ValuesIn(kQuoteDialogCases),
                         [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- Use Selected Supplier

struct QuoteUseCase {
  const char *label;
  bool save;
  const char *jobAfter;
};

class QuoteUseTest : public JobQuoteSupplierTest, public ::testing::WithParamInterface<QuoteUseCase> {};

TEST_P(QuoteUseTest, UseSelectedSupplierPutsTheSupplierAndItsQuoteOnTheJob) {
  TJobDetailsFrm *form = OpenOn(603);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  {
    TQuoteSuppliersDlg dlg(*form);
    dlg.SelectSupplierBtn->click();
    EXPECT_EQ(form->JobsSP->FieldByName(u"IssuedToCompanyID").AsInteger(), 13);
    EXPECT_EQ(form->JobsSP->FieldByName(u"FixedPrice").AsCurrency(), TMoney::Parse(QStringLiteral("1250.5")).value());
  }
  // Nobody else sees it before the job is saved.
  EXPECT_EQ(JobIssue(603), QStringLiteral("- -"));
  const QuoteUseCase &c = GetParam();
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(JobIssue(603), QString::fromLatin1(c.jobAfter));
}

INSTANTIATE_TEST_SUITE_P(Ends, QuoteUseTest,
                         ::testing::Values(QuoteUseCase{"SaveKeepsIt", true, "13 1250.5000"},
                                           QuoteUseCase{"CancelTakesItBack", false, "- -"}),
                         [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- new rows

TEST_F(JobQuoteSupplierTest, ASupplierAddedInTheQuoteStatusBringsItsAddressAndIsKeptBySave) {
  TJobDetailsFrm *form = OpenOn(602);
  Edit(*form);
  TQuoteSuppliersDlg dlg(*form);
  TDataSet &quotes = *form->JobQuoteSupplierSP;
  dlg.AppendQuoteSupplierAction->trigger();
  quotes.FieldByName(u"SupplierCompanyID").SetValue(15);
  EXPECT_EQ(quotes.FieldByName(u"EmailAddress").AsString(), QStringLiteral("quotes@brightway.example"));
  EXPECT_EQ(quotes.FieldByName(u"FaxNo").AsString(), QStringLiteral("02 9999 0000"));
  // A company the supplier list does not hold leaves them empty.
  quotes.FieldByName(u"SupplierCompanyID").SetValue(16);
  EXPECT_TRUE(quotes.FieldByName(u"EmailAddress").IsNull());
  EXPECT_TRUE(quotes.FieldByName(u"FaxNo").IsNull());
  quotes.FieldByName(u"SupplierCompanyID").SetValue(15);
  quotes.FieldByName(u"QuotedAmount").SetValue(QVariant::fromValue(TMoney::FromInt(900)));
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted) << Said();
  Save(*form);
  EXPECT_EQ(Quotes(602), QStringLiteral("15 900.0000")) << Said();
}

TEST_F(JobQuoteSupplierTest, ASupplierChosenTwiceIsRefusedAndNothingIsWritten) {
  Sql(QStringLiteral("UPDATE \"Job\" SET \"JobStatusID\" = 7 WHERE \"JobID\" = 603"));
  TJobDetailsFrm *form = OpenOn(603);
  Edit(*form);
  TQuoteSuppliersDlg dlg(*form);
  dlg.AppendQuoteSupplierAction->trigger();
  form->JobQuoteSupplierSP->FieldByName(u"SupplierCompanyID").SetValue(13);
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("This supplier has already been asked to quote for this job."));
  dlg.TemplateOkBtn->click();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  form->JobQuoteSupplierSP->Cancel();
  Save(*form);
  EXPECT_EQ(Quotes(603), QStringLiteral("13 1250.5000")) << Said();
}

// ---------------------------------------------------------------- the command

struct QuoteCommandCase {
  const char *label;
  qint64 job;
  bool offered;
};

const QuoteCommandCase kQuoteCommandCases[] = {
    {"AJobWithQuoteSuppliers", 603, true},
    {"AJobOutForQuotes", 602, true},
    {"AnyOtherJob", 601, false},
};

class QuoteCommandTest : public JobQuoteSupplierTest, public ::testing::WithParamInterface<QuoteCommandCase> {};

TEST_P(QuoteCommandTest, IsOfferedByTheQuoteSuppliersOrTheQuoteStatus) {
  const QuoteCommandCase &c = GetParam();
  TJobDetailsFrm *form = OpenOn(c.job);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->EditQuoteSuppliersAction->isEnabled(), c.offered);
}

INSTANTIATE_TEST_SUITE_P(Jobs, QuoteCommandTest, ::testing::ValuesIn(kQuoteCommandCases),
                         [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- a new supplier

TEST_F(JobQuoteSupplierTest, ANewSupplierIsRegisteredAndOfferedAtOnce) {
  TJobDetailsFrm *form = OpenOn(602);
  Edit(*form);
  TQuoteSuppliersDlg dlg(*form);
  auto typed = OnNextModal<TCreateSupplierDlg>([](TCreateSupplierDlg &d) {
    d.CompanyNameEdit->setText(QStringLiteral("Quickfix Plumbing"));
    d.SuburbEdit->setText(QStringLiteral("Glebe"));
    d.FirstNameEdit->setText(QStringLiteral("Pat"));
    d.EmailEdit->setText(QStringLiteral("pat@quickfix.example"));
    d.TemplateOkBtn->click();
  });
  dlg.AddSupplierBtn->click();
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT c.\"CompanyName\" || ' ' || a.\"Suburb\" || ' ' || p.\"FirstName\" || ' ' || p.\"EmailAddress\" "
                "|| ' ' || t.\"CompTypeID\" FROM \"Company\" c JOIN \"CompanyAddress\" a USING (\"CompanyID\") "
                "JOIN \"CompanyContact\" p USING (\"CompanyID\") JOIN \"CompanyCompType\" t USING (\"CompanyID\") "
                "WHERE c.\"CompanyName\" = 'Quickfix Plumbing'")),
            QStringLiteral("Quickfix Plumbing Glebe Pat pat@quickfix.example 3"));
  EXPECT_TRUE(form->ListSupplierSP->Locate(QStringLiteral("CompanyName"), QStringLiteral("Quickfix Plumbing")));
  Cancel(*form);
  // Registered on its own: the job's Cancel leaves it.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Company\" WHERE \"CompanyName\" = 'Quickfix Plumbing'")),
            QStringLiteral("1"));
}

struct CreateSupplierRefusalCase {
  const char *label;
  bool loggedIn;
  bool withRight;
  const char *name;
  const char *refusal;
};

const CreateSupplierRefusalCase kCreateSupplierRefusals[] = {
    {"NotLoggedIn", false, true, "Anon Ltd", ""},
    {"WithoutTheRight", true, false, "Sneaky Ltd", "right to add suppliers"},
    {"WithoutAName", true, true, "  ", "Company Name can not be blank."},
    {"WithATooLongName", true, true, "x", "Company Name can be at most 100 characters long."},
};

class CreateSupplierRefusalTest : public JobQuoteSupplierTest,
                                  public ::testing::WithParamInterface<CreateSupplierRefusalCase> {};

TEST_P(CreateSupplierRefusalTest, WritesNothing) {
  const CreateSupplierRefusalCase &c = GetParam();
  std::unique_ptr<TADOConnection> client =
      c.loggedIn ? OrdinaryClient(QStringLiteral("quoter"), kQuotePassword,
                                  c.withRight ? QStringList{} : QStringList{QStringLiteral("TJobDetailsFrm")})
                 : ClientNotLoggedIn();
  const QString name = QString::fromLatin1(c.name) == QStringLiteral("x") ? QString(101, QLatin1Char('x'))
                                                                           : QString::fromLatin1(c.name);
  const QString before = Scalar(QStringLiteral("SELECT count(*) FROM \"Company\""));
  QString refusal;
  try {
    client->Exec(QStringLiteral("SELECT * FROM \"Company_CreateSupplier\"($1, '', '', '', '', '', '', '', '', '', '', "
                                "'', '', '', 9001, 9001, 9001, 9001)"),
                 {Text(name)});
  } catch (const EDatabaseError &e) {
    refusal = e.Message();
  }
  EXPECT_FALSE(refusal.isEmpty());
  EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.refusal))) << refusal.toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Company\"")), before);
}

INSTANTIATE_TEST_SUITE_P(Calls, CreateSupplierRefusalTest, ::testing::ValuesIn(kCreateSupplierRefusals),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
