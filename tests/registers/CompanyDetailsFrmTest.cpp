/*
 * Drives the company form as a user would, through its actions, fields, grids and dialogs, and
 * then checks the form, the messages shown and the rows in the database. The fixture loads two
 * companies, registers the form class and logs a user in; a test about rights then denies one and
 * logs in again at level 2 before it opens the form. Changes follow the path of Edit or New, then
 * the change itself, then Save or Cancel, while a few actions store their result at once. Answers
 * to message boxes and modal dialogs are set up before the step that raises them, because that
 * step does not return until they are closed. Contacts, addresses, documents, merging, row colours
 * and the logo are covered in turn.
 */
#include "CheckList.h"
#include "ChildList.h"
#include "FrmCompanyDetails.h"
#include "DlgDocumentCategory.h"
#include "FrmDocument.h"
#include "FrmDocumentDetails.h"
#include "ResultOutput.h"
#include "../core/ModalDriver.h"
#include "RecordFormFixture.h"
#include "ValidityRules.h"
#include "DataSetModel.h"
#include "RowColours.h"

#include "ADODataSet.h"
#include "DataSet.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QFile>
#include "DMMain.h"
#include "DlgPostCodeSelect.h"
#include "DlgMerge.h"
#include "LookupComboBox.h"
#include <QUrl>
#include <QTest>
#include <QPushButton>
#include <QImage>
#include <QLabel>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QBuffer>

namespace {

// Types and a company of each of two of them, with contacts and addresses.
const char *const kDetailCompanies = R"SQL(
INSERT INTO "LU_CompType" ("CompTypeID", "CompTypeDescription", "InActive") VALUES (7, 'Retired type', true)
  ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (501, 'Zoë''s Café «Nord»'), (502, 'Acme Plumbing');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (5001, 501, 1), (5002, 502, 2);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "ContactStatusID",
                              "MainContact") VALUES
  (601, 501, 'Anna', 'Öberg', 1, true), (602, 501, 'Ben', 'O''Neil', 1, false), (603, 502, 'Cy', 'Dunn', 1, true);
INSERT INTO "CompanyAddress" ("CompanyAddressID", "CompanyID", "AddressDesc", "MainAddress") VALUES
  (701, 501, 'Shop', true), (702, 501, 'Store', false), (703, 501, 'Yard', false);
)SQL";

// Company 501 has type 1, two contacts and three addresses, 502 has type 2 and one contact; the
// counts expected in the tests come from these rows. Their names hold quotes and letters beyond
// ASCII, so that quoting and encoding are tried along the way.
class CompanyDetailsFrmTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // The rows go in before the forms are registered and the user logs in, so a form finds them
    // from its first reading on.
    Sql(QString::fromUtf8(kDetailCompanies));
    RegisterCompanyForms();
    aliceID = LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TCompanyDetailsFrm"));
    RecordFormTest::TearDown();
  }

  TCompanyDetailsFrm *OpenOn(int companyId) {
    return Open<TCompanyDetailsFrm>(QStringLiteral("TCompanyDetailsFrm"), companyId);
  }
  // Replaces the field's text: with everything selected, insert() puts the new text in place of
  // the old instead of adding to it.
  static void Type(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
  }
  // The condition goes into the statement as it stands, so the caller writes the quotes around
  // names and values. Both arguments are filled in by one call, so a percent sign in the condition
  // is not taken for a place marker. The count comes back as text and is compared with "0" or "2".
  QString Count(const char *table, const char *where = "true") const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(QString::fromLatin1(table),
                                                                            QString::fromLatin1(where)));
  }
  // Denies a right of the company form to level 2.
  void Deny(const char *action) {
    // The level may be there already, from an earlier call or from the database itself.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                       "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
    // The action's number is looked up by its name. A name the table does not hold inserts no row
    // and raises no error, and the right would then stay as it was, so a misspelt action shows up
    // only in the test that relies on it. The tests call this before they log in the user of level
    // 2.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = 'TCompanyDetailsFrm' AND a.\"ActionName\" = $1"),
        {SqlParam::Text(QByteArray(action))});
  }

  int aliceID = 0;
};

TEST_F(CompanyDetailsFrmTest, OpensOnACompanyWithItsTypesContactsAndCaptions) {
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Company - Zoë's Café «Nord»"));
  EXPECT_TRUE(form->CompanyTypes->IsTicked(1));
  EXPECT_FALSE(form->CompanyTypes->IsTicked(2));
  const auto caption = [form](QWidget *page) {
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(page));
  };
  EXPECT_EQ(caption(form->ContactsTS), QStringLiteral("Contacts (2)"));
  // The caption of this page has two blanks before its count, unlike the others.
  EXPECT_EQ(caption(form->AddressesTS), QStringLiteral("Addresses  (3)"));
  EXPECT_EQ(caption(form->DepartmentsTS), QStringLiteral("Departments (0)"));
  // Contact 601 is the one marked as main, and its first and last name are joined by a blank.
  EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("MainContactNameEdit"))->text(), QStringLiteral("Anna Öberg"));
  // The lists of the other pages are counted, and read when their page shows.
  EXPECT_FALSE(form->CompanyContactSP->Active());
  // Called by name through Qt's meta-object, as a caller that does not know the form's class
  // would. The call returns false when no method takes this name with a qint64, so the argument's
  // type matters too.
  ASSERT_TRUE(QMetaObject::invokeMethod(form, "GotoContact", Q_ARG(qint64, 602)));
  EXPECT_EQ(form->DetailsPageControl->currentWidget(), form->ContactsTS);
  EXPECT_EQ(form->CompanyContactSP->FieldByName(u"CompanyContactID").AsInteger(), 602);
  // The count was 2 before the list was read and has to be the same once it is counted from the
  // rows.
  EXPECT_EQ(caption(form->ContactsTS), QStringLiteral("Contacts (2)"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(CompanyDetailsFrmTest, SavingWithoutATypeIsRefusedUntilOneIsTicked) {
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert);
  // The new company has its key before it is saved; the key is kept to find the row by later.
  const int key = form->PrimaryID;
  Type(form->findChild<QLineEdit *>(QStringLiteral("CompanyNameEdit")), QStringLiteral("Новая компания"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsInsert);
  // One message exactly: the missing type is the sole complaint, so the typed name was accepted.
  const auto lines = form->Validation->ValidationMessages();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].Message, QStringLiteral("You must select at least 1 Company Type"));
  EXPECT_EQ(form->SearchPageControl->currentWidget(), form->ValidationTS);
  // The refusal has to come before anything is stored, not after a row was written.
  EXPECT_EQ(Count("Company", "\"CompanyName\" = 'Новая компания'"), QStringLiteral("0"));

  // The form is still inserting, so the same new company can be completed and saved a second time.
  ASSERT_TRUE(form->CompanyTypes->SetTicked(2, true));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"CompanyName\" FROM \"Company\" WHERE \"CompanyID\" = $1"), {Int(key)}),
            QStringLiteral("Новая компания"));
  // One row is that of company 502 from the fixture, the other that of the new company.
  EXPECT_EQ(Count("CompanyCompType", "\"CompTypeID\" = 2"), QStringLiteral("2"));
}

TEST_F(CompanyDetailsFrmTest, CancelledNewCompanyLeavesNoRows) {
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  // Counted rather than written as a number, so companies the database brings along do not matter.
  const QString before = Count("Company");
  New(*form);
  // Read before the cancel, after which the form no longer stands on the new company.
  const int key = form->PrimaryID;
  form->CompanyTypes->SetTicked(1, true);
  form->Contacts->NewAction->trigger();
  Type(form->FirstNameEdit, QStringLiteral("Temp"));
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Count("Company"), before);
  // The child tables are asked for the new key, since the fixture's own companies have rows in
  // both.
  for (const char *table : {"CompanyCompType", "CompanyContact"})
    EXPECT_EQ(Count(table, qPrintable(QStringLiteral("\"CompanyID\" = %1").arg(key))), QStringLiteral("0")) << table;
}

TEST_F(CompanyDetailsFrmTest, AnotherUserIsToldWhoEditsTheCompany) {
  TCompanyDetailsFrm *first = OpenOn(501);
  ASSERT_NE(first, nullptr);
  // A second session with its own data module. Whatever runs inside As() acts for that user, so
  // both forms can stand on company 501 in one program.
  TMainDM *other = LoginAs(QStringLiteral("zoe"), 1);
  TCompanyDetailsFrm *second = nullptr;
  As(other, [&] {
    second = Keep(new TCompanyDetailsFrm);
    second->SetPrimaryID(501);
    second->SetFormState(fsBrowse);
  });
  // The first form has to hold the record before the second one tries.
  Edit(*first);
  ASSERT_EQ(first->FormState, fsEdit);
  // Drops what was shown so far, so that the last message can only come from the second user's
  // attempt.
  messages.Clear();
  As(other, [&] { Edit(*second); });
  // The refused form stays in browse state and does not end up half in an edit.
  EXPECT_EQ(second->FormState, fsBrowse);
  EXPECT_EQ(messages.Last(), QStringLiteral("Can not edit record, record is edited by alice."));
}

// Ticking and unticking a type needs its right; without it the tree and the
// rows stay as they were.
struct TypeRightCase {
  const char *label;
  const char *deniedRight;
  int type;
  // The state asked for. The type starts in the opposite one, which is what the test expects to
  // find afterwards.
  bool tick;
  const char *refusal;
};

class CompanyTypeRightTest : public CompanyDetailsFrmTest, public ::testing::WithParamInterface<TypeRightCase> {};

TEST_P(CompanyTypeRightTest, IsRefusedWithoutTheRight) {
  const TypeRightCase &c = GetParam();
  Deny(c.deniedRight);
  // The right was denied to level 2, so this user takes the place of the one from SetUp(), who has
  // level 1.
  LogIn(QStringLiteral("bob"), QStringLiteral("Secret-1"), 2);
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // The text is the whole message expected, answered with OK; it has to be announced before the
  // tick that raises it.
  messages.Expect(QString::fromUtf8(c.refusal), mrOk);
  EXPECT_FALSE(form->CompanyTypes->SetTicked(c.type, c.tick));
  // Adding type 2 must leave it unticked and removing type 1 must leave it ticked, which is the
  // opposite of the tick asked for in both cases.
  EXPECT_EQ(form->CompanyTypes->IsTicked(c.type), !c.tick);
  // The one row is type 1 of company 501. A refused addition would otherwise show as 2 and a
  // refused removal as 0.
  EXPECT_EQ(form->CompanyCompTypeSP->RecordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rights, CompanyTypeRightTest,
    ::testing::Values(
        TypeRightCase{"Add", "NewCompTypeAction", 2, true, "You do not have permissions to add new Company Types to Companies"},
        TypeRightCase{"Remove", "DeleteCompTypeAction", 1, false,
                      "You do not have permissions to delete Company Types from Companies"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(CompanyDetailsFrmTest, InactiveTypeCannotBeTicked) {
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Refused without a message, unlike the refusal for want of a right, so both the return value
  // and the silence are checked.
  EXPECT_FALSE(form->CompanyTypes->SetTicked(7, true));
  EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST_F(CompanyDetailsFrmTest, StoredContactIsNeverDeleted) {
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  messages.Expect(QStringLiteral("Can not delete this contact.\r\n\r\nBecause the record is associated with other "
                                 "data that cannot be deleted."),
                  mrOk);
  form->Contacts->DeleteAction->trigger();
  // Checked twice: here the row is still in the form's list, and after the save it is still in the
  // database.
  EXPECT_EQ(form->CompanyContactSP->RecordCount(), 2);
  Save(*form);
  EXPECT_EQ(Count("CompanyContact", "\"CompanyID\" = 501"), QStringLiteral("2"));
}

TEST_F(CompanyDetailsFrmTest, SetMainAddressLeavesOnlyTheChosenOneMain) {
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->AddressesTS);
  ASSERT_TRUE(form->CompanyAddressSP->Locate(QStringLiteral("CompanyAddressID"), 703));
  // Triggered without Edit() before it or Save() after it, and the next query reads the table
  // itself, so the action has to store its change on its own.
  form->SetMainAddressAction->trigger();
  // Address 701 was the main one. The query joins the keys of all main addresses, so if 701 had
  // kept its mark the answer would hold two keys instead of 703 alone.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"CompanyAddressID\"::text, ',') FROM \"CompanyAddress\" "
                                  "WHERE \"CompanyID\" = 501 AND \"MainAddress\"")),
            QStringLiteral("703"));
  // The form's own list must agree with the table and still stand on the chosen address.
  EXPECT_TRUE(form->CompanyAddressSP->FieldByName(u"MainAddress").AsBoolean());
}

TEST_F(CompanyDetailsFrmTest, NewContactCanBeNamedWithoutTheRightOnlyUntilSaved) {
  Deny("EditContactName");
  LogIn(QStringLiteral("bob"), QStringLiteral("Secret-1"), 2);
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // The contact shown is a stored one, whose name this user may not change.
  EXPECT_FALSE(form->FirstNameEdit->isEnabled());
  form->Contacts->NewAction->trigger();
  // A contact just added has to be nameable, or a user without the right could not enter one at
  // all.
  EXPECT_TRUE(form->FirstNameEdit->isEnabled());
  Type(form->FirstNameEdit, QStringLiteral("Dana"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  // Available from the start, so the contact list shows it.
  EXPECT_EQ(Count("CompanyContact", "\"FirstName\" = 'Dana' AND \"ContactStatusID\" = 1"), QStringLiteral("1"));
  Edit(*form);
  // Looks the contact up again in a second edit. It is a stored contact by now, so its name is
  // locked like the others.
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("FirstName"), QStringLiteral("Dana")));
  EXPECT_FALSE(form->FirstNameEdit->isEnabled());
}

TEST_F(CompanyDetailsFrmTest, TwoDroppedFilesBecomeTheCompanysDocumentsAndOpenTheCompanyAgain) {
  Sql(QStringLiteral("INSERT INTO \"LU_DocumentCategory\" (\"DocumentCategoryID\", \"DocumentCategoryDesc\") "
                     "VALUES (91, 'Contracts')"));
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  // The drop is aimed at a point in the grid, so the page with the grid has to be the one shown.
  form->DetailsPageControl->setCurrentWidget(form->DocumentTS);
  // Lets pending layout and show events run, so that the grid has its final place when the drop
  // point is worked out.
  QApplication::processEvents();
  QTemporaryDir folder;
  QStringList paths;
  // An apostrophe would break a statement put together without quoting, and the umlaut a path or
  // title sent in the wrong encoding.
  for (const char *name : {"Lease O'Brien.pdf", "Übersicht.txt"}) {
    QFile file(folder.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("content of ");
    file.write(name);
    paths << file.fileName();
  }
  {
    // One answer for the two files: the category is chosen once for the whole drop.
    auto answer = OnNextModal<TDocumentCategoryDlg>([](TDocumentCategoryDlg &d) {
      d.SetDocumentCategoryID(91);
      d.accept();
    });
    QTableView *grid = form->Document->Grid;
    // The middle of the grid's viewport, translated into the form's coordinates, since the drop is
    // handed to the form and its place decides what receives it.
    ASSERT_TRUE(form->FileDrop->DropFiles(paths, grid->viewport()->mapTo(form, grid->viewport()->rect().center())));
  }
  EXPECT_EQ(messages.Texts(), QStringList());
  // The caption has to count the new documents without the company being opened again.
  EXPECT_EQ(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->DocumentTS)),
            QStringLiteral("Documents (2)"));
  EXPECT_EQ(Count("DocumentLink", "\"DocumentTypeID\" = 14 AND \"PrimaryID\" = 501"), QStringLiteral("2"));

  // The document register opens the company of a document's link.
  const int document = Scalar(QStringLiteral("SELECT min(\"DocumentID\") FROM \"DocumentLink\" "
                                             "WHERE \"PrimaryID\" = 501")).toInt();
  auto *library = Keep(new TDocumentDetailsFrm);
  library->SetPrimaryID(document);
  library->SetFormState(fsBrowse);
  const int before = int(QApplication::topLevelWidgets().size());
  // Started from a document and not from the company, so the link stored by the drop has to lead
  // back to its company.
  library->OpenFormAction->trigger();
  TCompanyDetailsFrm *opened = nullptr;
  // The action hands no form back, so the new one is searched for among the top-level windows,
  // leaving out the form opened at the start.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *company = qobject_cast<TCompanyDetailsFrm *>(w); company && company != form)
      opened = company;
  ASSERT_NE(opened, nullptr) << before;
  // Hands the form found to the fixture, as is done with the forms created in the tests.
  Keep(opened);
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  EXPECT_EQ(opened->PrimaryID, 501);
}

// Who sees a contact's private pages: holders of the right on every
// contact, others only on the contact that is their own.
struct PrivateDetailsCase {
  const char *label;
  bool denied;
  int ownContact; // of the user logged in; 0: none
  // The contact the cursor stands on when the page's visibility is checked.
  int contact;
  bool shown;
};

class CompanyPrivateDetailsTest : public CompanyDetailsFrmTest,
                                  public ::testing::WithParamInterface<PrivateDetailsCase> {};

TEST_P(CompanyPrivateDetailsTest, ArePagesOfTheRightsHoldersAndOfTheContactItself) {
  const PrivateDetailsCase &c = GetParam();
  if (c.denied)
    Deny("ViewContactPrivateDetailAction");
  // Level 2 is the level the right was denied to; a user of level 1 keeps it.
  LogIn(QStringLiteral("bob"), QStringLiteral("Secret-1"), c.denied ? 2 : 1);
  // With 0 the user is tied to no contact. The tie is written before the form is opened, so the
  // form meets it from the start.
  if (c.ownContact)
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = $1 WHERE \"UserName\" = 'bob'"),
        {Int(c.ownContact)});
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("CompanyContactID"), c.contact));
  const int page = form->ContactPageCtrl->indexOf(form->ContactPrivateDetailTS);
  // The tab itself has to be hidden, not just its fields emptied or locked.
  EXPECT_EQ(form->ContactPageCtrl->isTabVisible(page), c.shown);
  EXPECT_EQ(messages.Texts(), QStringList());
}

// The last two cases share the user's level and the contact looked at, 602, and differ only in
// whose contact the user is: 601 hides the page and 602 shows it.
INSTANTIATE_TEST_SUITE_P(Users, CompanyPrivateDetailsTest,
                         ::testing::Values(PrivateDetailsCase{"RightHolder", false, 0, 602, true},
                                           PrivateDetailsCase{"WithoutTheRight", true, 0, 602, false},
                                           PrivateDetailsCase{"WithoutTheRightOnAnother", true, 601, 602, false},
                                           PrivateDetailsCase{"WithoutTheRightOnTheirOwn", true, 602, 602, true}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(CompanyDetailsFrmTest, PrivatePagesHideWhileShownAndGiveTheContactDetailsBack) {
  Deny("ViewContactPrivateDetailAction");
  LogIn(QStringLiteral("bob"), QStringLiteral("Secret-1"), 2);
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 601 WHERE \"UserName\" = 'bob'"));
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  // Contact 601 is the user's own, so the private page can be chosen for it. Moving on to 602
  // hides the page while it is the current one.
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("CompanyContactID"), 601));
  form->ContactPageCtrl->setCurrentWidget(form->ContactPrivateDetailTS);
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("CompanyContactID"), 602));
  // Without this step back Qt would choose a neighbouring tab by itself when the current one is
  // hidden, which need not be the contact's details.
  EXPECT_EQ(form->ContactPageCtrl->currentWidget(), form->ContactDetailsTS);
}

TEST_F(CompanyDetailsFrmTest, EmploymentAndPrivateAddressAreSavedWithTheCompany) {
  // Two postcodes, so that the dialog's choice can be told from a first row taken by chance.
  Sql(QStringLiteral("INSERT INTO \"LU_EmploymentType\" VALUES (3, 'Casual', false);"
                     "INSERT INTO \"Postcode\" (\"Postcode\", \"Suburb\", \"State\") VALUES "
                     "('3000', 'Melbourne', 'VIC'), ('2000', 'Sydney', 'NSW')"));
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  Edit(*form);
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("CompanyContactID"), 602));
  auto *firstName = form->findChild<QLineEdit *>(QStringLiteral("PrivateFirstNameEdit"));
  // The private page repeats the contact's name for reading; it is edited elsewhere, and here it
  // must follow the current contact.
  EXPECT_TRUE(firstName->isReadOnly());
  EXPECT_EQ(firstName->text(), QStringLiteral("Ben"));
  // Typed as 7.5 and read back as 7.50, because the column keeps two decimals.
  Type(form->findChild<QLineEdit *>(QStringLiteral("WorkDailyHoursEdit")), QStringLiteral("7.5"));
  // Set in the list and not through a control, so the save has to gather values from both ways.
  form->CompanyContactSP->FieldByName(u"EmploymentTypeID").SetValue(3);
  Type(form->findChild<QLineEdit *>(QStringLiteral("ContactCountryEdit")), QStringLiteral("Österreich"));
  {
    // Picking one row has to fill suburb, postcode and state together; none of the three is typed
    // in this test.
    auto answer = OnNextModal<TPostCodeSelectDlg>([](TPostCodeSelectDlg &d) {
      d.PostcodeSP->Locate(QStringLiteral("Suburb"), QStringLiteral("Sydney"));
      d.accept();
    });
    form->findChild<QPushButton *>(QStringLiteral("PickContactPostcodeBtn"))->click();
  }
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  // concat_ws leaves out a NULL, so a field that was not stored shortens the string and fails the
  // comparison.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('|', \"WorkDailyHours\", \"EmploymentTypeID\", \"Suburb\", "
                                  "\"PostCode\", \"State\", \"Country\") FROM \"CompanyContact\" "
                                  "WHERE \"CompanyContactID\" = 602")),
            QStringLiteral("7.50|3|Sydney|2000|NSW|Österreich"));
}

TEST_F(CompanyDetailsFrmTest, TaxCodeShowsItsDescriptionAndListsTheCodes) {
  // Two codes, and just 51 is the company's. The other shows that the list offers more than the
  // current value.
  Sql(QStringLiteral("INSERT INTO \"LU_TaxCode\" (\"TaxCodeID\", \"Description\", \"Rate\") VALUES "
                     "(51, 'GST on purchases', 10), (52, 'Free', 0);"
                     "UPDATE \"Company\" SET \"TaxCodeID\" = 51 WHERE \"CompanyID\" = 501"));
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  auto *combo = form->findChild<TLookupComboBox *>(QStringLiteral("CompanyTaxCodeLuCmb"));
  ASSERT_NE(combo, nullptr);
  // The description has to appear and not the stored number 51.
  EXPECT_EQ(combo->currentText(), QStringLiteral("GST on purchases"));
  QStringList offered;
  for (int i = 0; i < combo->count(); ++i)
    offered << combo->itemText(i);
  EXPECT_TRUE(offered.contains(QStringLiteral("Free"))) << offered.join(QLatin1Char('|')).toStdString();
}

// The merged company is gone: the form follows it to the company it went
// into. Merging another company into the one shown keeps the form on it.
struct FormMergeCase {
  const char *label;
  int shown;
  // The company that stays; the next field names the one that is merged into it and goes.
  int master;
  int merged;
  int shownAfter;
};

class CompanyFormMergeTest : public CompanyDetailsFrmTest, public ::testing::WithParamInterface<FormMergeCase> {};

TEST_P(CompanyFormMergeTest, FormShowsTheCompanyThatRemains) {
  const FormMergeCase &c = GetParam();
  TCompanyDetailsFrm *form = OpenOn(c.shown);
  ASSERT_NE(form, nullptr);
  // The merge asks for confirmation, and OK lets it go on. The box is expected as a warning with
  // exactly this text.
  messages.Expect(TMsgDlgType::mtWarning,
                  QStringLiteral("You are about to permanently Merge these records. This is an irreversible action."
                                 "\r\nDo you wish to continue?"),
                  mrOk);
  {
    auto answer = OnNextModal<TMergeDlg>([&c](TMergeDlg &d) {
      d.SetKeys(c.master, c.merged);
      d.TemplateOkBtn->click();
    });
    form->MergeAction->trigger();
  }
  // One of the two is gone in both cases; the next lines show which one the form stands on.
  EXPECT_EQ(Count("Company", "\"CompanyID\" IN (501, 502)"), QStringLiteral("1"));
  EXPECT_EQ(form->PrimaryID, c.shownAfter);
  // The key and the record read are checked apart, since a form could take the new key and still
  // show the old company's fields.
  EXPECT_EQ(form->CompanyDetailsSP->FieldByName(u"CompanyID").AsInteger(), c.shownAfter);
}

// In both cases 502 goes into 501. In the first the form stands on 502 and has to move to 501, in
// the second it stands on 501 and stays.
INSTANTIATE_TEST_SUITE_P(
    Merges, CompanyFormMergeTest,
    ::testing::Values(FormMergeCase{"ShownCompanyMergedIntoAnother", 502, 501, 502, 501},
                      FormMergeCase{"AnotherMergedIntoTheShownOne", 501, 501, 502, 501}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(CompanyDetailsFrmTest, ContactListShowsOnlyAvailableContactsAndChoosesThroughTheFilter) {
  // Read first (by last name), and not shown.
  Sql(QStringLiteral("UPDATE \"CompanyContact\" SET \"ContactStatusID\" = 2, \"LastName\" = 'Aberg' "
                     "WHERE \"CompanyContactID\" = 601"));
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  // The tab counts the contacts the list shows, before it is read and after.
  const auto caption = [form] {
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->ContactsTS));
  };
  EXPECT_FALSE(form->CompanyContactSP->Active());
  // Two contacts are stored but 601 is no longer available, so the count made before the list is
  // read has to apply the same filter as the list.
  EXPECT_EQ(caption(), QStringLiteral("Contacts (1)"));
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  // The details are of the contact listed, not of the first one read.
  EXPECT_EQ(form->CompanyContactSP->FieldByName(u"CompanyContactID").AsInteger(), 602);
  EXPECT_EQ(form->FirstNameEdit->text(), QStringLiteral("Ben"));
  // The dataset holds both contacts; the filter is on the grid's side. The caption therefore
  // counts 1 while the record count is 2.
  EXPECT_EQ(form->CompanyContactSP->RecordCount(), 2);
  EXPECT_EQ(caption(), QStringLiteral("Contacts (1)"));
  QAbstractItemModel *rows = form->ContactGrid->model();
  ASSERT_EQ(rows->rowCount(), 1);
  // Column 0 carries the contact's key.
  EXPECT_EQ(rows->index(0, 0).data().toString(), QStringLiteral("602"));

  // Choosing the one row shown chooses its contact, not the first one.
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("CompanyContactID"), 601));
  // Row 0 of the grid is the second record of the dataset here. Taken as a record number without
  // translation, it would leave the cursor on the hidden contact 601.
  form->ContactGrid->setCurrentIndex(rows->index(0, 1));
  EXPECT_EQ(form->CompanyContactSP->FieldByName(u"CompanyContactID").AsInteger(), 602);

  // A contact that leaves leaves the list, one that comes back returns.
  Edit(*form);
  form->CompanyContactSP->Edit();
  // The value is set but not posted, and the grid and the caption have to follow at once.
  form->CompanyContactSP->FieldByName(u"ContactStatusID").SetValue(3);
  EXPECT_EQ(rows->rowCount(), 0);
  EXPECT_EQ(caption(), QStringLiteral("Contacts (0)"));
  form->CompanyContactSP->FieldByName(u"ContactStatusID").SetValue(1);
  EXPECT_EQ(rows->rowCount(), 1);
  EXPECT_EQ(caption(), QStringLiteral("Contacts (1)"));
}

// Contact rows: black text on green for an available contact, on red for
// any other status, the current row bold.
struct ContactColourCase {
  const char *label;
  int status;          // of contact 602; the cursor stays on 601
  int contact;         // the row looked at
  QColor background;   // before lightening
  bool bold;
};

class ContactColourTest : public CompanyDetailsFrmTest, public ::testing::WithParamInterface<ContactColourCase> {};

TEST_P(ContactColourTest, AvailableGreenOthersRedCurrentBold) {
  const ContactColourCase &c = GetParam();
  // A parameter travels as text, so the number is turned into its digits first.
  Sql(QStringLiteral("UPDATE \"CompanyContact\" SET \"ContactStatusID\" = $1 WHERE \"CompanyContactID\" = 602"),
      {SqlParam::Text(QByteArray::number(c.status))});
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("CompanyContactID"), c.contact));
  // The row is noted while the cursor is on the contact looked at, and then the cursor goes to
  // 601. Rows count from 0 and record numbers from 1.
  const int row = form->CompanyContactSP->RecNo() - 1;
  ASSERT_TRUE(form->CompanyContactSP->Locate(QStringLiteral("CompanyContactID"), 601));
  auto *colours = dynamic_cast<TRowColours *>(form->ContactGrid->itemDelegate());
  ASSERT_NE(colours, nullptr);
  // The grid's rule, asked of every contact row, shown in the grid or not.
  TDataSetModel everyRow(form->CompanyContactSP);
  // A model without the grid's filter, because a contact that is not available has no row in the
  // grid and its red could not be asked for there.
  const QStyleOptionViewItem ruled = colours->Style(everyRow.index(row, 1));
  EXPECT_EQ(ruled.backgroundBrush.color(), form->LightenColor(c.background));
  EXPECT_EQ(ruled.palette.color(QPalette::Text), QColor(Qt::black));

  // A contact the list shows is painted so in every column; one that left
  // is not shown.
  auto *model = qobject_cast<TDataSetModel *>(form->ContactGrid->model());
  ASSERT_NE(model, nullptr);
  // A negative row means that the filter leaves the contact out. That must be so exactly when its
  // status is not the available one, and there is nothing more to look at then.
  const int shown = model->RowOf(row);
  ASSERT_EQ(shown >= 0, c.status == TCompanyDetailsFrm::AvailableContactStatus);
  if (shown < 0)
    return;
  // Column by column, as a cell with a delegate or colour of its own could differ from the rest of
  // its row.
  for (int column = 0; column < model->columnCount(); ++column) {
    const QStyleOptionViewItem style = colours->Style(model->index(shown, column));
    EXPECT_EQ(style.backgroundBrush.color(), form->LightenColor(c.background)) << column;
    EXPECT_EQ(style.palette.color(QPalette::Text), QColor(Qt::black)) << column;
    EXPECT_EQ(style.font.bold(), c.bold) << column;
  }
}

// Statuses 2 and 3 are both red, so red means anything but available. Contacts 601 and 602 are
// both green in the first two cases, and only the current one, 601, is bold.
INSTANTIATE_TEST_SUITE_P(Cases, ContactColourTest,
                         ::testing::Values(ContactColourCase{"current_available", 1, 601, QColor(Qt::green), true},
                                           ContactColourCase{"other_available", 1, 602, QColor(Qt::green), false},
                                           ContactColourCase{"left_the_company", 2, 602, QColor(Qt::red), false},
                                           ContactColourCase{"on_leave", 3, 602, QColor(Qt::red), false}),
                         [](const auto &info) { return std::string(info.param.label); });

// A logo of 20 MB: shown, handed whole to the desktop on a double click,
// and kept whole through an edit of the company.
TEST_F(CompanyDetailsFrmTest, LargeLogoIsReadBackWholeAndTheFormStaysUsable) {
  // Noise hardly compresses, which is what makes a JPEG of this size; a plain picture of 3300 by
  // 3300 would come out far too small.
  QImage noise(3300, 3300, QImage::Format_RGB32);
  // A fixed start gives the same picture in each run. The multiplication wraps at 32 bits, as
  // unsigned arithmetic does, and that is part of the generator.
  quint32 seed = 7;
  for (int y = 0; y < noise.height(); ++y) {
    // This format keeps a pixel in 4 bytes, so a line can be written as an array of 32-bit
    // numbers.
    auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
    for (int x = 0; x < noise.width(); ++x)
      line[x] = (seed = seed * 1664525u + 1013904223u);
  }
  QByteArray logo;
  QBuffer buffer(&logo);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(noise.save(&buffer, "JPEG", 100));
  // Guards the test itself: a smaller picture would pass without having tried the size it is
  // about.
  ASSERT_GT(logo.size(), 20 * 1000 * 1000);
  Sql(QStringLiteral("UPDATE \"Company\" SET \"CompanyLogo\" = $1 WHERE \"CompanyID\" = 501"),
      {SqlParam::Binary(logo, 17)});
  // Hex digits in lower case, the form in which the database's md5() answers, so the two can be
  // compared as text further down.
  const QByteArray digest = QCryptographicHash::hash(logo, QCryptographicHash::Md5).toHex();

  QList<QUrl> opened;
  // Takes the place of the desktop: the address is recorded, nothing is launched, and the caller
  // is told that it worked.
  dm->OpenUrl = [&](const QUrl &url) {
    opened << url;
    return true;
  };
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  // The logo is shown at its full size, not as a reduced copy.
  EXPECT_EQ(form->CompanyLogo->pixmap().size(), QSize(3300, 3300));
  // A file left from before is replaced.
  const QString path = dm->GetTempFolder() + QStringLiteral("Company_501.jpg");
  {
    // Shorter than the logo and different from it, so a file left in place would fail the digest
    // below.
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("an older logo");
  }
  QTest::mouseDClick(form->CompanyLogo, Qt::LeftButton);
  ASSERT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compares the whole content through its digest, so a file cut short or encoded anew would be
  // noticed.
  EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex(), digest);

  Edit(*form);
  // Only the name is changed. The save must not write the logo back shortened, emptied or
  // compressed a second time.
  Type(form->findChild<QLineEdit *>(QStringLiteral("CompanyNameEdit")), QStringLiteral("Zoë's Bistro"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  // The digest is worked out in the database, which saves reading the 20 MB back.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"CompanyName\" || '|' || md5(\"CompanyLogo\") FROM \"Company\" "
                                  "WHERE \"CompanyID\" = 501")),
            QStringLiteral("Zoë's Bistro|") + QString::fromLatin1(digest));
  // The function set above refers to a list that is local to this test, so it is removed before
  // that list goes.
  dm->OpenUrl = nullptr;
}

TEST_F(CompanyDetailsFrmTest, LogoChosenFromALargePictureIsStoredAsJpegWithinTheImageOptions) {
  // The limits are unequal, so a result that ignored one of them can be told from the right one.
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"ImageWidth\" = 640, \"ImageHeight\" = 480"));
  QTemporaryDir folder;
  const QString picture = folder.filePath(QStringLiteral("Logo groß.bmp"));
  // 3 bytes a pixel without compression: 2600 x 2600 x 3 is 20,280,000 bytes, just over the
  // 20,000,000 asserted below.
  QImage large(2600, 2600, QImage::Format_RGB888);
  large.fill(QColor(200, 30, 40));
  ASSERT_TRUE(large.save(picture, "BMP"));
  ASSERT_GT(QFileInfo(picture).size(), 20 * 1000 * 1000);
  // The dialog opens where the program stands: in the picture's folder, so
  // that it never lists (and sniffs the contents of) a folder of the machine.
  const QString before = QDir::currentPath();
  QDir::setCurrent(folder.path());
  // Puts the folder back on every way out, including an ASSERT that leaves the test early; the
  // current folder belongs to the whole program and would carry over to later tests.
  const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
  TCompanyDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  {
    // The full path is selected and the dialog's own button pressed, so the choice goes the way a
    // user's would.
    auto answer = OnNextModal<QFileDialog>([&](QFileDialog &box) {
      box.setDirectory(folder.path());
      box.selectFile(picture);
      PressFileDialogButton(box);
    });
    form->ChangeCompanyLogoAction->trigger();
  }
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  // Read as hex digits, since Scalar() answers with text, and turned back into bytes here.
  const QByteArray stored = QByteArray::fromHex(
      Scalar(QStringLiteral("SELECT encode(\"CompanyLogo\", 'hex') FROM \"Company\" WHERE \"CompanyID\" = 501"))
          .toLatin1());
  QImage logo;
  // The format is named, so a logo stored as the bitmap it came from would not load.
  ASSERT_TRUE(logo.loadFromData(stored, "JPEG"));
  // The square is fitted into 640 x 480 with its proportions kept: 480 / 2600 is the smaller of
  // the two factors, so both sides become 480.
  EXPECT_EQ(logo.size(), QSize(480, 480));
  // The form shows the reduced logo as well, not the picture first chosen.
  EXPECT_EQ(form->CompanyLogo->pixmap().size(), QSize(480, 480));
}

} // namespace
