// The site form's tenancy, contacts, costs and comments tabs: rows edited
// in the site's transaction, the footers, the services' location rule on
// both sides, and the comments' authors.

#include "AuthoredComments.h"
#include "ChildList.h"
#include "FrmSiteDetails.h"
#include "RecordFormFixture.h"
#include "SiteContactsPage.h"
#include "GridPage.h"
#include "SiteTenancyPage.h"

#include "ADODataSet.h"
#include "DMMain.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

// Two sites with a building, level and room each; a company with one
// contact and one department and a company with two contacts and one
// department; the login's own contact (701) and another author (702).
const char *const kSites = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (501, 'Solo Services'), (502, 'Duo Cleaning'),
  (503, 'Staff');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (601, 501, 'Una', 'Sole'), (602, 502, 'Dag', 'First'), (603, 502, 'Eve', 'Second'),
  (701, 503, 'Mia', 'Own'), (702, 503, 'Noa', 'Other');
INSERT INTO "CompanyDepartment" ("CompanyDepartmentID", "CompanyID", "DepartmentDesc") VALUES
  (611, 501, 'Works'), (612, 502, 'Floors');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (801, 'North Depot'), (802, 'South Depot');
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (811, 801, 'Alpha'), (812, 802, 'Gamma');
INSERT INTO "SiteBuildingLevel" ("SiteBuildingLevelID", "SiteBuildingID", "LevelNo", "LevelDesc") VALUES
  (821, 811, 'G', 'Ground'), (822, 812, 'G', 'Ground');
INSERT INTO "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID", "SiteBuildingLevelID", "RoomNo", "RoomDesc") VALUES
  (831, 821, 'G1', 'Shopfront'), (832, 822, 'G1', 'Store');
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "SiteBuildingID", "TenancyName") VALUES
  (851, 801, 811, 'Shop 1'), (852, 801, 811, 'Shop 2'), (853, 802, 812, 'Kiosk');
)SQL";

// Shared fixture of the tests below. It opens the real site form over the kSites rows, and the ids
// are fixed so that a test can name a row directly: the 8x1 places lead to site 801, the 8x2
// places to site 802.
class SiteTenancyContactsTest : public RecordFormTest {
protected:
  // The base set-up runs first. The rows and the form class are in place before alice logs in, and
  // so before a test opens a form.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kSites));
    RegisterSiteForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  // Undoes the set-up in reverse: the form class is unregistered before the base fixture is torn
  // down, so the registration doesn't outlast the test.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TSiteDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // Links alice's login to a contact. Without this call she has none, which the test of the
  // unsigned comment relies on. The caller runs it before opening the form.
  void SignAs(int contact) {
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = $1 WHERE \"UserName\" = 'alice'"), {Int(contact)});
  }
  // The result can be null, so each test asserts it before touching a page.
  TSiteDetailsFrm *OpenOn(int siteId) { return Open<TSiteDetailsFrm>(QStringLiteral("TSiteDetailsFrm"), siteId); }
  // The caption carries the row count, as in "Tenancy (2)", so comparing it checks the count the
  // user sees as well as the title.
  static QString TabText(TSiteDetailsFrm *form, QWidget *page) {
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(page));
  }
  // Counts the whole table, across both sites, and returns text as Scalar does. The name is pasted
  // into the statement, so pass only literal table names.
  QString Count(const char *table) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString::fromLatin1(table)));
  }
  // Joins the messages shown so far, to be streamed into a failing check: a refused save then
  // shows its reason in the test output.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// --- tenancies -------------------------------------------------------------------------

struct FooterCase {
  const char *label;
  // Tuples for the VALUES list, in the column order of the INSERT in the test; an empty string
  // adds no rows.
  const char *tenancies; // rows of site 801 besides the two bare shops
  const char *totals;    // GLA/NLA/Storage/Other/Allocated/Occupied
};

class TenancyFooterTest : public SiteTenancyContactsTest, public ::testing::WithParamInterface<FooterCase> {};

// The two bare shops are in the sum too, and having no figures they must add nothing to it.
TEST_P(TenancyFooterTest, SumsTheActiveTenanciesOnly) {
  // An INSERT with nothing after VALUES is a syntax error, so the case without extra rows skips
  // the statement.
  if (*GetParam().tenancies)
    Sql(QStringLiteral("INSERT INTO \"SiteTenancy\" (\"SiteTenancyID\", \"SiteID\", \"GrossAreaSqm\", \"NettAreaSqm\", "
                       "\"Storage\", \"OtherSpace\", \"NoOfCarPark\", \"InActive\") VALUES %1")
            .arg(QString::fromLatin1(GetParam().tenancies)));
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteTenancyPage &page = *form->TenancyPage;
  form->DetailsPageControl->setCurrentWidget(page.TenancyTS);
  QStringList totals;
  // The order must match that of FooterCase::totals, because the texts are joined with slashes and
  // compared as one string.
  for (const char *field : {"GrossAreaSqm", "NettAreaSqm", "Storage", "OtherSpace", "NoOfCarPark", "xOccupiedCarPark"})
    totals << page.TenancyList->Totals.at(QString::fromLatin1(field))->text();
  EXPECT_EQ(totals.join(QLatin1Char('/')), QString::fromLatin1(GetParam().totals));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// In ActiveRowsAdd the gross area is 100.25 + 50 = 150.25 and the nett area 90 + 40.5 = 130.50,
// while the NULL storage counts as nothing and leaves 10.00. Areas show two decimals, car parks
// are whole: 4 + 2 = 6. The 900s of the inactive row must not appear in any total. No case has a
// lease, so the occupied figure stays 0.
INSTANTIATE_TEST_SUITE_P(
    Tenancies, TenancyFooterTest,
    ::testing::Values(FooterCase{"OnlyEmptyRows", "", "0.00/0.00/0.00/0.00/0/0"},
                      FooterCase{"ActiveRowsAdd", "(861, 801, 100.25, 90, 10, 1.5, 4, false), "
                                                  "(862, 801, 50, 40.5, NULL, NULL, 2, false)",
                                 "150.25/130.50/10.00/1.50/6/0"},
                      FooterCase{"InactiveRowsAreLeftOut", "(861, 801, 100, 90, 10, 1, 4, false), "
                                                           "(862, 801, 900, 900, 900, 900, 90, true)",
                                 "100.00/90.00/10.00/1.00/4/0"}),
    [](const auto &info) { return std::string(info.param.label); });

// The count is 2 because tenancy 853 belongs to site 802. GotoTenancy is called with another tab
// possibly in front, so it has to bring up the tenancy tab as well as move to the row.
TEST_F(SiteTenancyContactsTest, TenanciesAreCountedAndGotoTenancyFocusesTheRow) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteTenancyPage &page = *form->TenancyPage;
  EXPECT_EQ(TabText(form, form->TenancyTS), QStringLiteral("Tenancy (2)"));
  form->GotoTenancy(852);
  EXPECT_EQ(form->DetailsPageControl->currentWidget(), form->TenancyTS);
  EXPECT_EQ(page.SiteTenancySP->FieldByName(u"SiteTenancyID").AsInteger(), 852);
  form->GotoTenancy(853); // another site's: the current row stays
  EXPECT_EQ(page.SiteTenancySP->FieldByName(u"SiteTenancyID").AsInteger(), 852);
  // No lease exists yet: nothing to open.
  EXPECT_TRUE(page.SiteTenancySP->FieldByName(u"xLeaseID").IsNull());
  EXPECT_FALSE(page.OpenLeaseAction->isEnabled());
}

// One form goes through both rounds, cancel first. The second round can reach "Tenancy (3)" again
// only if the cancel really took the first new row away.
TEST_F(SiteTenancyContactsTest, ANewTenancyAndItsServicesGoWithTheSitesCancelAndStayWithItsSave) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteTenancyPage &page = *form->TenancyPage;
  for (const bool keep : {false, true}) {
    Edit(*form);
    // An assertion rather than an expectation, since nothing after it means anything unless the
    // form is in edit.
    ASSERT_EQ(form->FormState, fsEdit) << Said();
    page.Tenancies->NewAction->trigger();
    page.SiteTenancySP->FieldByName(u"TenancyName").SetValue(QStringLiteral("Café «Süd»"));
    page.SiteTenancySP->FieldByName(u"GrossAreaSqm").SetValue(12.5);
    // The test doesn't post the new tenancy itself before adding the service, so a service must be
    // possible on a tenancy that has just been typed in.
    page.AddService(801, 811, 821, 831);
    EXPECT_EQ(page.SiteTenancyServiceSP->RecordCount(), 1) << Said();
    EXPECT_EQ(page.SiteTenancyServiceSP->FieldByName(u"RoomDesc").AsString(), QStringLiteral("Shopfront"));
    EXPECT_EQ(TabText(form, form->TenancyTS), QStringLiteral("Tenancy (3)"));
    // The two seeded shops have no area, so the footer is the new row's 12.5 alone.
    EXPECT_EQ(page.TenancyList->Totals.at(QStringLiteral("GrossAreaSqm"))->text(), QStringLiteral("12.50"));
    keep ? Save(*form) : Cancel(*form);
    EXPECT_EQ(form->FormState, fsBrowse) << Said();
    // The join yields 1 only when both the tenancy and its service are stored. Matching on the
    // name also checks that its accents and quotes survive the way into the database.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SiteTenancy\" t JOIN \"SiteTenancyService\" s "
                                    "USING (\"SiteTenancyID\") WHERE t.\"TenancyName\" = 'Café «Süd»'")),
              QString::number(keep ? 1 : 0));
    EXPECT_EQ(TabText(form, form->TenancyTS), QStringLiteral("Tenancy (%1)").arg(keep ? 3 : 2));
  }
}

// The four ids agree with each other, as room 832 does lie in site 802. The only thing wrong is
// that the current tenancy belongs to site 801.
TEST_F(SiteTenancyContactsTest, AServiceOfAnotherSiteIsRefusedByTheForm) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteTenancyPage &page = *form->TenancyPage;
  Edit(*form);
  // The expected message and its answer are set up before the call that shows it.
  messages.Expect(QStringLiteral("Please choose a building, level or room of this site."), mrOk);
  page.AddService(802, 812, 822, 832);
  EXPECT_EQ(page.SiteTenancyServiceSP->RecordCount(), 0);
  Cancel(*form);
}

struct ServicePlaceCase {
  const char *label;
  // Pasted as they stand into the function call, so NULL can be written for a level or room that
  // isn't given.
  const char *arguments; // tenancy, site, building, level, room
  bool accepted;
};

class TenancyServicePlaceTest : public SiteTenancyContactsTest,
                                public ::testing::WithParamInterface<ServicePlaceCase> {};

// Calls the database function directly, without the form, so the rule is shown to hold on the
// server by itself. A refusal arrives as an exception; a call that returns normally fails the test
// if the case should have been refused.
TEST_P(TenancyServicePlaceTest, TheServerAcceptsOnlyPlacesOfTheTenancysSite) {
  const QString call = QStringLiteral("SELECT \"SiteTenancy_Service_Insert\"(%1)").arg(QString::fromLatin1(GetParam().arguments));
  try {
    dm->ADOConnection->Exec(call);
    EXPECT_TRUE(GetParam().accepted) << "accepted";
  } catch (const std::exception &e) {
    EXPECT_FALSE(GetParam().accepted) << e.what();
    // Checks the reason too, so that an unrelated SQL error can't pass for a refusal.
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("location of the tenancy's own site"))) << e.what();
  }
  EXPECT_EQ(Count("SiteTenancyService"), QString::number(GetParam().accepted ? 1 : 0));
}

// The refused cases each break a different link. 802/812/822/832 is a sound path, but tenancy 851
// is in site 801. Building 812 belongs to site 802, not 801. Level 822 lies in building 812, not
// 811. Room 832 lies on level 822, not 821.
INSTANTIATE_TEST_SUITE_P(
    Places, TenancyServicePlaceTest,
    ::testing::Values(ServicePlaceCase{"RoomOfTheSite", "851, 801, 811, 821, 831", true},
                      ServicePlaceCase{"BuildingOfTheSite", "851, 801, 811, NULL, NULL", true},
                      ServicePlaceCase{"AnotherSitesRoom", "851, 802, 812, 822, 832", false},
                      ServicePlaceCase{"AnotherSitesBuildingUnderThisSite", "851, 801, 812, NULL, NULL", false},
                      ServicePlaceCase{"ALevelOfAnotherBuilding", "851, 801, 811, 822, NULL", false},
                      ServicePlaceCase{"ARoomOfAnotherLevel", "851, 801, 811, 821, 832", false}),
    [](const auto &info) { return std::string(info.param.label); });

// --- contacts --------------------------------------------------------------------------

struct CompanyChoiceCase {
  const char *label;
  int company;
  int contact;    // 0: none filled
  int department; // 0: none filled
};

class SiteContactCompanyTest : public SiteTenancyContactsTest,
                               public ::testing::WithParamInterface<CompanyChoiceCase> {};

// Choosing a company replaces whatever contact was there: the only one is filled in, and with
// several the field is left empty for the user to choose.
TEST_P(SiteContactCompanyTest, FillsTheOnlyContactAndDepartmentOfTheCompany) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteContactsPage &page = *form->ContactsPage;
  Edit(*form);
  page.Contacts->NewAction->trigger();
  // Set before the company, so that there is an old choice to replace; in the other order the test
  // would overwrite what the company filled in.
  page.SiteContactsSP->FieldByName(u"SiteCompanyContactID").SetValue(701);
  page.SiteContactsSP->FieldByName(u"SiteCompanyID").SetValue(GetParam().company);
  // A null field converts to 0, which is how the cases write "none filled".
  const auto shown = [&](const char16_t *field) { return page.SiteContactsSP->FieldByName(field).Value().toInt(); };
  EXPECT_EQ(shown(u"SiteCompanyContactID"), GetParam().contact);
  EXPECT_EQ(shown(u"CompanyDepartmentID"), GetParam().department);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(TabText(form, page.ContactTS), QStringLiteral("Contacts (1)"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SiteCompanyID\" FROM \"SiteContact\" WHERE \"SiteID\" = 801")),
            QString::number(GetParam().company));
}

// Company 501 has only contact 601 and department 611, so both are filled. Company 502 has
// contacts 602 and 603, so only department 612 is. Company 503 has contacts 701 and 702 and no
// department, so both read 0: even 701, set beforehand, is cleared.
INSTANTIATE_TEST_SUITE_P(Companies, SiteContactCompanyTest,
                         ::testing::Values(CompanyChoiceCase{"OneContactOneDepartment", 501, 601, 611},
                                           CompanyChoiceCase{"TwoContactsOneDepartment", 502, 0, 612},
                                           CompanyChoiceCase{"NoContactsNoDepartments", 503, 0, 0}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- costs -----------------------------------------------------------------------------

TEST_F(SiteTenancyContactsTest, CostTotalFollowsTheCostsAndCancelUndoesThem) {
  // Cost 872 has no amount, so it counts in the tab's caption but adds nothing to the total. Cost
  // 873 belongs to site 802 and must show in neither.
  Sql(QStringLiteral("INSERT INTO \"SiteCosts\" (\"SiteCostID\", \"SiteID\", \"ReferenceNo\", \"AmountDue\") VALUES "
                     "(871, 801, 'R-1', 1500.25), (872, 801, 'R-2', NULL), (873, 802, 'R-3', 99)"));
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteCostsPage &page = *form->CostsPage;
  EXPECT_EQ(TabText(form, page.SiteCostsTS), QStringLiteral("Costs (2)"));
  form->DetailsPageControl->setCurrentWidget(page.SiteCostsTS);
  EXPECT_EQ(form->findChild<QAction *>(QStringLiteral("NewSiteCostAction"))->toolTip(), QStringLiteral("Insert Site Cost"));
  // The currency's symbol and grouping are the program options'.
  const auto shown = [](const char *amount) { return MainDM->FormatCurrency(TMoney::FromDouble(atof(amount))); };
  EXPECT_EQ(page.SiteCostTotalLbl->text(), shown("1500.25"));
  Edit(*form);
  page.Costs->NewAction->trigger();
  page.SiteCostSP->FieldByName(u"AmountDue").SetValue(QVariant::fromValue(TMoney::FromDouble(499.75)));
  // The total is read after the post, while the site is still in edit: 1500.25 + 499.75 = 2000.
  page.SiteCostSP->Post();
  EXPECT_EQ(page.SiteCostTotalLbl->text(), shown("2000"));
  Cancel(*form);
  EXPECT_EQ(page.SiteCostTotalLbl->text(), shown("1500.25"));
  // The three seeded costs of both sites; a fourth would mean the cancelled row was stored.
  EXPECT_EQ(Count("SiteCosts"), QStringLiteral("3"));
}

// --- comments --------------------------------------------------------------------------

TEST_F(SiteTenancyContactsTest, AUserWithoutAContactIsToldWhyNoCommentIsAdded) {
  // SignAs isn't called here, so alice's login has no contact to sign with.
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteCommentsPage &page = *form->CommentsPage;
  Edit(*form);
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Your login is not linked to a contact, so a comment "
                                                             "could not be signed.\r\n\r\nAsk an administrator to "
                                                             "choose your contact on the user form."),
                  mrOk);
  page.Comments->NewAction->trigger();
  // Still browsing means that no insert was begun, so there is no half-made row for the save below
  // to trip over.
  EXPECT_EQ(page.SiteCommentsSP->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(page.SiteCommentsSP->RecordCount(), 0);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("SiteComments"), QStringLiteral("0"));
}

TEST_F(SiteTenancyContactsTest, OnlyTheAuthorChangesACommentAndANewOneIsSignedByTheUser) {
  SignAs(701);
  // There is no column list, so the values must follow the table's own column order; the last is
  // the author, 702, who isn't alice's contact.
  Sql(QStringLiteral("INSERT INTO \"SiteComments\" VALUES (881, 801, 'Old note', '2025-01-01', 702)"));
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteCommentsPage &page = *form->CommentsPage;
  EXPECT_EQ(TabText(form, page.CommentTS), QStringLiteral("Comments (1)"));
  form->DetailsPageControl->setCurrentWidget(page.CommentTS);
  EXPECT_EQ(form->findChild<QAction *>(QStringLiteral("NewCommentAction"))->toolTip(), QStringLiteral("Insert Comment"));
  Edit(*form);
  // The form is in edit, yet the current comment is by 702, so it can be neither deleted nor typed
  // into.
  EXPECT_FALSE(page.Comments->DeleteAction->isEnabled());
  EXPECT_TRUE(page.CommentEdit->isReadOnly());
  page.Comments->NewAction->trigger();
  // The new row is now the current one and is the user's own, so the same controls open up without
  // leaving edit.
  EXPECT_TRUE(page.Comments->DeleteAction->isEnabled());
  EXPECT_FALSE(page.CommentEdit->isReadOnly());
  page.SiteCommentsSP->FieldByName(u"Comment").SetValue(QStringLiteral("Gate code changed"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // The test sets only the text, so author and time must be filled in for it. In SQL, joining with
  // NULL gives NULL, so a comment saved without an author couldn't yield "701/true".
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"CompanyContactID\" || '/' || (\"CommentDatetime\" IS NOT NULL) "
                                  "FROM \"SiteComments\" WHERE \"Comment\" = 'Gate code changed'")),
            QStringLiteral("701/true"));
}

} // namespace
