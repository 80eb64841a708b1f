/*
 * Checks the dialog that picks a site, building, level and room from a tree, using rows loaded
 * into the test database. The base fixture loads the rows, logs in and builds the dialog; the
 * tests then look at it through Outline, which writes the tree as one line of text, and Keys,
 * which reads the focused place. Two parameterised suites derive from that fixture, one filling
 * the tree by search text, the other narrowing it by client and tenant. Branches are read when
 * they are opened, so the expand argument of Outline decides how much of the tree a test sees.
 */
#include "DlgSelectSiteBuildingLevelRoom.h"
#include "RecordFormFixture.h"

#include "KeyTreeModel.h"

#include <QComboBox>
#include <QTreeView>

namespace {

// Two sites of one client, one of them with a tenant; a site without
// buildings of another client.
const char *const kPlaces = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (501, 'Client A'), (502, 'Client B'), (503, 'Tenant T');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID", "Suburb", "State", "Address") VALUES
  (801, 'North Depot', 501, 'Portside', 'NSW', '1 Quay St'), (802, 'South Depot', 501, 'Hillview', 'VIC', '9 Ridge Rd'),
  (803, 'Empty Yard', 502, 'Inland', 'QLD', '5 Dust Ln');
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES
  (811, 801, 'Alpha'), (812, 801, 'Beta'), (813, 802, 'Gamma');
INSERT INTO "SiteBuildingCompany" ("SiteBuildingCompanyID", "SiteBuildingID", "CompanyID") VALUES (1, 813, 503);
INSERT INTO "SiteBuildingLevel" ("SiteBuildingLevelID", "SiteBuildingID", "LevelNo", "LevelDesc") VALUES
  (821, 811, 'L2', 'Level 2'), (822, 811, 'G', 'Ground'), (823, 813, 'G', 'Ground');
INSERT INTO "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID", "SiteBuildingLevelID", "RoomNo", "RoomDesc") VALUES
  (831, 821, '201', 'Office'), (832, 821, '202', 'Store'), (833, 822, 'G1', 'Lever Room'), (834, 822, 'G2', 'Lobby'),
  (835, 823, 'G1', 'Hall');
)SQL";

class LocationPickerTest : public RecordFormTest {
protected:
  // The rows and the login come before the dialog is built, so it has both from the start.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kPlaces));
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
    picker = std::make_unique<TSelectSiteBuildingLevelRoomDlg>();
  }
  // The dialog is destroyed first, while what the base fixture set up still stands.
  void TearDown() override {
    picker.reset();
    RecordFormTest::TearDown();
  }
  // The tree as "Site[Building[Level[Room]]]"; with expand, every node is
  // opened first (which reads the levels not read yet).
  QString Outline(bool expand) const {
    const QAbstractItemModel &tree = *picker->SiteTree;
    // A std::function, because the lambda calls itself for the children.
    std::function<QString(const QModelIndex &)> node = [&](const QModelIndex &item) {
      if (expand) {
        picker->SiteTV->expand(item);
        // QTreeView may put its layout off; doing it here brings the children in before rowCount
        // is asked below.
        picker->SiteTV->doItemsLayout();
      }
      QStringList children;
      for (int i = 0; i < tree.rowCount(item); ++i)
        children << node(tree.index(i, 0, item));
      return item.data().toString() +
             (children.isEmpty() ? QString() : QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']'));
    };
    QStringList roots;
    for (int i = 0; i < tree.rowCount(); ++i)
      roots << node(tree.index(i, 0));
    return roots.join(QLatin1Char(','));
  }
  // Levels below the focused node come back as null variants, so a focused site gives 801 and
  // three nulls.
  QVariantList Keys() const {
    return {picker->GetSiteID(), picker->GetBuildingID(), picker->GetLevelID(), picker->GetRoomID()};
  }
  std::unique_ptr<TSelectSiteBuildingLevelRoomDlg> picker;
};

TEST_F(LocationPickerTest, ShowsTheSitesAndReadsEachLevelWhenOpened) {
  EXPECT_EQ(picker->windowTitle(), QStringLiteral("Select Site, Building, Level and Room"));
  // Must run before the expanding call, which leaves the branches read. Empty Yard has the highest
  // key yet comes first, as sites go by name.
  EXPECT_EQ(Outline(false), QStringLiteral("Empty Yard,North Depot,South Depot"));
  // Ground precedes Level 2 although its key, 822, is higher than 821. Beta has no levels and so
  // no brackets.
  EXPECT_EQ(Outline(true), QStringLiteral("Empty Yard,North Depot[Alpha[Ground[Lever Room,Lobby],Level 2[Office,Store]],"
                                          "Beta],South Depot[Gamma[Ground[Hall]]]"));
  // A site without buildings has nothing to open.
  EXPECT_FALSE(picker->SiteTree->hasChildren(picker->SiteTree->index(0, 0)));
}

// The field is the index into SearchCmb: 0 for names, 1 suburb, 2 state, 3 address. The tree is
// the outline expected with every node opened.
struct SearchCase {
  const char *label;
  int field;
  const char *text;
  const char *tree;
};

class LocationSearchTest : public LocationPickerTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(LocationSearchTest, ShowsWhatMatchesUnderItsAncestors) {
  // An index of -1 would clear the combo, so a negative field shows the first entry instead.
  picker->SearchCmb->setCurrentIndex(std::max(GetParam().field, 0));
  picker->FillTree(GetParam().field, QString::fromUtf8(GetParam().text));
  EXPECT_EQ(Outline(true), QString::fromUtf8(GetParam().tree));
}

// "lev" finds Level 2, which brings Office and Store, and Lever Room, which stands under Ground
// without Lobby; Beta drops out. "GAM" finds Gamma, so case does not count. "%" finds nothing
// because no place has that character in its name.
INSTANTIATE_TEST_SUITE_P(
    Searches, LocationSearchTest,
    ::testing::Values(
        // A level's name brings all its rooms; a room's name only itself.
        SearchCase{"LevelAndRoomNames", 0, "lev", "North Depot[Alpha[Ground[Lever Room],Level 2[Office,Store]]]"},
        SearchCase{"BuildingName", 0, "GAM", "South Depot[Gamma[Ground[Hall]]]"},
        SearchCase{"SiteNameShowsAllOfTheSite", 0, "yard", "Empty Yard"},
        SearchCase{"Suburb", 1, "hill", "South Depot[Gamma[Ground[Hall]]]"},
        SearchCase{"State", 2, "qld", "Empty Yard"},
        SearchCase{"Address", 3, "quay", "North Depot[Alpha[Ground[Lever Room,Lobby],Level 2[Office,Store]],Beta]"},
        SearchCase{"WildcardsAreText", 0, "%", ""},
        SearchCase{"EmptyTextShowsEverySite", 0, "", "Empty Yard,North Depot[Alpha[Ground[Lever Room,Lobby],"
                                                     "Level 2[Office,Store]],Beta],South Depot[Gamma[Ground[Hall]]]"}),
    [](const auto &info) { return std::string(info.param.label); });

// A null company or tenant means no restriction. Tenant 503 is only in Gamma, a building of South
// Depot, so client 501 alone gives two sites and with the tenant just one.
struct FilterCase {
  const char *label;
  QVariant company;
  QVariant tenant;
  const char *sites;
};

class LocationFilterTest : public LocationPickerTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(LocationFilterTest, ListsTheSitesOfTheClientAndTenant) {
  picker->SetCompanyFilter(GetParam().company, GetParam().tenant);
  EXPECT_EQ(Outline(false), QString::fromUtf8(GetParam().sites));
}

INSTANTIATE_TEST_SUITE_P(
    Filters, LocationFilterTest,
    ::testing::Values(FilterCase{"None", QVariant(), QVariant(), "Empty Yard,North Depot,South Depot"},
                      FilterCase{"Client", 501, QVariant(), "North Depot,South Depot"},
                      FilterCase{"ClientAndTenant", 501, 503, "South Depot"},
                      FilterCase{"OtherClient", 502, QVariant(), "Empty Yard"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(LocationPickerTest, SelectLocationFocusesTheNodeOfExactlyThoseKeys) {
  EXPECT_EQ(Keys(), QVariantList(4)) << "no node focused";
  // Nothing has opened the tree yet, so the dialog has to read its way down to room 834 itself.
  picker->SelectLocation(801, 811, 822, 834);
  EXPECT_EQ(Keys(), QVariantList({801, 811, 822, 834}));
  EXPECT_EQ(picker->SiteTV->currentIndex().data().toString(), QStringLiteral("Lobby"));
  // The path ends at the first null key: the site is focused, not a building in it.
  picker->SelectLocation(801, QVariant(), QVariant(), QVariant());
  EXPECT_EQ(Keys(), QVariantList({801, QVariant(), QVariant(), QVariant()}));
  picker->SelectLocation(801, 811, 999, QVariant());
  EXPECT_EQ(picker->GetSiteID(), QVariant(801)) << "an unknown place leaves the focus";
  picker->SelectLocation(802, 813, QVariant(), QVariant());
  EXPECT_EQ(Keys(), QVariantList({802, 813, QVariant(), QVariant()}));
}

} // namespace
