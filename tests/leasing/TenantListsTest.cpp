// The tenant form's lists on a real server: a next of kin and a preference
// take the next place in their order, moving one up swaps its place with
// the one above, a row typed into a list is kept by Save and dropped by
// Cancel, the tenant's income over a year, and the powers of attorney a
// next of kin holds, ticked in the tenant's edit, and the panels that edit
// the current address and next of kin.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "AddressFields.h"
#include "ChildList.h"
#include "DlgPostCodeSelect.h"
#include "FrmALTenant.h"
#include "PgResult.h"
#include "ScriptedMessages.h"
#include "TenantIncome.h"
#include "TenantListPages.h"
#include "Utf8.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tenant 601 with three next of kin (places 1, 2, 5) and preferences at
// places 1, 2 and 5; frequencies weekly (52) and fortnightly (26).
const char *const kListData = R"SQL(
INSERT INTO "Tenant" ("TenantID", "FirstName", "LastName") VALUES (601, 'Dot', 'Dale');
INSERT INTO "TenantContact" ("TenantContactID", "TenantID", "FirstName", "PreferenceIndex") VALUES
  (611, 601, 'One', 1), (612, 601, 'Two', 2), (613, 601, 'Five', 5);
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (71, 'Village');
INSERT INTO "TenantPreference" ("TenantPreferenceID", "TenantID", "OrderIndex", "SiteID") VALUES
  (621, 601, 1, 71), (622, 601, 2, 71), (623, 601, 5, 71);
INSERT INTO "LU_IncomeFrequency" ("IncomeFrequencyID", "IncomeFrequencyDesc", "AnnualConvertRate") VALUES
  (1, 'Weekly', 52), (2, 'Fortnightly', 26);
INSERT INTO "TenantAddress" ("TenantAddressID", "TenantID", "Address") VALUES (631, 601, '1 High St');
)SQL";

// Each test starts from the rows of kListData for tenant 601 and a logged-in "carer", and drives
// the real tenant form. Results are read back with Scalar from the tables, so a check after Save
// or Cancel sees what the server holds, not what the form shows.
class TenantListsTest : public RecordFormTest {
protected:
  // The base fixture is set up before anything is sent to the server. A test that needs more rows
  // adds them with Sql before it opens the form, so that the form reads them on opening.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kListData));
    RegisterTenantForms();
    LogIn(S("carer"), S("Secret-1"), 1);
  }
  // Undone in the reverse order: the form class registered by SetUp goes first, the base fixture
  // last.
  void TearDown() override {
    UnregisterFormClass(S("TALTenantFrm"));
    RecordFormTest::TearDown();
  }
  // Opens tenant 601 and puts the form in edit. The check here is an EXPECT because gtest's fatal
  // assertions work in void functions alone, so the caller still gets the pointer, null if the
  // form did not open, and has to ASSERT on it before use.
  TALTenantFrm *Editing() {
    TALTenantFrm *form = Open<TALTenantFrm>(S("TALTenantFrm"), 601);
    if (form)
      Edit(*form);
    // The null test comes first, so a form that did not open is reported as a failure instead of
    // being dereferenced.
    EXPECT_TRUE(form && form->FormState == fsEdit) << Said();
    return form;
  }
  // The texts of the messages shown so far, joined for the failure output: an edit or save that
  // did not go through then tells its reason in the log.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// One ordered list. The key column is taken to be the table's name with "ID" added, and contacts
// selects the list and its action, so it has to agree with table.
struct OrderCase {
  const char *label;
  const char *table;
  const char *field;
  bool contacts;
};

class TenantOrderTest : public TenantListsTest, public ::testing::WithParamInterface<OrderCase> {};

// A new row comes last; the third row moved up takes the place below the
// second's and the second its old one; the first cannot go up.
TEST_P(TenantOrderTest, ANewRowComesLastAndMovingUpSwapsPlaces) {
  const OrderCase &c = GetParam();
  TALTenantFrm *form = Editing();
  ASSERT_NE(form, nullptr);
  TTenantListPages &pages = *form->ListPages;
  TChildList *rows = c.contacts ? pages.Contacts : pages.Preferences;
  QAction *up = c.contacts ? pages.MoveContactPreferenceUpAction : pages.MovePreferenceUpAction;
  TDataSet &list = *rows->DataSet();
  // Record numbers count from 1. Up on the first row must change nothing, which the leading 1 of
  // the final string proves.
  list.SetRecNo(1);
  up->trigger();
  // The third row, at place 5, moves up past the second, at place 2: afterwards the third has 4
  // and the second 5.
  list.SetRecNo(3);
  up->trigger();
  rows->NewAction->trigger();
  // Fatal, because the next check reads the current row and means the new one, the fourth.
  ASSERT_EQ(list.RecordCount(), 4) << Said();
  // The new place is 4, the number of rows including the new one, and not one past the highest
  // place, 5.
  EXPECT_EQ(list.FieldByName(QString::fromLatin1(c.field)).AsInteger(), 4);
  if (!c.contacts)
    list.FieldByName(u"SiteID").SetValue(71);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Sorted by key and not by place, so each position in the string stands for a known row: 611
  // keeps 1, 612 has 5, 613 has 4 and the new row has 4.
  EXPECT_EQ(Scalar(S("SELECT string_agg(\"%2\"::text, ',' ORDER BY \"%1ID\") FROM \"%1\" WHERE \"TenantID\" = 601")
                       .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.field))),
            S("1,5,4,4"));
}

// The label becomes the last part of the test's name, so gtest needs it unique within the suite
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lists, TenantOrderTest,
                         ::testing::Values(OrderCase{"Contacts", "TenantContact", "PreferenceIndex", true},
                                           OrderCase{"Preferences", "TenantPreference", "OrderIndex", false}),
                         [](const auto &info) { return std::string(info.param.label); });

// One list and one way out of the edit. The widgets are found by names built from table, so it has
// to start with "Tenant"; typedInto names both the grid's first column and the table's column that
// is queried afterwards.
struct ListRowCase {
  const char *label;
  const char *table;
  bool save;
  const char *typedInto; // the grid's first column, typed into; null: none typed
};

class TenantListRowTest : public TenantListsTest, public ::testing::WithParamInterface<ListRowCase> {};

// A row typed into the list's grid, as a user types it, goes with the edit.
TEST_P(TenantListRowTest, ARowTypedGoesWithTheEdit) {
  const ListRowCase &c = GetParam();
  TALTenantFrm *form = Editing();
  ASSERT_NE(form, nullptr);
  const QString table = QString::fromLatin1(c.table);
  // The test compares with this count because the lists do not start alike: kListData gives one
  // address and three next of kin, but no income or agency.
  const QString before = Scalar(S("SELECT count(*) FROM \"%1\"").arg(table));
  // "TenantAddress" gives "Address", and from it the names "AddressGrid" and "NewAddressAction".
  const QString noun = table.mid(6); // after "Tenant"
  auto *grid = form->findChild<QTableView *>(noun + S("Grid"));
  ASSERT_NE(grid, nullptr);
  form->findChild<QAction *>(S("New") + noun + S("Action"))->trigger();
  // The action leaves the grid on the new row; the column is set to 0 because typedInto is the
  // first column, wherever the action put the cursor.
  const QModelIndex first = grid->model()->index(grid->currentIndex().row(), 0);
  grid->setCurrentIndex(first);
  grid->edit(first);
  // Opening the cell's editor gives it the focus within the grid, which is how the test gets hold
  // of a widget the view creates on demand. A null here means that the cell could not be edited.
  QWidget *editor = grid->focusWidget();
  ASSERT_NE(editor, nullptr);
  if (c.typedInto) {
    // Real key events go to the editor, and Tab ends the cell's editing, so that the text has
    // reached the row before Save or Cancel is called.
    QTest::keyClicks(editor, S("Typed"));
    QTest::keyClick(editor, Qt::Key_Tab);
  }
  (c.save ? Save : Cancel)(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Saving has to add exactly one row and cancelling none: addresses go from 1 to 2 when saved and
  // stay at 1 when cancelled.
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"%1\"").arg(table)).toInt(), before.toInt() + (c.save ? 1 : 0));
  if (c.typedInto)
    EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"%1\" WHERE \"%2\" = 'Typed'").arg(table, QString::fromLatin1(c.typedInto))),
              c.save ? S("1") : S("0"));
}

// The income row has no text typed, so that case shows that a new row is saved even if the user
// enters nothing in its first column.
INSTANTIATE_TEST_SUITE_P(Lists, TenantListRowTest,
                         ::testing::Values(ListRowCase{"AddressSaved", "TenantAddress", true, "Address"},
                                           ListRowCase{"AddressCancelled", "TenantAddress", false, "Address"},
                                           ListRowCase{"ContactSaved", "TenantContact", true, "FirstName"},
                                           ListRowCase{"IncomeSaved", "TenantIncome", true, nullptr},
                                           ListRowCase{"AgencySaved", "TenantAgency", true, "AgencyName"},
                                           ListRowCase{"AgencyCancelled", "TenantAgency", false, "AgencyName"}),
                         [](const auto &info) { return std::string(info.param.label); });

// Deleting a row that other data refers to: the list's own words, the row
// stays, and the edit goes on to save what else was changed.
struct HeldRowCase {
  const char *label;
  const char *table;
  // Has to be a row that kListData inserts, since the helper table refers to it by foreign key.
  int key;
  const char *question;
  const char *refusal;
};

class TenantHeldRowTest : public TenantListsTest, public ::testing::WithParamInterface<HeldRowCase> {};

// A helper table with a foreign key to the row makes the server itself refuse the delete. The
// refusal has to come while the action runs, before Save, and must leave the surrounding edit
// usable.
TEST_P(TenantHeldRowTest, ARowOtherDataNeedsIsNotDeleted) {
  const HeldRowCase &c = GetParam();
  const QString table = QString::fromLatin1(c.table);
  // Clears a table left behind by a run that was stopped before its guard could act.
  Sql(S("DROP TABLE IF EXISTS \"HeldRow\""));
  // The first %1 is the table referred to and the second, with ID added, its key column:
  // "TenantAddress" ("TenantAddressID").
  Sql(S("CREATE TABLE \"HeldRow\" (\"RowID\" bigint REFERENCES \"%1\" (\"%1ID\"))").arg(table));
  // A guard rather than a last statement, since a failing ASSERT returns from the test early. A
  // table left standing would go on blocking deletes of the row it refers to.
  const auto dropHeld = qScopeGuard([this] { Sql(S("DROP TABLE IF EXISTS \"HeldRow\"")); });
  Sql(S("INSERT INTO \"HeldRow\" VALUES (%1)").arg(c.key));
  TALTenantFrm *form = Editing();
  ASSERT_NE(form, nullptr);
  TTenantListPages &pages = *form->ListPages;
  TChildList *list = table == S("TenantAddress")   ? pages.Addresses
                     : table == S("TenantContact") ? pages.Contacts
                                                   : pages.Preferences;
  // Delete acts on the current row, so the row held by the helper table has to be made current
  // first.
  ASSERT_TRUE(list->DataSet()->Locate(table + S("ID"), c.key));
  // A change in the tenant's own row, made before the refused delete. Finding it stored at the end
  // proves that the refusal did not throw the edit away.
  form->TenantDetailSP->Edit();
  form->TenantDetailSP->FieldByName(u"PreferredName").SetValue(S("Dottie"));
  // Both messages are announced before the action runs, as it shows them while it is running; the
  // question is answered with Yes so that the delete is really tried.
  messages.Expect(TMsgDlgType::mtConfirmation, QString::fromLatin1(c.question), mrYes);
  messages.Expect(TMsgDlgType::mtInformation, QString::fromLatin1(c.refusal));
  list->DeleteAction->trigger();
  // Exactly the question and the refusal: a further box, for instance with the server's raw error,
  // would make this fail.
  EXPECT_EQ(messages.Texts().size(), 2) << Said();
  EXPECT_TRUE(list->DataSet()->Locate(table + S("ID"), c.key)) << "the row stays listed";
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The row's count and the tenant's new name in one string: "1|Dottie" means that the row is
  // still there and the other change was saved.
  EXPECT_EQ(Scalar(S("SELECT concat((SELECT count(*) FROM \"%1\" WHERE \"%1ID\" = %2), '|', "
                     "(SELECT \"PreferredName\" FROM \"Tenant\" WHERE \"TenantID\" = 601))")
                       .arg(table)
                       .arg(c.key)),
            S("1|Dottie"));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TenantHeldRowTest,
    ::testing::Values(
        HeldRowCase{"Address", "TenantAddress", 631, "Are you sure you want to delete this tenant address?",
                    "Can not delete this address.\r\n\r\nBecause the record is associated with other data that "
                    "cannot be deleted."},
        HeldRowCase{"Contact", "TenantContact", 612, "Are you sure you want to delete this next of kin?",
                    "Can not delete this next of kin.\r\n\r\nBecause the record is associated with other data that "
                    "cannot be deleted."},
        HeldRowCase{"Preference", "TenantPreference", 622, "Are you sure you want to delete this preference?",
                    "Can not delete this preference.\r\n\r\nBecause the record is associated with other data that "
                    "cannot be deleted."}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(TenantListsTest, TheIncomeOverAYearFollowsTheFrequencies) {
  // The first income is 100 a week; the second has no frequency and so must add nothing until it
  // gets one.
  Sql(S("INSERT INTO \"TenantIncome\" (\"TenantIncomeID\", \"TenantID\", \"IncomeAmount\", \"IncomeFrequencyID\") "
        "VALUES (641, 601, 100, 1), (642, 601, 999, NULL)"));
  TALTenantFrm *form = Open<TALTenantFrm>(S("TALTenantFrm"), 601);
  ASSERT_NE(form, nullptr);
  form->ListPages->TenantIncomeSP->First();
  const QString weekly = form->ListPages->AnnualIncomeLbl->text();
  // 100 x 52 = 5,200, with the 999 left out. Both spellings are accepted, with or without the
  // thousands separator.
  EXPECT_TRUE(weekly.contains(S("5,200.00")) || weekly.contains(S("5200.00"))) << weekly.toStdString();
  Edit(*form);
  TDataSet &incomes = *form->ListPages->TenantIncomeSP;
  ASSERT_TRUE(incomes.Locate(S("TenantIncomeID"), QVariantList{642}));
  incomes.Edit();
  // Fortnightly, 26 periods a year. The label is read straight afterwards, without a Post here, so
  // it has to follow the field while the row is still being edited.
  incomes.FieldByName(u"IncomeFrequencyID").SetValue(2);
  const QString both = form->ListPages->AnnualIncomeLbl->text();
  // 100 x 52 + 999 x 26 = 5,200 + 25,974 = 31,174.
  EXPECT_TRUE(both.contains(S("31,174.00")) || both.contains(S("31174.00"))) << both.toStdString();
  Cancel(*form);
}

// Amounts are kept as text and parsed in the test, so no binary fraction can blur a case that lies
// exactly halfway. The expected value has four decimals.
struct AnnualCase {
  const char *label;
  const char *amount;
  const char *rate; // empty: no frequency
  const char *annual;
};

// Tests the calculation by itself, so it needs neither the server nor the form fixture.
class TenantAnnualIncomeTest : public ::testing::TestWithParam<AnnualCase> {};

TEST_P(TenantAnnualIncomeTest, TheAmountTimesThePeriodsAYearHalvesToEven) {
  const AnnualCase &c = GetParam();
  // Dereferenced without a check: each amount in the table of cases has to be text that TMoney can
  // parse.
  const TMoney amount = *TMoney::Parse(QString::fromLatin1(c.amount));
  // An empty text becomes an empty optional, which stands for an income without a frequency, and
  // not a rate of zero.
  const std::optional<TMoney> rate =
      *c.rate ? TMoney::Parse(QString::fromLatin1(c.rate)) : std::optional<TMoney>();
  EXPECT_EQ(AnnualIncome(amount, rate).ToString(), QString::fromLatin1(c.annual));
}

// The results are rounded to four decimals. 0.0001 x 0.5 = 0.00005 lies halfway and goes to the
// even 0.0000, where rounding halves up would give 0.0001; 0.0003 x 0.5 = 0.00015 goes to the even
// 0.0002, and its negative likewise to -0.0002. 0.0003 x 0.6 = 0.00018 is past the half and rounds
// to 0.0002 under either rule.
INSTANTIATE_TEST_SUITE_P(Amounts, TenantAnnualIncomeTest,
                         ::testing::Values(AnnualCase{"Weekly", "100.00", "52", "5200.0000"},
                                           AnnualCase{"NoFrequency", "100.00", "", "0.0000"},
                                           AnnualCase{"HalfToEvenDown", "0.0001", "0.5", "0.0000"},
                                           AnnualCase{"HalfToEvenUp", "0.0003", "0.5", "0.0002"},
                                           AnnualCase{"NegativeHalf", "-0.0003", "0.5", "-0.0002"},
                                           AnnualCase{"MoreThanHalf", "0.0003", "0.6", "0.0002"}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- powers of attorney ---------------------------------------------------------------------

// Powers 1, 2 and 4 (bits 1, 2 and 8); contact 611 holds 1 and 4, 612 none.
const char *const kPowerData = R"SQL(
INSERT INTO "LU_PowerOfAttorney" ("PowerOfAttorneyID", "PowerOfAttorneyDesc") VALUES
  (1, 'Financial'), (2, 'Medical'), (4, 'Guardian');
UPDATE "TenantContact" SET "PowerOfAttorneyID" = 9 WHERE "TenantContactID" = 611;
UPDATE "TenantContact" SET "PowerOfAttorneyID" = 0 WHERE "TenantContactID" = 612;
)SQL";

// A contact's powers are stored as one number, the sum of their bits, so held reads "11:0" when
// 611 has 1 + 2 + 8 and 612 has none.
struct PowerCase {
  const char *label;
  bool edit;      // the form in edit, saved after; otherwise browse
  int contact;    // the contact whose "Medical" is ticked
  bool moveAway;  // then another contact is chosen before the save
  const char *held; // 611:612 afterwards
};

class TenantPowerTest : public TenantListsTest, public ::testing::WithParamInterface<PowerCase> {
protected:
  // string_agg skips nulls, so a null is turned into '-' to keep the two positions in the string.
  // The order by key puts 611 first.
  QString Held() const {
    return Scalar(S("SELECT string_agg(coalesce(\"PowerOfAttorneyID\"::text, '-'), ':' ORDER BY \"TenantContactID\") "
                    "FROM \"TenantContact\" WHERE \"TenantContactID\" IN (611, 612)"));
  }
  // The list as text, each power followed by + if ticked and - if not, so one comparison covers
  // the names, their order and the ticks.
  static QString Ticks(QListWidget &list) {
    QStringList ticks;
    for (int i = 0; i < list.count(); ++i)
      ticks << list.item(i)->text() + (list.item(i)->checkState() == Qt::Checked ? S("+") : S("-"));
    return ticks.join(QLatin1Char(','));
  }
};

TEST_P(TenantPowerTest, TheTicksOfAContactAreKeptByTheEditOnly) {
  const PowerCase &c = GetParam();
  // Has to run before the form is opened, because it changes contacts 611 and 612 on the server,
  // which the form then reads.
  Sql(QString::fromUtf8(kPowerData));
  TALTenantFrm *form = c.edit ? Editing() : Open<TALTenantFrm>(S("TALTenantFrm"), 601);
  ASSERT_NE(form, nullptr);
  TTenantListPages &lists = *form->ListPages;
  QListWidget &powers = *lists.PowerOfAttorneyLB;
  // Contact 611 holds 9 = 1 + 8, so the first and third powers show as ticked and the second does
  // not.
  ASSERT_TRUE(lists.TenantContactSP->Locate(S("TenantContactID"), 611));
  EXPECT_EQ(Ticks(powers), S("Financial+,Medical-,Guardian+"));
  EXPECT_EQ(powers.isEnabled(), c.edit);
  ASSERT_TRUE(lists.TenantContactSP->Locate(S("TenantContactID"), c.contact));
  // Fatal, since item(1) below would be null if the list were shorter.
  ASSERT_EQ(powers.count(), 3);
  // Ticks "Medical", bit 2. Setting the state in code works on a disabled list as well, so in the
  // browse case the change does reach the widget and the test shows that it is still not stored.
  powers.item(1)->setCheckState(Qt::Checked);
  // Choosing another contact reloads the ticks, so those just made have to be kept for the contact
  // being left: 611 must end with 9 + 2 = 11. In the table of cases the move is from 611 to 613.
  if (c.moveAway)
    ASSERT_TRUE(lists.TenantContactSP->Locate(S("TenantContactID"), c.contact == 611 ? 613 : 611));
  if (c.edit) {
    Save(*form);
    ASSERT_EQ(form->FormState, fsBrowse) << Said();
  }
  EXPECT_EQ(Held(), QString::fromLatin1(c.held));
}

// For 612, saved in place, 0 + 2 gives 2 while 611 stays at 9. In browse both contacts keep what
// they had, 9 and 0.
INSTANTIATE_TEST_SUITE_P(Ticks, TenantPowerTest,
                         ::testing::Values(PowerCase{"LeftThenSaved", true, 611, true, "11:0"},
                                           PowerCase{"SavedInPlace", true, 612, false, "9:2"},
                                           PowerCase{"InBrowse", false, 611, true, "9:0"}),
                         [](const auto &info) { return std::string(info.param.label); });

// The server combines only the powers there are, within the column's range;
// a session that has not logged in gets nothing.
struct PowerStateCase {
  // The label and one statement, with the value it has to return as text; an empty state means
  // that the server must refuse the statement.
  const char *label;
  const char *sql;
  const char *state; // empty: refused
};

class TenantPowerStateTest : public TenantListsTest, public ::testing::WithParamInterface<PowerStateCase> {};

TEST_P(TenantPowerStateTest, TheServerCombinesThePowersInListOrder) {
  const PowerStateCase &c = GetParam();
  Sql(QString::fromUtf8(kPowerData));
  const auto user = OrdinaryClient(S("dora"), S("Secret-1"));
  // Empty when the statement succeeded, otherwise the state of the error; the next check compares
  // that with whether the case expects a value.
  const QString refused = FailureState(*user, QString::fromLatin1(c.sql));
  EXPECT_EQ(refused.isEmpty(), *c.state != 0) << refused.toStdString();
  if (*c.state)
    EXPECT_EQ(QString::fromUtf8(user->Exec(QString::fromLatin1(c.sql)).Value(0, 0)), QString::fromLatin1(c.state));
  // The same statement has to fail in a session without a login, including those that the
  // logged-in user may run.
  const auto notLoggedIn = ClientNotLoggedIn();
  EXPECT_NE(FailureState(*notLoggedIn, QString::fromLatin1(c.sql)), QString());
}

// The arguments are the place in the list, ticked or not, and the present sum. Place 3 is the
// power with ID 4, bit 8, so 1 becomes 9; dropping place 1 from 9 leaves 8. Place 4 is refused
// although a power with ID 4 exists, because the place is not the ID: the list has three entries.
INSTANTIATE_TEST_SUITE_P(
    States, TenantPowerStateTest,
    ::testing::Values(
        PowerStateCase{"ThirdHeld", "SELECT \"State\"::text FROM \"ALTenant_CalPowerOfAttorneyState\"(3, true, 1)", "9"},
        PowerStateCase{"FirstDropped", "SELECT \"State\"::text FROM \"ALTenant_CalPowerOfAttorneyState\"(1, false, 9)",
                       "8"},
        PowerStateCase{"NoFourth", "SELECT \"State\"::text FROM \"ALTenant_CalPowerOfAttorneyState\"(4, true, 0)", ""},
        PowerStateCase{"NoPlaceZero", "SELECT \"State\"::text FROM \"ALTenant_CalPowerOfAttorneyState\"(0, true, 0)",
                       ""},
        PowerStateCase{"StateOutOfRange",
                       "SELECT \"State\"::text FROM \"ALTenant_CalPowerOfAttorneyState\"(1, true, -1)", ""},
        PowerStateCase{"ColumnOutOfRange",
                       "INSERT INTO \"TenantContact\" (\"TenantContactID\", \"TenantID\", \"PowerOfAttorneyID\") "
                       "VALUES (699, 601, -1)",
                       ""}),
    [](const auto &info) { return std::string(info.param.label); });

// --- address and contact details --------------------------------------------------------------

// The states and postcodes the detail panels offer; address 631 and next of
// kin 611 in Richmond, Victoria.
const char *const kPlaceData = R"SQL(
INSERT INTO "LU_State" ("StateID", "StateCode", "StateDesc") VALUES (81, 'VIC', 'Victoria'), (82, 'NSW', 'New South Wales')
ON CONFLICT DO NOTHING;
INSERT INTO "Postcode" ("Postcode", "Suburb", "State") VALUES
  ('3121', 'Richmond', 'VIC'), ('3121', 'Burnley', 'VIC'), ('2753', 'Richmond', 'NSW'), ('9999', 'Nowhere', 'ZZ');
UPDATE "TenantAddress" SET "Suburb" = 'Richmond', "PostCode" = '3121', "StateID" = 81 WHERE "TenantAddressID" = 631;
UPDATE "TenantContact" SET "Suburb" = 'Richmond', "PostCode" = '3121', "StateID" = 81 WHERE "TenantContactID" = 611;
)SQL";

// One detail panel. Its combo boxes are found by prefix, such as "AddressSuburbCmb", and stored
// has to return four values, the edited text, suburb, post code and state, as both cases are
// compared with one string.
struct DetailCase {
  const char *label;
  bool contact;       // the contact list, otherwise the addresses
  const char *prefix; // of the panel's editors' names
  const char *edit;   // the text editor typed into
  const char *stored; // the query of what the save kept
};

class TenantDetailPanelTest : public TenantListsTest, public ::testing::WithParamInterface<DetailCase> {};

// The grid lists the rows; the panel beside it shows and edits the current
// one, its suburbs and post codes offered from the postcode table for the
// row's state.
TEST_P(TenantDetailPanelTest, ThePanelEditsTheCurrentRowWithItsPlaceOffered) {
  const DetailCase &c = GetParam();
  // Before the form opens, so that the row read already has its suburb, post code and state.
  Sql(QString::fromUtf8(kPlaceData));
  TALTenantFrm *form = Editing();
  ASSERT_NE(form, nullptr);
  TTenantListPages &lists = *form->ListPages;
  TDataSet &list = c.contact ? *lists.TenantContactSP : *lists.TenantAddressSP;
  // The panel follows the list's current row, so the row is chosen before any editor is looked at.
  ASSERT_TRUE(list.Locate(c.contact ? S("TenantContactID") : S("TenantAddressID"), c.contact ? 611 : 631));
  auto *suburb = form->findChild<TAddressCombo *>(S(c.prefix) + S("SuburbCmb"));
  auto *postcode = form->findChild<TAddressCombo *>(S(c.prefix) + S("PostCodeCmb"));
  ASSERT_TRUE(suburb && postcode);
  EXPECT_EQ(suburb->currentText() + S("|") + postcode->currentText(), S("Richmond|3121"));
  // The row's state is VIC, so its two suburbs are offered in alphabetical order, while "Nowhere"
  // of state ZZ is not.
  EXPECT_EQ(suburb->Choices().join(QLatin1Char(',')), S("Burnley,Richmond"));
  // Offered once, though two Victorian suburbs share it; 2753, the Richmond in NSW, is left out.
  EXPECT_EQ(postcode->Choices().join(QLatin1Char(',')), S("3121"));
  auto *edit = form->findChild<QLineEdit *>(S(c.edit));
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->isEnabled());
  edit->setFocus();
  // Selects the old text, so that typing replaces it; Tab then leaves the editor, which hands its
  // text over before Save.
  edit->selectAll();
  QTest::keyClicks(edit, S("Changed"));
  QTest::keyClick(edit, Qt::Key_Tab);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The typed text is stored and the suburb, post code and state come through the save unchanged.
  EXPECT_EQ(Scalar(QString::fromLatin1(c.stored)), S("Changed|Richmond|3121|81"));
  // The save has put the form back in browse, where the panel shows the row but does not let it be
  // edited.
  EXPECT_FALSE(edit->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TenantDetailPanelTest,
    ::testing::Values(DetailCase{"Address", false, "Address", "AddressEdit",
                                 "SELECT concat_ws('|', \"Address\", \"Suburb\", \"PostCode\", \"StateID\") "
                                 "FROM \"TenantAddress\" WHERE \"TenantAddressID\" = 631"},
                      DetailCase{"Contact", true, "Contact", "ContactFirstNameEdit",
                                 "SELECT concat_ws('|', \"FirstName\", \"Suburb\", \"PostCode\", \"StateID\") "
                                 "FROM \"TenantContact\" WHERE \"TenantContactID\" = 611"}),
    [](const auto &info) { return std::string(info.param.label); });

// One pick from the postcode dialog. The suburb has to occur once in the postcode table, since the
// row is located by suburb alone: "Richmond" is there for two states and would not settle which is
// meant.
struct PickCase {
  const char *label;
  bool contact;
  const char *button;
  const char *suburb;  // picked
  const char *stored;  // suburb|post code|state afterwards
};

class TenantPostcodePickTest : public TenantListsTest, public ::testing::WithParamInterface<PickCase> {};

// The picked suburb and post code are the row's; its state is found by the
// picked code, and a code of no state leaves the row without one.
TEST_P(TenantPostcodePickTest, ThePickedPlaceIsTheRowsWithItsStateByCode) {
  const PickCase &c = GetParam();
  Sql(QString::fromUtf8(kPlaceData));
  TALTenantFrm *form = Editing();
  ASSERT_NE(form, nullptr);
  TTenantListPages &lists = *form->ListPages;
  TDataSet &list = c.contact ? *lists.TenantContactSP : *lists.TenantAddressSP;
  ASSERT_TRUE(list.Locate(c.contact ? S("TenantContactID") : S("TenantAddressID"), c.contact ? 611 : 631));
  auto *button = form->findChild<QPushButton *>(S(c.button));
  ASSERT_NE(button, nullptr);
  {
    // Answers the dialog while the click below is still waiting for it, so it has to be set up
    // first. The block ends its life once the click has returned.
    auto answer = OnNextModal<TPostCodeSelectDlg>([&c](TPostCodeSelectDlg &d) {
      // Moves the dialog's own data set to the wanted place; accepting then takes the current row
      // as the user's choice.
      d.PostcodeSP->Locate(S("Suburb"), S(c.suburb));
      d.accept();
    });
    button->click();
  }
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // concat_ws leaves nulls out, so a missing state is written as '-' to tell it from a shorter
  // result.
  EXPECT_EQ(Scalar(c.contact ? S("SELECT concat_ws('|', \"Suburb\", \"PostCode\", coalesce(\"StateID\"::text, '-')) "
                                 "FROM \"TenantContact\" WHERE \"TenantContactID\" = 611")
                             : S("SELECT concat_ws('|', \"Suburb\", \"PostCode\", coalesce(\"StateID\"::text, '-')) "
                                 "FROM \"TenantAddress\" WHERE \"TenantAddressID\" = 631")),
            QString::fromLatin1(c.stored));
  EXPECT_FALSE(button->isEnabled()) << "browse picks nothing";
}

// Burnley has the code VIC, which is state 81. Nowhere has ZZ, which no state has, so the 81 that
// the row had before must be cleared and not left beside the new place.
INSTANTIATE_TEST_SUITE_P(
    Lists, TenantPostcodePickTest,
    ::testing::Values(PickCase{"AddressKnownState", false, "PickAddressPostcodeBtn", "Burnley", "Burnley|3121|81"},
                      PickCase{"AddressUnknownState", false, "PickAddressPostcodeBtn", "Nowhere", "Nowhere|9999|-"},
                      PickCase{"ContactKnownState", true, "PickContactPostcodeBtn", "Burnley", "Burnley|3121|81"},
                      PickCase{"ContactUnknownState", true, "PickContactPostcodeBtn", "Nowhere", "Nowhere|9999|-"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
