// The building permit form on a real server: the report year worked out of
// the due date, the place text, the certificate captions, a permit made
// through the editors and Save, a measure filled from its system, the lock
// of system and type once assets are linked, the notes a measure may tick,
// the plan's months, colours and hints, and what a user without the form's
// rights or a session that has not logged in may do.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "CheckList.h"
#include "ChildList.h"
#include "Connection.h"
#include "LookupComboBox.h"
#include "PgResult.h"
#include "FrmBuildingPermit.h"
#include "PeriodGrid.h"
#include "PermitRules.h"
#include "Permits.h"
#include "ScriptedMessages.h"
#include "StoredColour.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// --- worked-out values, as tables of cases

struct AesmrCase {
  // Becomes the suffix of the test's name through the lambda at the end of the instantiation, so
  // it must be unique in its table and hold letters, digits or underscores, with no spaces.
  const char *name;
  // A null QDate stands for a permit without a due date.
  QDate due;
  QDate today;
  // The first anniversary of the due date that is not before today; null when there is no due
  // date.
  QDate next;
  // One year before the next due date, or today itself when there is no due date to count from.
  QDate planStart;
};

// AesmrDates takes today as an argument, so these cases need neither a database nor a form and
// give the same result on whatever day they run.
class PermitAesmrTest : public ::testing::TestWithParam<AesmrCase> {};

TEST_P(PermitAesmrTest, TheReportYearFollowsTheDueDay) {
  const AesmrCase &c = GetParam();
  const TAesmrDates dates = AesmrDates(c.due, c.today);
  EXPECT_EQ(dates.NextDue, c.next);
  EXPECT_EQ(dates.PlanStart, c.planStart);
}

// With a due date of 15 March 2020, 12 December 2026 is past the day, so the next is 15 March 2027
// and the plan starts on 15 March 2026. On 15 March 2026 the day itself still counts as next. A
// due date of 29 February falls on the 28th in a common year but goes back to the 29th in 2028, so
// the day must come from the stored due date and not from the previous result.
INSTANTIATE_TEST_SUITE_P(
    Dates, PermitAesmrTest,
    ::testing::Values(
        AesmrCase{"PastTheDayThisYear", QDate(2020, 3, 15), QDate(2026, 12, 12), QDate(2027, 3, 15), QDate(2026, 3, 15)},
        AesmrCase{"OnTheDueDay", QDate(2020, 3, 15), QDate(2026, 3, 15), QDate(2026, 3, 15), QDate(2025, 3, 15)},
        AesmrCase{"BeforeTheDay", QDate(2020, 3, 15), QDate(2026, 1, 2), QDate(2026, 3, 15), QDate(2025, 3, 15)},
        AesmrCase{"NoDueDate", QDate(), QDate(2026, 12, 12), QDate(), QDate(2026, 12, 12)},
        AesmrCase{"LeapDayInACommonYear", QDate(2024, 2, 29), QDate(2027, 3, 1), QDate(2028, 2, 29), QDate(2027, 2, 28)},
        AesmrCase{"LeapDayOnTheShortDay", QDate(2024, 2, 29), QDate(2026, 2, 28), QDate(2026, 2, 28),
                  QDate(2025, 2, 28)}),
    [](const auto &info) { return std::string(info.param.name); });

struct PlaceCase {
  const char *name;
  // An invalid QVariant stands for a part of the place the permit does not name.
  QVariant site, building, level, room;
  // The expected text with its CR LF line ends, which the comparison takes literally.
  const char *text;
};

class PermitPlaceTextTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PermitPlaceTextTest, ThePlaceReadsLineByLine) {
  const PlaceCase &c = GetParam();
  EXPECT_EQ(PermitLocationText(c.site, c.building, c.level, c.room), QString::fromLatin1(c.text));
}

const QVariant kNone;
// Site and building each end their own line, so a site alone keeps its trailing line break. Level
// and room share the last line, and the dash appears when both are there: "L1 - R1", but plain
// "R1" without a level.
INSTANTIATE_TEST_SUITE_P(
    Places, PermitPlaceTextTest,
    ::testing::Values(PlaceCase{"Everything", QStringLiteral("Site"), QStringLiteral("Tower"), QStringLiteral("L1"), QStringLiteral("R1"),
                                "Site\r\nTower\r\nL1 - R1"},
                      PlaceCase{"RoomWithoutLevel", QStringLiteral("Site"), QStringLiteral("Tower"), kNone, QStringLiteral("R1"),
                                "Site\r\nTower\r\nR1"},
                      PlaceCase{"SiteOnly", QStringLiteral("Site"), kNone, kNone, kNone, "Site\r\n"},
                      PlaceCase{"Nothing", kNone, kNone, kNone, kNone, ""}),
    [](const auto &info) { return std::string(info.param.name); });

struct ColourCase {
  const char *name;
  const char *text;
  // An invalid QColor means that the text gives no colour; two invalid colours compare equal, so
  // the same check serves the refused texts.
  QColor colour;
};

class PermitColourTextTest : public ::testing::TestWithParam<ColourCase> {};

// Red sits in the lowest byte and blue in the third, the reverse of the usual RGB order: $000000FF
// is red and $00FF0000 is blue.
TEST_P(PermitColourTextTest, AColourTextIsReadAsBlueGreenRed) {
  const ColourCase &c = GetParam();
  EXPECT_EQ(StoredColourText(QString::fromLatin1(c.text)), c.colour);
}

// The decimal 255 equals $FF and so reads as red too. Names are matched without regard to case.
// Unknown names, plain words, negative numbers, numbers too large for a colour and an empty text
// all give the invalid colour instead of black, which would be a real colour.
INSTANTIATE_TEST_SUITE_P(
    Texts, PermitColourTextTest,
    ::testing::Values(ColourCase{"HexRed", "$000000FF", QColor(255, 0, 0)},
                      ColourCase{"HexBlue", "$00FF0000", QColor(0, 0, 255)},
                      ColourCase{"DecimalRed", "255", QColor(255, 0, 0)},
                      ColourCase{"NameRed", "clRed", QColor(255, 0, 0)},
                      ColourCase{"NameAnyCase", "CLYELLOW", QColor(255, 255, 0)},
                      ColourCase{"UnknownName", "clNoSuchColour", QColor()},
                      ColourCase{"NotAColour", "soon", QColor()},
                      ColourCase{"OutOfRange", "$7FFFFFFF", QColor()},
                      ColourCase{"Negative", "-5", QColor()},
                      ColourCase{"Empty", "", QColor()}),
    [](const auto &info) { return std::string(info.param.name); });

// --- the form

// Site 801 with building 802, level 803 and room 804; certificate type 7
// "X"; system 901 whose only ESM type 911 has one standard (921) and two
// frequencies (monthly 931 and yearly 932); system 902 with two ESM types;
// notes 941 (active) and 942 (inactive); permit 951 at the site with
// measure 961 of system 901; asset 971 of type 911 at the site on schedule
// 981, whose job 991 of March 2026 has a red status.
const char *const kPermitData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (811, 'Fire Co');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (801, 'Harbour');
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (802, 801, 'Tower');
INSERT INTO "SiteBuildingLevel" ("SiteBuildingLevelID", "SiteBuildingID", "LevelNo") VALUES (803, 802, 'L1');
INSERT INTO "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID", "SiteBuildingLevelID", "RoomNo") VALUES (804, 803, 'R1');
INSERT INTO "LU_CertificateType" ("CertificateTypeID", "CertificateTypeDesc") VALUES (7, 'X');
INSERT INTO "LU_AssetSystem" ("AssetSystemID", "AssetSystemDesc") VALUES (901, 'Fire'), (902, 'Exits');
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetSystemID", "AssetTypeDesc", "ESM") VALUES
  (911, 901, 'Extinguisher', true), (912, 902, 'Exit Door', true), (913, 902, 'Exit Sign', true),
  (914, 901, 'Hose Reel', false);
INSERT INTO "LU_Standard" ("StandardID", "StandardDesc") VALUES (921, 'AS 1851');
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES
  (931, 'Monthly', 30), (932, 'Yearly', 365);
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID") VALUES
  (9311, 911, 932), (9312, 911, 931);
INSERT INTO "AssetTypeFrequencyCheck" ("AssetTypeFrequencyCheckID", "AssetTypeFrequencyID", "StandardID")
VALUES (9313, 9311, 921);
INSERT INTO "LU_ESMNote" ("ESMNoteID", "Caption", "InActive") VALUES (941, 'Keep clear', false),
  (942, 'Old rule', true);
INSERT INTO "BuildingPermit" ("BuildingPermitID", "PermitNo", "SiteID", "SiteBuildingID",
  "SiteBuildingLevelRoomID", "CertificateTypeID", "AESMRDueDate") VALUES (951, 'BP-1', 801, 802, 804, 7, '2020-03-15');
INSERT INTO "BuildingPermitSystem" ("BuildingPermitSystemID", "BuildingPermitID", "AssetSystemID", "AssetTypeID")
VALUES (961, 951, 901, 911);
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "SiteID", "AssetTypeID") VALUES (971, 'A-1', 'Extinguisher 1', 801, 911);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "ServiceProviderCompanyID") VALUES (981, 'Fire checks', 801, 811);
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID") VALUES (982, 981, 971);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "BackgroundColor")
VALUES (99, 99, 'Red', 255);
INSERT INTO "Job" ("JobID", "JobStatusID", "SiteID", "ScheduleID", "ScheduleYear", "ScheduleMonth")
VALUES (991, 99, 801, 981, 2026, 3);
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID") VALUES (992, 991, 971);
)SQL";

// Base of all the form tests below, the parameterised ones included. The seed data links no asset
// to measure 961, so a test that needs a link adds it itself.
class PermitFrmTest : public RecordFormTest {
protected:
  // The base set-up comes first because Sql and LogIn are inherited from it. The form class is
  // registered before a test opens the form by its name.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kPermitData));
    RegisterPermitForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  // Takes the registration made in SetUp back before the base clears up, so that it does not
  // outlive the test.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TBuildingPermitFrm"));
    RecordFormTest::TearDown();
  }
  // Without a key no stored permit is asked for, which suits a test that goes on to New. The
  // result can be null, so the callers assert it before they use the form.
  TBuildingPermitFrm *Permit(qint64 key = 0) {
    return Open<TBuildingPermitFrm>(QStringLiteral("TBuildingPermitFrm"), key);
  }
  // Joins the messages shown so far. It is streamed into the state checks, so that a refused Edit
  // or Save tells its reason in the test's output.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Puts the plan at a known report year, as the permit's due date would.
  static void PlanFrom(TBuildingPermitFrm &form, QDate start) {
    // The date has to be set before OpenPlan, which lays the months out from it. Fixing it here
    // also keeps the expected months independent of the day of the run.
    form.PlanStartDate = start;
    form.OpenPlan();
  }
};

// The test picks no certificate type, yet 1 is stored with the permit and names the caption. Type
// 7 from the seed data is not the one taken.
TEST_F(PermitFrmTest, APermitTypedAndSavedIsStoredWithTheFirstCertificateType) {
  TBuildingPermitFrm *form = Permit();
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  auto *number = form->findChild<QLineEdit *>(QStringLiteral("PermitNoEdit"));
  ASSERT_NE(number, nullptr);
  number->setFocus();
  QTest::keyClicks(number, QStringLiteral("BP-77"));
  // Tab moves the focus out of the editor, as a user would before saving, so the typed text is
  // finished when Save runs.
  QTest::keyClick(number, Qt::Key_Tab);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PermitNo\" || '/' || \"CertificateTypeID\" FROM \"BuildingPermit\" "
                                  "WHERE \"BuildingPermitID\" = $1"),
                   {Int(int(form->PrimaryID))}),
            QStringLiteral("BP-77/1"));
  EXPECT_EQ(form->CertificateNoLbl->text(), QStringLiteral("Occupancy Permit No."));
}

TEST_F(PermitFrmTest, AStoredPermitShowsItsPlaceCaptionsAndReportYear) {
  TBuildingPermitFrm *form = Permit(951);
  ASSERT_NE(form, nullptr);
  // The permit names room 804 but has no level of its own, so "L1" is missing, as in the
  // RoomWithoutLevel case. The memo gives its line ends back as a single line feed, not as the CR
  // LF of PermitLocationText.
  EXPECT_EQ(form->SiteBuildingLevelRoomMemo->toPlainText(), QStringLiteral("Harbour\nTower\nR1"));
  EXPECT_EQ(form->CertificateNoLbl->text(), QStringLiteral("X No."));
  EXPECT_EQ(form->DisplayOfCertificateLbl->text(), QStringLiteral("Display of X"));
  // Today is passed in to keep the test off the real clock: the due date of 15 March 2020 then
  // gives 15 March 2027 as next, and a plan from 15 March 2026.
  form->ApplyCalculatedFields(QDate(2026, 12, 12));
  EXPECT_EQ(form->NextAESMRDueDateEdit->text(), QStringLiteral("15/03/2027"));
  EXPECT_EQ(form->PlanStartDate, QDate(2026, 3, 15));
  EXPECT_EQ(form->property("HelpContext").toInt(), 100040);
  // The two date editors carry a help number of their own, different from the form's.
  for (const char *date : {"PermitDateEdit", "PlanningPermitDateEdit"})
    EXPECT_EQ(form->findChild<QWidget *>(QString::fromLatin1(date))->property("HelpContext").toInt(), 100400) << date;
}

// The plan: a column a month from the report year's start, Next twice and
// Previous once a year on; the job's month coloured by its status, a month
// due without a job white-less (light), and hints for both.
TEST_F(PermitFrmTest, ThePlanShowsTwelveMonthsWithColoursAndHints) {
  TBuildingPermitFrm *form = Permit(951);
  ASSERT_NE(form, nullptr);
  // Stored before the form opens, this link puts asset 971 under measure 961 and gives the plan
  // its single row.
  Sql(QStringLiteral("INSERT INTO \"BuildingPermitSystemAsset\" VALUES (9611, 961, 971)"));
  PlanFrom(*form, QDate(2026, 3, 15));
  TPeriodGrid &grid = *form->PlanGrid;
  ASSERT_EQ(grid.RowCount(), 1);
  // PeriodColumn turns a month's offset into a grid column, past the leading asset, schedule and
  // provider columns. Offsets run from 0 to 11, so a plan from March 2026 ends with February 2027.
  EXPECT_EQ(grid.Caption(grid.PeriodColumn(0)), QStringLiteral("Mar 2026"));
  EXPECT_EQ(grid.Caption(grid.PeriodColumn(11)), QStringLiteral("Feb 2027"));
  // Job 991 has status 99, whose stored background colour of 255 is red in the lowest byte. April
  // has no job, and schedule 981 has no frequency that would make a check due.
  EXPECT_EQ(grid.CellColour(0, grid.PeriodColumn(0)), QColor(255, 0, 0));
  EXPECT_EQ(grid.CellColour(0, grid.PeriodColumn(1)), QColor(Qt::white));
  EXPECT_EQ(form->PlanCellHint(0, grid.PeriodColumn(1)), QStringLiteral("No job has been created"));
  EXPECT_TRUE(form->PlanCellHint(0, grid.PeriodColumn(0)).startsWith(QStringLiteral("Job 991")))
      << form->PlanCellHint(0, grid.PeriodColumn(0)).toStdString();
  EXPECT_EQ(form->PlanRows().at(0).ScheduleID.toLongLong(), 981);
  // The start moves from 2026 to 2027 and 2028 and then back to 2027. March is white there because
  // job 991 belongs to 2026, so a job is matched by year as well as by month.
  form->PlanNextAction->trigger();
  form->PlanNextAction->trigger();
  form->PlanPreviousAction->trigger();
  EXPECT_EQ(form->PlanStartDate, QDate(2027, 3, 15));
  EXPECT_EQ(grid.Caption(grid.PeriodColumn(0)), QStringLiteral("Mar 2027"));
  EXPECT_EQ(grid.CellColour(0, grid.PeriodColumn(0)), QColor(Qt::white));
}

// The plan of a measure of several assets, each row as the grid shows it:
// "asset|schedule|provider|" and the twelve month texts. Rows run by asset
// name and then schedule; an asset keeps only its own schedules' checks
// and jobs, the latest job of a month wins, a deleted job leaves the check
// due, an asset without a schedule gets an empty row, and the assets of a
// schedule that are not the measure's stay out.
TEST_F(PermitFrmTest, ThePlanOfSeveralAssetsKeepsEachAssetsOwnChecksAndJobs) {
  // Schedule 983 makes a monthly check due for assets 971, 972 and 974, while the measure is
  // linked to 971, 972 and 973. Job 994 shares April with job 993 for asset 972, job 995 of May is
  // deleted, job 996 covers asset 972 on schedule 981, which does not hold it, and job 997 is for
  // asset 974, which is not the measure's.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "ScheduleStartDate")
VALUES (983, 'Monthly round', 801, date '2026-01-01');
INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID", "FrequencyID")
VALUES (984, 983, 9312, 931);
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "SiteID", "AssetTypeID") VALUES
  (972, 'A-2', 'Alarm', 801, 911), (973, 'A-3', 'Blanket', 801, 911), (974, 'A-4', 'Zed', 801, 911);
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID") VALUES
  (985, 983, 971), (986, 983, 972), (987, 983, 974);
INSERT INTO "Job" ("JobID", "JobStatusID", "SiteID", "ScheduleID", "ScheduleYear", "ScheduleMonth", "JobDeletedDate") VALUES
  (993, 99, 801, 983, 2026, 4, NULL), (994, 99, 801, 983, 2026, 4, NULL), (995, 99, 801, 983, 2026, 5, now()),
  (996, 99, 801, 981, 2026, 6, NULL), (997, 99, 801, 983, 2026, 6, NULL);
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID") VALUES
  (9931, 993, 971), (9932, 993, 972), (9941, 994, 972), (9951, 995, 971), (9961, 996, 972), (9971, 997, 974);
INSERT INTO "BuildingPermitSystemAsset" VALUES (9611, 961, 971), (9612, 961, 972), (9613, 961, 973);
)SQL"));
  TBuildingPermitFrm *form = Permit(951);
  ASSERT_NE(form, nullptr);
  PlanFrom(*form, QDate(2026, 3, 15));
  const TPeriodGrid &grid = *form->PlanGrid;
  // The whole grid is read as text, one string a row, so that the order of the rows, their number
  // and all the cells are checked in one comparison.
  QStringList shown;
  for (int row = 0; row < grid.RowCount(); ++row) {
    QStringList cells;
    for (int col = 0; col < grid.ColCount(); ++col)
      cells << grid.Cell(row, col);
    shown << cells.join(QLatin1Char('|'));
  }
  const QString due = QStringLiteral("Due");
  const QString red = QStringLiteral("Red");
  const auto row = [](QStringList cells) { return cells.join(QLatin1Char('|')); };
  // Alarm shows 994, the later of its two April jobs, while Extinguisher 1 shows 993, the one job
  // that covers it. May and June stay due because the deleted job and the jobs of other assets or
  // schedules do not count. The provider is empty for the monthly round, as schedule 983 names no
  // company. The cells are three texts and twelve months, fifteen in a row.
  const QStringList expected{
      row({"Alarm", "Monthly round", "", due, "Job 994 " + red, due, due, due, due, due, due, due, due, due, due}),
      row({"Blanket", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}),
      row({"Extinguisher 1", "Fire checks", "Fire Co", "Job 991 " + red, "", "", "", "", "", "", "", "", "", "",
           ""}),
      row({"Extinguisher 1", "Monthly round", "", due, "Job 993 " + red, due, due, due, due, due, due, due, due, due,
           due}),
  };
  EXPECT_EQ(shown, expected);
  // An assert, because the next line reads the row at index 3 and cannot go on with fewer.
  ASSERT_EQ(form->PlanRows().size(), size_t(4));
  // The plan's rows run parallel to the grid's: the last is asset 971 on the monthly round and
  // carries that asset's link 9611. A month's cell likewise keeps the number of its job beside the
  // text shown.
  EXPECT_EQ(form->PlanRows().at(3).LinkID.toLongLong(), 9611);
  EXPECT_EQ(grid.CellData(0, grid.PeriodColumn(1)).toLongLong(), 994);
}

struct SystemPickCase {
  const char *name;
  int system;
  const char *filled; // type/installation/maintenance/frequency
};

// PermitFrmTest is a test fixture already, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base with it.
class PermitSystemPickTest : public PermitFrmTest, public ::testing::WithParamInterface<SystemPickCase> {};

// System 901 has two types but just one ESM type, 911, so that type is filled in, with its one
// standard 921 for both installation and maintenance, and the monthly frequency 931 rather than
// the yearly 932. System 902 has two ESM types, so nothing is decided and the four fields stay
// empty, read as "///".
TEST_P(PermitSystemPickTest, PickingASystemFillsWhatItDecides) {
  const SystemPickCase &c = GetParam();
  TBuildingPermitFrm *form = Permit(951);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->AddSystemAction->trigger();
  TDataSet &system = *form->BuildingPermitSystemSP;
  ASSERT_EQ(system.State(), TDataSetState::dsInsert);
  // Setting the field is enough to make the form fill the others; no cell editor is opened for it.
  system.FieldByName(u"AssetSystemID").SetValue(c.system);
  QStringList filled;
  for (const char16_t *field : {u"AssetTypeID", u"InstallationStandardID", u"MaintenanceStandardID", u"FrequencyID"})
    filled << system.FieldByName(field).AsString();
  EXPECT_EQ(filled.join(QLatin1Char('/')), QString::fromLatin1(c.filled));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Two are the seeded measure 961 and the one just added, so a measure without a type is stored
  // as well.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"BuildingPermitSystem\" WHERE \"BuildingPermitID\" = 951")),
            QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Systems, PermitSystemPickTest,
                         ::testing::Values(SystemPickCase{"OneTypeOneStandard", 901, "911/921/921/931"},
                                           SystemPickCase{"TwoTypes", 902, "///"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A measure's standards cells offer the standards of its asset type, not
// every standard there is; the cells still show any stored one.
TEST_F(PermitFrmTest, TheStandardsCellsOfferTheAssetTypesStandards) {
  // Standard 922 is not tied to any asset type by a frequency check, whereas 921 belongs to type
  // 911 through check 9313.
  Sql(QStringLiteral("INSERT INTO \"LU_Standard\" (\"StandardID\", \"StandardDesc\") VALUES (922, 'AS 2444')"));
  TBuildingPermitFrm *form = Permit(951);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->AddSystemAction->trigger();
  TDataSet &system = *form->BuildingPermitSystemSP;
  system.FieldByName(u"AssetSystemID").SetValue(901);
  ASSERT_EQ(system.FieldByName(u"AssetTypeID").AsString(), QStringLiteral("911"));
  // RecNo counts from 1 and the grid's rows from 0.
  const int row = system.RecNo() - 1;
  EXPECT_TRUE(form->OffersStandard(921, row));
  EXPECT_FALSE(form->OffersStandard(922, row));
  // Gives up the unfinished measure, as this test looks at the offered standards and stores
  // nothing.
  Cancel(*form);
}

// The pick lists of a measure's cells: a system or frequency added by
// someone else while the permit is in edit is offered at the next
// drop-down when the options ask for lists read again then ("1"), and not
// otherwise.
struct PermitDropDownCase {
  const char *name;
  const char *option;
  // The column of SystemGrid whose cell is opened: 0 for the system and 4 for the frequency.
  int column;
  // Run directly on the server, past the form, to stand for another user's work.
  const char *added;
  bool offered;
};

class PermitDropDownTest : public PermitFrmTest, public ::testing::WithParamInterface<PermitDropDownCase> {};

TEST_P(PermitDropDownTest, ARowAddedMeanwhileIsOfferedWhenTheOptionSays) {
  const PermitDropDownCase &c = GetParam();
  // Set before the form is opened, so that the form works under the option from the start.
  SetOption(QStringLiteral("RefreshDropDownList"), QString::fromLatin1(c.option));
  TBuildingPermitFrm *form = Permit(951);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->AddSystemAction->trigger();
  // The row must arrive after the permit is in edit and the new measure exists. Added before the
  // form opened, it could be in the lists from the first reading, and the option would make no
  // difference.
  Sql(QString::fromLatin1(c.added));
  QTableView *grid = form->SystemGrid;
  const QModelIndex cell = grid->model()->index(grid->currentIndex().row(), c.column);
  grid->setCurrentIndex(cell);
  // The combo box exists as a child of the grid only while a cell is being edited, so the cell has
  // to be opened before the search for it.
  grid->edit(cell);
  auto *pick = grid->findChild<TLookupComboBox *>();
  ASSERT_NE(pick, nullptr);
  // Dropping the list down is the moment at which it may be read again, so the items are collected
  // after this call.
  pick->showPopup();
  QStringList offered;
  for (int i = 0; i < pick->count(); ++i)
    offered << pick->itemText(i);
  pick->hidePopup();
  EXPECT_EQ(offered.contains(QStringLiteral("Added meanwhile")), c.offered) << offered.join(u'|').toStdString();
  Cancel(*form);
}

// The two system cases run the same INSERT and differ in the option alone, which shows that the
// option decides. The frequency case shows that the rule holds for another column's list too.
INSTANTIATE_TEST_SUITE_P(
    Options, PermitDropDownTest,
    ::testing::Values(
        PermitDropDownCase{"SystemEveryDropDown", "1", 0,
                           "INSERT INTO \"LU_AssetSystem\" (\"AssetSystemID\", \"AssetSystemDesc\") "
                           "VALUES (903, 'Added meanwhile')",
                           true},
        PermitDropDownCase{"SystemNever", "0", 0,
                           "INSERT INTO \"LU_AssetSystem\" (\"AssetSystemID\", \"AssetSystemDesc\") "
                           "VALUES (903, 'Added meanwhile')",
                           false},
        PermitDropDownCase{"FrequencyEveryDropDown", "1", 4,
                           "INSERT INTO \"LU_Frequency\" (\"FrequencyID\", \"FrequencyName\", \"FrequencyDays\") "
                           "VALUES (933, 'Added meanwhile', 7)",
                           true}),
    [](const auto &info) { return std::string(info.param.name); });

// The list of assets to add opens on its own help.
TEST_F(PermitFrmTest, TheAssetsToAddOpenOnTheirHelp) {
  TBuildingPermitFrm *form = Permit(951);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Keeps a value no check expects, so the test fails if the dialog is never looked at.
  int help = -1;
  QString title;
  // Must be queued before the action is triggered: the dialog is modal and trigger does not return
  // until it closes, so the timer runs inside the dialog's own event loop. A failed assert here
  // leaves just the lambda; the checks after the trigger then fail on the unset values.
  QTimer::singleShot(0, [&help, &title] {
    QWidget *dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    help = dialog->property("HelpContext").toInt();
    title = dialog->windowTitle();
    // Lets the trigger below return; without it the test would wait for a user.
    dialog->close();
  });
  form->AddAssetAction->trigger();
  EXPECT_EQ(title, QStringLiteral("Add Asset to Building Permit..."));
  EXPECT_EQ(help, 100220);
  Cancel(*form);
}

// Once an asset is linked, a stored measure keeps its system and type (the
// server refuses the change too); a new measure may take any.
TEST_F(PermitFrmTest, ALinkedAssetLocksSystemAndTypeOfStoredMeasures) {
  TBuildingPermitFrm *form = Permit(951);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_TRUE(form->AssetSystemTypeEditable());
  // The link is made through the form's own session while the permit is in edit, and the very next
  // check already finds the measure locked, with no reload between them.
  form->Session->Call(QStringLiteral("BuildingPermitSystem_AddAsset"),
                      {{QStringLiteral("BuildingPermitSystemID"), 961}, {QStringLiteral("AssetID"), 971}});
  EXPECT_FALSE(form->AssetSystemTypeEditable());
  // The new measure becomes the current one, and the lock is judged for the current measure, so
  // the answer turns back to true.
  form->AddSystemAction->trigger();
  EXPECT_TRUE(form->AssetSystemTypeEditable());
  // Drops the empty new measure, so that Save has no half-filled row to store.
  form->BuildingPermitSystemSP->Cancel();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Type 914 belongs to the same system 901, so the change would fit the system; what stands
  // against it is the asset linked above.
  EXPECT_THROW(Sql(QStringLiteral("UPDATE \"BuildingPermitSystem\" SET \"AssetTypeID\" = 914 "
                                  "WHERE \"BuildingPermitSystemID\" = 961")),
               std::exception);
}

struct NoteCase {
  const char *name;
  int note;
  bool taken;
};

class PermitNoteTest : public PermitFrmTest, public ::testing::WithParamInterface<NoteCase> {};

// SetTicked answers whether the tick was taken. In browse it refuses even the active note 941; in
// edit it takes 941 and still refuses 942.
TEST_P(PermitNoteTest, OnlyActiveNotesAreTicked) {
  const NoteCase &c = GetParam();
  TBuildingPermitFrm *form = Permit(951);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->ESMNotes->SetTicked(c.note, true)) << "in browse";
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_EQ(form->ESMNotes->SetTicked(c.note, true), c.taken);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The stored rows must agree with that answer: one for a note taken, none for a note refused.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"BuildingPermitSystemNote\" WHERE \"ESMNoteID\" = $1"),
                   {Int(c.note)}),
            c.taken ? QStringLiteral("1") : QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Notes, PermitNoteTest,
                         ::testing::Values(NoteCase{"Active", 941, true}, NoteCase{"Inactive", 942, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Deleting a measure takes its asset links and notes with it; Cancel puts
// everything back.
TEST_F(PermitFrmTest, DeletingAMeasureRemovesItsLinksAndNotes) {
  // Both are stored before the form opens, so the deletion meets an asset link and a note that the
  // server already has.
  Sql(QStringLiteral("INSERT INTO \"BuildingPermitSystemAsset\" VALUES (9611, 961, 971); "
                     "INSERT INTO \"BuildingPermitSystemNote\" VALUES (9612, 961, 941);"));
  TBuildingPermitFrm *form = Permit(951);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The answer has to be scripted before the trigger, because the question is asked while the
  // action runs.
  messages.Expect(QStringLiteral("Are you sure you would like to remove the current system?"), mrYes);
  form->DeleteSystemAction->trigger();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The three counts come back as one text, in the order measures, asset links, notes.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT (SELECT count(*) FROM \"BuildingPermitSystem\") || '/' || "
                                  "(SELECT count(*) FROM \"BuildingPermitSystemAsset\") || '/' || "
                                  "(SELECT count(*) FROM \"BuildingPermitSystemNote\")")),
            QStringLiteral("0/0/0"));
}

struct RefusalCase {
  const char *name;
  const char *sql;
};

class PermitRefusalTest : public PermitFrmTest, public ::testing::WithParamInterface<RefusalCase> {};

// A user denied the permit form's actions, and a session that has not
// logged in, change nothing of permits.
TEST_P(PermitRefusalTest, WithoutTheFormsRightsNothingChanges) {
  const RefusalCase &c = GetParam();
  // This user can log in but is denied the actions of the named form, which tests the form's
  // rights apart from the login.
  const auto denied =
      OrdinaryClient(QStringLiteral("dora"), QStringLiteral("Secret-1"), {QStringLiteral("TBuildingPermitFrm")});
  // An empty state would mean that the statement went through, so anything else counts as a
  // refusal.
  EXPECT_NE(FailureState(*denied, QString::fromLatin1(c.sql)), QString());
  const auto notLoggedIn = ClientNotLoggedIn();
  EXPECT_NE(FailureState(*notLoggedIn, QString::fromLatin1(c.sql)), QString());
  // The seed data has no asset link and one permit, so 0 and 1 are the counts before either client
  // tried.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"BuildingPermitSystemAsset\"")), QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"BuildingPermit\"")), QStringLiteral("1"));
}

// The statements use new keys for the rows they add and stored keys for those they point to: 5 is
// free, while 951, 961 and 971 exist. A refusal therefore does not come from a duplicate or
// missing key.
INSTANTIATE_TEST_SUITE_P(
    Writes, PermitRefusalTest,
    ::testing::Values(RefusalCase{"NewPermit", "INSERT INTO \"BuildingPermit\" (\"BuildingPermitID\") VALUES (5)"},
                      RefusalCase{"LinkAsset", "SELECT \"BuildingPermitSystem_AddAsset\"(961, 971)"},
                      RefusalCase{"NewMeasure", "INSERT INTO \"BuildingPermitSystem\" (\"BuildingPermitSystemID\", "
                                                "\"BuildingPermitID\") VALUES (5, 951)"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
