/*
 * Drives the company merge dialog, the postcode picker and the contacts page of the company form
 * against a seeded database. The fixture adds two companies with contacts, registers the form and
 * logs in at level 1 before each test. A message box a test expects is scripted first through the
 * messages object, then the button is clicked. The outcome is checked twice where it matters: in
 * the dialog or form, and by reading the rows back with SQL.
 */
#include "CheckList.h"
#include "DlgMerge.h"
#include "DlgPostCodeSelect.h"
#include "FrmCompanyDetails.h"
#include "LookupComboBox.h"
#include "../core/ModalDriver.h"
#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "ProcCall.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The rows are chosen for what the tests must tell apart. Contact 601 holds both roles, both flags
// and an approval amount, so there is something to lose. Contact 603 belongs to the duplicate, so
// its move is visible. Sydney 2000 appears in two states, so suburb and postcode alone do not
// identify a row.
const char *const kDialogData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (501, 'Master Ltd'), (502, 'Duplicate Ltd');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (5001, 501, 1), (5002, 502, 1);
INSERT INTO "LU_Role" ("RoleID", "RoleDesc") VALUES (1, 'Accounts'), (2, 'After Hours');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "ContactStatusID",
                              "Controller", "Invoice", "ApprovalAmount") VALUES
  (601, 501, 'Anna', 'Main', 1, true, true, 500), (603, 502, 'Cy', 'Dup', 1, false, false, 0);
INSERT INTO "CompanyContactRole" ("CompanyContactRoleID", "CompanyContactID", "RoleID") VALUES (1, 601, 1), (2, 601, 2);
INSERT INTO "Postcode" ("Postcode", "Suburb", "State") VALUES
  ('2000', 'Sydney', 'NSW'), ('3000', 'Melbourne', 'VIC'), ('2000', 'Sydney', 'ACT'), ('2170', 'Sydenham', 'NSW');
)SQL";

class CompanyDialogsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kDialogData));
    RegisterCompanyForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    // Undoes the registration made in SetUp, before the base fixture is torn down.
    UnregisterFormClass(QStringLiteral("TCompanyDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // Tells which of the two seeded companies still exist: both ids while nothing is merged, 501
  // alone once the duplicate is gone. The filter keeps other companies out of the answer.
  QString Companies() const {
    return Scalar(QStringLiteral("SELECT string_agg(\"CompanyID\"::text, ',' ORDER BY 1) FROM \"Company\" "
                                 "WHERE \"CompanyID\" IN (501, 502)"));
  }
  static const QString kWarning;
};

// Shared by the cancelled and the confirmed merge, so both script the same question and differ
// only in the answer.
const QString CompanyDialogsTest::kWarning = QStringLiteral(
    "You are about to permanently Merge these records. This is an irreversible action.\r\nDo you wish to continue?");

TEST_F(CompanyDialogsTest, MergeDialogShowsTheCompaniesItIsGiven) {
  TMergeDlg dialog;
  dialog.SetMergeType(TMergeDlg::mtCompany);
  // The first key is the master that stays, the second the record merged into it and deleted.
  dialog.SetKeys(501, 502);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Merge Company"));
  EXPECT_EQ(dialog.Master->currentText(), QStringLiteral("501 - Master Ltd"));
  EXPECT_EQ(dialog.Merging->currentText(), QStringLiteral("502 - Duplicate Ltd"));
}

// A pair that cannot be merged is refused at once: the user is not first
// asked to confirm an irreversible merge (the warning is not scripted, so
// showing it fails the test).
struct RefusedMergeCase {
  const char *label;
  // A null QVariant stands for a side on which no record is chosen.
  QVariant master;
  QVariant merged;
  const char *refusal;
};

class RefusedMergeTest : public CompanyDialogsTest, public ::testing::WithParamInterface<RefusedMergeCase> {};

TEST_P(RefusedMergeTest, IsRefusedBeforeTheWarning) {
  const RefusedMergeCase &c = GetParam();
  TMergeDlg dialog;
  dialog.SetMergeType(TMergeDlg::mtCompany);
  dialog.SetKeys(c.master, c.merged);
  // Scripted before the click, because the box appears while the click is being handled; mrOk is
  // the answer it gets.
  messages.Expect(TMsgDlgType::mtError, QString::fromUtf8(c.refusal), mrOk);
  dialog.TemplateOkBtn->click();
  EXPECT_FALSE(dialog.Merged());
  EXPECT_EQ(Companies(), QStringLiteral("501,502"));
}

// The last argument names each case after its label, so labels must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Pairs, RefusedMergeTest,
    ::testing::Values(RefusedMergeCase{"SameCompanyTwice", 501, 501, "Cannot Merge the same Record"},
                      RefusedMergeCase{"NoRecordToMerge", 501, QVariant(),
                                       "Select both the master record and the record to be merged."},
                      RefusedMergeCase{"NoMaster", QVariant(), 502,
                                       "Select both the master record and the record to be merged."}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(CompanyDialogsTest, CancelledWarningMergesNothing) {
  TMergeDlg dialog;
  dialog.SetMergeType(TMergeDlg::mtCompany);
  dialog.SetKeys(501, 502);
  messages.Expect(TMsgDlgType::mtWarning, kWarning, mrCancel);
  dialog.TemplateOkBtn->click();
  EXPECT_FALSE(dialog.Merged());
  EXPECT_EQ(Companies(), QStringLiteral("501,502"));
}

TEST_F(CompanyDialogsTest, ConfirmedMergeMovesTheContactsAndDeletesTheDuplicate) {
  TMergeDlg dialog;
  dialog.SetMergeType(TMergeDlg::mtCompany);
  dialog.SetKeys(501, 502);
  messages.Expect(TMsgDlgType::mtWarning, kWarning, mrOk);
  dialog.TemplateOkBtn->click();
  EXPECT_TRUE(dialog.Merged());
  EXPECT_EQ(Companies(), QStringLiteral("501"));
  // Contact 603 started under company 502, so finding it under 501 shows it was moved and not
  // deleted with its company.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"CompanyID\" FROM \"CompanyContact\" WHERE \"CompanyContactID\" = 603")),
            QStringLiteral("501"));
  // The merged key no longer exists, so the selection has to be emptied.
  EXPECT_TRUE(dialog.Merging->KeyValue().isNull());
}

TEST_F(CompanyDialogsTest, MergeWithoutTheRightIsNotOfferedAndRefusedByTheServer) {
  // Merging needs the right; a level without it is not offered OK, and the
  // server refuses the merge to a client that asks all the same.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
  // The action's id is looked up by form and action name, so the test does not depend on how
  // actions are numbered.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                     "WHERE a.\"FormName\" = 'TCompanyDetailsFrm' AND a.\"ActionName\" = 'MergeAction'"));
  // Replaces the level 1 login from SetUp before the dialog is built.
  LogIn(QStringLiteral("bob"), QStringLiteral("Secret-1"), 2);
  TMergeDlg dialog;
  dialog.SetMergeType(TMergeDlg::mtCompany);
  dialog.SetKeys(501, 502);
  EXPECT_FALSE(dialog.TemplateOkBtn->isEnabled());
  // Qt ignores click() on a disabled button, so no message is scripted here.
  dialog.TemplateOkBtn->click();
  EXPECT_FALSE(dialog.Merged());
  // Goes round the disabled button by filling the dialog's own procedure. From is the duplicate
  // and To the master, the same pair as SetKeys(501, 502).
  SetInputs(*dialog.MergeSP, {{QStringLiteral("Type"), int(TMergeDlg::mtCompany)},
                              {QStringLiteral("From"), 502},
                              {QStringLiteral("To"), 501}});
  try {
    dialog.MergeSP->ExecProc();
    // Reached only if ExecProc returns without throwing.
    ADD_FAILURE() << "the server merged without the right";
  } catch (const EDatabaseError &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("You do not have the right to merge these records.")))
        << e.Message().toStdString();
  }
  EXPECT_EQ(Companies(), QStringLiteral("501,502"));
}

TEST_F(CompanyDialogsTest, ContactMergeListsOnlyTheCompanysContacts) {
  TMergeDlg dialog;
  dialog.SetMergeType(TMergeDlg::mtContact);
  dialog.SetCompanyID(501);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Merge Contact"));
  // Two contacts are seeded, but 603 belongs to company 502, which leaves one.
  EXPECT_EQ(dialog.ListSP->RecordCount(), 1);
  EXPECT_EQ(dialog.ListSP->FieldByName(u"C_ContactName").AsString(), QStringLiteral("601 - Anna Main"));
}

TEST_F(CompanyDialogsTest, PostcodePickerSearchesOnEnterAndHandsBackTheRow) {
  TPostCodeSelectDlg picker;
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("Please select address"));
  // The picker lists all four seeded postcodes before any search.
  EXPECT_EQ(picker.PostcodeSP->RecordCount(), 4);
  // A postcode that differs leaves the first row current.
  picker.LocateSuburb(QStringLiteral("Sydney"), QStringLiteral("2001"), QStringLiteral("ACT"));
  // No row has 2001. Melbourne was inserted second, so the first row follows the list's own order,
  // not that of insertion.
  EXPECT_EQ(picker.GetSuburb(), QStringLiteral("Melbourne"));
  picker.LocateSuburb(QStringLiteral("Sydney"), QStringLiteral("2000"), QStringLiteral("NSW"));
  // Two rows share Sydney 2000, so only the state can decide between them.
  EXPECT_EQ(picker.GetState(), QStringLiteral("NSW"));

  picker.show();
  picker.SuburbFilter->setFocus();
  QTest::keyClicks(picker.SuburbFilter, QStringLiteral("syd"));
  QTest::keyClick(picker.SuburbFilter, Qt::Key_Return);
  // Return in a filter must search without also pressing OK and closing the dialog.
  EXPECT_TRUE(picker.isVisible());
  // The lower-case "syd" matches both Sydney rows and Sydenham.
  EXPECT_EQ(picker.PostcodeSP->RecordCount(), 3);
  QTest::keyClicks(picker.StateFilter, QStringLiteral("vic"));
  QTest::keyClick(picker.StateFilter, Qt::Key_Return);
  // The filters combine: the only VIC row is Melbourne, which "syd" already excludes. With no
  // current row the getters must return empty strings.
  EXPECT_EQ(picker.PostcodeSP->RecordCount(), 0);
  EXPECT_EQ(picker.GetSuburb(), QString());
  EXPECT_EQ(picker.GetPostcode(), QString());
  EXPECT_EQ(picker.GetState(), QString());
}

// OK with no postcode found chooses none: the address held stays as it
// is rather than being emptied.
TEST_F(CompanyDialogsTest, PostcodePickerOkWithNothingFoundKeepsTheAddress) {
  std::optional<TPickedAddress> picked;
  {
    // Set up before PickAddress, because the dialog is answered while that call is still running.
    auto answer = OnNextModal<TPostCodeSelectDlg>([](TPostCodeSelectDlg &d) {
      d.SuburbFilter->setText(QStringLiteral("Nowhere"));
      d.Search();
      d.TemplateOkBtn->click();
    });
    picked = PickAddress(nullptr, {QStringLiteral("Sydney"), QStringLiteral("2000"), QStringLiteral("NSW")});
  }
  EXPECT_FALSE(picked.has_value());
  {
    auto answer = OnNextModal<TPostCodeSelectDlg>([](TPostCodeSelectDlg &d) { d.TemplateOkBtn->click(); });
    // OK is pressed without touching the list, so ACT can only come from the address passed in;
    // the list's first row is Melbourne.
    picked = PickAddress(nullptr, {QStringLiteral("Sydney"), QStringLiteral("2000"), QStringLiteral("ACT")});
  }
  // Stops the test here if nothing was picked, since the next line dereferences the optional.
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(picked->State, QStringLiteral("ACT")) << "it starts on the address held";
}

TEST_F(CompanyDialogsTest, ContactLeavingTheAvailableStatusLosesRolesAndAuthority) {
  auto *form = Open<TCompanyDetailsFrm>(QStringLiteral("TCompanyDetailsFrm"), 501);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  EXPECT_TRUE(form->ContactRoles->IsTicked(1));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  form->CompanyContactSP->Edit();
  form->CompanyContactSP->FieldByName(u"ContactStatusID").SetValue(2);
  // The field is set in code, not picked by a user, so the form is told of the choice explicitly.
  form->ContactStatusChosen(2);
  // The ticks go at once, before anything is saved.
  EXPECT_FALSE(form->ContactRoles->IsTicked(1));
  EXPECT_FALSE(form->ContactRoles->IsTicked(2));
  Save(*form);
  // On failure this prints the messages shown, which may say why the save was refused.
  ASSERT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  // The seed held true, true and 500. The cast drops any decimals, and concat_ws skips nulls, so a
  // null column would not pass for "f,f,0".
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(',', \"Controller\", \"Invoice\", \"ApprovalAmount\"::integer) "
                                  "FROM \"CompanyContact\" WHERE \"CompanyContactID\" = 601")),
            QStringLiteral("f,f,0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"CompanyContactRole\" WHERE \"CompanyContactID\" = 601")),
            QStringLiteral("0"));
}

TEST_F(CompanyDialogsTest, EmailTextWarnsOnceForEachPartThatIsNoAddress) {
  auto *form = Open<TCompanyDetailsFrm>(QStringLiteral("TCompanyDetailsFrm"), 501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  form->activateWindow();
  auto *email = form->findChild<QLineEdit *>(QStringLiteral("ContactEmailEdit"));
  ASSERT_NE(email, nullptr);
  // Keyboard focus needs an active window; without the wait, focus changes might not reach the
  // edit.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  messages.Expect(TMsgDlgType::mtWarning,
                  QStringLiteral("The email address not-an-address appear to be invalid. Please check and verify the "
                                 "email address."),
                  mrOk);
  email->setFocus();
  QTest::keyClicks(email, QStringLiteral("anna@example.com; not-an-address"));
  // Tab takes the focus away, which ends the entry and brings the check.
  QTest::keyClick(email, Qt::Key_Tab);
  EXPECT_EQ(messages.Shown().size(), 1);
}

} // namespace
