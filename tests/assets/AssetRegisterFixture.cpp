/*
 * Puts the asset register's rows on top of the base fixture's data and gives tests a second
 * connection, logged in as an ordinary user. The base set-up has to run first, because the rows
 * build on its own: asset 41 is moved to site 21 and becomes the parent of asset 43. The clerk's
 * level and any withheld rights are written before the user is added and logged in.
 */
#include "AssetRegisterFixture.h"

#include "Connection.h"

namespace {
const QString kPassword = QStringLiteral("Register#2026");
}

void AssetRegisterTest::SetUp() {
  AssetTypesTest::SetUp();
  // Parents go in before the rows that name them. LU_FinancialYear is emptied first, so it holds
  // exactly 35 years, 2015 to 2049.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Harbour Council'), (12, 'Coolair Services');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (11, 11, 6), (12, 12, 2);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (31, 11, 'Olive', 'Owner'), (32, 12, 'Sam', 'Service'), (33, 12, 'Sue', 'Service');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (21, 'Civic Centre'), (22, 'Depot');
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES
  (211, 21, 'Chambers'), (221, 22, 'Workshop'), (222, 22, 'Store');
UPDATE "SiteBuilding" SET "ConstructionDate" = '2015-03-01' WHERE "SiteBuildingID" = 211;
INSERT INTO "SiteBuildingLevel" ("SiteBuildingLevelID", "SiteBuildingID", "LevelNo", "LevelDesc") VALUES
  (2111, 211, 'G', 'Ground');
INSERT INTO "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID", "SiteBuildingLevelID", "RoomNo", "RoomDesc") VALUES
  (21111, 2111, 'G01', 'Foyer');
DELETE FROM "LU_FinancialYear";
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate")
SELECT y, y::text, make_date(y, 1, 1), make_date(y, 12, 31) FROM generate_series(2015, 2049) y;
UPDATE "Asset" SET "SiteID" = 21 WHERE "AssetID" = 41;
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "SiteID", "Quantity", "ParentID", "AssetPicture") VALUES
  (43, 'A-43', 'Detector head', 21, 1, 41, '\x0102ff'::bytea);
INSERT INTO "AssetComponent" ("AssetComponentID", "AssetID", "AssetComponentDesc") VALUES (401, 43, 'Base');
)SQL"));
}

std::unique_ptr<TADOConnection> AssetRegisterTest::AssetClerk(bool denied) {
  // ON CONFLICT lets a test create level 3 beforehand to withhold rights of its own choice.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                     "VALUES (3, 'Clerks') ON CONFLICT DO NOTHING"));
  // A right is withheld by a row with Allow 2; with denied false no such row is written here.
  if (denied)
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 3, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" IN ('TAssetDetailsFrm', 'TAssetTypeDetailsFrm', 'TMainFrm')"));
  AddUser({QStringLiteral("asset_clerk"), kPassword, 3});
  auto c = NotLoggedIn();
  // EXPECT, because ASSERT_EQ cannot be used in a function that returns a value; the connection is
  // returned even if the login fails.
  EXPECT_EQ(CheckLogin(*c, QStringLiteral("asset_clerk"), kPassword).value(QStringLiteral("Success")),
            QStringLiteral("1"));
  return c;
}
