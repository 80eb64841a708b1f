// The asset register on a real server: a new asset and its Cancel, the edit
// lock, the asset type before a site, the place filled from a site with
// one building, level and room, the depreciation rates and the two
// depreciation messages, Copy, a parent loop, the child-asset tree, the
// attributes page and the links.

#include "AssetRegisterFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "DlgDepreciationScheduleSelect.h"
#include "AttributeInspector.h"
#include "ChildList.h"
#include "DeprRates.h"
#include "FrmAssetDetails.h"
#include "FrmAssetTypeDetails.h"
#include "LookupComboBox.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItem>
#include <QTabWidget>
#include <QTreeView>

namespace {

// --- the rate amounts, without a form -----------------------------------------------------

struct RateCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits or underscores, or the suite does not register.
  const char *label;
  // Percentages and amounts are held as text and parsed with M, so that no binary fraction gets
  // into the expected money values.
  const char *initialPercent;
  std::vector<std::pair<const char *, bool>> rates; // percent, cumulative
  // One expected amount for each entry of rates, in the same order, for the purchase price of 1000
  // that the test passes.
  std::vector<const char *> amounts;
};

// The parse result is dereferenced at once, so this is only for literals known to be valid
// amounts.
TMoney M(const char *text) { return *TMoney::Parse(QString::fromUtf8(text)); }

// A plain rate takes its percentage of the whole price, a cumulative one of what is left of the
// initial value. PlainThenCumulative: 20 % of 1000 is 200, which leaves 800, and 10 % of that is
// 80. CumulativeBelowNothing starts from 0: the plain row still takes 100, the base falls to -100
// and the next row is -10, because the base is not stopped at zero.
const RateCase kRateCases[] = {
    {"TwoCumulative", "100", {{"10", true}, {"10", true}}, {"100", "90"}},
    {"TwoPlain", "100", {{"10", false}, {"10", false}}, {"100", "100"}},
    {"PlainThenCumulative", "100", {{"20", false}, {"10", true}}, {"200", "80"}},
    {"NothingLeftToDepreciate", "0", {{"10", true}, {"10", true}}, {"0", "0"}},
    {"CumulativeBelowNothing", "0", {{"10", false}, {"10", true}}, {"100", "-10"}},
};

class DeprRateAmountsTest : public ::testing::TestWithParam<RateCase> {};

// Runs the calculation alone, with no form, server or login, so a failure here points at the
// arithmetic and not at the datasets that the depreciation tests further down go through.
TEST_P(DeprRateAmountsTest, EachRowLowersTheBaseOfTheNext) {
  std::vector<TDeprRate> rates;
  for (const auto &[percent, cumulative] : GetParam().rates)
    rates.push_back({M(percent), cumulative});
  std::vector<TMoney> expected;
  for (const char *amount : GetParam().amounts)
    expected.push_back(M(amount));
  // Comparing whole vectors also checks that exactly one amount comes back for each rate.
  EXPECT_EQ(DepreciationRateAmounts(M("1000"), M(GetParam().initialPercent), rates, u""), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeprRateAmountsTest, ::testing::ValuesIn(kRateCases),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the form -----------------------------------------------------------------------------

class AssetDetailsFrmTest : public AssetRegisterTest {
protected:
  // The base set-up runs first because the forms and the login build on it. The user has to be
  // alice: the lock tests below expect that name in RecordLockedBy and in the refusal messages.
  void SetUp() override {
    AssetRegisterTest::SetUp();
    RegisterAssetForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  // Undoes SetUp in reverse order, taking the form class away before the base fixture is torn
  // down.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TAssetDetailsFrm"));
    AssetRegisterTest::TearDown();
  }
  TAssetDetailsFrm *OpenOn(qint64 key) { return Open<TAssetDetailsFrm>(QStringLiteral("TAssetDetailsFrm"), key); }
  TAssetDetailsFrm *OpenForSearch() { return Open<TAssetDetailsFrm>(QStringLiteral("TAssetDetailsFrm")); }
  // A null reads as "-", so that a field without a value can be told from one holding an empty
  // string. Tests that expect "-" are therefore checking for null.
  static QString Field(TAssetDetailsFrm &form, const char16_t *name) {
    return form.AssetSP->FieldByName(name).IsNull() ? QStringLiteral("-") : form.AssetSP->FieldByName(name).AsString();
  }
  // A value typed into the asset row, as an editor writes it.
  static void Put(TAssetDetailsFrm &form, const char16_t *name, const QVariant &value) {
    // Edit is called only from browse. After New the row is already being inserted, and after an
    // earlier Put it is already being edited, so several Puts in a row change the same pending
    // row.
    if (form.AssetSP->State() == TDataSetState::dsBrowse)
      form.AssetSP->Edit();
    // Setting the value through the field also runs the form's own rules for it. Several tests
    // depend on that, such as the owner being filled from its contact, and a rule that refuses the
    // value makes this call throw EAbort.
    form.AssetSP->FieldByName(name).SetValue(value);
  }
  // An invalid QVariant stands for null, so the field is emptied and does not become 0 or an empty
  // text.
  static void Drop(TAssetDetailsFrm &form, const char16_t *name) { Put(form, name, QVariant()); }
  // Asks whether the tab is visible in the page control, not whether the page widget is, so the
  // answer does not depend on which page is in front.
  static bool TabShown(TAssetDetailsFrm &form, QWidget *page) {
    return form.DetailsPageControl->isTabVisible(form.DetailsPageControl->indexOf(page));
  }
  static QString TabText(TAssetDetailsFrm &form, QWidget *page) {
    return form.DetailsPageControl->tabText(form.DetailsPageControl->indexOf(page));
  }
  // All messages shown so far on one line, streamed into failing assertions so that an unexpected
  // dialog explains why a form did not reach its state.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Types a value into the fixture type's "Zone" attribute and leaves it in
  // its editor; false when the attribute or its editor is not there.
  static bool TypeZone(TAssetDetailsFrm &form, const QString &value) {
    TAttributeInspector &inspector = *form.AdditionalFieldInsp;
    // 92 is the key of the "Zone" attribute, and the same number ends the editor's object name
    // below. The two have to be changed together.
    QStandardItem *zone = inspector.AttributeItem(92);
    if (!zone)
      return false;
    inspector.setCurrentIndex(zone->index());
    // The editor widget exists only once editing has begun, so it can be looked up only after this
    // call.
    inspector.edit(zone->index());
    auto *editor = inspector.findChild<QLineEdit *>(QStringLiteral("AssetTypeFieldEdit92"));
    if (!editor)
      return false;
    // Only the editor's text changes and nothing commits it. The value is still pending when the
    // caller goes on to Save or Cancel, which is the state those tests need.
    editor->setText(value);
    return true;
  }
};

// A lookup list that cannot be read closes the asset forms with their own
// words.
struct LookupRefusalCase {
  const char *label;
  const char *className;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one the fixture already has.
class AssetLookupRefusalTest : public AssetDetailsFrmTest, public ::testing::WithParamInterface<LookupRefusalCase> {
protected:
  void SetUp() override {
    AssetDetailsFrmTest::SetUp();
    RegisterAssetTypeForms();
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TAssetTypeDetailsFrm"));
    AssetDetailsFrmTest::TearDown();
  }
};

TEST_P(AssetLookupRefusalTest, TheFormSaysItCanNotOpenItsLookups) {
  // Renaming makes the lookup's function impossible to find but keeps its definition, so a second
  // rename is enough to bring it back.
  Sql(QStringLiteral("ALTER FUNCTION \"LU_AssetSystem_All\" RENAME TO \"LU_AssetSystem_All_hidden\""));
  // Announced before the form is opened, because the message comes up while the form is being
  // created.
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Local lookup table can not Open."));
  // Both forms are opened through this shared class, so that one test body can ask either of them
  // whether its creation failed.
  auto *form = Open<TProjectTemplateMaintenanceFrm>(QString::fromLatin1(GetParam().className));
  // The name is put back before the first assertion. A failing ASSERT leaves the test at once and
  // would otherwise leave the function hidden for the tests that follow.
  Sql(QStringLiteral("ALTER FUNCTION \"LU_AssetSystem_All_hidden\" RENAME TO \"LU_AssetSystem_All\""));
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->CreationFailed());
  // Comparing the whole list proves that the message was shown once and that nothing else followed
  // it.
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Local lookup table can not Open.")});
}

INSTANTIATE_TEST_SUITE_P(Forms, AssetLookupRefusalTest,
                         ::testing::Values(LookupRefusalCase{"AssetRegister", "TAssetDetailsFrm"},
                                           LookupRefusalCase{"AssetPolicy", "TAssetTypeDetailsFrm"}),
                         [](const auto &info) { return std::string(info.param.label); });

// Follows an insert from New to Cancel. The key, the defaults and the lock are already in the
// form's row, while a count in the table finds nothing both before and after the Cancel.
TEST_F(AssetDetailsFrmTest, ANewAssetHasItsKeyDefaultsAndLockAndCancelLeavesNoRow) {
  TAssetDetailsFrm *form = OpenForSearch();
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  const int key = form->PrimaryID;
  // The tests here work on the fixture's assets 41 to 43, so a new key has to lie above them.
  EXPECT_GT(key, 43);
  EXPECT_EQ(Field(*form, u"AssetID"), QString::number(key));
  EXPECT_EQ(Field(*form, u"RecordLockedBy"), QStringLiteral("alice"));
  EXPECT_EQ(Field(*form, u"Quantity"), QStringLiteral("1"));
  EXPECT_EQ(Field(*form, u"DeprDV"), QStringLiteral("False"));
  // Posted inside the edit's transaction: nobody else sees it yet.
  EXPECT_EQ(Count("Asset", QStringLiteral("\"AssetID\" = %1").arg(key)), QStringLiteral("0"));
  // Copy is not offered while the form is still inserting. The copy tests below find it enabled on
  // a record that is only being browsed.
  EXPECT_FALSE(form->CopyAssetAction->isEnabled());
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  // -1 means that the form stands on no record. After the Cancel it must not keep the key of a row
  // that was rolled back.
  EXPECT_EQ(form->PrimaryID, -1);
  EXPECT_EQ(Count("Asset", QStringLiteral("\"AssetID\" = %1").arg(key)), QStringLiteral("0"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(AssetDetailsFrmTest, ANewAssetIsSavedWithItsRoomHistory) {
  TAssetDetailsFrm *form = OpenForSearch();
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert);
  const int key = form->PrimaryID;
  Put(*form, u"AssetNo", QStringLiteral("A-NEW"));
  Put(*form, u"AssetName", QStringLiteral("Sprinkler valve"));
  // Only the site is set. Site 21 has a single building, level and room, so the saved row is
  // expected to hold room 21111 although the test never names it.
  Put(*form, u"SiteID", 21);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Reads the stored row in one string: the name, the lock and the room. The "-" in the middle
  // shows that the save also released the lock taken by New.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"AssetName\" || '/' || coalesce(\"RecordLockedBy\", '-') || '/' || "
                                  "\"SiteBuildingLevelRoomID\" FROM \"Asset\" WHERE \"AssetID\" = %1")
                       .arg(key)),
            QStringLiteral("Sprinkler valve/-/21111"));
  EXPECT_EQ(Count("AssetRoomHistory", QStringLiteral("\"AssetID\" = %1").arg(key)), QStringLiteral("1"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Asset - Sprinkler valve"));
}

struct LockCase {
  const char *label;
  const char *holder;
};

class AssetLockTest : public AssetDetailsFrmTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(AssetLockTest, ALockedAssetIsNotEdited) {
  // A lock left behind is refused whoever left it, the user included.
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"RecordLockedBy\" = $1 WHERE \"AssetID\" = 41"),
      {Text(QString::fromUtf8(GetParam().holder))});
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not edit record, record is edited by ") +
                                                  QString::fromUtf8(GetParam().holder) + QStringLiteral("."));
  // The refusal is a message and not an exception, so Edit returns normally and the form's state
  // is what shows that no edit began.
  Edit(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
}

INSTANTIATE_TEST_SUITE_P(Holders, AssetLockTest,
                         ::testing::Values(LockCase{"AnotherUser", "bob"}, LockCase{"TheUserHimself", "alice"}),
                         [](const auto &info) { return std::string(info.param.label); });

// Unlike the case before it, the lock here comes from a live edit. Both windows belong to alice,
// so the lock holds between two forms of one user and not only between users.
TEST_F(AssetDetailsFrmTest, AnotherFormsEditHoldsTheAsset) {
  TAssetDetailsFrm *first = OpenOn(41);
  TAssetDetailsFrm *second = OpenOn(41);
  ASSERT_TRUE(first && second);
  Edit(*first);
  ASSERT_EQ(first->FormState, fsEdit);
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not edit record, record is edited by alice."));
  Edit(*second);
  EXPECT_EQ(second->FormState, fsBrowse);
  // Ends the first form's edit, so that the lock and the open transaction do not outlast the test.
  Cancel(*first);
}

// --- place --------------------------------------------------------------------------------

TEST_F(AssetDetailsFrmTest, AnAssetTypeNeedsASiteFirst) {
  TAssetDetailsFrm *form = OpenOn(43);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Asset 43 has a site, so it is emptied first to reach the case in which the type has nothing to
  // go by.
  Drop(*form, u"SiteID");
  messages.Expect(TMsgDlgType::mtWarning, QStringLiteral("Please select a site and try again."));
  // The check is made when the list is opened, before anything can be picked. The warning leaves
  // the type empty and the edit running.
  form->AssetTypeLuCmb->showPopup();
  EXPECT_EQ(Field(*form, u"AssetTypeID"), QStringLiteral("-"));
  EXPECT_EQ(form->FormState, fsEdit);
  Cancel(*form);
}

TEST_F(AssetDetailsFrmTest, ASiteWithOneBuildingLevelAndRoomFillsAllThree) {
  TAssetDetailsFrm *form = OpenForSearch();
  ASSERT_NE(form, nullptr);
  New(*form);
  Put(*form, u"SiteID", 21);
  // The signal is emitted by hand, as the combo box does when a user picks a key, so that the
  // form's reaction to a choice runs as well as the rules of the field.
  Q_EMIT form->SiteIDcmb->keyValueChosen(21);
  // The keys show the nesting: building 211 lies in site 21, level 2111 in that building and room
  // 21111 on that level.
  EXPECT_EQ(Field(*form, u"SiteBuildingID"), QStringLiteral("211"));
  EXPECT_EQ(Field(*form, u"SiteBuildingLevelID"), QStringLiteral("2111"));
  EXPECT_EQ(Field(*form, u"SiteBuildingLevelRoomID"), QStringLiteral("21111"));
  // The building was built when the asset came.
  EXPECT_EQ(form->AssetSP->FieldByName(u"InstallationDate").AsDate(), QDate(2015, 3, 1));
  // A site of two buildings clears the place and fills nothing.
  Put(*form, u"SiteID", 22);
  Q_EMIT form->SiteIDcmb->keyValueChosen(22);
  for (const char16_t *field : {u"SiteBuildingID", u"SiteBuildingLevelID", u"SiteBuildingLevelRoomID"})
    EXPECT_EQ(Field(*form, field), QStringLiteral("-"));
  // The place is cleared because the choice is open, not because there is nothing to choose: both
  // buildings of site 22 are in the list.
  EXPECT_EQ(form->ListBuilding_BySiteSP->RecordCount(), 2);
  Cancel(*form);
}

TEST_F(AssetDetailsFrmTest, PickingAnOwnerContactNamesTheOwnerAndAnotherOwnerClearsIt) {
  TAssetDetailsFrm *form = OpenOn(43);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Contact 31 belongs to company 11, so setting the contact also sets the company.
  Put(*form, u"OwnerContactID", 31);
  EXPECT_EQ(Field(*form, u"OwnerCompanyID"), QStringLiteral("11"));
  // A change of company normally clears the contact, as the next step shows. This makes sure that
  // the change caused by picking the contact does not wipe the contact just picked.
  EXPECT_EQ(Field(*form, u"OwnerContactID"), QStringLiteral("31"));
  Put(*form, u"OwnerCompanyID", 12);
  EXPECT_EQ(Field(*form, u"OwnerContactID"), QStringLiteral("-"));
  // A service provider with two contacts leaves the choice to the user.
  Put(*form, u"ServiceProviderCompanyID", 12);
  EXPECT_EQ(Field(*form, u"ServiceProviderContactID"), QStringLiteral("-"));
  Cancel(*form);
}

// --- depreciation -------------------------------------------------------------------------

TEST_F(AssetDetailsFrmTest, TheRateAmountsFollowThePurchasePriceAndInitialValue) {
  TAssetDetailsFrm *form = OpenOn(42);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  Put(*form, u"PurchasePrice", 1000);
  Put(*form, u"DeprInitialPercent", 100);
  for (bool cumulative : {true, true}) {
    // The test never sets YearNo. NewRow numbers the rows, which is why the list below starts with
    // 1 and 2.
    form->DeprRates->NewRow();
    form->AssetDeprRateSP->FieldByName(u"DepreciationPercent").SetValue(10);
    form->AssetDeprRateSP->FieldByName(u"Cumulative").SetValue(cumulative);
    // Each row is posted before the next one is begun, so that the second row's base can take
    // account of the first.
    form->AssetDeprRateSP->Post();
  }
  const auto amounts = [form] {
    QStringList list;
    // Walks the whole dataset and leaves it at its end, so no code after a call may count on the
    // current rate row.
    for (form->AssetDeprRateSP->First(); !form->AssetDeprRateSP->Eof(); form->AssetDeprRateSP->Next())
      list << form->AssetDeprRateSP->FieldByName(u"YearNo").AsString() + QLatin1Char(':') +
                  form->AssetDeprRateSP->FieldByName(u"DepreciationAmount").AsCurrency().ToString();
    return list.join(QLatin1Char(','));
  };
  // 10 % of 1000 is 100, which leaves 900, and 10 % of that is 90.
  EXPECT_EQ(amounts(), QStringLiteral("1:100.0000,2:90.0000"));
  // Only the price changes and no rate row is touched, yet both amounts have to follow: 10 % of
  // 2000 is 200, then 10 % of 1800 is 180.
  Put(*form, u"PurchasePrice", 2000);
  EXPECT_EQ(amounts(), QStringLiteral("1:200.0000,2:180.0000"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The order is given inside string_agg, since rows that are aggregated without one come in no
  // guaranteed order.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"DepreciationAmount\"::text, ',' ORDER BY \"YearNo\") FROM "
                                  "\"AssetDeprRate\" WHERE \"AssetID\" = 42")),
            QStringLiteral("200.0000,180.0000"));
}

TEST_F(AssetDetailsFrmTest, ASchedulesRatesReplaceTheAssetsOwn) {
  // The two conditions split at a price of 5000, so a price of 1000 meets schedule 501 and not
  // 502. The asset is given a rate of its own, 50 % in year 1, so that there is something to
  // replace and the confirmation is asked.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "AssetTypeDeprSchedule" ("AssetTypeDeprScheduleID", "AssetTypeID", "ScheduleDescription",
                                     "InitialValuePercent") VALUES (501, 61, 'Small', 80), (502, 61, 'Large', 100);
INSERT INTO "AssetTypeDeprScheduleRate" ("AssetTypeDeprScheduleRateID", "AssetTypeDeprScheduleID", "YearNo",
                                         "DepreciationPercent", "Cumulative") VALUES (1, 501, 1, 10, false), (2, 501, 2, 10, true);
INSERT INTO "AssetTypeDeprScheduleCondition" ("AssetTypeDeprScheduleConditionID", "AssetTypeDeprScheduleID",
                                              "ConditionOrder", "ConditionSource", "ValueExpr", "Value") VALUES
  (1, 501, 1, 'PurchasePrice', '<', '5000'), (2, 502, 1, 'PurchasePrice', '>=', '5000');
INSERT INTO "AssetDeprRate" ("AssetDeprRateID", "AssetID", "YearNo", "DepreciationPercent") VALUES (9, 41, 1, 50);
)SQL"));
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  Put(*form, u"PurchasePrice", 1000);
  QString shown;
  // The handler is set before the action is triggered: a modal dialog holds up the trigger call
  // until something closes it, so nothing after that call could answer it.
  auto answer = OnNextModal<TDepreciationScheduleSelectDlg>([&shown](TDepreciationScheduleSelectDlg &dialog) {
    // The asset meets the small schedule's condition, not the large one's.
    TDataSet &list = *dialog.AssetTypeDeprScheduleSP;
    for (list.First(); !list.Eof(); list.Next())
      shown += list.FieldByName(u"ScheduleDescription").AsString() + QLatin1Char(':') +
               list.FieldByName(u"MeetsConditions").AsString() + QLatin1Char(' ');
    // The loop above has run past the last row, so the wanted schedule has to be found again
    // before OK takes the current one.
    list.Locate(QStringLiteral("AssetTypeDeprScheduleID"), 501);
    dialog.TemplateOkBtn->click();
  });
  messages.Expect(TMsgDlgType::mtConfirmation,
                  QStringLiteral("Are you sure you would like to replace the existing depreciation schedule for this "
                                 "asset?"),
                  mrYes);
  form->ApplyDepreciationScheduleAction->trigger();
  // A schedule whose conditions are not met is still listed and only marked False. The last space
  // comes from the loop, which adds one after each row.
  EXPECT_EQ(shown, QStringLiteral("Large:False Small:True "));
  // The initial percentage comes from the schedule as well, not only its rates. The amounts below
  // depend on it: 80 % of 1000 is 800, less 100 leaves 700, and 10 % of that is 70.
  EXPECT_EQ(Field(*form, u"DeprInitialPercent"), QStringLiteral("80.0000"));
  QStringList rates;
  for (form->AssetDeprRateSP->First(); !form->AssetDeprRateSP->Eof(); form->AssetDeprRateSP->Next())
    rates << form->AssetDeprRateSP->FieldByName(u"YearNo").AsString() + QLatin1Char(':') +
                 form->AssetDeprRateSP->FieldByName(u"DepreciationAmount").AsCurrency().ToString();
  // 10 % of the price, then 10 % of what is left of 80 % of it.
  EXPECT_EQ(rates.join(QLatin1Char(',')), QStringLiteral("1:100.0000,2:70.0000"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Two rows and not three: the asset's earlier 50 % rate was removed and not merely added to.
  EXPECT_EQ(Count("AssetDeprRate", QStringLiteral("\"AssetID\" = 41")), QStringLiteral("2"));
}

TEST_F(AssetDetailsFrmTest, GenerateNeedsAPriceAndADate) {
  TAssetDetailsFrm *form = OpenOn(43);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // A percentage by itself is not enough. With neither a price nor a date, the first attempt has
  // to end in the error message.
  Put(*form, u"DeprPercent", 10);
  messages.Expect(TMsgDlgType::mtError,
                  QStringLiteral("To generate a Depreciation Schedule you must enter at least a Purchase Price and an "
                                 "Installation Date or Depreciation Start Date"));
  form->GenerateDepreciationAction->trigger();
  // Drops the expected error, so that Said below reports only what the second attempt brings up.
  messages.Clear();
  Put(*form, u"PurchasePrice", 1000);
  Put(*form, u"InstallationDate", QDate(2020, 1, 1));
  form->GenerateDepreciationAction->trigger();
  // At 10 % a year, a price of 1000 loses 100 in each row and is used up after ten.
  EXPECT_EQ(form->DeprSP->RecordCount(), 10) << Said();
  // The two figures have to add up to the price: 400 left and 600 written off, which is six rows
  // of 100.
  EXPECT_EQ(form->AssetSP->FieldByName(u"DepreciatedPrice").AsCurrency().ToString(), QStringLiteral("400.0000"));
  // The expected text goes through the program's own formatter, so the check does not depend on
  // how currency is written on the machine.
  EXPECT_EQ(form->AccumDeprLbl->text(), MainDM->FormatCurrency(M("600")));
  // The years go with the edit's Cancel.
  Cancel(*form);
  // The condition "true" counts the whole table, so a year left behind under any asset would be
  // noticed.
  EXPECT_EQ(Count("AssetDepr", QStringLiteral("true")), QStringLiteral("0"));
}

TEST_F(AssetDetailsFrmTest, AStartDateOutsideAnOpenFinancialYearIsRefused) {
  TAssetDetailsFrm *form = OpenOn(43);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // A date that is accepted comes first, so that there is an earlier value to see kept after the
  // refusal.
  Put(*form, u"DeprStartDate", QDate(2020, 7, 1));
  messages.Expect(TMsgDlgType::mtError,
                  QStringLiteral("The Depreciation Start Date must be during an active Financial Year"));
  // The refusal does two things: it shows the message and it throws EAbort out of the assignment,
  // which stops the caller. The field then still holds the earlier date.
  EXPECT_THROW(Put(*form, u"DeprStartDate", QDate(2010, 7, 1)), EAbort);
  EXPECT_EQ(form->AssetSP->FieldByName(u"DeprStartDate").AsDate(), QDate(2020, 7, 1));
  Cancel(*form);
}

// --- copy, parents, children ----------------------------------------------------------------

TEST_F(AssetDetailsFrmTest, CopyMakesANewAssetWithThePictureButNoNumberOrLists) {
  TAssetDetailsFrm *form = OpenForSearch();
  ASSERT_NE(form, nullptr);
  // Search fields are numbered from 1 but Clauses from 0, so field 1 is filled through Clauses[0].
  form->ChooseSearchField(1, QStringLiteral("AssetNo"));
  form->Clauses[0].StringSearch->setText(QStringLiteral("A-43"));
  form->GoBtnClick();
  ASSERT_EQ(form->sa_SearchResults_DS->RecordCount(), 1) << Said();
  // The record of the result row (the grid's timer loads it).
  form->SetPrimaryID(form->sa_SearchResults_DS->FieldByName(u"AssetID").AsInteger());
  ASSERT_EQ(form->PrimaryID, 43);
  ASSERT_TRUE(form->CopyAssetAction->isEnabled());
  form->CopyAssetAction->trigger();
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  const int key = form->PrimaryID;
  EXPECT_NE(key, 43);
  // The number is left empty because it names the original asset. The lock is alice's own, taken
  // for the new row and not copied from the old one.
  EXPECT_EQ(Field(*form, u"AssetNo"), QStringLiteral("-"));
  EXPECT_EQ(Field(*form, u"AssetName"), QStringLiteral("Detector head"));
  EXPECT_EQ(Field(*form, u"RecordLockedBy"), QStringLiteral("alice"));
  Put(*form, u"AssetNo", QStringLiteral("A-44"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The comparison is made in the database. If either picture were null the result would be null
  // and not "t", so the check also proves that there was a picture to copy.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT n.\"AssetPicture\" = o.\"AssetPicture\" AND n.\"ParentID\" = 41 FROM \"Asset\" "
                                  "n, \"Asset\" o WHERE n.\"AssetID\" = %1 AND o.\"AssetID\" = 43")
                       .arg(key)),
            QStringLiteral("t"));
  EXPECT_EQ(Count("AssetComponent", QStringLiteral("\"AssetID\" = %1").arg(key)), QStringLiteral("0"));
}

// A start date in a year closed since the asset was bought is refused on
// the copy as when typed; the fields after it in the row are copied all the
// same.
TEST_F(AssetDetailsFrmTest, CopyTakesEveryFieldAndSaysWhichOneItsRulesRefuse) {
  // Written by SQL because the form would refuse this date when typed, as the start date test
  // above shows.
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"DeprStartDate\" = '2010-07-01', \"SalePrice\" = 120, \"TaxCodeID\" = 7, "
                     "\"Location\" = 'Plant room' WHERE \"AssetID\" = 43"));
  TAssetDetailsFrm *form = OpenForSearch();
  ASSERT_NE(form, nullptr);
  form->ChooseSearchField(1, QStringLiteral("AssetNo"));
  form->Clauses[0].StringSearch->setText(QStringLiteral("A-43"));
  form->GoBtnClick();
  ASSERT_EQ(form->sa_SearchResults_DS->RecordCount(), 1) << Said();
  form->SetPrimaryID(43);
  messages.Expect(TMsgDlgType::mtError,
                  QStringLiteral("The Depreciation Start Date must be during an active Financial Year"));
  form->CopyAssetAction->trigger();
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // Exactly one message: the copy neither stops at the refused field nor complains about the
  // others.
  EXPECT_EQ(messages.Texts().size(), 1) << Said();
  EXPECT_NE(form->PrimaryID, 43);
  // The refused date stays empty on the copy, while the fields checked below carry the original's
  // values.
  EXPECT_EQ(Field(*form, u"DeprStartDate"), QStringLiteral("-"));
  EXPECT_EQ(Field(*form, u"Location"), QStringLiteral("Plant room"));
  EXPECT_EQ(form->AssetSP->FieldByName(u"SalePrice").AsCurrency(), M("120"));
  EXPECT_EQ(Field(*form, u"ParentID"), QStringLiteral("41"));
  EXPECT_EQ(Field(*form, u"TaxCodeID"), QStringLiteral("7"));
  Put(*form, u"AssetNo", QStringLiteral("A-45"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // concat_ws leaves out nulls, so without the coalesce an empty date would vanish from the text
  // and not show as "-".
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('|', \"SalePrice\", \"ParentID\", \"TaxCodeID\", "
                                  "coalesce(\"DeprStartDate\"::text, '-')) FROM \"Asset\" WHERE \"AssetNo\" = 'A-45'")),
            QStringLiteral("120.0000|41|7|-"));
}

// Keys outgrow an integer: an asset keyed past its range, as its key name
// hands it out, is saved with its attributes and room history, found by its
// key, opened again on it, edited under its lock and shown as a parent.
TEST_F(AssetDetailsFrmTest, AnAssetKeyedPastTheIntegerRangeIsSavedFoundAndOpened) {
  // 2147483647 is the largest 32-bit integer, so the next key handed out is the first that no
  // longer fits. The ON CONFLICT part covers a counter row that already exists.
  Sql(QStringLiteral("INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\") VALUES ('Asset', 2147483647) "
                     "ON CONFLICT (\"IDName\") DO UPDATE SET \"IDValue\" = excluded.\"IDValue\""));
  TAssetDetailsFrm *form = OpenForSearch();
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // Held as qint64, since an int could not hold 2147483648 and the later comparisons would then
  // look for the wrong key.
  const qint64 key = form->PrimaryID;
  ASSERT_EQ(key, Q_INT64_C(2147483648));
  Put(*form, u"AssetNo", QStringLiteral("A-WIDE"));
  Put(*form, u"AssetName", QStringLiteral("Chiller"));
  Put(*form, u"SiteID", 21);
  // Type 61 brings the attributes with it. Without a type, TypeZone further down would find no
  // "Zone" to fill in.
  Put(*form, u"AssetTypeID", 61);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  const QString mine = QStringLiteral("\"AssetID\" = %1").arg(key);
  EXPECT_EQ(Count("Asset", mine), QStringLiteral("1"));
  EXPECT_EQ(Count("AssetRoomHistory", mine), QStringLiteral("1"));

  // Found by its key among the search results, and by its number.
  form->ChooseSearchField(1, QStringLiteral("AssetID"));
  form->Clauses[0].IntegerSearchStart->setText(QString::number(key));
  form->GoBtnClick();
  ASSERT_EQ(form->sa_SearchResults_DS->RecordCount(), 1) << Said();
  // AsLargeInt reads the key at its full width, which this check needs.
  EXPECT_EQ(form->sa_SearchResults_DS->FieldByName(u"AssetID").AsLargeInt(), key);
  form->ChooseSearchField(1, QStringLiteral("AssetNo"));
  form->Clauses[0].StringSearch->setText(QStringLiteral("A-WIDE"));
  form->GoBtnClick();
  ASSERT_EQ(form->sa_SearchResults_DS->RecordCount(), 1) << Said();
  EXPECT_EQ(form->sa_SearchResults_DS->FieldByName(u"AssetID").AsLargeInt(), key);

  // A child names it as its parent; another window opens on it and edits it.
  Sql(QStringLiteral("INSERT INTO \"Asset\" (\"AssetID\", \"AssetNo\", \"AssetName\", \"SiteID\", \"ParentID\") "
                     "VALUES (%1, 'A-CHILD', 'Pump', 21, %2)")
          .arg(key + 1)
          .arg(key));
  TAssetDetailsFrm *again = OpenOn(key);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->PrimaryID, key);
  EXPECT_EQ(Field(*again, u"AssetName"), QStringLiteral("Chiller"));
  ASSERT_EQ(again->ChildAssetTV->model()->rowCount(), 1);
  // Column 1 of the tree holds the asset number and column 0 the name, as the tree test below also
  // shows.
  EXPECT_EQ(again->ChildAssetTV->model()->index(0, 1).data().toString(), QStringLiteral("A-CHILD"));
  Edit(*again);
  ASSERT_EQ(again->FormState, fsEdit) << Said();
  Put(*again, u"AssetName", QStringLiteral("Chiller 2"));
  ASSERT_TRUE(TypeZone(*again, QStringLiteral("7")));
  Save(*again);
  ASSERT_EQ(again->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"AssetName\" FROM \"Asset\" WHERE %1").arg(mine)),
            QStringLiteral("Chiller 2"));
  // max without a GROUP BY gives exactly one row even when no value was stored, so a missing
  // attribute fails the comparison and does not leave the query without a result.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT max(\"Value\") FROM \"AssetFieldDetail\" WHERE %1 AND \"AssetTypeFieldID\" = 92")
                       .arg(mine)),
            QStringLiteral("7"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(AssetDetailsFrmTest, AParentSetToItsOwnChildIsNotSaved) {
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Asset 43 already has 41 as its parent, so this would close the loop 41, 43, 41.
  Put(*form, u"ParentID", 43);
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("An asset can not be the parent of its own parent asset."));
  Save(*form);
  // A refused Save leaves the edit open so that the user can correct the parent. That is why the
  // test still has to cancel it.
  EXPECT_NE(form->FormState, fsBrowse);
  Cancel(*form);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ParentID\" IS NULL FROM \"Asset\" WHERE \"AssetID\" = 41")),
            QStringLiteral("t"));
}

TEST_F(AssetDetailsFrmTest, TheChildTreeReadsEachNodeOnceAndExpandAllEnds) {
  // Together with the fixture this makes the chain 41, 43, 44. The update below then hangs 41
  // under 44 and closes it into a loop.
  Sql(QStringLiteral("INSERT INTO \"Asset\" (\"AssetID\", \"AssetNo\", \"AssetName\", \"ParentID\") VALUES "
                     "(44, 'A-44', 'Sensor', 43)"));
  // A loop written before the database refused them.
  Sql(QStringLiteral("ALTER TABLE \"Asset\" DISABLE TRIGGER \"Asset_CheckParent\"; "
                     "UPDATE \"Asset\" SET \"ParentID\" = 44 WHERE \"AssetID\" = 41; "
                     "ALTER TABLE \"Asset\" ENABLE TRIGGER \"Asset_CheckParent\""));
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  // The caption counts direct children only. Asset 44, one level further down, is not included.
  EXPECT_EQ(TabText(*form, form->ChildAssetTS), QStringLiteral("Child Assets (1)"));
  const QAbstractItemModel &tree = *form->ChildAssetTV->model();
  ASSERT_EQ(tree.rowCount(), 1);
  const QModelIndex child = tree.index(0, 0);
  EXPECT_EQ(child.data().toString(), QStringLiteral("Detector head"));
  // The child has no rows yet although 44 belongs under it: a node's children are read when it is
  // opened, not when the form loads.
  EXPECT_EQ(tree.rowCount(child), 0);
  form->ExpandAllChildAction->trigger();
  // 43 holds 44, which holds 41 again: shown, but not opened below itself.
  ASSERT_EQ(tree.rowCount(child), 1);
  const QModelIndex grandchild = tree.index(0, 0, child);
  EXPECT_EQ(grandchild.siblingAtColumn(1).data().toString(), QStringLiteral("A-44"));
  ASSERT_EQ(tree.rowCount(grandchild), 1);
  EXPECT_EQ(tree.index(0, 1, grandchild).data().toString(), QStringLiteral("A-41"));
  // The repeated 41 is a leaf. If it were filled like any other node, expanding all would go round
  // the loop without end.
  EXPECT_EQ(tree.rowCount(tree.index(0, 0, grandchild)), 0);
  EXPECT_FALSE(form->ChildAssetTV->isExpanded(tree.index(0, 0, grandchild)));
}

TEST_F(AssetDetailsFrmTest, TheAttributesPageShowsForATypeWithAttributes) {
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(TabShown(*form, form->AdditionalDetailsTS));
  EXPECT_NE(form->AdditionalFieldInsp->AttributeItem(91), nullptr);
  // The same form moves on to another asset, so the page has to be hidden again and not only left
  // out when a form opens.
  form->SetPrimaryID(43);
  EXPECT_FALSE(TabShown(*form, form->AdditionalDetailsTS));
}

// An attribute typed and left in its editor goes with the asset's Save or
// Cancel; Cancel must not store it after the edit is rolled back.
class AssetAttributeEndTest : public AssetDetailsFrmTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AssetAttributeEndTest, ATypedAttributeGoesWithTheEdit) {
  const bool save = GetParam();
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // The value is still in the open editor here, so the test covers both ends for text that was
  // never confirmed.
  ASSERT_TRUE(TypeZone(*form, QStringLiteral("7")));
  if (save)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  // With no stored value max gives null, which coalesce turns into an empty text. The Cancel case
  // can then be compared in the same way as the Save case.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(max(\"Value\"), '') FROM \"AssetFieldDetail\" "
                                  "WHERE \"AssetID\" = 41 AND \"AssetTypeFieldID\" = 92")),
            QString::fromLatin1(save ? "7" : ""));
}

INSTANTIATE_TEST_SUITE_P(Ends, AssetAttributeEndTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           // Bool() supplies false and true, and the names make a failure say
                           // which end of the edit broke.
                           return std::string(info.param ? "Save" : "Cancel");
                         });

// Purchase orders do not name assets yet: the order an asset was bought
// on is given here by a stand-in of the procedure, kept for the test only.
TEST_F(AssetDetailsFrmTest, ThePurchaseOrderIsShownAndItsKeyKept) {
  // Puts the procedure back from a destructor, so that it also happens when an ASSERT leaves the
  // test early.
  struct Restore {
    std::function<void()> run;
    ~Restore() { run(); }
  } restore{[this, kept = Scalar(QStringLiteral("SELECT pg_get_functiondef('\"Asset_GetPurchaseOrder\"'::regproc)"))] {
    // pg_get_functiondef returned a complete CREATE OR REPLACE statement, so running the text is
    // enough to restore it. It was read when restore was initialised, before the replacement
    // below.
    Sql(kept);
  }};
  // The procedure answers for asset 43 only. Any other asset leaves both INOUT parameters at null,
  // which the second half of the test uses. The order's key, 3000000001, is larger than a 32-bit
  // integer can hold.
  Sql(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION "Asset_GetPurchaseOrder"(
  "AssetID" bigint, "PurchaseOrderNo" INOUT varchar(17) DEFAULT NULL, "PurchaseOrderID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF "Asset_GetPurchaseOrder"."AssetID" = 43 THEN
    "Asset_GetPurchaseOrder"."PurchaseOrderNo" := 'PO-3000000001';
    "Asset_GetPurchaseOrder"."PurchaseOrderID" := 3000000001;
  END IF;
END
$$)SQL"));
  TAssetDetailsFrm *form = OpenOn(43);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->PurchaseOrderPane->text(), QStringLiteral("PO-3000000001"));
  EXPECT_EQ(form->C_PurchaseOrderID.toLongLong(), 3000000001LL);
  // Moving to an asset without an order has to clear both the text and the key, or the pane would
  // go on showing the order of the asset before.
  form->SetPrimaryID(41);
  EXPECT_EQ(form->PurchaseOrderPane->text(), QString());
  EXPECT_TRUE(form->C_PurchaseOrderID.isNull());
}

TEST_F(AssetDetailsFrmTest, LinksWithoutARecordBehindThemAreDisabled) {
  TAssetDetailsFrm *form = OpenOn(43);
  ASSERT_NE(form, nullptr);
  // Asset 43 has a parent, 41, but no owner and no contract, so a single record shows both an
  // enabled link and disabled ones.
  EXPECT_TRUE(form->LinkEnabled(QStringLiteral("ParentAssetLbl")));
  EXPECT_FALSE(form->LinkEnabled(QStringLiteral("OwnerLbl")));
  EXPECT_FALSE(form->LinkEnabled(QStringLiteral("ContractLbl")));
  // The captions themselves say so (their page follows the form's state).
  auto *parentCaption = form->findChild<QLabel *>(QStringLiteral("ParentAssetLbl"));
  ASSERT_NE(parentCaption, nullptr);
  // WA_ForceDisabled is set only when a widget has been disabled itself. isEnabled would also be
  // false for a label whose page is disabled, and so could not tell the two apart.
  EXPECT_FALSE(parentCaption->testAttribute(Qt::WA_ForceDisabled));
  EXPECT_TRUE(form->findChild<QLabel *>(QStringLiteral("OwnerLbl"))->testAttribute(Qt::WA_ForceDisabled));
  form->OpenLink(QStringLiteral("ParentAssetLbl"));
  TAssetDetailsFrm *parent = nullptr;
  // The link opens a window of its own, which the test has to look for among the top-level
  // widgets: another asset form, standing on 41.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *f = qobject_cast<TAssetDetailsFrm *>(w); f && f != form && f->PrimaryID == 41)
      parent = Keep(f);
  EXPECT_NE(parent, nullptr);
  // Without a parent nothing opens, not an asset "0".
  form->SetPrimaryID(41);
  // Asset 41 has no parent, so after the move the link that worked for 43 must be off.
  EXPECT_FALSE(form->LinkEnabled(QStringLiteral("ParentAssetLbl")));
}

} // namespace
