// What the settings and program options do to the fields of the company and
// site forms: picture masks, upper case, fields an option must allow, labels
// they rename; the copy buttons; the debtor's site and tax codes; the
// site's transmission and the site remembered after a cancelled new one.

#include "AddressFields.h"
#include "ChildList.h"
#include "CompanyTenantsPage.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DlgSelectDocument.h"
#include "../core/ModalDriver.h"
#include "FrmCompanyDetails.h"
#include "FieldBindings.h"
#include "FrmSiteDetails.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "PictureMask.h"
#include "RecordFormFixture.h"
#include "SQLini.h"
#include "SubsystemHooks.h"

#include "ADODataSet.h"
#include "DataSetModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

namespace {

// Company 503 is the one most tests open, and it has no entity on purpose. Sites 801 and 803
// belong to entity E1 through company 501, and 802 to E2 through 502; 803 is inactive. The
// entities may already be in the database, hence the ON CONFLICT clause.
const char *const kRulesData = R"SQL(
INSERT INTO "LU_Entity" ("EntityID", "EntityDesc") VALUES ('E1', 'First'), ('E2', 'Second') ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName", "EntityID") VALUES
  (501, 'Harbour Owners', 'E1'), (502, 'Quay Owners', 'E2'), (503, 'Cafe', NULL);
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (5001, 503, 1);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "ContactStatusID",
                              "PhoneNo", "MobileNo", "EmailAddress") VALUES
  (601, 503, 'Ada', 'Kerr', 1, '(02) 9876-5432', '0412 345 678', 'ada@cafe.example');
INSERT INTO "CompanyAddress" ("CompanyAddressID", "CompanyID", "AddressDesc", "PhoneNo", "EmailAddress") VALUES
  (701, 503, 'Shop', '(02) 9000-0001', 'shop@cafe.example');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (801, 'Mall', 501), (802, 'Wharf', 502),
  (803, 'Old Mall', 501);
UPDATE "Site" SET "InActive" = true WHERE "SiteID" = 803;
)SQL";

// Adds a settings module of its own to the logged-in form fixture. Tests set options and settings
// first and open the form afterwards, so that it opens with the values under test.
class FieldRulesTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kRulesData));
    RegisterCompanyForms();
    RegisterSiteForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
    settings = std::make_unique<TSettingDM>();
    // The global points to the fixture's own object, so what a test stores through the member is
    // what the forms find.
    SettingDM = settings.get();
  }
  void TearDown() override {
    // The runner set by the transmission test refers to that test's local variables, so it must
    // not stay set once the test is over.
    SubsystemHooks::SetTransmissionRunner(nullptr);
    // Cleared before the object is destroyed, so that the global does not point to freed memory
    // while the base class cleans up.
    SettingDM = nullptr;
    settings.reset();
    UnregisterFormClass(QStringLiteral("TCompanyDetailsFrm"));
    UnregisterFormClass(QStringLiteral("TSiteDetailsFrm"));
    RecordFormTest::TearDown();
  }
  TCompanyDetailsFrm *OpenCompany(int id) { return Open<TCompanyDetailsFrm>(QStringLiteral("TCompanyDetailsFrm"), id); }
  TSiteDetailsFrm *OpenSite(int id) { return Open<TSiteDetailsFrm>(QStringLiteral("TSiteDetailsFrm"), id); }
  static QString MaskOf(const QLineEdit *editor) {
    const auto *validator = qobject_cast<const TPictureMaskValidator *>(editor->validator());
    return validator ? validator->Mask().Mask() : QStringLiteral("<none>");
  }
  // The messages shown so far, added to assertions on the form's state so that a failure tells why
  // an edit or a save was refused.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }

  std::unique_ptr<TSettingDM> settings;
};

struct MaskedField {
  const char *editor;
  const char *mask;
};

TEST_F(FieldRulesTest, EveryEditorThatNamesAMaskTypesToIt) {
  // All six masks differ, so an editor that picked up another's mask would fail. Setting 47 is
  // expected in two editors, the ACN and the other company number.
  settings->SetStringSetting(40, QStringLiteral("(##) ####-####"));
  settings->SetStringSetting(41, QStringLiteral("#### ### ###"));
  settings->SetStringSetting(46, QStringLiteral("## ### ### ###"));
  settings->SetStringSetting(47, QStringLiteral("### ### ###"));
  SetOption(QStringLiteral("CreditorMask"), QStringLiteral("&&&###"));
  SetOption(QStringLiteral("DebtorMask"), QStringLiteral("&&###"));
  TCompanyDetailsFrm *form = OpenCompany(503);
  ASSERT_NE(form, nullptr);
  for (const MaskedField &m : {MaskedField{"ContactPhoneNoEdit", "(##) ####-####"},
                               MaskedField{"AddressPhoneNoEdit", "(##) ####-####"},
                               MaskedField{"ContactMobileNoEdit", "#### ### ###"},
                               MaskedField{"ABNEdit", "## ### ### ###"}, MaskedField{"ACNEdit", "### ### ###"},
                               MaskedField{"OtherCompanyNumberEdit", "### ### ###"},
                               MaskedField{"CreditorCodeEdit", "&&&###"}}) {
    const auto *editor = form->findChild<QLineEdit *>(QString::fromLatin1(m.editor));
    ASSERT_NE(editor, nullptr) << m.editor;
    EXPECT_EQ(MaskOf(editor), QString::fromLatin1(m.mask)) << m.editor;
  }
  // The debtor grid's code column.
  auto *model = qobject_cast<TDataSetModel *>(form->TenantsPage->TenantGrid->model());
  ASSERT_NE(model, nullptr);
  // A grid column has no editor until a cell is edited, so the mask is read from the column's
  // declaration. The column number is checked first, as a missing column has none to look up.
  const int debtor = model->ColumnOf(QStringLiteral("DebtorID"));
  ASSERT_GE(debtor, 0);
  ASSERT_NE(model->DeclOf(debtor), nullptr);
  EXPECT_EQ(model->DeclOf(debtor)->PictureMask, QStringLiteral("&&###"));
  // What the contact's phone takes, typed on the form.
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  auto *phone = form->findChild<QLineEdit *>(QStringLiteral("ContactPhoneNoEdit"));
  phone->setFocus();
  // With the old number selected, the typed digits replace it instead of being added to it.
  phone->selectAll();
  QTest::keyClicks(phone, QStringLiteral("0311112222"));
  // Only digits are typed and the mask puts in the rest: 0311112222 becomes (03) 1111-2222.
  EXPECT_EQ(phone->text(), QStringLiteral("(03) 1111-2222"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // The brackets, space and dash are part of what is saved, not only of what the editor shows.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PhoneNo\" FROM \"CompanyContact\" WHERE \"CompanyContactID\" = 601")),
            QStringLiteral("(03) 1111-2222"));
}

// An option, the editor it guards and the field behind that editor. The editor is only looked up;
// whether it can be written to is asked of the field's binding.
struct LockCase {
  const char *label;
  const char *option;
  const char *editor;
  const char *field;
};

class FieldLockTest : public FieldRulesTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(FieldLockTest, AnEditorAnOptionGuardsIsReadOnlyUntilTheOptionIsOn) {
  const LockCase &c = GetParam();
  // The form is opened anew for each value, so the test does not depend on an open form following
  // a changed option.
  for (const bool allowed : {false, true}) {
    SetOption(QString::fromLatin1(c.option), allowed ? QStringLiteral("true") : QStringLiteral("false"));
    TCompanyDetailsFrm *form = OpenCompany(503);
    ASSERT_NE(form, nullptr);
    // In edit state the form itself no longer holds the field back, so what remains read-only is
    // so because of the option.
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
    ASSERT_NE(form->findChild<QWidget *>(QString::fromLatin1(c.editor)), nullptr);
    const TFieldBinding *binding = form->Fields->Find(QString::fromLatin1(c.field));
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->ReadOnly(), !allowed) << c.option << "=" << allowed;
    // Writable is checked beside ReadOnly: with the option on and the form in edit, the field must
    // really accept a value.
    EXPECT_EQ(binding->Writable(), allowed) << c.option << "=" << allowed;
    // Each pass ends with its edit cancelled and its form closed, so the second does not start
    // beside a form still in edit.
    Cancel(*form);
    form->close();
  }
}

INSTANTIATE_TEST_SUITE_P(Options, FieldLockTest,
                         ::testing::Values(LockCase{"CreditorCode", "EditCreditorID", "CreditorCodeEdit", "VendorID"},
                                           LockCase{"EntityCode", "EditEntityID", "EntityCodeEdit", "EntityID"},
                                           LockCase{"Database", "EditDatabase", "DatabaseLuCmb", "DatabaseID"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(FieldRulesTest, CodesAreTypedInUpperCase) {
  // Both codes are read-only unless their options are on, so the options are set first or the
  // typed keys would have no effect.
  SetOption(QStringLiteral("EditCreditorID"), QStringLiteral("true"));
  SetOption(QStringLiteral("EditEntityID"), QStringLiteral("true"));
  TCompanyDetailsFrm *form = OpenCompany(503);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  for (const char *name : {"CreditorCodeEdit", "EntityCodeEdit"}) {
    auto *editor = form->findChild<QLineEdit *>(QString::fromLatin1(name));
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->selectAll();
    // Typed in lower case over the selected text; the editor must show capitals at once, before
    // anything is saved.
    QTest::keyClicks(editor, QStringLiteral("e1"));
    EXPECT_EQ(editor->text(), QStringLiteral("E1")) << name;
  }
  Cancel(*form);
}

TEST_F(FieldRulesTest, OptionsRenameTheOtherNameNumberAndState) {
  SetOption(QStringLiteral("OtherCompanyNameLabel"), QStringLiteral("Trading Name"));
  SetOption(QStringLiteral("OtherCompanyNumberLabel"), QStringLiteral("Licence Nº"));
  SetOption(QStringLiteral("StateLabel"), QStringLiteral("Province"));
  TCompanyDetailsFrm *company = OpenCompany(503);
  ASSERT_NE(company, nullptr);
  TSiteDetailsFrm *site = OpenSite(801);
  ASSERT_NE(site, nullptr);
  // Finds a label through the editor it is the buddy of, so the test does not need the label's own
  // name. Without such a label the result is empty and the comparison fails.
  const auto labelOf = [](QWidget *form, const char *editor) {
    for (const QLabel *label : form->findChildren<QLabel *>())
      if (label->buddy() && label->buddy()->objectName() == QLatin1String(editor))
        return label->text();
    return QString();
  };
  EXPECT_EQ(labelOf(company, "OtherCompanyNameEdit"), QStringLiteral("Trading Name"));
  EXPECT_EQ(labelOf(company, "OtherCompanyNumberEdit"), QStringLiteral("Licence Nº"));
  EXPECT_EQ(labelOf(company, "StateLuCmb"), QStringLiteral("Province"));
  // One option renames the state on both forms, so both are checked.
  EXPECT_EQ(labelOf(site, "StateLuCmb"), QStringLiteral("Province"));
}

TEST_F(FieldRulesTest, CopyButtonsPutTheContactsAndAddresssTextsOnTheClipboard) {
  TCompanyDetailsFrm *form = OpenCompany(503);
  ASSERT_NE(form, nullptr);
  // Both pages are brought to the front first, so that the contact and the address have been read
  // before their texts are copied.
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  form->DetailsPageControl->setCurrentWidget(form->AddressesTS);
  struct Copy {
    const char *action;
    const char *text;
  };
  // The contact's and the address's phone numbers and e-mail addresses all differ, so an action
  // that copied from the wrong record would be noticed.
  for (const Copy &c : {Copy{"CopyContactPhoneAction", "(02) 9876-5432"}, Copy{"CopyContactMobileAction", "0412 345 678"},
                        Copy{"CopyContactEmailAction", "ada@cafe.example"},
                        Copy{"CopyAddressPhoneAction", "(02) 9000-0001"},
                        Copy{"CopyAddressEmailAction", "shop@cafe.example"}}) {
    auto *action = form->findChild<QAction *>(QString::fromLatin1(c.action));
    ASSERT_NE(action, nullptr) << c.action;
    EXPECT_EQ(action->toolTip(), QStringLiteral("Copy"));
    // Emptied before each action, so that a text left by the previous copy cannot pass for this
    // one's.
    QApplication::clipboard()->clear();
    action->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(c.text)) << c.action;
  }
}

TEST_F(FieldRulesTest, ADebtorsSiteIsOneOfItsEntitysOnTheFormAndOnTheServer) {
  TCompanyDetailsFrm *form = OpenCompany(503);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->TenantsPage->TenantTS);
  // Without an entity of the company's own no site is chosen.
  Edit(*form);
  form->TenantsPage->Tenants->NewAction->trigger();
  TDataSet &tenant = *form->TenantsPage->CompanyTenantSP;
  // Company 503 has no entity, so the new debtor row has none to choose sites by, and its site
  // cannot be changed.
  EXPECT_TRUE(tenant.FieldByName(u"SiteID").ReadOnly);
  Cancel(*form);
  // The entity is written straight to the database, so the form has to load the company again
  // before a new debtor can take it up.
  Sql(QStringLiteral("UPDATE \"Company\" SET \"EntityID\" = 'E2' WHERE \"CompanyID\" = 503"));
  form->SetPrimaryID(503);
  Edit(*form);
  form->TenantsPage->Tenants->NewAction->trigger();
  EXPECT_FALSE(tenant.FieldByName(u"SiteID").ReadOnly);
  // The row is given E1 although the company has E2. The sites offered must follow the row's own
  // entity, so 802, which belongs to E2, is left out.
  tenant.FieldByName(u"EntityID").SetValue(QStringLiteral("E1"));
  // Offered: the entity's sites only (the inactive one is hidden while the
  // list is dropped down).
  TDataSet &offered = *form->TenantsPage->SiteByEntitySP;
  QStringList names;
  // The rows are read from the list itself and not from the drop-down, which is why the inactive
  // site 803 appears among the names.
  for (int row = 0; row < offered.RecordCount(); ++row)
    names << offered.ValueAt(row, offered.FieldByName(u"SiteName").Index()).toString();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Mall"), QStringLiteral("Old Mall")}));
  Cancel(*form);

  // Written past the list, the server refuses it.
  const auto insert = [&](const char *entity, int site) {
    // Returns an empty text when the row went in and the server's message when it was refused, so
    // both outcomes can be compared as strings.
    try {
      // The ID is worked out in the statement as the highest so far plus one, or 1 in an empty
      // table.
      Sql(QStringLiteral("INSERT INTO \"CompanyTenant\" (\"CompanyTenantID\", \"CompanyID\", \"EntityID\", \"SiteID\") "
                         "VALUES ((SELECT coalesce(max(\"CompanyTenantID\"), 0) + 1 FROM \"CompanyTenant\"), 503, $1, $2)"),
          {SqlParam::Text(QByteArray(entity)), SqlParam::Text(QByteArray::number(site))});
      return QString();
    } catch (const std::exception &e) {
      return QString::fromUtf8(e.what());
    }
  };
  // Site 801 belongs to a company of E1 and is accepted for that entity; 802 belongs to one of E2,
  // so the same entity with that site is refused.
  EXPECT_EQ(insert("E1", 801), QString());
  EXPECT_TRUE(insert("E1", 802).contains(QStringLiteral("The site of a debtor must be a site of its entity.")));
}

// A value of the accounting package option and whether saving a site must then be transmitted. A
// null package stands for an option without a value.
struct TransmissionCase {
  const char *label;
  const char *package;
  bool sent;
};

class SiteTransmissionTest : public FieldRulesTest, public ::testing::WithParamInterface<TransmissionCase> {};

TEST_P(SiteTransmissionTest, GreatPlainsIsSentTheSiteOnceItIsSaved) {
  const TransmissionCase &c = GetParam();
  SetOption(QStringLiteral("AccountingPackage"), c.package ? QString::fromLatin1(c.package) : QString());
  std::vector<std::pair<int, int>> sent;
  QString committedName;
  // The runner takes the place of the real transmission and notes each call. It is set before the
  // form opens, and TearDown takes it away again.
  SubsystemHooks::SetTransmissionRunner([&](QWidget *, const QString &caption, int operation, int key) {
    EXPECT_EQ(caption, QStringLiteral("Site Details"));
    sent.emplace_back(operation, key);
    // Sent after the commit: another connection reads the saved site.
    committedName = Scalar(QStringLiteral("SELECT \"SiteName\" FROM \"Site\" WHERE \"SiteID\" = 801"));
    return true;
  });
  TSiteDetailsFrm *form = OpenSite(801);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // As an editor does on the first key typed.
  form->MainDataSet->Edit();
  form->MainDataSet->FieldByName(u"SiteName").SetValue(QStringLiteral("Summit Mall"));
  Save(*form);
  // The save has to succeed in every case. Otherwise the packages that send nothing would pass
  // merely because nothing was saved.
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  if (c.sent) {
    // Exactly one call is expected, operation 0 for site 801, so a site sent twice would fail as
    // well.
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{0, 801}}));
    EXPECT_EQ(committedName, QStringLiteral("Summit Mall"));
  } else {
    EXPECT_TRUE(sent.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Packages, SiteTransmissionTest,
                         ::testing::Values(TransmissionCase{"GreatPlains", "1", true},
                                           TransmissionCase{"Accpac", "2", false},
                                           TransmissionCase{"Xero", "6", false},
                                           TransmissionCase{"None", nullptr, false}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(FieldRulesTest, ACancelledNewSiteWithoutResultsIsRememberedAsNone) {
  TSiteDetailsFrm *form = OpenSite(801);
  ASSERT_NE(form, nullptr);
  // Opening the site has already stored its ID, so the -1 at the end must have been written after
  // this point.
  EXPECT_EQ(MainDM->IniFile->ReadInteger(QStringLiteral("Site Details"), QStringLiteral("LastID"), false, 0), 801);
  // Opened on a site, the form lists it; without results, as when the
  // search lists no row for it.
  form->sa_SearchResults_DS->Close();
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  Cancel(*form);
  // With no result to go back to, the cancelled form is on no site. The same -1 is stored as the
  // last ID, so 801 is not remembered.
  EXPECT_EQ(form->PrimaryID, -1);
  EXPECT_EQ(MainDM->IniFile->ReadInteger(QStringLiteral("Site Details"), QStringLiteral("LastID"), false, 0), -1);
}

TEST_F(FieldRulesTest, AddressDropDownsOfferWhatFitsTheOtherTwoFields) {
  // Postcode 2000 has two suburbs and Sydney has two postcodes, so narrowing can be seen in both
  // directions. NSW stands in three rows but must be offered once.
  Sql(QStringLiteral("INSERT INTO \"Postcode\" (\"Postcode\", \"Suburb\", \"State\") VALUES "
                     "('2000', 'Sydney', 'NSW'), ('2000', 'The Rocks', 'NSW'), ('2001', 'Sydney', 'NSW'), "
                     "('3000', 'Melbourne', 'VIC'), ('0800', 'Darwin', 'NT')"));
  TCompanyDetailsFrm *form = OpenCompany(503);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->AddressesTS);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  auto *suburb = form->findChild<TAddressCombo *>(QStringLiteral("SuburbLuCmb"));
  auto *postcode = form->findChild<TAddressCombo *>(QStringLiteral("PostcodeLuCmb"));
  auto *state = form->findChild<TAddressCombo *>(QStringLiteral("StateLuCmb"));
  ASSERT_TRUE(suburb && postcode && state);
  // The items are read while the list is dropped down, because what is offered depends on the
  // other two fields at that moment.
  const auto offered = [](TAddressCombo *combo) {
    combo->showPopup();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
      items << combo->itemText(i);
    combo->hidePopup();
    return items;
  };
  // Nothing typed yet: every value.
  EXPECT_EQ(offered(state), (QStringList{QStringLiteral("NSW"), QStringLiteral("NT"), QStringLiteral("VIC")}));
  // A chosen postcode narrows the suburbs and the states.
  postcode->showPopup();
  const int at = postcode->findText(QStringLiteral("2000"));
  ASSERT_GE(at, 0);
  postcode->setCurrentIndex(at);
  // Setting the index from code does not make a Qt combo box send textActivated, which is kept for
  // a user's choice, so the test sends it to act as the user.
  Q_EMIT postcode->textActivated(QStringLiteral("2000"));
  postcode->hidePopup();
  // The choice must have reached the record, since the other two lists are narrowed by its value.
  EXPECT_EQ(form->CompanyAddressSP->FieldByName(u"PostCode").AsString(), QStringLiteral("2000"));
  // Of the five rows, two have postcode 2000, Sydney and The Rocks, and both are in NSW.
  EXPECT_EQ(offered(suburb), (QStringList{QStringLiteral("Sydney"), QStringLiteral("The Rocks")}));
  EXPECT_EQ(offered(state), QStringList{QStringLiteral("NSW")});
  // A typed suburb narrows the postcodes; the text stays the field's.
  form->CompanyAddressSP->FieldByName(u"PostCode").Clear();
  form->CompanyAddressSP->FieldByName(u"Suburb").SetValue(QStringLiteral("Sydney"));
  // Sydney stands in the rows of 2000 and 2001, so those two are left and 3000 and 0800 drop out.
  EXPECT_EQ(offered(postcode), (QStringList{QStringLiteral("2000"), QStringLiteral("2001")}));
  EXPECT_EQ(suburb->currentText(), QStringLiteral("Sydney"));
  Cancel(*form);
}

TEST_F(FieldRulesTest, AContactsWorkTypeIsOneOfItsCompanys) {
  // Two work types exist but the company has only the second, so a list that was not limited to
  // the company would show both.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_WorkType" ("WorkTypeID", "WorkTypeDesc") VALUES (901, 'Electrical'), (902, 'Plumbing');
INSERT INTO "CompanyWorkType" ("CompanyWorkTypeID", "CompanyID", "WorkTypeID") VALUES (9001, 503, 902);
)SQL"));
  TCompanyDetailsFrm *form = OpenCompany(503);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  TDataSet &list = *form->CompanyWorkTypeListSP;
  QStringList shown;
  for (int row = 0; row < list.RecordCount(); ++row)
    shown << list.ValueAt(row, list.FieldByName(u"WorkTypeDesc").Index()).toString();
  EXPECT_EQ(shown, QStringList{QStringLiteral("Plumbing")});
}

// A company's tax code is what it charges the owner (an expense); a debtor's
// what the owner charges it (revenue). Hidden and inactive codes are never
// offered.
TEST_F(FieldRulesTest, TaxCodesOfferedAreTheCompanysExpenseAndTheDebtorsRevenueCodes) {
  // 951 is for expenses only, 952 for revenue only and 953 for both. 954 and 955 are marked for
  // both as well, so only being hidden or inactive can keep them out. The company must be offered
  // 951 and 953, the debtor 952 and 953.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Expense", "Revenue", "Visible", "InActive") VALUES
  (951, 'GST on purchases', true, false, true, false), (952, 'GST on sales', false, true, true, false),
  (953, 'GST free', true, true, true, false), (954, 'Hidden', true, true, false, false),
  (955, 'Retired', true, true, true, true);
)SQL"));
  TCompanyDetailsFrm *form = OpenCompany(503);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->ListTaxCodeSP, nullptr);
  const auto offered = [&](TLookupComboBox *combo) {
    combo->showPopup();
    // What the drop-down shows; the list itself keeps every code.
    const QAbstractItemModel *shown = combo->view()->model();
    QStringList names;
    for (int row = 0; row < shown->rowCount(); ++row)
      names << shown->index(row, 0).data().toString();
    combo->hidePopup();
    QApplication::processEvents();
    // Sorted so that the comparison is about which codes are offered and not about the order of
    // the drop-down.
    names.sort();
    return names;
  };
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  auto *company = form->findChild<TLookupComboBox *>(QStringLiteral("CompanyTaxCodeLuCmb"));
  ASSERT_NE(company, nullptr);
  EXPECT_EQ(offered(company), (QStringList{QStringLiteral("GST free"), QStringLiteral("GST on purchases")}));

  form->DetailsPageControl->setCurrentWidget(form->TenantsPage->TenantTS);
  // The debtor's code is edited in the grid, so there has to be a debtor row first; the new one
  // becomes the grid's current row.
  form->TenantsPage->Tenants->NewAction->trigger();
  QTableView *grid = form->TenantsPage->TenantGrid;
  auto *model = qobject_cast<TDataSetModel *>(grid->model());
  ASSERT_NE(model, nullptr);
  // The cell in the current row under the tax code column. The index is invalid if either is
  // missing, which is checked before editing starts.
  const QModelIndex cell = model->index(grid->currentIndex().row(), model->ColumnOf(QStringLiteral("TaxCodeID")));
  ASSERT_TRUE(cell.isValid());
  grid->setCurrentIndex(cell);
  grid->edit(cell);
  // The grid creates its combo box only while a cell is being edited, so it can be found only
  // after edit has been called.
  auto *debtor = grid->findChild<TLookupComboBox *>(QStringLiteral("TaxCodeIDLuCmb"));
  ASSERT_NE(debtor, nullptr);
  EXPECT_EQ(offered(debtor), (QStringList{QStringLiteral("GST free"), QStringLiteral("GST on sales")}));
  Cancel(*form);
}

TEST_F(FieldRulesTest, TheContactsPictureIsOneDocumentChosenWithThePicker) {
  Sql(QStringLiteral("INSERT INTO \"Document\" (\"DocumentID\", \"DocumentName\") VALUES (761, 'Ada.jpg')"));
  TCompanyDetailsFrm *form = OpenCompany(503);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->ContactsTS);
  EXPECT_EQ(form->ContactPictureBtnEdit->text(), QString());
  // The name cannot be typed; the picture is chosen through the action alone.
  EXPECT_TRUE(form->ContactPictureBtnEdit->isReadOnly());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  bool single = false;
  // Set up before the action is triggered, because the modal picker keeps the action from
  // returning until it is closed. Whether it allows one document only is noted while the dialog
  // still exists.
  auto picker = OnNextModal<TSelectDocumentDlg>([&](TSelectDocumentDlg &dialog) {
    single = dialog.DocumentTV->selectionMode() == QAbstractItemView::SingleSelection;
    // The choice is put straight into the dialog's result, so the document tree does not have to
    // be clicked.
    dialog.SelectedDocumentIDs = {761};
    dialog.accept();
  });
  picker->start();
  form->findChild<QAction *>(QStringLiteral("ContactPictureAction"))->trigger();
  EXPECT_TRUE(single);
  // The name appears as soon as the document is chosen, before the contact is saved.
  EXPECT_EQ(form->ContactPictureBtnEdit->text(), QStringLiteral("Ada.jpg"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The contact keeps the document's ID and not its name.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PictureDocumentID\" FROM \"CompanyContact\" WHERE \"CompanyContactID\" = 601")),
            QStringLiteral("761"));
  // Loading the company again shows that the name is found from the saved ID and was not just left
  // in the editor.
  form->SetPrimaryID(503);
  EXPECT_EQ(form->ContactPictureBtnEdit->text(), QStringLiteral("Ada.jpg"));
}

} // namespace
