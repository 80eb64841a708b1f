// The assisted-living tenant form on a real server: a tenant typed and
// saved or cancelled, the defaults of a new one, the age beside the date of
// birth, consent given or withdrawn and recorded in its history by the save
// alone, a priority changed with and without a reason, a date of birth in
// the future, Edit of a tenant another user holds, and what a user without
// the form's rights or a session that has not logged in may read and do.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "DMMain.h"
#include "DateEdit.h"
#include "DlgInput.h"
#include "DlgSelectDate.h"
#include "FrmALTenant.h"
#include "LookupComboBox.h"
#include "PgResult.h"
#include "ScriptedMessages.h"
#include "TenantAge.h"
#include "Utf8.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tenant 501 (Ada Able) without consent, priority 1; tenant 502 (Ben
// Baker) whose consent was given, born 1950-02-01, Medicare 1234567890 at
// position 2. Contact 31 of company 30 signs the tester's comments.
const char *const kTenantData = R"SQL(
INSERT INTO "LU_TenantStatus" ("TenantStatusID", "TenantStatusDesc") VALUES (1, 'Applicant'), (2, 'Resident');
INSERT INTO "LU_TenantPriority" ("TenantPriorityID", "TenantPriorityDesc") VALUES (1, 'Low'), (2, 'High');
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (30, 'Home');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES (31, 30, 'Tess', 'Ter');
INSERT INTO "Tenant" ("TenantID", "FirstName", "LastName", "TenantPriorityID", "EConsent") VALUES
  (501, 'Ada', 'Able', 1, false);
INSERT INTO "Tenant" ("TenantID", "FirstName", "LastName", "EConsent", "DOB", "MedicareNumber", "MedicarePosition")
VALUES (502, 'Ben', 'Baker', true, '1950-02-01', '1234567890', 2);
)SQL";

// Shares one database state and one logged-in user between the tenant suites below. Each test
// opens its own form, drives it through the buttons or the dataset, and then reads the result back
// from the server with Scalar, so a form that only looks right still fails.
class TenantFrmTest : public RecordFormTest {
protected:
  // The rows go in before the login, because contact 31 has to exist when the user is linked to it
  // at the end.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kTenantData));
    RegisterTenantForms();
    const qint64 id = LogIn(S("carer"), S("Secret-1"), 1);
    // The id comes from LogIn, so this link can only be made after it. The priority test relies on
    // it: the comment written there is expected to carry contact 31.
    Sql(S("UPDATE \"sa_User\" SET \"CompanyContactID\" = 31 WHERE \"UserID\" = $1"), {Int(id)});
  }
  // The form class is unregistered before the base fixture is torn down, in the reverse order of
  // SetUp.
  void TearDown() override {
    UnregisterFormClass(S("TALTenantFrm"));
    RecordFormTest::TearDown();
  }
  // Without a key the form is opened on key 0, no seeded tenant, which is where the test of a new
  // tenant starts.
  TALTenantFrm *Tenant(qint64 key = 0) { return Open<TALTenantFrm>(S("TALTenantFrm"), key); }
  // The messages shown so far, joined by bars. The assertions stream it, so a form that stays in
  // the wrong state reports what it told the user.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Reads the form's dataset and not its widgets, so it also shows values that have not been saved
  // yet.
  static QString Field(TALTenantFrm &form, const char16_t *name) {
    return form.TenantDetailSP->FieldByName(name).AsString();
  }
  // Gives the consent rows as one string in the order of their ids, for example "t@2024-05-01".
  // string_agg over no rows is NULL, which coalesce turns into the empty string, so "no history"
  // can be compared like any other result.
  QString Consents(qint64 tenant) const {
    return Scalar(S("SELECT coalesce(string_agg(concat(\"ConsentStatus\", '@', \"GivenDate\"), ',' "
                    "ORDER BY \"TenantConsentID\"), '') FROM \"TenantConsent\" WHERE \"TenantID\" = $1"),
                  {Int(tenant)});
  }
};

// --- New, typing, Save and Cancel -----------------------------------------------------------

struct NewTenantCase {
  const char *label;
  bool save;
  const char *stored; // tenants named Cara Cole
};

// The fixture already derives from a gtest Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class TenantNewTest : public TenantFrmTest, public ::testing::WithParamInterface<NewTenantCase> {};

// Runs the same typing for both cases and ends it with either Save or Cancel. Both must return the
// form to browse; only the rows on the server tell them apart.
TEST_P(TenantNewTest, ANewTenantTypedIsSavedWithItsDefaultsOrLeavesNothing) {
  const NewTenantCase &c = GetParam();
  TALTenantFrm *form = Tenant();
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // The defaults must be in the dataset as soon as the insert starts, before anything is typed or
  // saved.
  EXPECT_EQ(Field(*form, u"PrimaryTenant") + S("/") + Field(*form, u"InActive"), S("False/False"));
  EXPECT_FALSE(form->TenantDetailSP->FieldByName(u"CreateDate").IsNull());
  // The text goes in as key presses, and Tab then moves the focus on, so each edit is left the way
  // a user leaves it.
  for (const auto &[name, text] : {std::pair{"FirstNameEdit", "Cara"}, std::pair{"LastNameEdit", "Cole"}}) {
    auto *edit = form->findChild<QLineEdit *>(S(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus();
    QTest::keyClicks(edit, S(text));
    QTest::keyClick(edit, Qt::Key_Tab);
  }
  // The form must turn this choice into GenderMale = false, which the query below asks for.
  form->FemaleRB->click();
  (c.save ? Save : Cancel)(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Defaults, gender and a released record lock are conditions of the count, so a saved tenant
  // that misses one of them gives "0" instead of "1".
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Tenant\" WHERE \"FirstName\" = 'Cara' AND \"LastName\" = 'Cole' "
                     "AND NOT \"PrimaryTenant\" AND NOT \"InActive\" AND \"CreateDate\" IS NOT NULL "
                     "AND \"GenderMale\" = false AND \"RecordLockedBy\" IS NULL")),
            QString::fromLatin1(c.stored));
  // Two tenants are seeded, so a save makes three. The total also catches a stray row that the
  // query by name would miss, such as a blank tenant left behind by Cancel.
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Tenant\"")), c.save ? S("3") : S("2"));
}

INSTANTIATE_TEST_SUITE_P(Roads, TenantNewTest,
                         ::testing::Values(NewTenantCase{"Saved", true, "1"}, NewTenantCase{"Cancelled", false, "0"}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the age beside the date of birth -------------------------------------------------------

struct AgeCase {
  const char *label;
  QDate born;
  // Passed in and not read from the clock, so the expected ages hold on whatever day the test
  // runs.
  QDate today;
  const char *text;
};

// Calls TenantAgeText directly and needs neither the form nor the server.
class TenantAgeTest : public ::testing::TestWithParam<AgeCase> {};

TEST_P(TenantAgeTest, TheAgeIsInWholeYearsAndMonths) {
  const AgeCase &c = GetParam();
  EXPECT_EQ(TenantAgeText(c.born, c.today), QString::fromLatin1(c.text));
}

// A month counts once its day is reached: born on 11 June 1950, the tenant is 73 years and 11
// months on 10 June 2024 and turns 74 a day later. When the month is too short for that day, its
// last day counts, so 31 January to 29 February is one month and 29 February 2000 to 28 February
// 2001 a full year. From 20 December to 5 January the year changes, but only 16 days have passed,
// so the age is zero months.
INSTANTIATE_TEST_SUITE_P(
    Dates, TenantAgeTest,
    ::testing::Values(AgeCase{"Documented", QDate(1940, 3, 15), QDate(2024, 6, 10), "84 Yr - 2 Mth"},
                      AgeCase{"NoDateOfBirth", QDate(), QDate(2024, 6, 10), ""},
                      AgeCase{"Birthday", QDate(1950, 6, 10), QDate(2024, 6, 10), "74 Yr - 0 Mth"},
                      AgeCase{"DayBeforeBirthday", QDate(1950, 6, 11), QDate(2024, 6, 10), "73 Yr - 11 Mth"},
                      AgeCase{"MonthEndsCountAsTheNextMonth", QDate(2000, 1, 31), QDate(2000, 2, 29), "0 Yr - 1 Mth"},
                      AgeCase{"DecemberToJanuary", QDate(1999, 12, 20), QDate(2000, 1, 5), "0 Yr - 0 Mth"},
                      AgeCase{"LeapDay", QDate(2000, 2, 29), QDate(2001, 2, 28), "1 Yr - 0 Mth"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- consent ------------------------------------------------------------------------------

struct ConsentCase {
  const char *label;
  // 501 starts without consent and 502 with it, so the same click gives consent for one and
  // withdraws it for the other.
  qint64 tenant;
  bool click;         // the user clicks "E-Consent Given"
  int answer;         // to the date prompt: 1 OK with 2024-05-01, 0 Cancel, -1 none shown
  bool checkedAfter;  // the box after the click
  const char *history; // consent rows after Save ("today" for the current date)
};

class TenantConsentTest : public TenantFrmTest, public ::testing::WithParamInterface<ConsentCase> {};

// Follows one click through three points: the prompt, the box before the save, and the history
// after it.
TEST_P(TenantConsentTest, OnlyAChangeOfConsentIsRecordedAndDatedAsGiven) {
  const ConsentCase &c = GetParam();
  TALTenantFrm *form = Tenant(c.tenant);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  bool asked = false;
  // The driver is set up and started before the click, because a modal prompt holds up the click
  // until it is answered. The handler runs while the prompt is open and records that it was asked.
  auto driver = OnNextModal<TSelectDateDlg>([&](TSelectDateDlg &dlg) {
    asked = true;
    EXPECT_EQ(dlg.SelectLabel->text(), S("What date was the Consent given"));
    if (c.answer == 1) {
      dlg.SelectDateDTP->SetDate(QDate(2024, 5, 1));
      dlg.TemplateOkBtn->click();
    } else {
      // Covers Cancel, and also closes a prompt that should not have appeared. In that case the
      // check of asked below reports it.
      dlg.reject();
    }
  });
  driver->start();
  if (c.click)
    form->EConsentCB->click();
  // Answers 1 and 0 both mean that the prompt was shown; only -1 expects none.
  EXPECT_EQ(asked, c.answer >= 0);
  EXPECT_EQ(form->EConsentCB->isChecked(), c.checkedAfter);
  // The click may change the box but not the server. Tenant 502 passes here too, since its consent
  // is seeded without a history row.
  EXPECT_EQ(Consents(c.tenant), QString()) << "recorded before the save";
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  QString expected = QString::fromLatin1(c.history);
  // Turns "f@today" into the current date in ISO form, which is how the server's text is expected
  // to show it.
  expected.replace(S("today"), QDate::currentDate().toString(Qt::ISODate));
  EXPECT_EQ(Consents(c.tenant), expected);
  // After the save the form's remembered consent must match the new one: true for the consent
  // given with a date, false for the other three cases.
  EXPECT_EQ(form->ConsentAtLoad, c.checkedAfter);
  // The history shown on the form must hold the new row as well, not just the table on the server.
  EXPECT_EQ(form->TenantConsentSP->RecordCount(), expected.isEmpty() ? 0 : 1);
}

// Cancelling the prompt takes the tick off again, so the save finds no change and writes no row.
// Withdrawing asks nothing and takes the current date.
INSTANTIATE_TEST_SUITE_P(
    Clicks, TenantConsentTest,
    ::testing::Values(ConsentCase{"GivenWithADate", 501, true, 1, true, "t@2024-05-01"},
                      ConsentCase{"PromptCancelled", 501, true, 0, false, ""},
                      ConsentCase{"Unchanged", 501, false, -1, false, ""},
                      ConsentCase{"WithdrawnIsDatedToday", 502, true, -1, false, "f@today"}),
    [](const auto &info) { return std::string(info.param.label); });

// The gender is chosen in an edit only.
TEST_F(TenantFrmTest, TheGenderIsChosenInAnEditOnly) {
  TALTenantFrm *form = Tenant(501);
  ASSERT_NE(form, nullptr);
  // Checks both buttons against one expected state; the text in when tells a failure in browse
  // from one after Cancel.
  const auto open = [form](const char *when, bool enabled) {
    for (QWidget *gender : {static_cast<QWidget *>(form->MaleRB), static_cast<QWidget *>(form->FemaleRB)})
      EXPECT_EQ(gender->isEnabled(), enabled) << gender->objectName().toStdString() << " " << when;
  };
  open("browse", false);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  open("edit", true);
  Cancel(*form);
  open("after Cancel", false);
}

// A consent once given asks for no date in browse either: browse changes
// nothing.
TEST_F(TenantFrmTest, InBrowseTheConsentBoxChangesNothing) {
  TALTenantFrm *form = Tenant(501);
  ASSERT_NE(form, nullptr);
  // One barrier is enough: the box is disabled, hidden or inside a disabled parent.
  EXPECT_FALSE(form->EConsentCB->isEnabled() && form->EConsentCB->isVisible() &&
               form->EConsentCB->parentWidget()->isEnabled());
  // Calls the handler directly, past the box, so the handler itself has to leave the history alone
  // in browse. No driver is waiting here to answer a date prompt.
  form->EConsentClicked(true);
  EXPECT_EQ(Consents(501), QString());
}

// --- priority -------------------------------------------------------------------------------

struct PriorityCase {
  const char *label;
  bool ok;
  const char *comments; // the tenant's comments after the save
  bool dated;           // TenantPriorityChangeDate set
};

class TenantPriorityTest : public TenantFrmTest, public ::testing::WithParamInterface<PriorityCase> {};

// Steps the priority from 1 to 2 with the keyboard, answers the question for a reason, saves, and
// then compares the tenant's row and its comments.
TEST_P(TenantPriorityTest, APriorityChangedKeepsItsReasonAsAComment) {
  const PriorityCase &c = GetParam();
  TALTenantFrm *form = Tenant(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  auto *priority = form->findChild<TLookupComboBox *>(S("TenantPriorityLUCmb"));
  ASSERT_NE(priority, nullptr);
  QString prompt;
  auto driver = OnNextModal<TInputDlg>([&](TInputDlg &dlg) {
    // Kept for the check after the key press. If no dialog opens, prompt stays empty and that
    // check fails.
    prompt = dlg.windowTitle() + S("|") + dlg.PromptLbl->text();
    // The reason is typed in both cases, so the cancelled one shows that text already entered is
    // dropped.
    dlg.InputEdit->setPlainText(S("Fell twice"));
    if (c.ok)
      dlg.TemplateOkBtn->click();
    else
      dlg.reject();
  });
  driver->start();
  priority->setFocus();
  // One step down the list moves from 'Low', the tenant's stored priority, to 'High'.
  QTest::keyClick(priority, Qt::Key_Down);
  EXPECT_EQ(prompt, S("Reason|Please enter a reason for setting this priority level"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The priority is 2 in both cases: cancelling the reason does not undo the change, it only
  // leaves the change date empty. The result is "2|t" with a reason and "2|f" without.
  EXPECT_EQ(Scalar(S("SELECT concat(\"TenantPriorityID\", '|', \"TenantPriorityChangeDate\" IS NOT NULL) "
                     "FROM \"Tenant\" WHERE \"TenantID\" = 501")),
            S("2|") + (c.dated ? S("t") : S("f")));
  // Comments are tied to a record by form and key, so the form is found by its caption and the
  // tenant by PrimaryID. With no comment the result is the empty string.
  EXPECT_EQ(Scalar(S("SELECT coalesce(string_agg(concat(c.\"Comment\", '|', c.\"CompanyContactID\"), ','), '') "
                     "FROM \"Comment\" c JOIN \"sa_SearchForm\" f ON f.\"FormID\" = c.\"TypeID\" "
                     "WHERE f.\"FormCaption\" = 'AL Tenant' AND c.\"PrimaryID\" = 501")),
            QString::fromLatin1(c.comments));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TenantPriorityTest,
    ::testing::Values(PriorityCase{"Reason", true, "Tenant priority was changed. Reason given was :\r\nFell twice|31", true},
                      PriorityCase{"Cancelled", false, "", false}),
    [](const auto &info) { return std::string(info.param.label); });

// --- refusals -------------------------------------------------------------------------------

TEST_F(TenantFrmTest, ADateOfBirthInTheFutureIsNotSaved) {
  TALTenantFrm *form = Tenant(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->TenantDetailSP->Edit();
  // Tomorrow is the nearest date that must be refused. It is written to the dataset directly, so
  // the refusal has to come from the save and not from the date control.
  form->TenantDetailSP->FieldByName(u"DOB").SetAsDate(QDate::currentDate().addDays(1));
  // A second, valid change shows whether a refused save stores part of the record.
  form->TenantDetailSP->FieldByName(u"FirstName").SetValue(S("Changed"));
  messages.Expect(TMsgDlgType::mtError, S("The date of birth can not be in the future."));
  Save(*form);
  EXPECT_EQ(form->FormState, fsEdit) << Said();
  Cancel(*form);
  // concat skips NULL, so "Ada|" means that the old name is still there and no date of birth was
  // stored.
  EXPECT_EQ(Scalar(S("SELECT concat(\"FirstName\", '|', \"DOB\") FROM \"Tenant\" WHERE \"TenantID\" = 501")),
            S("Ada|"));
}

TEST_F(TenantFrmTest, ATenantAnotherUserEditsIsNotEdited) {
  TMainDM *nurse = LoginAs(S("nurse"));
  // The lock is taken inside a transaction that stays open while the form tries to edit, and the
  // rollback at the end undoes it.
  nurse->ADOConnection->BeginTrans();
  nurse->ADOConnection->Exec(S("SELECT * FROM \"sa_RecordLock_Acquire\"('Tenant', 501)"));
  TALTenantFrm *form = Tenant(501);
  ASSERT_NE(form, nullptr);
  messages.Expect(TMsgDlgType::mtInformation, S("Can not edit record, record is edited by nurse."));
  Edit(*form);
  // Exactly one message: the refusal must not be followed by a second error.
  EXPECT_EQ(messages.Texts().size(), 1) << Said();
  EXPECT_EQ(form->FormState, fsBrowse);
  nurse->ADOConnection->RollbackTrans();
}

// A user without the tenant form's rights reads no personal detail and
// changes nothing; a session that has not logged in neither.
struct TenantAttackCase {
  const char *label;
  const char *sql;
  bool refusedToUser; // false: runs, but shows nothing private
};

class TenantAttackTest : public TenantFrmTest, public ::testing::WithParamInterface<TenantAttackCase> {};

// Runs each statement twice, as a user denied the tenant form and on a connection without a login,
// and then checks that the seeded data is unchanged.
TEST_P(TenantAttackTest, PersonalDetailsAndChangesAreTheFormsUsersOnly) {
  const TenantAttackCase &c = GetParam();
  const auto denied = OrdinaryClient(S("dora"), S("Secret-1"), {S("TALTenantFrm")});
  // An empty state means that the statement ran; otherwise it holds the failure.
  const QString state = FailureState(*denied, QString::fromLatin1(c.sql));
  if (c.refusedToUser) {
    EXPECT_NE(state, QString());
  } else {
    ASSERT_EQ(state, QString());
    // A read that is allowed to run must still come back empty. The query joins date of birth,
    // Medicare number and position, so any one of them would show.
    EXPECT_EQ(QString::fromUtf8(denied->Exec(QString::fromLatin1(c.sql)).Value(0, 0)), QString());
  }
  const auto notLoggedIn = ClientNotLoggedIn();
  // Without a login every statement must fail, including the reads that run for dora.
  EXPECT_NE(FailureState(*notLoggedIn, QString::fromLatin1(c.sql)), QString());
  // Two tenants, no consent row and the old Medicare number: neither the insert nor the consent
  // call left anything behind.
  EXPECT_EQ(Scalar(S("SELECT concat((SELECT count(*) FROM \"Tenant\"), '/', (SELECT count(*) FROM \"TenantConsent\"), "
                     "'/', (SELECT \"MedicareNumber\" FROM \"Tenant\" WHERE \"TenantID\" = 502))")),
            S("2/0/1234567890"));
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, TenantAttackTest,
    ::testing::Values(
        TenantAttackCase{"ReadBirthDirectly", "SELECT \"DOB\"::text FROM \"Tenant\" WHERE \"TenantID\" = 502", true},
        TenantAttackCase{"ReadMedicareDirectly", "SELECT \"MedicareNumber\" FROM \"Tenant\" WHERE \"TenantID\" = 502",
                         true},
        TenantAttackCase{"ReadThroughTheForm",
                         "SELECT concat(\"DOB\", \"MedicareNumber\", \"MedicarePosition\") "
                         "FROM \"ALTenant_Detail_ByTenantID\"(502)",
                         false},
        TenantAttackCase{"ReadConsentHistory", "SELECT count(*)::text || '' FROM \"ALTenant_Consent_ByTenantID\"(502) "
                                               "HAVING count(*) > 0",
                         false},
        TenantAttackCase{"NewTenant", "INSERT INTO \"Tenant\" (\"TenantID\") VALUES (9)", true},
        TenantAttackCase{"RecordConsent", "SELECT \"ALTenant_Consent_InsertHistory\"(502, false, NULL)", true}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
