#include "DlgCreateUser.h"
#include "FrmUserDetails.h"
#include "LoginFixture.h"
#include "PrivateServer.h"
#include "RecordFormFixture.h"
#include "SubsystemHooks.h"

#include "ADODataSet.h"
#include "LookupComboBox.h"
#include "DataSet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// The users form's lists.
const char *const kUserFormDefinitions = R"SQL(
INSERT INTO "LU_Function" ("FunctionID", "FunctionDesc", "InActive") VALUES
  (1, 'Manager', false), (2, 'Retired role', true);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (7, 'Technicians');
)SQL";

// The users form on the shard database, the main connection logged in as
// the administrator "alice".
class UserDetailsFrmTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kUserFormDefinitions));
    RegisterCoreForms();
    // Users are maintained by administrators.
    aliceID = LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
    bobID = AddUser({QStringLiteral("bob"), QStringLiteral("Bob-Pass-1"), 7});
  }
  void TearDown() override {
    SubsystemHooks::SetTransmissionRunner({});
    UnregisterFormClass(QStringLiteral("TUserDetailsFrm"));
    RecordFormTest::TearDown();
  }

  TUserDetailsFrm *OpenOn(qint64 userId) { return Open<TUserDetailsFrm>(QStringLiteral("TUserDetailsFrm"), userId); }
  static void TypeName(TUserDetailsFrm &form, const QString &name) {
    form.UserNameEdit->setFocus();
    form.UserNameEdit->selectAll();
    form.UserNameEdit->insert(name);
  }
  QString UserCount() const { return Scalar(QStringLiteral("SELECT count(*) FROM \"sa_User\"")); }

  qint64 aliceID = 0;
  qint64 bobID = 0;
};

TEST_F(UserDetailsFrmTest, OpensOnAUserWithItsCaptionAndRemembersIt) {
  TUserDetailsFrm *form = OpenOn(bobID);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("User - bob"));
  EXPECT_EQ(form->UserNameEdit->text(), QStringLiteral("bob"));
  EXPECT_EQ(form->SecurityLevelLuCmb->currentText(), QStringLiteral("Technicians"));
  EXPECT_FALSE(form->DetailPnl->isEnabled());
  EXPECT_TRUE(form->ResetPasswordAction->isEnabled());
  for (const char *name : {"NewUserAction", "EditUserAction", "SaveUserAction", "CancelUserAction"})
    EXPECT_NE(form->findChild<QAction *>(QString::fromLatin1(name)), nullptr) << name;
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SettingValue\" FROM \"sa_ProgramSetting\" "
                                  "WHERE \"SectionName\" = 'User Details' AND \"SettingName\" = 'LastID' "
                                  "AND \"UserID\" = $1"),
                   {Int(aliceID)}),
            QString::number(bobID));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();

  // A second opening shows the user shown last, once its opener named none.
  auto *again = Keep(new TUserDetailsFrm);
  QApplication::processEvents();
  EXPECT_EQ(again->PrimaryID, bobID);
  EXPECT_EQ(again->UserNameEdit->text(), QStringLiteral("bob"));
  // Edit follows the record shown, as it does after a pick from the search.
  EXPECT_TRUE(again->EditAction->isEnabled());
  // An opener that names a record has the form read that one only.
  auto *named = Keep(new TUserDetailsFrm);
  named->SetPrimaryID(aliceID);
  QApplication::processEvents();
  EXPECT_EQ(named->PrimaryID, aliceID);
  EXPECT_EQ(named->UserNameEdit->text(), QStringLiteral("alice"));
}

// However narrow the window, each field sits right beside its label.
TEST_F(UserDetailsFrmTest, FieldsSitBesideTheirLabels) {
  TUserDetailsFrm *form = OpenOn(bobID);
  ASSERT_NE(form, nullptr);
  for (const QSize size : {QSize(1350, 750), QSize(700, 550)}) {
    SCOPED_TRACE(size.width());
    form->resize(size);
    QApplication::processEvents();
    int labelsEnd = 0;
    std::vector<QWidget *> fields;
    for (QLabel *label : form->DetailPnl->findChildren<QLabel *>())
      if (label->buddy()) {
        labelsEnd = std::max(labelsEnd, label->mapTo(form->DetailPnl, QPoint(label->width(), 0)).x());
        fields.push_back(label->buddy());
      }
    ASSERT_EQ(fields.size(), 5u);
    for (QWidget *field : fields) {
      SCOPED_TRACE(field->objectName().toStdString());
      const QRect shown(field->mapTo(form->DetailPnl, QPoint(0, 0)), field->size());
      EXPECT_LT(shown.left() - labelsEnd, 40);
      EXPECT_LE(shown.right(), form->DetailPnl->width());
    }
  }
}

TEST_F(UserDetailsFrmTest, NewUserIsSavedWithDefaultsAndWithoutConfirmation) {
  SetOption(QStringLiteral("ConfirmSave"), QStringLiteral("True"));
  TUserDetailsFrm *form = OpenOn(bobID);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(form->DetailPnl->isEnabled());
  EXPECT_FALSE(form->ResetPasswordAction->isEnabled());
  const int key = form->PrimaryID;
  EXPECT_GT(key, bobID);
  TypeName(*form, QStringLiteral("carol"));
  Save(*form);

  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(UserField(key, QStringLiteral("UserName")), QStringLiteral("carol"));
  for (const char *flag : {"LockedOut", "Disabled", "AutoLogin"})
    EXPECT_EQ(UserField(key, QString::fromLatin1(flag)), QStringLiteral("false")) << flag;
  EXPECT_EQ(UserField(key, QStringLiteral("SearchStatus")), QStringLiteral("0"));
  EXPECT_EQ(UserField(key, QStringLiteral("RecordLockedBy")), QStringLiteral("<null>"));
  EXPECT_EQ(UserField(key, QStringLiteral("Password")), QStringLiteral("<null>"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("User - carol"));
}

// Keys outgrow an integer: a user keyed past its range, as the key name
// hands it out, is saved, found by the search and opened again on its key.
TEST_F(UserDetailsFrmTest, AUserKeyedPastTheIntegerRangeIsSavedFoundAndOpened) {
  Sql(QStringLiteral("INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\") VALUES ('sa_User', 2147483647) "
                     "ON CONFLICT (\"IDName\") DO UPDATE SET \"IDValue\" = excluded.\"IDValue\""));
  TUserDetailsFrm *form = OpenOn(bobID);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << messages.Texts().join(QLatin1Char('|')).toStdString();
  const qint64 key = form->PrimaryID;
  ASSERT_EQ(key, Q_INT64_C(2147483648));
  TypeName(*form, QStringLiteral("wendy"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(UserField(key, QStringLiteral("UserName")), QStringLiteral("wendy"));

  form->ChooseSearchField(1, QStringLiteral("UserName"));
  form->Clauses[0].StringSearch->setText(QStringLiteral("wendy"));
  form->GoBtnClick();
  ASSERT_EQ(form->sa_SearchResults_DS->RecordCount(), 1) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(form->sa_SearchResults_DS->FieldByName(u"UserID").AsLargeInt(), key);

  TUserDetailsFrm *again = OpenOn(key);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->PrimaryID, key);
  EXPECT_EQ(again->UserNameEdit->text(), QStringLiteral("wendy"));
  EXPECT_EQ(again->windowTitle(), QStringLiteral("User - wendy"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(UserDetailsFrmTest, UserWithoutNameIsNotSaved) {
  TUserDetailsFrm *form = OpenOn(bobID);
  ASSERT_NE(form, nullptr);
  const QString before = UserCount();
  New(*form);
  Save(*form);
  EXPECT_EQ(messages.Last(), QStringLiteral("User Name can not be blank."));
  EXPECT_EQ(form->FormState, fsInsert);
  // Typed later, the same new user saves.
  TypeName(*form, QStringLiteral("dave"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(UserCount().toInt(), before.toInt() + 1);
}

// New then Cancel: nothing stays, and the form shows the current search
// result, or no user at all without results.
struct CancelNewCase {
  const char *label;
  bool searched;
};

class UserDetailsCancelNewTest : public UserDetailsFrmTest,
                                 public ::testing::WithParamInterface<CancelNewCase> {};

TEST_P(UserDetailsCancelNewTest, RollsTheRowBack) {
  TUserDetailsFrm *form = OpenOn(bobID);
  ASSERT_NE(form, nullptr);
  int expected = -1;
  if (GetParam().searched) {
    form->GoBtnClick();
    ASSERT_TRUE(form->sa_SearchResults_DS->Active());
    ASSERT_FALSE(form->sa_SearchResults_DS->IsEmpty());
    expected = form->sa_SearchResults_DS->FieldByName(u"UserID").AsInteger();
  }
  const QString before = UserCount();
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << messages.Texts().join(QLatin1Char('|')).toStdString();
  const int key = form->PrimaryID;
  TypeName(*form, QStringLiteral("eve"));
  Cancel(*form);

  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(form->PrimaryID, expected);
  EXPECT_EQ(UserCount(), before);
  EXPECT_EQ(UserField(key, QStringLiteral("UserName")), QStringLiteral("<none>"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, UserDetailsCancelNewTest,
                         ::testing::Values(CancelNewCase{"with_results", true}, CancelNewCase{"no_results", false}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(UserDetailsFrmTest, EditKeepsThePasswordHashAndCancelLeavesTheRow) {
  const QString hash = UserField(bobID, QStringLiteral("Password"));
  ASSERT_TRUE(hash.startsWith(QStringLiteral("$2")));
  TUserDetailsFrm *form = OpenOn(bobID);
  ASSERT_NE(form, nullptr);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  TypeName(*form, QStringLiteral("bobby"));
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(UserField(bobID, QStringLiteral("UserName")), QStringLiteral("bob"));
  EXPECT_EQ(UserField(bobID, QStringLiteral("RecordLockedBy")), QStringLiteral("<null>"));
  EXPECT_EQ(form->UserNameEdit->text(), QStringLiteral("bob"));

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  form->LockedOutCB->click();
  TypeName(*form, QStringLiteral("bobby"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(UserField(bobID, QStringLiteral("UserName")), QStringLiteral("bobby"));
  EXPECT_EQ(UserField(bobID, QStringLiteral("LockedOut")), QStringLiteral("true"));
  // The form never holds the hash, and saving must not wipe it.
  EXPECT_EQ(UserField(bobID, QStringLiteral("Password")), hash);
  EXPECT_EQ(UserField(bobID, QStringLiteral("RecordLockedBy")), QStringLiteral("<null>"));
}

TEST_F(UserDetailsFrmTest, SecondAdministratorIsToldWhoEdits) {
  TUserDetailsFrm *first = OpenOn(bobID);
  ASSERT_NE(first, nullptr);
  TMainDM *other = LoginAs(QStringLiteral("zoe"), 1);
  TUserDetailsFrm *second = nullptr;
  MainDM = other;
  second = Keep(new TUserDetailsFrm);
  second->SetPrimaryID(bobID);
  second->SetFormState(fsBrowse);
  MainDM = dm.get();

  Edit(*first);
  ASSERT_EQ(first->FormState, fsEdit);
  MainDM = other;
  messages.Clear();
  Edit(*second);
  MainDM = dm.get();
  EXPECT_EQ(second->FormState, fsBrowse);
  EXPECT_EQ(messages.Last(), QStringLiteral("Can not edit record, record is edited by alice."));
}

TEST_F(UserDetailsFrmTest, EditOfADeletedUserIsRefused) {
  TUserDetailsFrm *form = OpenOn(bobID);
  ASSERT_NE(form, nullptr);
  Sql(QStringLiteral("DELETE FROM \"sa_User\" WHERE \"UserID\" = $1"), {Int(bobID)});
  Edit(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(messages.Last(), QStringLiteral("Can not edit record. Record has being deleted."));
}

// The three resets: nothing at all while no user is shown; asked, and
// done only on Yes, for a user.
struct ResetCase {
  const char *label;
  QAction *TUserDetailsFrm::*action;
  const char *question;
};

class UserDetailsResetTest : public UserDetailsFrmTest, public ::testing::WithParamInterface<ResetCase> {
protected:
  // Something of bob's each reset removes; "gone" once it has.
  QString BobsState() const {
    const QString label = QString::fromLatin1(GetParam().label);
    if (label == QLatin1String("password"))
      return Scalar(QStringLiteral("SELECT \"Password\" || \"MustChangePassword\"::text FROM \"sa_User\" "
                                   "WHERE \"UserID\" = $1"),
                    {Int(bobID)});
    if (label == QLatin1String("search"))
      return Scalar(QStringLiteral("SELECT count(*) FROM \"sa_SearchSelectedString\" WHERE \"UserID\" = $1"),
                    {Int(bobID)});
    return Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ProgramSetting\" WHERE \"UserID\" = $1"), {Int(bobID)});
  }
  void SeedBob() const {
    Sql(QStringLiteral("INSERT INTO \"sa_SearchSelectedString\" VALUES ($1, 1250, 'UserName')"), {Int(bobID)});
    Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" VALUES ('Grid', 'Width', $1, '10')"), {Int(bobID)});
  }
};

TEST_P(UserDetailsResetTest, DoesNothingWithoutAUser) {
  SeedBob();
  TUserDetailsFrm *form = OpenOn(bobID);
  ASSERT_NE(form, nullptr);
  const QString before = BobsState();
  form->SetPrimaryID(-1);
  messages.Answer({mrYes});
  (form->*GetParam().action)->trigger();
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(BobsState(), before);
}

TEST_P(UserDetailsResetTest, AsksAndActsOnYesOnly) {
  SeedBob();
  TUserDetailsFrm *form = OpenOn(bobID);
  ASSERT_NE(form, nullptr);
  const QString before = BobsState();
  const QString question = QString::fromLatin1(GetParam().question) + QStringLiteral("bob?");

  messages.Answer({mrNo});
  (form->*GetParam().action)->trigger();
  ASSERT_EQ(messages.Texts(), QStringList{question});
  EXPECT_EQ(messages.Shown().front().kind, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(BobsState(), before);

  messages.Clear();
  messages.Answer({mrYes});
  (form->*GetParam().action)->trigger();
  ASSERT_FALSE(messages.Texts().isEmpty());
  EXPECT_EQ(messages.Texts().front(), question);
  EXPECT_NE(BobsState(), before);
  if (QLatin1String(GetParam().label) == QLatin1String("password")) {
    ASSERT_EQ(messages.Texts().size(), 2);
    EXPECT_EQ(messages.Shown().back().kind, TMsgDlgType::mtInformation);
    // The one-time password told once is bob's, to be changed at once.
    const QString told = messages.Last().section(QStringLiteral(" has been reset to "), 1).section(QLatin1Char(' '), 0, 0);
    ASSERT_EQ(told.size(), 10) << messages.Last().toStdString();
    auto c = Connect();
    // 2: the password is right and must be changed before logging in.
    EXPECT_EQ(CheckLogin(*c, QStringLiteral("bob"), told).value(QStringLiteral("Success")), QStringLiteral("2"));
  } else {
    EXPECT_EQ(BobsState(), QStringLiteral("0"));
    EXPECT_EQ(messages.Texts().size(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserDetailsResetTest,
    ::testing::Values(
        ResetCase{"password", &TUserDetailsFrm::ResetPasswordAction, "Are you sure you wish to reset the password for "},
        ResetCase{"search", &TUserDetailsFrm::ResetSearchSettingsAction,
                  "Are you sure you wish to delete the Search Selected Strings for "},
        ResetCase{"settings", &TUserDetailsFrm::ResetProgramSettingsAction,
                  "Are you sure you wish to delete the Program Settings for "}),
    [](const auto &info) { return std::string(info.param.label); });

// The server answers a reset with the new password: over the network in the
// clear the form refuses before it even asks.
TEST_F(UserDetailsFrmTest, PasswordResetIsRefusedOverTheNetworkInTheClear) {
  PrivateServer server(PrivateServer::Network::Plain);
  ASSERT_TRUE(server.ok) << server.Failure.toStdString();
  TUserDetailsFrm *form = OpenOn(bobID);
  ASSERT_NE(form, nullptr);
  const QString hash = UserField(bobID, QStringLiteral("Password"));
  // In browse the form sends through the connection it shares: here one
  // over the network in the clear.
  TsaADOConnection network;
  network.SetConnectionString(server.NetworkConnStr(QStringLiteral("127.0.0.1"), QString()));
  TSessionLender lender = dm->FormSessionLender();
  lender.Shared = [&network]() -> TADOConnection * { return &network; };
  form->UserConnection->SetSessionLender(std::move(lender));
  form->ResetPasswordAction->trigger();
  form->UserConnection->SetSessionLender(dm->FormSessionLender());

  ASSERT_EQ(messages.Shown().size(), 1) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(messages.Shown().first().kind, TMsgDlgType::mtError);
  EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("The connection to the server is not encrypted")))
      << messages.Last().toStdString();
  EXPECT_EQ(UserField(bobID, QStringLiteral("Password")), hash);
}

// The accounting package gets the user only with Great Plains, and only
// once the row is committed.
struct TransmissionCase {
  const char *label;
  const char *package; // null: none configured
  bool named;          // false: the save fails
  bool sent;
};

class UserDetailsTransmissionTest : public UserDetailsFrmTest,
                                    public ::testing::WithParamInterface<TransmissionCase> {};

TEST_P(UserDetailsTransmissionTest, SendsOnlyCommittedUsersToGreatPlains) {
  const TransmissionCase &c = GetParam();
  SetOption(QStringLiteral("AccountingPackage"), c.package ? QString::fromLatin1(c.package) : QString());
  struct Sent {
    QString caption;
    int operation;
    int key;
    QString committedName;
  };
  std::vector<Sent> sent;
  SubsystemHooks::SetTransmissionRunner([&](QWidget *, const QString &caption, int operation, int key) {
    // What another connection, as the package's, reads of the user now.
    sent.push_back({caption, operation, key, UserField(key, QStringLiteral("UserName"))});
    return true;
  });
  TUserDetailsFrm *form = OpenOn(bobID);
  ASSERT_NE(form, nullptr);
  New(*form);
  const int key = form->PrimaryID;
  if (c.named)
    TypeName(*form, QStringLiteral("frank"));
  else
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("User Name can not be blank."));
  Save(*form);

  if (!c.sent) {
    EXPECT_TRUE(sent.empty());
    return;
  }
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].caption, QStringLiteral("User Details"));
  EXPECT_EQ(sent[0].operation, 12);
  EXPECT_EQ(sent[0].key, key);
  EXPECT_EQ(sent[0].committedName, QStringLiteral("frank"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UserDetailsTransmissionTest,
                         ::testing::Values(TransmissionCase{"no_package", nullptr, true, false},
                                           TransmissionCase{"other_package", "2", true, false},
                                           TransmissionCase{"great_plains", "1", true, true},
                                           TransmissionCase{"great_plains_failed_save", "1", false, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// "Create User": one line per missing entry, the function may stay empty.
struct CreateUserCase {
  const char *label;
  const char *name;
  QVariant level;
  QVariant restriction;
  QVariant function;
  const char *message; // null: accepted
};

class CreateUserDlgTest : public UserDetailsFrmTest, public ::testing::WithParamInterface<CreateUserCase> {};

TEST_P(CreateUserDlgTest, OkChecksTheEntries) {
  const CreateUserCase &c = GetParam();
  TCreateUserDlg dlg;
  dlg.SetUserName(QString::fromLatin1(c.name));
  dlg.SecurityLevelLuCmb->SetKeyValue(c.level);
  dlg.SearchRestrictionLuCmb->SetKeyValue(c.restriction);
  dlg.FunctionLuCmb->SetKeyValue(c.function);
  dlg.show();
  dlg.TemplateOkBtn->click();
  if (c.message) {
    EXPECT_EQ(messages.Last(), QString::fromUtf8(c.message));
    EXPECT_EQ(messages.Shown().back().kind, TMsgDlgType::mtError);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    return;
  }
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
  EXPECT_EQ(dlg.GetUserName(), QString::fromLatin1(c.name));
  EXPECT_EQ(dlg.GetSecurityLevel(), c.level.toInt());
  EXPECT_EQ(dlg.GetSearchRestriction(), c.restriction.toInt());
  EXPECT_EQ(dlg.GetFunctionID(), c.function.toInt());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateUserDlgTest,
    ::testing::Values(
        CreateUserCase{"name_and_level_empty", "", QVariant(), QVariant(0), QVariant(1),
                       "- Username can not be blank\n- Security Level can not be blank"},
        CreateUserCase{"all_empty", "", QVariant(), QVariant(), QVariant(),
                       "- Username can not be blank\n- Security Level can not be blank\n"
                       "- Search Restriction can not be blank"},
        CreateUserCase{"only_function_empty", "gina", QVariant(7), QVariant(0), QVariant(), nullptr},
        CreateUserCase{"all_given", "hank", QVariant(7), QVariant(0), QVariant(1), nullptr}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
