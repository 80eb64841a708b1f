// A job's additional costs on a real server: the cost dialog inside the
// job's edit (the job's Cancel takes its lines back, its Save keeps them),
// its checks and typed amounts, the page's list and totals, and the
// server's functions and guard attacked without a login and without rights.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DlgServiceTypeSelect.h"
#include "DlgViewDocument.h"
#include "DMMain.h"
#include "FrmJobDetails.h"
#include "JobCostsTab.h"
#include "GridStrip.h"
#include "JobAdditionalCostDlg.h"
#include "JobAdditionalCostPage.h"
#include "LookupComboBox.h"
#include "ResultOutput.h"
#include "SubsystemHooks.h"
#include "TestDatabase.h"
#include "Utf8.h"
#include "ValidityRules.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

namespace {

// Seeds one small set of companies, jobs, orders and markups, which the tests below use at three
// depths: through the job form and the cost dialog it opens, through the dialog alone inside a
// transaction that is rolled back, and through plain SQL on a connection. The parameterized
// fixtures further down derive from this one and add a table row to it. Many expected numbers come
// straight from the seed, so a change there has to be followed through the tests.
class JobAdditionalCostTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // Job 501 belongs to client 11 and is issued to company 13; job 503 is the priced-up one. The
    // four orders differ on purpose: 601 and 602 are on job 501 with different suppliers, 603 has
    // no job, and 604 is on job 503, which lets a test tell whether a supplier's list leaves out
    // another job's order. Cost type 2 has no markup tiers for anyone.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES
  (11, 'One Dept Client'), (13, 'Coolair Services'), (14, 'Held Plumbing');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES
  (11, 11, 1), (13, 13, 2), (14, 14, 2);
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Civic Centre', 11);
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate") VALUES (1, 'GST 10%', 10) ON CONFLICT DO NOTHING;
INSERT INTO "LU_CostType" ("CostTypeID", "CostTypeDesc") VALUES (1, 'Materials'), (2, 'Hire')
ON CONFLICT DO NOTHING;
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "SiteID", "JobDesc", "IssuedToCompanyID")
VALUES (501, 1, 'Caller', 11, 41, 'Leaking tap', 13);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "PricedUp") VALUES (503, 1, 'Priced', true);
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'New');
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "JobID",
                             "SupplierCompanyID") VALUES
  (601, 'PO601', 1, 501, 13), (602, 'PO602', 1, 501, 14), (603, 'PO603', 1, NULL, 14), (604, 'PO604', 1, 503, 14);
-- The client's markups on materials from 0 and from 1,000; the plumber's
-- start at 100 only.
INSERT INTO "CompanyCostType" ("CompanyCostTypeID", "CompanyID", "CostTypeID") VALUES (1, 11, 1), (2, 14, 1);
INSERT INTO "CompanyCostTypeRate" ("CompanyCostTypeRateID", "CompanyCostTypeID", "StartAmount", "MarkupPercent")
VALUES (1, 1, 0, 20), (2, 1, 1000, 15), (3, 2, 100, 10);
)SQL"));
    RegisterJobForms();
  }
  void TearDown() override {
    // Undoes the registration made in SetUp, in reverse order: the form class goes first, then
    // what the base fixture set up.
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // A user of level 2 without the named rights of the job form.
  void LogInWithout(const QStringList &rights) {
    // The action is looked up by its name, so a name that matches no action inserts no row and
    // raises no error; check the spelling when a test seems to ignore a missing right. The rows
    // are written before the log-in so that the session starts with them in place.
    for (const QString &right : rights)
      Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                         "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                         "WHERE a.\"FormName\" = 'TJobDetailsFrm' AND a.\"ActionName\" = $1"),
          {Text(right)});
    LogIn(QStringLiteral("clerk"));
  }
  TJobDetailsFrm *OpenOn(qint64 key) { return Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), key); }
  // The condition is pasted into the statement as SQL, so column names need their quotes. The
  // count comes back as text, which is why the tests compare it with "1" and not with 1.
  QString Lines(const QString &where = QStringLiteral("true")) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"JobAdditionalCost\" WHERE ") + where);
  }
  // The messages shown so far in one string, added to assertions so that a failure tells what the
  // program said to the user.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // A connection of the client group, not logged in.
  std::unique_ptr<TADOConnection> NotLoggedIn() const {
    auto c = std::make_unique<TADOConnection>();
    c->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
    c->Open();
    return c;
  }
  // A new line of three at 10.00, tax 10 %, markup 50 %, typed into the
  // cost dialog the job form opens, and OK.
  void AddThreeAtTen(TJobDetailsFrm &form) {
    // Armed before the action is triggered, because the trigger opens the dialog modally and does
    // not return until it is closed. The returned object is the timer that answers, so it has to
    // stay in scope until then.
    auto answer = OnNextModal<TJobAdditionalCostDlg>([](TJobAdditionalCostDlg &d) {
      TDataSet &line = *d.JobAdditionalCostSP;
      // Cost type 2 has no tiers in the seed, so the 50 % set below is the markup the charges are
      // checked with. Tax codes, markup and quantity go in before the cost, whose entry then works
      // out the amounts from all of them.
      line.FieldByName(u"CostTypeID").SetValue(2);
      line.FieldByName(u"CostTaxCodeID").SetValue(1);
      line.FieldByName(u"ChargeTaxCodeID").SetValue(1);
      line.FieldByName(u"MarkupPercent").SetValue(50);
      line.FieldByName(u"Qty").SetValue(3);
      d.CostPerItemEdit->setText(QStringLiteral("10"));
      // Setting a QLineEdit's text from code does not emit editingFinished, which Qt sends on
      // Return or when the focus leaves. Without this line the dialog would not take the 10 as
      // typed.
      Q_EMIT d.CostPerItemEdit->editingFinished();
      d.TemplateOkBtn->click();
    });
    form.NewAdditionalCostAction->trigger();
  }
};

// --- the page in the job's edit ---------------------------------------------------------

TEST_F(JobAdditionalCostTest, TheJobsCancelTakesTheLinesBackAndItsSaveKeepsThem) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobAdditionalCostPage &page = *form->CostsTab->AdditionalCostPage;
  for (QWidget *part : std::initializer_list<QWidget *>{page.AdditionalCostGrid, page.AdditionalCostDetailsBtn,
                                                        page.AdditionalCostFooter})
    EXPECT_TRUE(page.AdditionalCostsTS->isAncestorOf(part)) << part->objectName().toStdString();
  // The form is still in browse here: the tab's title counts no lines and a new one cannot be
  // added until the job is in its edit.
  EXPECT_EQ(page.AdditionalCostsTS->windowTitle(), QStringLiteral("Additional Costs (0)"));
  EXPECT_FALSE(form->NewAdditionalCostAction->isEnabled());

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  AddThreeAtTen(*form);
  ASSERT_EQ(page.JobAdditionalCostSP->RecordCount(), 1) << Said();
  EXPECT_EQ(page.AdditionalCostsTS->windowTitle(), QStringLiteral("Additional Costs (1)"));
  // Three at 10 cost 30; with 50 % markup they are charged at 15 each, which is 45. The footer has
  // to show this for a line that the count below does not yet find in the table.
  EXPECT_EQ(page.AdditionalCostTotals->Total(S("NetCost")).value<TMoney>(), *TMoney::Parse(u"30"));
  EXPECT_EQ(page.AdditionalCostTotals->Total(S("NetCharge")).value<TMoney>(), *TMoney::Parse(u"45"));
  EXPECT_EQ(Lines(), QStringLiteral("0")) << "not before the job's Save";
  Cancel(*form);
  EXPECT_EQ(Lines(), QStringLiteral("0"));

  Edit(*form);
  AddThreeAtTen(*form);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // Tax of 10 % takes the cost from 30 to 33 and the charge from 45 to 49.50. Reference 1 also
  // shows that the line given up in the cancelled edit has not used up a number.
  EXPECT_EQ(Lines(QStringLiteral("\"JobID\" = 501 AND \"RefID\" = 1 AND \"NetCost\" = 30 AND \"GrossCost\" = 33 "
                                 "AND \"ChargeTotal\" = 49.50")),
            QStringLiteral("1"));

  // A delete is the job's edit's too.
  Edit(*form);
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you want to delete this additional cost?"),
                  mrYes);
  form->DeleteAdditionalCostAction->trigger();
  // The grid loses the line at once, while the count after Cancel still finds it: the delete, like
  // the insert, is settled by the job's Save or Cancel.
  EXPECT_EQ(page.JobAdditionalCostSP->RecordCount(), 0);
  Cancel(*form);
  EXPECT_EQ(Lines(), QStringLiteral("1"));
}

// Giving up a cost line in its dialog, or deleting one, empties the
// Validation page and brings the search results back, as the job's other
// lists do.
struct CostLineDoneCase {
  const char *label;
  bool remove;
};

class CostLineDoneTest : public JobAdditionalCostTest, public ::testing::WithParamInterface<CostLineDoneCase> {};

TEST_P(CostLineDoneTest, TheValidationPageIsEmptied) {
  // Gives the delete case a line to work on. The cancel case gives up a further, new one.
  Sql(QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobID\", \"Description\", \"Qty\", \"NetCost\") "
                     "VALUES (501, 'Hire', 1, 10)"));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The message is put in by hand and its page brought to the front, so that both later checks
  // start from the opposite state. Without this an empty list and the search results in front
  // would prove nothing.
  form->Validation->AddValidationMessage(QStringLiteral("Description"), QStringLiteral("Description is required."),
                                         QStringLiteral("Description"), QStringLiteral("JobAdditionalCost"),
                                         QStringLiteral("JobAdditionalCostSP"), 1);
  form->SearchPageControl->setCurrentWidget(form->ValidationTS);
  ASSERT_FALSE(form->Validation->ValidationMessages().isEmpty());
  std::unique_ptr<QTimer> answer;
  if (GetParam().remove) {
    messages.Expect(TMsgDlgType::mtConfirmation,
                    QStringLiteral("Are you sure you want to delete this additional cost?"), mrYes);
    form->DeleteAdditionalCostAction->trigger();
  } else {
    // Rejecting the dialog leaves no new line, yet the page has to be emptied just as after a
    // delete.
    answer = OnNextModal<TJobAdditionalCostDlg>([](TJobAdditionalCostDlg &d) { d.reject(); });
    form->NewAdditionalCostAction->trigger();
  }
  EXPECT_TRUE(form->Validation->ValidationMessages().isEmpty()) << Said();
  EXPECT_EQ(form->SearchPageControl->currentWidget(), form->SearchResultsTS);
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Lines, CostLineDoneTest,
                         ::testing::Values(CostLineDoneCase{"Cancelled", false}, CostLineDoneCase{"Deleted", true}),
                         [](const auto &info) { return std::string(info.param.label); });

// A part of a unit is kept as typed, with the totals the dialog showed.
TEST_F(JobAdditionalCostTest, AFractionalQuantityIsStoredAsTyped) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  auto answer = OnNextModal<TJobAdditionalCostDlg>([](TJobAdditionalCostDlg &d) {
    d.JobAdditionalCostSP->FieldByName(u"CostTypeID").SetValue(2);
    // Set as TMoney to hand the quantity over as an exact decimal and not as a binary fraction.
    d.JobAdditionalCostSP->FieldByName(u"Qty").SetValue(QVariant::fromValue(*TMoney::Parse(u"2.5")));
    d.CostPerItemEdit->setText(QStringLiteral("10"));
    Q_EMIT d.CostPerItemEdit->editingFinished();
    // Checked while the dialog is open: 2.5 x 10 is 25.00. The stored row is compared again after
    // the save, where a quantity cut or rounded to a whole unit would no longer read 2.5000.
    EXPECT_EQ(d.NetCostEdit->text(), QStringLiteral("25.00"));
    d.TemplateOkBtn->click();
  });
  form->NewAdditionalCostAction->trigger();
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Qty\"::text || ' ' || \"NetCost\"::text FROM \"JobAdditionalCost\" "
                                  "WHERE \"JobID\" = 501")),
            QStringLiteral("2.5000 25.0000"));
}

// The page's "Priced Up" box shows the job's mark; it changes in the
// job's edit and only for those who may change priced-up jobs.
struct PricedUpBoxCase {
  const char *label;
  qint64 job;
  bool mayPriceUp;
  bool edit;
  bool enabled;
};
// The box is enabled when two things hold together, the job being in its edit and the user having
// the right. The rows for job 503 show that a mark already set changes nothing about this, so a
// user with the right can also take it off.
const PricedUpBoxCase kPricedUpBoxes[] = {
    {"InBrowse", 501, true, false, false},
    {"InTheEditWithTheRight", 501, true, true, true},
    {"InTheEditWithoutTheRight", 501, false, true, false},
    {"OfAPricedUpJobWithTheRight", 503, true, true, true},
    {"OfAPricedUpJobWithoutTheRight", 503, false, true, false},
};
class JobAdditionalCostPricedUpTest : public JobAdditionalCostTest,
                                      public ::testing::WithParamInterface<PricedUpBoxCase> {};

TEST_P(JobAdditionalCostPricedUpTest, ThePagesPricedUpBoxShowsTheJobsMarkAndFollowsTheRight) {
  const PricedUpBoxCase &c = GetParam();
  if (c.mayPriceUp)
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  else
    LogInWithout({QStringLiteral("EditPricedUpAction")});
  TJobDetailsFrm *form = OpenOn(c.job);
  ASSERT_NE(form, nullptr);
  TJobAdditionalCostPage &page = *form->CostsTab->AdditionalCostPage;
  QCheckBox *box = page.PricedUpAdditionalCostCB;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->objectName(), QStringLiteral("PricedUpAdditionalCostCB"));
  EXPECT_EQ(box->text(), QStringLiteral("Priced Up"));
  EXPECT_TRUE(page.AdditionalCostsTS->isAncestorOf(box));
  // Job 503 is the one seeded with the mark. This is checked before the edit starts, so the box
  // has to show it in browse too.
  EXPECT_EQ(box->isChecked(), c.job == 503);
  if (c.edit) {
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
  }
  EXPECT_EQ(box->isEnabled(), c.enabled);
  // The rows with a disabled box end here. The edit is cancelled if one was begun; the browse row
  // has none to cancel.
  if (!c.enabled) {
    if (c.edit)
      Cancel(*form);
    return;
  }
  // Bound to the job: the mark the box takes is the job's when it is saved.
  box->click();
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // The click turns the mark round: 503 goes from true to false and 501 to true. The cast to text
  // in the statement yields the whole words, unlike the bare "t" and "f" that uncast booleans give
  // further down.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PricedUp\"::text FROM \"Job\" WHERE \"JobID\" = $1"), {Int(c.job)}),
            c.job == 503 ? QStringLiteral("false") : QStringLiteral("true"));
  EXPECT_FALSE(box->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(States, JobAdditionalCostPricedUpTest, ::testing::ValuesIn(kPricedUpBoxes),
                         [](const auto &info) { return std::string(info.param.label); });

// The grid's menu offers, after its commands, the documents of the line
// it is opened on: those linked to the line and the receipt it was
// recorded with; each opens as the user chooses.
TEST_F(JobAdditionalCostTest, TheGridsMenuOffersTheDocumentsOfTheCurrentLine) {
  // Each line stands for one way of having documents: 81 has a linked one and a receipt of its
  // own, 82 has a link alone, and 83 has neither.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Document" ("DocumentID", "DocumentName", "URL") VALUES
  (9001, 'Crane hire invoice', 'https://example.com/crane'), (9002, 'Receipt', 'https://example.com/receipt'),
  (9003, 'Delivery note', 'https://example.com/delivery');
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "RefID", "Qty", "DocumentID") VALUES
  (81, 501, 1, 1, 9002), (82, 501, 2, 1, NULL), (83, 501, 3, 1, NULL);
INSERT INTO "DocumentLink" ("DocumentID", "DocumentTypeID", "PrimaryID") VALUES (9001, 35, 81), (9003, 35, 82);
)SQL"));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobAdditionalCostPage &page = *form->CostsTab->AdditionalCostPage;
  // Makes the line current before the popup is prepared, since the menu's document entries depend
  // on the current line. The entries are then read back as one string with "-" for a separator, so
  // their order is checked as well.
  const auto menuOn = [&](qint64 line) {
    EXPECT_TRUE(page.JobAdditionalCostSP->Locate(QStringLiteral("JobAdditionalCostID"), line));
    form->GridMenu->GridMenuPopup(page.AdditionalCostGrid);
    QStringList items;
    for (QAction *item : form->GridMenu->actions())
      items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return items.join(QLatin1Char('|'));
  };
  const QString commands = QStringLiteral("Export|Open Purchase Order|Open Purchase Invoice|Open Supplier|-");
  EXPECT_EQ(menuOn(81), commands + QStringLiteral("|Open Crane hire invoice|Open Receipt"));
  EXPECT_EQ(menuOn(83), commands) << "a line without documents";
  EXPECT_EQ(menuOn(82), commands + QStringLiteral("|Open Delivery note"));

  QList<QUrl> opened;
  // Records the address in place of opening it. The function holds a reference to the local list,
  // so it has to be taken out again before the test ends.
  MainDM->OpenUrl = [&opened](const QUrl &url) {
    opened << url;
    return true;
  };
  // Answers the question of what to do with the document without a dialog, by choosing to open it.
  SubsystemHooks::SetDocumentActionAsker([](const QString &) { return int(vdaOpen); });
  form->GridMenu->actions().last()->trigger();
  SubsystemHooks::SetDocumentActionAsker(nullptr);
  MainDM->OpenUrl = nullptr;
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/delivery"))}) << Said();
}

// Both lines are added before the job is saved. A reference counted from the saved lines alone
// would be 1 for each of them, so the second has to take the first, still unsaved one into
// account.
TEST_F(JobAdditionalCostTest, TwoLinesOfOneEditGetTwoReferences) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  Edit(*form);
  AddThreeAtTen(*form);
  AddThreeAtTen(*form);
  Save(*form);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"RefID\"::text, ',' ORDER BY \"RefID\") FROM "
                                  "\"JobAdditionalCost\" WHERE \"JobID\" = 501")),
            QStringLiteral("1,2"))
      << Said();
}

// Entering "Details 2" in an edit warns of costs in another service type
// than the job's (none counting as none), and shows the page all the same.
struct ServiceTypeCase {
  const char *label;
  const char *jobServiceType;
  const char *lineServiceType;
  bool warned;
};

// The last two rows fix how a missing type is treated: none on both sides counts as equal, while a
// type on the line and none on the job counts as different. An SQL comparison with <> would give
// NULL for that last pair and so miss it.
const ServiceTypeCase kServiceTypes[] = {
    {"AnotherType", "81", "82", true},
    {"TheJobsType", "81", "81", false},
    {"NoneOnEither", "NULL", "NULL", false},
    {"OneWithoutTheJobs", "NULL", "82", true},
};

class JobAdditionalCostServiceTypeTest : public JobAdditionalCostTest,
                                         public ::testing::WithParamInterface<ServiceTypeCase> {};

TEST_P(JobAdditionalCostServiceTypeTest, EnteringDetails2WarnsOfAnotherServiceType) {
  const ServiceTypeCase &c = GetParam();
  // The types are pasted in unquoted, so "NULL" in a row becomes the SQL keyword and not a text.
  Sql(QStringLiteral("INSERT INTO \"LU_ServiceType\" (\"ServiceTypeID\", \"ServiceTypeDesc\") VALUES "
                     "(81, 'Filters'), (82, 'Lamps'); UPDATE \"Job\" SET \"ServiceTypeID\" = %1 WHERE \"JobID\" = 501; "
                     "INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"JobID\", \"RefID\", \"Qty\", "
                     "\"ServiceTypeID\") VALUES (71, 501, 1, 1, %2)")
          .arg(QString::fromUtf8(c.jobServiceType), QString::fromUtf8(c.lineServiceType)));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  // Goes to the page and back while in browse, which must stay silent even for the rows that warn
  // later. Returning to the details also matters for the second half: the tab widget reports a
  // change of page only when the page really changes.
  form->JobPageControl->setCurrentWidget(form->ApprovalTS);
  form->JobPageControl->setCurrentWidget(form->JobDetailsTS);
  EXPECT_TRUE(messages.Texts().isEmpty()) << "not in browse: " << Said();
  Edit(*form);
  if (c.warned)
    messages.Expect(TMsgDlgType::mtWarning, QStringLiteral("Service type used in cost is different to job service type."));
  form->JobPageControl->setCurrentWidget(form->ApprovalTS);
  EXPECT_EQ(form->JobPageControl->currentWidget(), form->ApprovalTS);
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(ServiceTypes, JobAdditionalCostServiceTypeTest, ::testing::ValuesIn(kServiceTypes),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the dialog -----------------------------------------------------------------------------

TEST_F(JobAdditionalCostTest, TheLineNeedsItsCostType) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TADOConnection &caller = *MainDM->ADOConnection;
  // The dialog is used here without a job form, so the test opens the transaction that it works in
  // on the caller's connection. The inner block destroys the dialog before the rollback, and the
  // rollback leaves the table as it was for the final count.
  caller.BeginTrans();
  {
    TJobAdditionalCostDlg dialog;
    // 13 is the company that job 501 is issued to, and the last argument says whether the line is
    // a credit note. The cost type is left empty, which is what OK has to object to.
    dialog.NewCost(&caller, 501, 13, 0, false);
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("Field highlighted is required. Please fix and try again."));
    dialog.TemplateOkBtn->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.TemplateCancelBtn->click();
  }
  caller.RollbackTrans();
  EXPECT_EQ(Lines(), QStringLiteral("0"));
}

// Amounts typed with the currency sign, grouping or parentheses are read
// as every other amount; a credit note's costs are kept negative, shown as
// typed, and it is charged nothing.
struct TypedCase {
  const char *label;
  bool creditNote;
  const char *edit;
  const char *typed;
  const char *field;
  const char *stored;
};

// The stored text has four decimals whatever was typed: "$1,050.00" becomes 1050.0000 and
// "($20.00)" becomes -20.0000. On a credit note the plain 25 is turned into -25.0000.
const TypedCase kTyped[] = {
    {"TaxWithItsSign", false, "CostGSTEdit", "$3.00", "CostGST", "3.0000"},
    {"CostGrouped", false, "CostPerItemEdit", "$1,050.00", "CostPerItem", "1050.0000"},
    {"NegativeInParentheses", false, "NetCostEdit", "($20.00)", "NetCost", "-20.0000"},
    {"CreditNoteCost", true, "CostPerItemEdit", "25", "CostPerItem", "-25.0000"},
};

class JobAdditionalCostTypedTest : public JobAdditionalCostTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(JobAdditionalCostTypedTest, TheAmountIsStoredAsMeant) {
  const TypedCase &c = GetParam();
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TADOConnection &caller = *MainDM->ADOConnection;
  caller.BeginTrans();
  {
    TJobAdditionalCostDlg dialog;
    dialog.NewCost(&caller, 501, 13, 0, c.creditNote);
    // A markup is set first so that the zero expected on a credit note is the result of the typing
    // and not just a field that was empty from the start.
    dialog.JobAdditionalCostSP->FieldByName(u"MarkupPercent").SetValue(20);
    // The box is found by its object name, so the names in the table must follow any renaming in
    // the dialog.
    auto *edit = dialog.findChild<QLineEdit *>(QString::fromUtf8(c.edit));
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromUtf8(c.typed));
    Q_EMIT edit->editingFinished();
    EXPECT_EQ(dialog.JobAdditionalCostSP->FieldByName(QString::fromUtf8(c.field)).AsCurrency().ToString(),
              QString::fromUtf8(c.stored))
        << Said();
    if (c.creditNote) {
      // The amount is kept as -25 but the box must not show it in parentheses, the way a negative
      // amount can be written.
      EXPECT_FALSE(edit->text().contains(QLatin1Char('('))) << edit->text().toStdString();
      // TMoney() is zero. The markup is among these fields, so the 20 set above has to be gone
      // too.
      for (const char16_t *charge : {u"MarkupPercent", u"ChargePerItem", u"NetCharge", u"ChargeGST", u"ChargeTotal"})
        EXPECT_EQ(dialog.JobAdditionalCostSP->FieldByName(charge).AsCurrency(), TMoney());
    }
    dialog.TemplateCancelBtn->click();
  }
  caller.RollbackTrans();
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(Amounts, JobAdditionalCostTypedTest, ::testing::ValuesIn(kTyped),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(JobAdditionalCostTest, TheOrdersFollowTheSupplierAndTheMarkupsTheirTiers) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TADOConnection &caller = *MainDM->ADOConnection;
  caller.BeginTrans();
  {
    TJobAdditionalCostDlg dialog;
    dialog.NewCost(&caller, 501, 13, 0, false);
    TDataSet &line = *dialog.JobAdditionalCostSP;
    // The order of the job with its issued-to company.
    EXPECT_EQ(line.FieldByName(u"PurchaseOrderID").AsInteger(), 601);
    const auto orders = [&dialog] {
      QStringList numbers;
      for (int row = 0; row < dialog.PurchaseOrderListSP->RecordCount(); ++row)
        numbers << dialog.PurchaseOrderListSP->ValueAt(row, dialog.PurchaseOrderListSP->FieldByName(u"PurchaseOrderNo").Index())
                       .toString();
      return numbers.join(QLatin1Char(','));
    };
    EXPECT_EQ(orders(), QStringLiteral("PO601"));
    line.FieldByName(u"SupplierCompanyID").SetValue(14);
    // Changing the supplier refreshes the list. It holds 602, which is on this job, and 603, which
    // is on no job; 604 has the same supplier but is on job 503 and stays out.
    EXPECT_EQ(orders(), QStringLiteral("PO602,PO603"));

    // The plumber's materials are marked up from 100 on: a gap below.
    line.FieldByName(u"CostTypeID").SetValue(1);
    // One item at 40 is below the supplier's first tier at 100, so the markup is zero. With the
    // quantity of 3 set next, the amount is 120 and the 10 % tier applies: the tier follows the
    // whole line and not the price of one item.
    line.FieldByName(u"SupplierCostPerItem").SetValue(QVariant::fromValue(*TMoney::Parse(u"40")));
    EXPECT_EQ(line.FieldByName(u"SupplierMarkupPercent").AsCurrency(), TMoney());
    line.FieldByName(u"Qty").SetValue(3);
    EXPECT_EQ(line.FieldByName(u"SupplierMarkupPercent").AsCurrency(), *TMoney::Parse(u"10"));
    // The client's markup came with the first cost (its first tier); the
    // charge waits for "Recalculate", which also applies the supplier's.
    EXPECT_EQ(line.FieldByName(u"MarkupPercent").AsCurrency(), *TMoney::Parse(u"20"));
    EXPECT_EQ(line.FieldByName(u"NetCharge").AsCurrency(), TMoney());
    // The supplier's 40 plus 10 % is a cost of 44, three of which make 132. The client's 20 % on
    // 44 gives a charge of 52.80 each and 158.40 for the line.
    dialog.RecalculateBtn->click();
    EXPECT_EQ(line.FieldByName(u"CostPerItem").AsCurrency(), *TMoney::Parse(u"44"));
    EXPECT_EQ(line.FieldByName(u"NetCost").AsCurrency(), *TMoney::Parse(u"132"));
    EXPECT_EQ(line.FieldByName(u"ChargePerItem").AsCurrency(), *TMoney::Parse(u"52.8"));
    EXPECT_EQ(line.FieldByName(u"NetCharge").AsCurrency(), *TMoney::Parse(u"158.4"));
    dialog.TemplateCancelBtn->click();
  }
  caller.RollbackTrans();
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(JobAdditionalCostTest, TheServiceTypeIsPickedInItsPicker) {
  Sql(QStringLiteral("INSERT INTO \"LU_ServiceType\" (\"ServiceTypeID\", \"ServiceTypeDesc\") VALUES "
                     "(81, 'Filters'), (82, 'Lamps')"));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TADOConnection &caller = *MainDM->ADOConnection;
  caller.BeginTrans();
  {
    TJobAdditionalCostDlg dialog;
    dialog.NewCost(&caller, 501, 13, 0, false);
    ASSERT_NE(dialog.PickServiceTypeBtn, nullptr);
    // The picker opens on top of the cost dialog and blocks the click below until it is closed, so
    // its answer is armed first. It moves to type 82 and presses OK; the cost line then has to
    // carry that key.
    auto answer = OnNextModal<TServiceTypeSelectDlg>([](TServiceTypeSelectDlg &d) {
      d.ServiceTypeSP->Locate(QStringLiteral("ServiceTypeID"), 82);
      d.TemplateOkBtn->click();
    });
    dialog.PickServiceTypeBtn->click();
    EXPECT_EQ(dialog.JobAdditionalCostSP->FieldByName(u"ServiceTypeID").AsInteger(), 82) << Said();
    dialog.TemplateCancelBtn->click();
  }
  caller.RollbackTrans();
}

// --- the server -----------------------------------------------------------------------------

struct MarkupCase {
  const char *label;
  int company;
  int costType;
  const char *amount;
  const char *markup;
};

// A tier includes its start: 999.99 still gets 20 % and 1000 already gets 15 %. Where no tier
// fits, and where the amount is NULL, the answer is a markup of 0.00 and not an empty value.
const MarkupCase kMarkups[] = {
    {"FirstTier", 11, 1, "999.99", "20.00"},
    {"SecondTierFromItsStart", 11, 1, "1000", "15.00"},
    {"BelowTheFirstTierIsNothing", 14, 1, "99.99", "0.00"},
    {"FromTheFirstTier", 14, 1, "100", "10.00"},
    {"ACostTypeWithoutTiers", 11, 2, "500", "0.00"},
    {"NoAmount", 11, 1, "NULL", "0.00"},
};

class JobAdditionalCostMarkupTest : public JobAdditionalCostTest, public ::testing::WithParamInterface<MarkupCase> {};

TEST_P(JobAdditionalCostMarkupTest, TheTierOfTheAmountGivesTheMarkup) {
  const MarkupCase &c = GetParam();
  // A logged-in session is needed, because the function refuses others, as a later test checks.
  // The amount is pasted in as text so that a row can pass NULL, and the result is compared as the
  // server writes it, with two decimals.
  LogIn(QStringLiteral("clerk"));
  EXPECT_EQ(QString::fromUtf8(MainDM->ADOConnection
                                  ->Exec(QStringLiteral("SELECT \"MarkupPercent\" FROM "
                                                        "\"JobAdditionalCost_GetMarkupPercent\"(%1, NULL, %2, %3)")
                                             .arg(c.company)
                                             .arg(c.costType)
                                             .arg(QString::fromUtf8(c.amount)))
                                  .Value(0, 0)),
            QString::fromUtf8(c.markup));
}

INSTANTIATE_TEST_SUITE_P(Tiers, JobAdditionalCostMarkupTest, ::testing::ValuesIn(kMarkups),
                         [](const auto &info) { return std::string(info.param.label); });

// The calls cover reading, deleting through the function, and writing to the table directly, so
// that no way in depends on the client having logged in first.
TEST_F(JobAdditionalCostTest, EveryFunctionRefusesASessionNotLoggedIn) {
  Sql(QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"JobID\", \"RefID\", \"Qty\") "
                     "VALUES (71, 501, 1, 1)"));
  const char *const calls[] = {
      "SELECT * FROM \"JobAdditionalCost_Details_ByJobID\"(501)",
      "SELECT * FROM \"JobAdditionalCost_Details_ByJobAdditionalCostID\"(71)",
      "SELECT * FROM \"Job_ListCostType\"(501, false)",
      "SELECT * FROM \"JobAdditionalCost_GetMarkupPercent\"(11, NULL, 1, 10)",
      "SELECT * FROM \"JobAdditionalCost_GetNextRef_ByJobID\"(501)",
      "SELECT * FROM \"JobAdditionalCost_ListPO_BySupplierID\"(13, 501)",
      "SELECT * FROM \"Job_GetPurchaseOrder_BySupplier\"(501, 13)",
      "SELECT * FROM \"Job_CheckEditRightForCostCharge\"(71)",
      "SELECT \"JobAdditionalCost_Delete\"(71)",
      "SELECT * FROM \"JobAdditionalCost_ListDocument_ByJobAdditionalCostID\"(71)",
      "DELETE FROM \"JobAdditionalCost\" WHERE \"JobAdditionalCostID\" = 71",
      "INSERT INTO \"JobAdditionalCost\" (\"JobID\", \"Qty\") VALUES (501, 1)",
  };
  auto c = NotLoggedIn();
  // 42501 is PostgreSQL's code for insufficient privilege. Comparing the code tells a refusal from
  // a call that fails for another reason, such as a misspelt function. The count afterwards shows
  // that the line was neither deleted nor joined by another.
  for (const char *call : calls)
    EXPECT_EQ(FailureState(*c, QString::fromUtf8(call)), QStringLiteral("42501")) << call;
  EXPECT_EQ(Lines(), QStringLiteral("1"));
}

// A user who may edit jobs but not change a priced-up one's lines: refused
// on that job by the server whatever the client does, allowed on another;
// what they may change of a line is said by the server.
TEST_F(JobAdditionalCostTest, APricedUpJobsLinesAreRefusedOnTheServer) {
  Sql(QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"JobID\", \"RefID\", \"Qty\") "
                     "VALUES (71, 503, 1, 1), (72, 501, 1, 1)"));
  LogInWithout({QStringLiteral("EditPricedUpAction"), QStringLiteral("EditChargeAction")});
  TADOConnection &c = *MainDM->ADOConnection;
  const QString insert503 = QStringLiteral(
      "INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"JobID\", \"Qty\") VALUES (73, 503, 1)");
  EXPECT_EQ(FailureState(c, insert503), QStringLiteral("42501"));
  EXPECT_EQ(FailureState(c, QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"Qty\" = 2 WHERE \"JobAdditionalCostID\" = 71")),
            QStringLiteral("42501"));
  EXPECT_EQ(FailureState(c, QStringLiteral("SELECT \"JobAdditionalCost_Delete\"(71)")), QStringLiteral("42501"));
  // Nor moved onto it.
  EXPECT_EQ(FailureState(c, QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"JobID\" = 503 WHERE \"JobAdditionalCostID\" = 72")),
            QStringLiteral("42501"));
  // "t" and "f" are PostgreSQL's own text for booleans. On the priced-up job neither side of the
  // line may be edited.
  EXPECT_EQ(Row(c, QStringLiteral("SELECT * FROM \"Job_CheckEditRightForCostCharge\"(71)")),
            (QHash<QString, QString>{{QStringLiteral("CanEditCost"), QStringLiteral("f")},
                                     {QStringLiteral("CanEditCharge"), QStringLiteral("f")}}));
  // On job 501 the cost is free to edit, but the charge stays closed because the user also lacks
  // the right to edit charges, whatever the job.
  EXPECT_EQ(Row(c, QStringLiteral("SELECT * FROM \"Job_CheckEditRightForCostCharge\"(72)")),
            (QHash<QString, QString>{{QStringLiteral("CanEditCost"), QStringLiteral("t")},
                                     {QStringLiteral("CanEditCharge"), QStringLiteral("f")}}));
  // The counterpart to the refusals: the same kind of update passes on job 501, and FailureState
  // gives an empty text for success. The refusals above therefore come from the job and not from a
  // user who may change nothing.
  EXPECT_EQ(FailureState(c, QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"Qty\" = 2 WHERE \"JobAdditionalCostID\" = 72")),
            QString());
  EXPECT_EQ(Lines(QStringLiteral("\"JobID\" = 503 AND \"Qty\" = 1")), QStringLiteral("1"));
}

TEST_F(JobAdditionalCostTest, AnInvoiceNumberIsSignedByTheSessionsUser) {
  // The key of the user is kept, since it is the signature expected in place of the 999 that the
  // statements name.
  const qint64 clerk = LogIn(QStringLiteral("clerk"));
  TADOConnection &c = *MainDM->ADOConnection;
  // Whoever the client names, the server signs with the session's user.
  ASSERT_EQ(FailureState(c, QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"JobID\", "
                                           "\"Qty\", \"InvoiceNo\", \"InvoiceNoEnteredBy\") VALUES (74, 501, 1, '123', 999)")),
            QString());
  const auto signedBy = [this] {
    // The NULL is turned into a visible text, so that a missing signature can be told from an
    // empty result.
    return Scalar(QStringLiteral("SELECT coalesce(\"InvoiceNoEnteredBy\"::text, '<null>') FROM \"JobAdditionalCost\" "
                                 "WHERE \"JobAdditionalCostID\" = 74"));
  };
  EXPECT_EQ(signedBy(), QString::number(clerk));
  // An update that names the signature alone, without touching the number, must not replace it
  // either.
  ServerWriter::Update(c, QStringLiteral("JobAdditionalCost"), QStringLiteral("JobAdditionalCostID"), QStringLiteral("74"),
                       {QStringLiteral("InvoiceNoEnteredBy")}, {999});
  EXPECT_EQ(signedBy(), QString::number(clerk));
  // With the invoice number emptied there is nothing left to sign for, and the signature goes with
  // it.
  ServerWriter::Update(c, QStringLiteral("JobAdditionalCost"), QStringLiteral("JobAdditionalCostID"), QStringLiteral("74"),
                       {QStringLiteral("InvoiceNo")}, {QString()});
  EXPECT_EQ(signedBy(), QStringLiteral("<null>"));
}

} // namespace
