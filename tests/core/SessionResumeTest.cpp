// A session that survives the server: the program logs a new server session
// in again with the token of its login (the password asked only when that
// no longer holds), record forms rejoin, and an edit whose transaction was
// lost keeps what was typed for a new Save. Also the token attacked, and a
// server session that changes under the program (a pooler in transaction
// mode) noticed.
#include "MaintenanceFrmFixture.h"

#include "DlgTemplateLogin.h"
#include "FormConnectionPool.h"
#include "ServerSession.h"
#include "SessionResume.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>
#include <QThread>

namespace {

// Compared as a whole text, so any change of the wording in the program has to be made here too.
const QString kLostEdit = QStringLiteral(
    "The connection to the server was lost during this edit, so nothing of it has been saved. What you typed is "
    "still on the screen: press Save to save it again, or Cancel to drop it.");

// Whether the client has seen its server process end (the cap only keeps a
// fault from holding the test).
bool Dropped(TADOConnection &connection) {
  QDeadlineTimer cap(60000);
  while (connection.IsAlive() && !cap.hasExpired())
    QThread::msleep(10);
  // Asked once more instead of returning true, so that running out of time counts as a failure and
  // not as a dropped connection.
  return !connection.IsAlive();
}

// Asks the server, not the client object, whom the session belongs to. A session nobody has logged
// in gives NULL, which becomes the text "<null>" so that it can be compared like a user ID.
QString ResumedSessionUserOf(TADOConnection &connection) {
  const PgResult r = connection.Exec(QStringLiteral("SELECT \"sa_SessionUserID\"()"));
  return r.IsNull(0, 0) ? QStringLiteral("<null>") : QString::fromUtf8(r.Value(0, 0));
}

// Selects the old text and sends key events, so the text is replaced and the form sees the typing
// as it would see a user's. The ASSERT leaves only this helper: after a missing editor the calling
// test is marked as failed but runs on.
void TypeInto(QWidget *form, const QString &editor, const QString &text) {
  auto *edit = form->findChild<QLineEdit *>(editor);
  ASSERT_NE(edit, nullptr) << editor.toStdString();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// A missing editor gives a text that no test expects, so the comparison fails with a readable
// value instead of a null pointer being followed.
QString EditorText(QWidget *form, const QString &editor) {
  auto *edit = form->findChild<QLineEdit *>(editor);
  return edit ? edit->text() : QStringLiteral("<no editor>");
}

} // namespace

// --- the token on the server ----------------------------------------------------

// What may have happened to a token between its login and its use.
struct TokenCase {
  // Becomes the last part of the test's name, so it may hold only letters and digits, without
  // spaces.
  const char *label;
  enum { Kept, Wrong, Expired, OtherUsers, Revoked, Replaced, Disabled, MustChange } what;
  bool resumes;
};

// Calls the server's login and token functions directly over bare client connections, so the rules
// for a token are tested apart from TSessionResume, which uses them in the program.
class ResumeToken : public LoginFixture {
protected:
  // The session is open but has no user yet. Until CheckLogin or Resume succeeds on it, the
  // functions that need a login refuse it.
  std::unique_ptr<TADOConnection> Client() const {
    auto c = std::make_unique<TADOConnection>();
    c->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
    c->Open();
    return c;
  }
  // A client session logged in as a new user; its token comes back in token.
  std::unique_ptr<TADOConnection> LoggedIn(const QString &name, int &userId, QByteArray &token) {
    userId = AddUser({name, QStringLiteral("Resume#Pass1")});
    auto c = Client();
    EXPECT_EQ(CheckLogin(*c, name, QStringLiteral("Resume#Pass1")).value(QStringLiteral("Success")),
              QStringLiteral("1"));
    // Has to follow the login on the same connection, because the server issues a token only to a
    // session that is logged in.
    token = QByteArray(c->Exec(QStringLiteral("SELECT \"Token\" FROM \"sa_Session_IssueResumeToken\"()")).Value(0, 0));
    return c;
  }
  // The user ID goes along with the token, and both have to belong together. The answer is one row
  // whose Resumed column holds a boolean as PostgreSQL writes it, "t" or "f".
  static QHash<QString, QString> Resume(TADOConnection &c, const QByteArray &token, int userId) {
    return Row(c, QStringLiteral("SELECT * FROM \"sa_Session_Resume\"($1, $2)"),
               {SqlParam::Text(token), SqlParam::Text(QByteArray::number(userId))});
  }
};

class ResumeTokenTest : public ResumeToken, public ::testing::WithParamInterface<TokenCase> {};

// Each case changes one thing about the token or its account after the login. A new session then
// presents a token, with anna's user ID in every case, so only that one change can decide the
// result.
TEST_P(ResumeTokenTest, LogsANewSessionInAgainOnlyWhileTheTokenHolds) {
  const TokenCase &c = GetParam();
  int anna = 0, ben = 0;
  QByteArray annaToken, benToken;
  auto annaSession = LoggedIn(QStringLiteral("resume_anna"), anna, annaToken);
  auto benSession = LoggedIn(QStringLiteral("resume_ben"), ben, benToken);
  ASSERT_EQ(annaToken.size(), 64);
  QByteArray presented = annaToken;
  switch (c.what) {
  case TokenCase::Kept:
    break;
  case TokenCase::Wrong:
    // Has the length of a real token, so a check of the length alone would not be enough to refuse
    // it.
    presented = QByteArray(64, 'a');
    break;
  case TokenCase::Expired:
    // clock_timestamp() is the time of the call itself, not of the start of the transaction, so
    // the token has already run out when the new session presents it.
    Sql(QStringLiteral("UPDATE \"sa_ResumeToken\" SET \"Expires\" = clock_timestamp() - interval '1 second' "
                       "WHERE \"UserID\" = $1"),
        {Int(anna)});
    break;
  case TokenCase::OtherUsers:
    // This token still holds, but for ben. Sent with anna's ID it must log in neither of them.
    presented = benToken;
    break;
  case TokenCase::Revoked:
    // Revoked by anna's own session, since a session without a login may not do it.
    annaSession->Exec(QStringLiteral("SELECT \"sa_Session_RevokeResumeToken\"($1)"), {SqlParam::Text(annaToken)});
    break;
  case TokenCase::Replaced:
    // Passing the old token asks for a new one in its place. The new one is ignored here, and the
    // old one is presented below.
    annaSession->Exec(QStringLiteral("SELECT \"Token\" FROM \"sa_Session_IssueResumeToken\"($1)"),
                      {SqlParam::Text(annaToken)});
    break;
  case TokenCase::Disabled:
    // In this case and the next the token itself is left alone: the state of the account has to be
    // checked again when the token is used, not only at the login.
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"Disabled\" = true WHERE \"UserID\" = $1"), {Int(anna)});
    break;
  case TokenCase::MustChange:
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"MustChangePassword\" = true WHERE \"UserID\" = $1"), {Int(anna)});
    break;
  }

  // Plays the part of the session that the program opens after losing its old one.
  auto fresh = Client();
  const auto answer = Resume(*fresh, presented, anna);
  EXPECT_EQ(answer.value(QStringLiteral("Resumed")), c.resumes ? QStringLiteral("t") : QStringLiteral("f"));
  EXPECT_EQ(ResumedSessionUserOf(*fresh), c.resumes ? QString::number(anna) : QStringLiteral("<null>"));
  // The third view of the same result, after the answer row and the session's user ID: a function
  // that needs a login. 42501 is PostgreSQL's insufficient_privilege, and an empty state means
  // that the statement ran.
  EXPECT_EQ(FailureState(*fresh, QStringLiteral("SELECT \"sa_SessionUserName\"()")),
            c.resumes ? QString() : QStringLiteral("42501"));
}

// The last argument names the tests by their label instead of a number, so the third one ends in
// ".../Expired" and can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResumeTokenTest,
    ::testing::Values(TokenCase{"Kept", TokenCase::Kept, true}, TokenCase{"Wrong", TokenCase::Wrong, false},
                      TokenCase{"Expired", TokenCase::Expired, false},
                      TokenCase{"OtherUsers", TokenCase::OtherUsers, false},
                      TokenCase{"RevokedAtLogout", TokenCase::Revoked, false},
                      TokenCase{"ReplacedAtChangeOfUser", TokenCase::Replaced, false},
                      TokenCase{"AccountDisabled", TokenCase::Disabled, false},
                      TokenCase{"PasswordMustChange", TokenCase::MustChange, false}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(ResumeToken, OnlyTheHashIsStoredAndOnlyALoggedInSessionGetsOrEndsOne) {
  int anna = 0;
  QByteArray token;
  auto session = LoggedIn(QStringLiteral("resume_hash"), anna, token);
  // Computes the hash again in SQL, which fixes its form: SHA-256 over the UTF-8 bytes of the
  // token. Another hash or encoding in the server function would give a count of 0.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ResumeToken\" "
                                  "WHERE \"UserID\" = $1 AND \"TokenHash\" = sha256(convert_to($2, 'UTF8'))"),
                   {Int(anna), SqlParam::Text(token)}),
            QStringLiteral("1"));
  // Searches for the token's own bytes anywhere in the column, so a token stored in front of or
  // behind its hash would be found as well.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ResumeToken\" "
                                  "WHERE position(convert_to($1, 'UTF8') IN \"TokenHash\") > 0"),
                   {SqlParam::Text(token)}),
            QStringLiteral("0"));

  // A session without a login may neither issue nor revoke a token, not even when it knows a valid
  // one, and it may not read the table past the functions either.
  auto stranger = Client();
  EXPECT_EQ(FailureState(*stranger, QStringLiteral("SELECT * FROM \"sa_Session_IssueResumeToken\"()")),
            QStringLiteral("42501"));
  EXPECT_EQ(FailureState(*stranger, QStringLiteral("SELECT \"sa_Session_RevokeResumeToken\"($1)"),
                         {SqlParam::Text(token)}),
            QStringLiteral("42501"));
  EXPECT_EQ(FailureState(*stranger, QStringLiteral("SELECT * FROM \"sa_ResumeToken\"")), QStringLiteral("42501"));
  // A session logged in as someone else does not become the token's user.
  int ben = 0;
  QByteArray benToken;
  auto benSession = LoggedIn(QStringLiteral("resume_other"), ben, benToken);
  // Token and user ID belong together here, so the refusal comes from the session already having a
  // user. It has to stay ben's, since a resume must not switch users.
  EXPECT_EQ(Resume(*benSession, token, anna).value(QStringLiteral("Resumed")), QStringLiteral("f"));
  EXPECT_EQ(ResumedSessionUserOf(*benSession), QString::number(ben));
}

// --- the program's sessions -----------------------------------------------------

class SessionResumeTest : public MaintenanceFrmTest {
protected:
  // Ends the server processes behind these connections and returns when both sides are done: the
  // server waits up to 5000 ms for each process to end, then Dropped waits until the client has
  // noticed. Without the second wait a test could go on with a connection that still looks alive.
  void TerminateBackends(std::initializer_list<TADOConnection *> connections) const {
    QStringList pids;
    for (TADOConnection *c : connections)
      pids << QString::number(PQbackendPID(c->Handle()));
    // The process IDs travel as one text parameter: 101 and 102 are sent as "101,102", and unnest
    // makes two rows of them, with one call for each.
    Sql(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM unnest(string_to_array($1, ',')::int[]) AS pid"),
        {Text(pids.join(QLatin1Char(',')))});
    for (TADOConnection *c : connections)
      ASSERT_TRUE(Dropped(*c));
  }
  // The form in edit on a widget, "Typed" in its name.
  TWidgetDetailsFrm *EditWithTypedName(int id) {
    TWidgetDetailsFrm *form = OpenForm();
    // The ID has to be set before the change to browse, which shows the record; the edit then
    // starts from there.
    form->SetPrimaryID(id);
    form->SetFormState(fsBrowse);
    Edit(*form);
    // Only reports a form that did not get into edit, with the messages it showed as the reason,
    // and still returns the form.
    EXPECT_EQ(form->FormState, fsEdit) << messages.Texts().join(QLatin1Char('|')).toStdString();
    TypeInto(form, QStringLiteral("NameEdit"), QStringLiteral("Typed"));
    return form;
  }
};

TEST_F(SessionResumeTest, TheMainSessionLogsInAgainWithItsTokenWithoutAskingForThePassword) {
  // Checked first, because without a token the login below could not succeed in the way this test
  // is about.
  ASSERT_TRUE(TSessionResume::Of(*dm).HoldsToken());
  EXPECT_TRUE(ServerSessionMarked(*dm->ADOConnection));
  // Takes the place of the password dialog. Being called at all fails the test, and Rejected lets
  // the login end instead of waiting for a user who is not there.
  TSessionResume::Of(*dm).RunLoginAgainDlg = [](TTemplateLoginDlg &) {
    ADD_FAILURE() << "the password was asked for";
    return int(QDialog::Rejected);
  };
  const int before = PQbackendPID(dm->ADOConnection->Handle());
  TerminateBackends({dm->ADOConnection});

  TsaADOStoredProc sp;
  sp.SetConnection(dm->ADOConnection);
  sp.SetProcedureName(QStringLiteral("sa_SessionUserName"));
  // The first call to meet the ended session, so both the new connection and the login with the
  // token happen inside it, before the procedure runs.
  ASSERT_TRUE(sp.ExecProcChecked()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_NE(PQbackendPID(dm->ADOConnection->Handle()), before);
  EXPECT_EQ(sp.Parameters().ParamByName(u"@RETURN_VALUE").Value().toString(), QStringLiteral("alice"));
  EXPECT_EQ(ResumedSessionUserOf(*dm->ADOConnection), QString::number(aliceID));
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// When the token no longer holds, the same user proves who they are again.
struct PasswordAgainCase {
  const char *label;
  const char *password; // null: the dialog is cancelled
  bool loggedIn;
};

class SessionPasswordAgainTest : public SessionResumeTest,
                                 public ::testing::WithParamInterface<PasswordAgainCase> {};

TEST_P(SessionPasswordAgainTest, AskedOnlyForTheSameUsersPassword) {
  const PasswordAgainCase &c = GetParam();
  // Removes the token on the server only. The program is not told and learns that it no longer
  // holds when it tries to log in again, which is what leads to the dialog.
  Sql(QStringLiteral("DELETE FROM \"sa_ResumeToken\" WHERE \"UserID\" = $1"), {Int(aliceID)});
  int asked = 0;
  // Fills in the dialog as the user would. The name is preset and cannot be edited, so the open
  // program cannot go on as someone else. CheckLogin decides between Accepted and Rejected, while
  // the case without a password gives up before it.
  TSessionResume::Of(*dm).RunLoginAgainDlg = [&](TTemplateLoginDlg &dialog) {
    ++asked;
    EXPECT_EQ(dialog.UserNameEdit->text(), QStringLiteral("alice"));
    EXPECT_TRUE(dialog.UserNameEdit->isReadOnly());
    if (!c.password)
      return int(QDialog::Rejected);
    dialog.PasswordEdit->setText(QString::fromLatin1(c.password));
    return int(dialog.CheckLogin() ? QDialog::Accepted : QDialog::Rejected);
  };
  // Only the wrong password leads to an error message: the cancelled dialog has a null password
  // and the right one nothing to report. The message has to be announced before the step that
  // shows it.
  if (c.password && !c.loggedIn)
    messages.Expect(TMsgDlgType::mtError);
  TerminateBackends({dm->ADOConnection});

  if (c.loggedIn) {
    EXPECT_TRUE(dm->ADOConnection->EnsureConnected());
    EXPECT_EQ(ResumedSessionUserOf(*dm->ADOConnection), QString::number(aliceID));
    EXPECT_TRUE(TSessionResume::Of(*dm).HoldsToken()) << "a new token comes with the new login";
  } else {
    // EAbort stops the caller's work. Returning normally would let the next statement run in a
    // session without a user.
    EXPECT_THROW(dm->ADOConnection->EnsureConnected(), EAbort);
    EXPECT_FALSE(dm->ADOConnection->Connected()) << "a session nobody logged in is not left open";
  }
  // One question for each attempt to connect, so a wrong password is not followed by a second
  // dialog.
  EXPECT_EQ(asked, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionPasswordAgainTest,
                         ::testing::Values(PasswordAgainCase{"RightPassword", "Secret-1", true},
                                           PasswordAgainCase{"WrongPassword", "wrong", false},
                                           PasswordAgainCase{"Cancelled", nullptr, false}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(SessionResumeTest, TheTokenEndsWhenTheProgramCloses) {
  // A row has to be there first, or the count of 0 below would also pass for a token that was
  // never stored.
  ASSERT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ResumeToken\" WHERE \"UserID\" = $1"), {Int(aliceID)}),
            QStringLiteral("1"));
  // Clears both sides, the token held in the program and its row on the server, so a copy of the
  // token is of no use afterwards.
  TSessionResume::Of(*dm).End();
  EXPECT_FALSE(TSessionResume::Of(*dm).HoldsToken());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ResumeToken\" WHERE \"UserID\" = $1"), {Int(aliceID)}),
            QStringLiteral("0"));
}

TEST_F(SessionResumeTest, AFormInBrowseRejoinsTheLoginAfterBothSessionsWereTerminated) {
  const int pump = AddWidget(QStringLiteral("Pump"));
  const int valve = AddWidget(QStringLiteral("Valve"));
  TWidgetDetailsFrm *form = OpenForm();
  form->SetPrimaryID(pump);
  // With the main session gone too, the form cannot lean on a login that is still alive: both have
  // to come back.
  TerminateBackends({form->FormConnection, dm->ADOConnection});

  // The form moves to another record while its session is already dead, so "Valve" in the editor
  // can only have been read over the new one.
  form->SetPrimaryID(valve);
  form->SetFormState(fsBrowse);
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(EditorText(form, QStringLiteral("NameEdit")), QStringLiteral("Valve"));
  EXPECT_EQ(ResumedSessionUserOf(*form->FormConnection), QString::number(aliceID));
  // Goes beyond reading: the rejoined session also has to be accepted for an edit, which needs its
  // user.
  Edit(*form);
  EXPECT_EQ(form->FormState, fsEdit) << messages.Texts().join(QLatin1Char('|')).toStdString();
  Cancel(*form);
}

// Whatever statement meets the ended main session first (the timed refresh,
// a setting, a list) opens it again as the same user; a transaction the
// session took with it is not silently replaced by a new session.
TEST_F(SessionResumeTest, TheMainSessionOpensAgainForAnyStatementButNotBehindItsTransaction) {
  TerminateBackends({dm->ADOConnection});
  TADOStoredProc list;
  list.SetConnection(dm->ADOConnection);
  list.SetProcedureName(QStringLiteral("sa_SessionUserID"));
  // Open is not one of the checked calls, so the new session has to come from the connection
  // itself when the statement meets the ended one.
  list.Open();
  EXPECT_EQ(list.Fields(0).AsString(), QString::number(aliceID));
  list.Close();
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();

  // From here on there is work that a new session would know nothing of, so reopening silently
  // would run the next statement outside its transaction.
  dm->ADOConnection->BeginTrans();
  TerminateBackends({dm->ADOConnection});
  // Twice, because the first failure must not clear the way: a second statement could otherwise
  // find the connection closed, open it and run. Both have to fail as connection failures until
  // the transaction is given up.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      dm->ADOConnection->Exec(QStringLiteral("SELECT 1"));
      ADD_FAILURE() << "ran outside the transaction it was sent in, attempt " << attempt;
    } catch (const EDatabaseError &e) {
      EXPECT_TRUE(e.IsConnectionFailure()) << e.Message().toStdString();
    }
  }
  // Giving up the transaction is what allows a new session again; the next statement opens it,
  // logged in as alice.
  dm->ADOConnection->RollbackTrans();
  EXPECT_EQ(ResumedSessionUserOf(*dm->ADOConnection), QString::number(aliceID));
}

// Which sessions the server ended under an open edit.
struct LostEditCase {
  const char *label;
  // The main session ends as well, so it has to be logged in again before the form's session can
  // rejoin.
  bool mainToo;
  // A new record instead of a stored one: the form has to stay in fsInsert, and the record must
  // still be created by the second Save.
  bool inserting;
};

class SessionLostEditTest : public SessionResumeTest, public ::testing::WithParamInterface<LostEditCase> {};

TEST_P(SessionLostEditTest, SaySoKeepTheTypedValuesAndSaveThemOnTheNextSave) {
  const LostEditCase &c = GetParam();
  int id = 0;
  TWidgetDetailsFrm *form = nullptr;
  if (c.inserting) {
    form = OpenForm();
    New(*form);
    ASSERT_EQ(form->FormState, fsInsert);
    // Known before the first Save. The record is looked up by this ID at the end, so the retry has
    // to store it under the same one.
    id = form->PrimaryID;
    TypeInto(form, QStringLiteral("NameEdit"), QStringLiteral("Typed"));
  } else {
    // The code is never touched in the form, so it can show at the end that a repeated Save leaves
    // other fields alone.
    id = AddWidget(QStringLiteral("Pump"), QStringLiteral("P-1"));
    form = EditWithTypedName(id);
  }
  if (c.mainToo)
    TerminateBackends({form->FormConnection, dm->ADOConnection});
  else
    TerminateBackends({form->FormConnection});

  messages.Expect(TMsgDlgType::mtWarning);
  Save(*form);
  // Compares the whole list, so a second message fails the test as much as a missing one.
  EXPECT_EQ(messages.Texts(), QStringList{kLostEdit});
  EXPECT_EQ(form->FormState, c.inserting ? fsInsert : fsEdit);
  EXPECT_EQ(EditorText(form, QStringLiteral("NameEdit")), QStringLiteral("Typed"));

  // Runs on new sessions: the edit is taken up again and the typed name is stored. RecordLockedBy
  // being null afterwards shows that this Save also released the record.
  Save(*form);
  EXPECT_EQ(messages.Texts(), QStringList{kLostEdit}) << "the second Save says nothing more";
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Typed"));
  EXPECT_EQ(WidgetField(id, QStringLiteral("RecordLockedBy")), QStringLiteral("<null>"));
  EXPECT_EQ(ResumedSessionUserOf(*form->FormConnection), QString::number(aliceID));
  EXPECT_EQ(ResumedSessionUserOf(*dm->ADOConnection), QString::number(aliceID));
  // A new record was never given a code, so there is nothing to compare for it.
  if (!c.inserting) {
    EXPECT_EQ(WidgetField(id, QStringLiteral("Code")), QStringLiteral("P-1"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionLostEditTest,
                         ::testing::Values(LostEditCase{"EditFormSessionOnly", false, false},
                                           LostEditCase{"EditBothSessions", true, false},
                                           LostEditCase{"NewBothSessions", true, true}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(SessionResumeTest, ALostEditKeepsWhatOthersSavedMeanwhileInOtherFields) {
  const int id = AddWidget(QStringLiteral("Pump"), QStringLiteral("P-1"));
  TWidgetDetailsFrm *form = EditWithTypedName(id);
  TerminateBackends({form->FormConnection});
  // The lock went with the session: another user may save meanwhile.
  Sql(QStringLiteral("UPDATE \"Widget\" SET \"Code\" = 'P-2' WHERE \"WidgetID\" = $1"), {Int(id)});

  messages.Expect(TMsgDlgType::mtWarning);
  // The first Save only reports the loss, the second one stores. It may write just the field that
  // was typed in: sending the whole record as it was loaded would put P-1 back over the other
  // user's P-2.
  Save(*form);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Typed"));
  EXPECT_EQ(WidgetField(id, QStringLiteral("Code")), QStringLiteral("P-2"));
}

TEST_F(SessionResumeTest, ALostEditIsRefusedWhileAnotherUserNowHoldsTheRecord) {
  const int id = AddWidget(QStringLiteral("Pump"));
  TWidgetDetailsFrm *form = EditWithTypedName(id);
  TerminateBackends({form->FormConnection});
  messages.Expect(TMsgDlgType::mtWarning);
  // Uses up the warning about the loss. The form stays in edit with its text, but without a lock
  // on the record, so bob can take it.
  Save(*form);

  TMainDM *bob = LoginAs(QStringLiteral("bob"));
  TWidgetDetailsFrm *bobs = OpenForm(bob);
  As(bob, [&] {
    bobs->SetPrimaryID(id);
    bobs->SetFormState(fsBrowse);
    Edit(*bobs);
  });
  // Without bob really holding the record, the refusal below would prove nothing.
  ASSERT_EQ(bobs->FormState, fsEdit);

  messages.Expect(TMsgDlgType::mtInformation);
  // Saving again has to take the lock first, and bob has it. The refusal names him and must cost
  // nothing: the form stays in edit, the typed name stays on the screen and the stored one is
  // unchanged.
  Save(*form);
  EXPECT_EQ(messages.Last(), QStringLiteral("Can not edit record, record is edited by bob."));
  EXPECT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(EditorText(form, QStringLiteral("NameEdit")), QStringLiteral("Typed"));
  EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Pump"));

  // Bob's Cancel frees the record, and the same Save that was refused now goes through without
  // anything being typed again.
  As(bob, [&] { Cancel(*bobs); });
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Typed"));
}

TEST_F(SessionResumeTest, CancelOfALostEditShowsTheRecordAsStored) {
  const int id = AddWidget(QStringLiteral("Pump"));
  TWidgetDetailsFrm *form = EditWithTypedName(id);
  TerminateBackends({form->FormConnection, dm->ADOConnection});
  // There is no transaction left to undo, so Cancel only has to read the record again, which needs
  // both sessions back. Nothing is lost that the user wanted to keep, hence no message.
  Cancel(*form);
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(EditorText(form, QStringLiteral("NameEdit")), QStringLiteral("Pump"));
}

// --- a server session that changes under the program ----------------------------------

TEST_F(SessionResumeTest, AnEditOnAServerSessionThatChangedUnderTheFormStopsWithAMessage) {
  const int id = AddWidget(QStringLiteral("Pump"));
  TWidgetDetailsFrm *form = OpenForm();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  // What a pooler in transaction mode does: once the edit has its session,
  // the next statements run on a server session another program logged in
  // on.
  TSessionLender lender = dm->FormSessionLender();
  // Does the normal login first and then overwrites the session's mark, so the program finds a
  // mark that is not its own from the next statement on.
  lender.Lend = [data = dm.get()](TADOConnection &connection) {
    data->OpenUserConnection(connection);
    // Makes sure that the login has set a mark, so the edit meets a changed mark and not a missing
    // one.
    ASSERT_TRUE(ServerSessionMarked(connection));
    // The last argument, false, makes the setting last for the session and not just for the
    // current transaction, so it is still there when the edit runs its statements.
    connection.Exec(QStringLiteral("SELECT set_config('tavimor.session_mark', 'another program', false)"));
  };
  // Has to be in place before Edit, which gets the form's session through the lender.
  form->FormConnection->SetSessionLender(std::move(lender));

  messages.Expect(TMsgDlgType::mtError);
  Edit(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("The server session of this connection has changed under "
                                                        "the program")))
      << messages.Last().toStdString();
  EXPECT_TRUE(messages.Last().contains(QStringLiteral("pooler in session mode")));
  // The session is closed; its backend leaves a moment later, lock and all.
  QDeadlineTimer cap(60000);
  QString locks;
  // The edit lock is an advisory lock that carries the widget's ID as objid. The server frees it
  // only when the backend ends, so the count is asked again until it is 0 or the cap runs out.
  do {
    locks = Scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objid = $1"),
                   {Int(id)});
  } while (locks != QLatin1String("0") && !cap.hasExpired());
  EXPECT_EQ(locks, QStringLiteral("0")) << "no edit lock is left on the foreign session";
}

TEST_F(SessionResumeTest, ASaveOnAServerSessionThatChangedUnderTheFormIsNotCommitted) {
  const int id = AddWidget(QStringLiteral("Pump"));
  TWidgetDetailsFrm *form = EditWithTypedName(id);
  // Changes the mark inside the open transaction of the edit. The last argument, true, limits it
  // to that transaction, so it is what Save meets before its commit.
  form->FormConnection->Exec(QStringLiteral("SELECT set_config('tavimor.session_mark', 'another program', true)"));

  messages.Expect(TMsgDlgType::mtError);
  Save(*form);
  EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("The server session of this connection has changed")))
      << messages.Last().toStdString();
  // Read from the table, not from the form: the old name shows that the check came before the
  // commit and that the typed one was not stored.
  EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Pump"));
}
