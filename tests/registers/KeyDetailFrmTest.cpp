#include "FrmKeyDetail.h"
#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DataSet.h"

#include <QAction>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

namespace {

// Two contacts; key 901 has two copies, one of them out, and two approvers;
// key 902 has one copy and none out; key 901 opens a lock of a building.
const char *const kKeys = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (501, 'Harbour Owners');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (601, 501, 'Olga', 'Ray'), (602, 501, 'Ivan', 'Moss');
INSERT INTO "Key" ("KeyID", "KeyNo", "KeyDescription", "NoOfDuplicates") VALUES
  (901, 'K-1', 'Front door', 2), (902, 'K-2', 'Gate', 1);
INSERT INTO "KeyContact" ("KeyContactID", "KeyID", "CompanyContactID", "DateIssued") VALUES
  (9101, 901, 601, '2026-01-05');
INSERT INTO "KeyApprovalContact" ("KeyApprovalContactID", "KeyID", "CompanyContactID") VALUES
  (9201, 901, 601), (9202, 901, 602);
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (801, 'North Depot');
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (811, 801, 'Alpha');
INSERT INTO "Lock" ("LockID", "SiteBuildingID", "LockDescription", "Location") VALUES (821, 811, 'Main door', 'Street');
INSERT INTO "KeyLock" ("KeyLockID", "KeyID", "LockID") VALUES (831, 901, 821);
INSERT INTO "Comment" ("CommentID", "TypeID", "PrimaryID", "CommentDate", "Comment", "CompanyContactID")
SELECT 941, f."FormID", 901, '2026-03-01', 'Spare copy in the safe', 602 FROM "sa_SearchForm" f
WHERE f."FormCaption" = 'Key Details';
)SQL";

const QString kNoMoreKeys = QStringLiteral("You have no more keys available. Do you want to cancel this insert?");

class KeyDetailFrmTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kKeys));
    RegisterKeyForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TKeyDetailFrm"));
    RecordFormTest::TearDown();
  }

  TKeyDetailFrm *OpenOn(int keyId) { return Open<TKeyDetailFrm>(QStringLiteral("TKeyDetailFrm"), keyId); }
  QString OpenIssues(int keyId) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"KeyContact\" WHERE \"KeyID\" = $1 AND \"DateReturned\" IS NULL"),
                  {SqlParam::Text(QByteArray::number(keyId))});
  }
  // A new issue to a contact, posted as moving off the row would.
  static void Issue(TKeyDetailFrm &form, int contact, const QVariant &returned = {}) {
    form.Issues->NewAction->trigger();
    form.KeyContactSP->FieldByName(u"CompanyContactID").SetValue(contact);
    form.KeyContactSP->FieldByName(u"DateReturned").SetValue(returned);
    RunGuarded(&form, [&form] { form.KeyContactSP->Post(); });
  }
  static void Type(QLineEdit *edit, const QString &text) {
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

TEST_F(KeyDetailFrmTest, OpensOnAKeyWithItsLocksContactsAndCaptions) {
  TKeyDetailFrm *form = OpenOn(901);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Key - K-1"));
  QStringList captions;
  for (int i = 0; i < form->DetailsPageControl->count(); ++i)
    if (form->DetailsPageControl->isTabVisible(i))
      captions << form->DetailsPageControl->tabText(i);
  // The contacts tab counts the two approvers, not the one issue.
  EXPECT_EQ(captions, QStringList({"Keys / Locks", "Key Contacts (2)", "Documents (0)", "Comments (1)", "Change History"}));
  EXPECT_EQ(form->KeyLockSP->RecordCount(), 1);
  EXPECT_EQ(form->KeyLockSP->FieldByName(u"BuildingName").AsString(), QStringLiteral("Alpha"));
  EXPECT_EQ(form->KeyContactSP->RecordCount(), 1);
  EXPECT_FALSE(form->Issues->NewAction->isEnabled());
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(KeyDetailFrmTest, ANewKeyIsSavedWithItsFlagsOff) {
  TKeyDetailFrm *form = OpenOn(901);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert);
  const int key = form->PrimaryID;
  Type(form->findChild<QLineEdit *>(QStringLiteral("KeyNoEdit")), QStringLiteral("K-9"));
  Type(form->findChild<QLineEdit *>(QStringLiteral("NoOfDuplicatesEdit")), QStringLiteral("1"));
  form->ApprovalContacts->NewAction->trigger();
  form->KeyApprovalContactSP->FieldByName(u"CompanyContactID").SetValue(602);
  Issue(*form, 601);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(',', \"KeyNo\", \"InActive\", \"MasterKey\", \"Restricted\") "
                                  "FROM \"Key\" WHERE \"KeyID\" = $1"),
                   {SqlParam::Text(QByteArray::number(key))}),
            QStringLiteral("K-9,f,f,f"));
  EXPECT_EQ(OpenIssues(key), QStringLiteral("1"));
  EXPECT_EQ(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->KeyContactsTS)),
            QStringLiteral("Key Contacts (1)"));
}

TEST_F(KeyDetailFrmTest, ANewIssueIsDatedToday) {
  TKeyDetailFrm *form = OpenOn(902);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  form->Issues->NewAction->trigger();
  EXPECT_EQ(form->KeyContactSP->FieldByName(u"DateIssued").AsDateTime(), QDateTime(QDate::currentDate(), QTime()));
  EXPECT_EQ(form->KeyContactSP->FieldByName(u"KeyID").AsInteger(), 902);
  Cancel(*form);
}

// The user, signed as Olga, adds a comment of her own; Ivan's comment
// stays his: neither deleted nor changed by her.
TEST_F(KeyDetailFrmTest, CommentsAreSignedAndKeptByTheirAuthors) {
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 601 WHERE \"UserName\" = 'alice'"));
  TKeyDetailFrm *form = OpenOn(901);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_TRUE(form->CommentSP->Locate(QStringLiteral("CommentID"), 941));
  EXPECT_FALSE(form->Comments->DeleteAction->isEnabled());
  EXPECT_TRUE(form->CommentMemo->isReadOnly());
  form->Comments->NewAction->trigger();
  EXPECT_TRUE(form->Comments->DeleteAction->isEnabled());
  EXPECT_FALSE(form->CommentMemo->isReadOnly());
  form->CommentMemo->setFocus();
  form->CommentMemo->insertPlainText(QStringLiteral("Lock changed"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat_ws(',', c.\"Comment\", c.\"CompanyContactID\"), '|' "
                                  "ORDER BY c.\"CommentID\") FROM \"Comment\" c JOIN \"sa_SearchForm\" f "
                                  "ON f.\"FormID\" = c.\"TypeID\" WHERE f.\"FormCaption\" = 'Key Details' "
                                  "AND c.\"PrimaryID\" = 901")),
            QStringLiteral("Spare copy in the safe,602|Lock changed,601"));
  EXPECT_EQ(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->CommentTS)),
            QStringLiteral("Comments (2)"));
}

// A comment is held to its author rule alone, as on every form with the
// comment table: a rule an administrator gives the table's fields does not
// stop it, and posting it leaves the user where they are.
TEST_F(KeyDetailFrmTest, ACommentIsNotHeldToTheTablesRules) {
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 601 WHERE \"UserName\" = 'alice';"
                     "INSERT INTO \"sa_DataTable\" (\"DataTableID\", \"TableName\", \"DisplayName\") "
                     "SELECT coalesce(max(\"DataTableID\"), 0) + 1, 'Comment', 'Comments' FROM \"sa_DataTable\" "
                     "ON CONFLICT (\"TableName\") DO NOTHING;"
                     "INSERT INTO \"sa_DataTable_MandatoryField\" (\"FieldID\", \"DataTableID\", \"FieldName\", "
                     "\"DisplayName\") SELECT coalesce((SELECT max(\"FieldID\") FROM \"sa_DataTable_MandatoryField\"), 0) "
                     "+ 1, \"DataTableID\", 'CommentTypeID', 'Comment Type' FROM \"sa_DataTable\" "
                     "WHERE \"TableName\" = 'Comment';"
                     "INSERT INTO \"sa_DataTable_MandatoryField_Rule\" (\"RuleID\", \"FieldID\", \"DataTableID\", "
                     "\"RuleTypeID\") SELECT coalesce((SELECT max(\"RuleID\") FROM \"sa_DataTable_MandatoryField_Rule\"), "
                     "0) + 1, f.\"FieldID\", f.\"DataTableID\", 1 FROM \"sa_DataTable_MandatoryField\" f "
                     "WHERE f.\"FieldName\" = 'CommentTypeID'"));
  TKeyDetailFrm *form = OpenOn(901);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  form->DetailsPageControl->setCurrentWidget(form->CommentTS);
  const int before = form->CommentSP->RecordCount();
  form->Comments->NewAction->trigger();
  form->CommentMemo->setFocus();
  form->CommentMemo->insertPlainText(QStringLiteral("Lock changed"));
  form->CommentSP->Post();
  EXPECT_EQ(form->CommentSP->RecordCount(), before + 1) << Said();
  EXPECT_EQ(form->DetailsPageControl->currentWidget(), form->CommentTS);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Comment\" WHERE \"Comment\" = 'Lock changed'")),
            QStringLiteral("1"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// A login without a contact cannot sign a comment: it is told so, and no
// unsigned row is made.
TEST_F(KeyDetailFrmTest, ALoginWithoutAContactIsToldItCannotSignAComment) {
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = NULL WHERE \"UserName\" = 'alice'"));
  TKeyDetailFrm *form = OpenOn(901);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  const int before = form->CommentSP->RecordCount();
  messages.Expect(QStringLiteral("Your login is not linked to a contact, so a comment could not be signed."), mrOk);
  form->Comments->NewAction->trigger();
  EXPECT_EQ(form->CommentSP->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(form->CommentSP->RecordCount(), before);
  Cancel(*form);
}

// An issue not yet returned (no return date, or one still to come) takes one
// of the key's copies; with all of them out the user is asked whether to
// drop the row.
enum class Returned { No, Today, Tomorrow };

struct IssueCase {
  const char *label;
  bool allOut;        // the second copy of key 901 is out too
  Returned returned;  // the new issue's return date
  int answer;         // to the question, when it comes
  bool asked;
  const char *openAfterSave;
  TDataSetState rowState; // of the issue list after the post
};

class KeyIssueTest : public KeyDetailFrmTest, public ::testing::WithParamInterface<IssueCase> {};

TEST_P(KeyIssueTest, IsCappedByTheDuplicates) {
  const IssueCase &c = GetParam();
  if (c.allOut)
    Sql(QStringLiteral("INSERT INTO \"KeyContact\" (\"KeyContactID\", \"KeyID\", \"CompanyContactID\", \"DateIssued\") "
                       "VALUES (9102, 901, 602, '2026-02-01')"));
  TKeyDetailFrm *form = OpenOn(901);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  const int rowsBefore = form->KeyContactSP->RecordCount();
  if (c.asked)
    messages.Expect(TMsgDlgType::mtConfirmation, kNoMoreKeys, c.answer);
  Issue(*form, 602,
        c.returned == Returned::No
            ? QVariant()
            : QVariant(QDateTime(QDate::currentDate().addDays(c.returned == Returned::Tomorrow ? 1 : 0), QTime(0, 0))));
  EXPECT_EQ(form->KeyContactSP->State(), c.rowState);
  if (c.rowState == TDataSetState::dsBrowse && c.asked) {
    EXPECT_EQ(form->KeyContactSP->RecordCount(), rowsBefore);
  }
  if (c.rowState == TDataSetState::dsInsert)
    form->KeyContactSP->Cancel();
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(OpenIssues(901), QString::fromLatin1(c.openAfterSave));
}

INSTANTIATE_TEST_SUITE_P(
    Issues, KeyIssueTest,
    ::testing::Values(
        IssueCase{"FreeCopyIsIssued", false, Returned::No, mrNone, false, "2", TDataSetState::dsBrowse},
        IssueCase{"AllOutYesDropsTheRow", true, Returned::No, mrYes, true, "2", TDataSetState::dsBrowse},
        IssueCase{"AllOutNoKeepsTheRowUnposted", true, Returned::No, mrNo, true, "2", TDataSetState::dsInsert},
        IssueCase{"ReturnedCopyPassesWhenAllOut", true, Returned::Today, mrNone, false, "2", TDataSetState::dsBrowse},
        IssueCase{"CopyDueBackTomorrowIsStillOut", true, Returned::Tomorrow, mrYes, true, "2",
                  TDataSetState::dsBrowse}),
    [](const auto &info) { return std::string(info.param.label); });

// Two users issue the last copy: the one who saves first has it, the other
// is asked when posting, with the other's issue counted.
TEST_F(KeyDetailFrmTest, TwoUsersCannotBothIssueTheLastCopy) {
  TKeyDetailFrm *first = OpenOn(901);
  ASSERT_NE(first, nullptr);
  TMainDM *other = LoginAs(QStringLiteral("zoe"), 1);
  TKeyDetailFrm *second = nullptr;
  As(other, [&] {
    second = Keep(new TKeyDetailFrm);
    second->SetPrimaryID(901);
    second->SetFormState(fsBrowse);
  });
  ASSERT_EQ(second->KeyContactSP->RecordCount(), 1);
  Edit(*first);
  Issue(*first, 602);
  Save(*first);
  ASSERT_EQ(first->FormState, fsBrowse) << Said();
  As(other, [&] {
    Edit(*second);
    ASSERT_EQ(second->FormState, fsEdit) << Said();
    messages.Expect(TMsgDlgType::mtConfirmation, kNoMoreKeys, mrYes);
    Issue(*second, 601);
    Save(*second);
  });
  EXPECT_EQ(second->FormState, fsBrowse) << Said();
  EXPECT_EQ(OpenIssues(901), QStringLiteral("2"));
}

// The server keeps the cap whatever the client does: the key's row is
// locked by the first issue until its transaction ends, and the second
// session's issue is refused once the first one is committed.
TEST_F(KeyDetailFrmTest, TheServerSerialisesTheLastCopyBetweenTwoSessions) {
  const auto first = Connect();
  const auto second = Connect();
  const QString issue = QStringLiteral(
      "INSERT INTO \"KeyContact\" (\"KeyContactID\", \"KeyID\", \"CompanyContactID\", \"DateIssued\") "
      "VALUES ($1, 902, 601, now())");
  const QString used = QStringLiteral("SELECT \"KeyUsed\" FROM \"Key_GetUsedKey\"(\"KeyID\" => 902, "
                                      "\"DateIssued\" => now()::timestamp, \"DateReturned\" => NULL)");
  first->BeginTrans();
  EXPECT_EQ(Row(*first, used).value(QStringLiteral("KeyUsed")), QStringLiteral("0"));
  first->Exec(issue, {SqlParam::Text("9301")});

  second->Exec(QStringLiteral("SET lock_timeout = 100"));
  second->BeginTrans();
  EXPECT_EQ(FailureState(*second, used), QStringLiteral("55P03"));
  EXPECT_EQ(FailureState(*second, issue, {SqlParam::Text("9302")}), QStringLiteral("55P03"));
  first->CommitTrans();

  EXPECT_EQ(Row(*second, used).value(QStringLiteral("KeyUsed")), QStringLiteral("1"));
  try {
    second->Exec(issue, {SqlParam::Text("9302")});
    ADD_FAILURE() << "the second copy was issued";
  } catch (const std::exception &e) {
    EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("You have no more keys available.")), -1) << e.what();
  }
  // A copy that came back takes none.
  second->Exec(QStringLiteral("INSERT INTO \"KeyContact\" (\"KeyContactID\", \"KeyID\", \"CompanyContactID\", "
                              "\"DateIssued\", \"DateReturned\") VALUES (9303, 902, 602, now(), now())"));
  second->CommitTrans();
  EXPECT_EQ(OpenIssues(902), QStringLiteral("1"));
}


// Two sessions each issuing the last copy of key 902: whatever isolation
// level they run at, the second is refused once the first has committed,
// by the cap (read committed) or by a failure to serialise.
struct IsolationCase {
  const char *label;
  const char *level;
  const char *secondFails; // SQLSTATE
};

class KeyCopiesIsolationTest : public KeyDetailFrmTest, public ::testing::WithParamInterface<IsolationCase> {};

TEST_P(KeyCopiesIsolationTest, TheCapHoldsBetweenTwoSessions) {
  const IsolationCase &c = GetParam();
  const auto first = Connect();
  const auto second = Connect();
  const QString begin = QStringLiteral("BEGIN ISOLATION LEVEL %1").arg(QLatin1String(c.level));
  const QString issue = QStringLiteral(
      "INSERT INTO \"KeyContact\" (\"KeyContactID\", \"KeyID\", \"CompanyContactID\", \"DateIssued\") "
      "VALUES ($1, 902, 601, now())");
  first->Execute(begin);
  second->Execute(begin);
  // Both have their snapshot before either issues.
  EXPECT_EQ(Row(*first, QStringLiteral("SELECT count(*) AS n FROM \"KeyContact\" WHERE \"KeyID\" = 902"))
                .value(QStringLiteral("n")),
            QStringLiteral("0"));
  EXPECT_EQ(Row(*second, QStringLiteral("SELECT count(*) AS n FROM \"KeyContact\" WHERE \"KeyID\" = 902"))
                .value(QStringLiteral("n")),
            QStringLiteral("0"));
  first->Exec(issue, {SqlParam::Text("9401")});
  first->Execute(QStringLiteral("COMMIT"));
  EXPECT_EQ(FailureState(*second, issue, {SqlParam::Text("9402")}), QString::fromLatin1(c.secondFails));
  second->Execute(QStringLiteral("ROLLBACK"));
  EXPECT_EQ(OpenIssues(902), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, KeyCopiesIsolationTest,
    ::testing::Values(IsolationCase{"ReadCommitted", "READ COMMITTED", "23514"},
                      IsolationCase{"RepeatableRead", "REPEATABLE READ", "40001"},
                      IsolationCase{"Serializable", "SERIALIZABLE", "40001"}),
    [](const auto &info) { return std::string(info.param.label); });

// What is out is what has not come back: an issue whose return date has
// passed is back, one due back later and one without a date are out.
TEST_F(KeyDetailFrmTest, CopiesOutAreTheIssuesNotYetReturned) {
  Sql(QStringLiteral("UPDATE \"Key\" SET \"NoOfDuplicates\" = 3 WHERE \"KeyID\" = 902"));
  Sql(QStringLiteral(
      "INSERT INTO \"KeyContact\" (\"KeyContactID\", \"KeyID\", \"CompanyContactID\", \"DateIssued\", \"DateReturned\") "
      "VALUES (9411, 902, 601, now() - interval '10 days', now() - interval '1 day'), "
      "       (9412, 902, 601, now() - interval '10 days', now() + interval '2 days'), "
      "       (9413, 902, 602, now() - interval '10 days', NULL)"));
  const auto c = Connect();
  EXPECT_EQ(Row(*c, QStringLiteral("SELECT \"KeyUsed\" FROM \"Key_GetUsedKey\"(\"KeyID\" => 902, "
                                   "\"DateIssued\" => (now() - interval '20 days')::timestamp, "
                                   "\"DateReturned\" => NULL)"))
                .value(QStringLiteral("KeyUsed")),
            QStringLiteral("2"));
  // The third copy goes; a fourth is refused even when it is due back.
  c->Exec(QStringLiteral("INSERT INTO \"KeyContact\" (\"KeyContactID\", \"KeyID\", \"CompanyContactID\", "
                         "\"DateIssued\") VALUES (9414, 902, 602, now())"));
  EXPECT_EQ(FailureState(*c, QStringLiteral("INSERT INTO \"KeyContact\" (\"KeyContactID\", \"KeyID\", "
                                            "\"CompanyContactID\", \"DateIssued\", \"DateReturned\") "
                                            "VALUES (9415, 902, 602, now(), now() + interval '1 day')")),
            QStringLiteral("23514"));
  // Bringing a copy back that has gone past its date is no issue at all.
  EXPECT_EQ(FailureState(*c, QStringLiteral("INSERT INTO \"KeyContact\" (\"KeyContactID\", \"KeyID\", "
                                            "\"CompanyContactID\", \"DateIssued\", \"DateReturned\") "
                                            "VALUES (9416, 902, 602, now() - interval '3 days', "
                                            "now() - interval '2 days')")),
            QString());
  // Nor does moving a copy out again past the cap go unnoticed.
  EXPECT_EQ(FailureState(*c, QStringLiteral("UPDATE \"KeyContact\" SET \"DateReturned\" = NULL "
                                            "WHERE \"KeyContactID\" = 9411")),
            QStringLiteral("23514"));
}

// A client's own objects named like ours change nothing the check reads,
// even for a client that may make temporary objects.
TEST_F(KeyDetailFrmTest, ATemporaryKeyTableDoesNotRaiseTheCap) {
  const auto c = Connect();
  c->Execute(QStringLiteral("CREATE TEMPORARY TABLE \"Key\" (\"KeyID\" integer, \"NoOfDuplicates\" integer); "
                            "INSERT INTO pg_temp.\"Key\" VALUES (902, 100); "
                            "CREATE TEMPORARY TABLE \"KeyContact\" (LIKE public.\"KeyContact\")"));
  c->Exec(QStringLiteral("INSERT INTO public.\"KeyContact\" (\"KeyContactID\", \"KeyID\", \"CompanyContactID\", "
                         "\"DateIssued\") VALUES (9421, 902, 601, now())"));
  EXPECT_EQ(FailureState(*c, QStringLiteral("INSERT INTO public.\"KeyContact\" (\"KeyContactID\", \"KeyID\", "
                                            "\"CompanyContactID\", \"DateIssued\") VALUES (9422, 902, 602, now())")),
            QStringLiteral("23514"));
}

} // namespace
