// The asset form's picture, camera, readings and graph, services and
// information pages on a real server: pictures from files (good, too big,
// not a picture), turned and saved, cleared and cancelled, opened; the
// camera without a camera; the reading rules and the graph's lines; a
// service place kept or undone with the edit; each history page read for
// the asset shown.

#include "AssetRegisterFixture.h"

#include "ADODataSet.h"
#include "AssetInfoPages.h"
#include "AssetPicturePage.h"
#include "AssetReadingsPage.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DlgWebCam.h"
#include "FrmAssetDetails.h"
#include "DataSet.h"
#include "DateEdit.h"
#include "Utf8.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QValueAxis>

#include <cmath>

namespace {

// A picture whose every pixel differs, so that a wrong turn shows.
QImage Gradient(int width, int height) {
  // 37 and 53 are odd, so red does not repeat within 256 columns nor green within 256 rows, and
  // the pair tells where a pixel came from. Pixel (2, 3), for example, has red 74, green 159 and
  // blue 6.
  QImage picture(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
  return picture;
}

// --- turning, without a form ------------------------------------------------------------

struct TurnCase {
  const char *label;
  int width, height;
};

// QImage pads each row to a multiple of four bytes. At three bytes a pixel, 13 pixels take 39
// bytes and are padded to 40, and after the turn 9 pixels take 27 and are padded to 28, so code
// that steps by width alone would skew the picture.
const TurnCase kTurns[] = {{"OnePixel", 1, 1}, {"Wide", 5, 2}, {"Tall", 3, 7}, {"OddRowBytes", 13, 9}};

class PictureTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(PictureTurnTest, AQuarterTurnIsAnticlockwiseAndFourGiveThePictureBack) {
  const QImage first = Gradient(GetParam().width, GetParam().height);
  const QImage once = TAssetPicture::RotateQuarter(first);
  // Checked with ASSERT before the pixels are read, because the loop below would otherwise ask for
  // pixels outside the picture.
  ASSERT_EQ(once.size(), QSize(first.height(), first.width()));
  // In a turn to the left the old column, counted from the right, becomes the new row. In the
  // picture of 5 by 2, the top right pixel (4, 0) goes to (0, 0) and the top left one (0, 0) goes
  // to (0, 4).
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x)
      ASSERT_EQ(once.pixel(y, first.width() - 1 - x), first.pixel(x, y)) << x << "," << y;
  QImage turned = first;
  for (int i = 0; i < 4; ++i)
    turned = TAssetPicture::RotateQuarter(turned);
  EXPECT_EQ(turned, first);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureTurnTest, ::testing::ValuesIn(kTurns),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the charts, without a form -------------------------------------------------------------

TEST(AssetChartsTest, MonthsAreDrawnInOrderWithTheirCounts) {
  TMemTable months;
  months.FieldDefs = {{S("JobMonth"), TFieldType::ftInteger},
                      {S("MonthDesc"), TFieldType::ftString, 20},
                      {S("UnScheduledJobCount"), TFieldType::ftInteger},
                      {S("ScheduledJobCount"), TFieldType::ftInteger},
                      {S("MonthCost"), TFieldType::ftFloat}};
  months.Open();
  // The months are appended out of order, March first, so the charts have to sort them by JobMonth
  // to pass. February has no unscheduled jobs and no cost, and must still take its place.
  for (const auto &[key, caption, un, sch, cost] :
       {std::tuple{202603, "Mar 2026", 1, 4, 30.5}, std::tuple{202601, "Jan 2026", 2, 0, 10.0},
        std::tuple{202602, "Feb 2026", 0, 3, 0.0}}) {
    months.Append();
    months.FieldByName(u"JobMonth").SetValue(key);
    months.FieldByName(u"MonthDesc").SetValue(S(caption));
    months.FieldByName(u"UnScheduledJobCount").SetValue(un);
    months.FieldByName(u"ScheduledJobCount").SetValue(sch);
    months.FieldByName(u"MonthCost").SetValue(cost);
    months.Post();
  }
  QChart efficiency;
  ShowEfficiency(&efficiency, months);
  ASSERT_EQ(efficiency.series().size(), 1);
  auto *bars = qobject_cast<QStackedBarSeries *>(efficiency.series().first());
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->barSets().size(), 2);
  // Joins the values of a bar set in drawing order, so one comparison covers both the counts and
  // the order of the months.
  const auto values = [](QBarSet *set) {
    QStringList list;
    for (int i = 0; i < set->count(); ++i)
      list << QString::number(set->at(i));
    return list.join(QLatin1Char(','));
  };
  // The first set holds the unscheduled jobs and the second the scheduled ones, each from January
  // to March. A month with none keeps a 0, or the later bars would slip under the wrong caption.
  EXPECT_EQ(values(bars->barSets()[0]), QStringLiteral("2,0,1"));
  EXPECT_EQ(values(bars->barSets()[1]), QStringLiteral("0,3,4"));
  EXPECT_EQ(bars->barSets()[0]->color(), QColor(Qt::red));
  EXPECT_DOUBLE_EQ(bars->barWidth(), 0.5);
  QChart cost;
  ShowMonthCost(&cost, months);
  ShowMonthCost(&cost, months); // drawn again, not added to
  ASSERT_EQ(cost.series().size(), 1);
  auto *line = qobject_cast<QLineSeries *>(cost.series().first());
  ASSERT_NE(line, nullptr);
  // Three points after two drawings: February's cost of 0 is a point like the others, and the
  // second call replaced the first line. The ends, 10.0 for January and 30.5 for March, show that
  // the line is in month order too.
  ASSERT_EQ(line->count(), 3);
  EXPECT_DOUBLE_EQ(line->at(0).y(), 10.0);
  EXPECT_DOUBLE_EQ(line->at(2).y(), 30.5);
  EXPECT_FALSE(line->pointsVisible());
}

TEST(AssetChartsTest, JobCountsAreMarkedInWholeJobs) {
  // Small maxima are where an axis cut into a fixed number of parts goes wrong: 0 to 1 with five
  // ticks would be marked at every 0.25 of a job. 40 stands for the ordinary case.
  for (int most : {1, 2, 3, 5, 7, 40}) {
    TMemTable months;
    months.FieldDefs = {{S("JobMonth"), TFieldType::ftInteger},
                        {S("MonthDesc"), TFieldType::ftString, 20},
                        {S("UnScheduledJobCount"), TFieldType::ftInteger},
                        {S("ScheduledJobCount"), TFieldType::ftInteger}};
    months.Open();
    months.Append();
    months.FieldByName(u"JobMonth").SetValue(1);
    months.FieldByName(u"MonthDesc").SetValue(S("Nov 2026"));
    months.FieldByName(u"UnScheduledJobCount").SetValue(most);
    months.FieldByName(u"ScheduledJobCount").SetValue(0);
    months.Post();
    QChart efficiency;
    ShowEfficiency(&efficiency, months);
    const auto axes = efficiency.axes(Qt::Vertical);
    ASSERT_EQ(axes.size(), 1);
    auto *counts = qobject_cast<QValueAxis *>(axes.first());
    ASSERT_NE(counts, nullptr);
    EXPECT_GE(counts->max(), most);
    // The axis may be marked in either of two ways. With dynamic ticks the interval is given;
    // otherwise it is the range divided by the gaps between the ticks, so 0 to 40 with five ticks
    // makes a step of 10.
    const double step = counts->tickType() == QValueAxis::TicksDynamic
                            ? counts->tickInterval()
                            : (counts->max() - counts->min()) / (counts->tickCount() - 1);
    // Both checks are needed: a step of 0 is whole as well, and 1.5 is large enough but not whole.
    EXPECT_GE(step, 1.0) << most;
    EXPECT_EQ(step, std::floor(step)) << most;
  }
}

// --- the form -----------------------------------------------------------------------------

class AssetPagesFrmTest : public AssetRegisterTest {
protected:
  // The forms are registered before any test can open one by its name, and each test starts with a
  // user logged in.
  void SetUp() override {
    AssetRegisterTest::SetUp();
    RegisterAssetForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  // OpenUrl may still hold a lambda that refers to a test's local variables, so it is dropped
  // here, where an early end of the test cannot skip it. MainDM is checked first as it may be
  // null.
  void TearDown() override {
    if (MainDM)
      MainDM->OpenUrl = nullptr;
    UnregisterFormClass(QStringLiteral("TAssetDetailsFrm"));
    AssetRegisterTest::TearDown();
  }
  TAssetDetailsFrm *OpenOn(int key) { return Open<TAssetDetailsFrm>(QStringLiteral("TAssetDetailsFrm"), key); }
  TAssetDetailsFrm *OpenForSearch() { return Open<TAssetDetailsFrm>(QStringLiteral("TAssetDetailsFrm")); }
  // The messages shown so far in one line. It is added to the checks on the form's state, so that
  // a save which did not go through prints its reason.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // A value typed into the asset row, as an editor writes it.
  static void Put(TAssetDetailsFrm &form, const char16_t *name, const QVariant &value) {
    // Edit is called only from the browse state. A row that is already being edited or inserted is
    // written to as it stands, so several values can be put one after another, also into a new
    // asset.
    if (form.AssetSP->State() == TDataSetState::dsBrowse)
      form.AssetSP->Edit();
    form.AssetSP->FieldByName(name).SetValue(value);
  }
  // The stored picture of an asset, read back; null when there is none.
  QImage StoredPicture(int asset) const {
    // The bytes are read as hex, since Scalar gives text. A null column becomes empty bytes and
    // loads as a null picture, but so do bytes that are no picture; a test that must tell the two
    // apart has to ask the column itself.
    const QString hex = Scalar(QStringLiteral("SELECT encode(\"AssetPicture\", 'hex') FROM \"Asset\" WHERE \"AssetID\" = %1")
                                   .arg(asset));
    QImage picture;
    picture.loadFromData(QByteArray::fromHex(hex.toLatin1()));
    return picture;
  }
  // QImage chooses the format from the file name's ending, so the name passed in decides whether a
  // JPEG or something else is written.
  QString PictureFile(const QString &name, const QImage &picture) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(picture.save(path));
    return path;
  }
  // Each test has its own folder, which is deleted together with the files in it when the test
  // object goes.
  QTemporaryDir dir;
};

TEST_F(AssetPagesFrmTest, APictureFromAFileIsStoredWithTheAsset) {
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->Picture->ChangeAssetPictureAction->isEnabled());
  Edit(*form);
  ASSERT_TRUE(form->Picture->ChangeAssetPictureAction->isEnabled());
  form->Picture->LoadPicture(PictureFile(S("meter.jpg"), Gradient(40, 30)));
  EXPECT_EQ(form->Picture->AssetPicture->Picture().size(), QSize(40, 30));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Only the size is compared. JPEG loses detail, so the pixels would not come back exactly as
  // they were drawn.
  EXPECT_EQ(StoredPicture(41).size(), QSize(40, 30));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

struct BadPictureCase {
  const char *label;
  QByteArray bytes;
  const char *said;
};

// Each case writes its bytes to a file named like a photo, so the refusal has to come from the
// content or the size and not from the name.
class AssetBadPictureTest : public AssetPagesFrmTest, public ::testing::WithParamInterface<BadPictureCase> {};

TEST_P(AssetBadPictureTest, AFileThatCannotBeStoredIsRefusedAndTheStoredPictureStays) {
  // Pictures of 1 MB or more are refused.
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" (\"SectionName\", \"SettingName\", \"UserID\", "
                     "\"SettingValue\") VALUES ('Application', 'MaxPictureSize', 1, '1')"));
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"AssetPicture\" = NULL WHERE \"AssetID\" = 41"));
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  // The stored picture was emptied before the form was opened, so a null in the row and in the
  // table afterwards shows that nothing of the refused file got in.
  Edit(*form);
  const QString path = dir.filePath(S("photo.jpg"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(GetParam().bytes);
  file.close();
  // The message is announced before the load, because it is the load that brings it up.
  messages.Expect(TMsgDlgType::mtError, S(GetParam().said));
  RunGuarded(form, [&] { form->Picture->LoadPicture(path); });
  EXPECT_TRUE(form->AssetSP->FieldByName(u"AssetPicture").IsNull());
  EXPECT_TRUE(form->Picture->AssetPicture->Picture().isNull());
  // The edit must survive the refusal: the form can still be saved, and the save does not bring
  // the refused picture in by another way.
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("Asset", QStringLiteral("\"AssetID\" = 41 AND \"AssetPicture\" IS NULL")), QStringLiteral("1"));
}

// The large file is 1.5 MB of the letter x, so it is no picture either. That the message speaks of
// its size shows that the size is judged before the content is decoded.
INSTANTIATE_TEST_SUITE_P(
    Files, AssetBadPictureTest,
    ::testing::Values(BadPictureCase{"NotAPicture", QByteArray("this is a letter, not a photo"), "The file is not a picture"},
                      BadPictureCase{"Empty", QByteArray(), "The file is not a picture"},
                      BadPictureCase{"TooLarge", QByteArray(1536 * 1024, 'x'),
                                     "pictures of 1 MB or more cannot be stored"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(AssetPagesFrmTest, ATurnedPictureIsStoredBySaveAndANewAssetAfterwardsHasNone) {
  const QImage first = Gradient(40, 20);
  // The JPEG is made in memory and kept, so that the bytes in the row can later be compared with
  // exactly those that were stored.
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  first.save(&buffer, "JPEG");
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"AssetPicture\" = decode('%1', 'hex') WHERE \"AssetID\" = 41")
          .arg(QString::fromLatin1(jpeg.toHex())));
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->Picture->AssetPicture->Picture().size(), QSize(40, 20));
  Edit(*form);
  form->Picture->RotatePictureAction->trigger();
  EXPECT_EQ(form->Picture->AssetPicture->Picture().size(), QSize(20, 40));
  // Not in the row until Save.
  EXPECT_EQ(form->AssetSP->FieldByName(u"AssetPicture").AsBytes(), jpeg);
  // Until here the turn exists only on the page, as 20 by 40, while the row holds the untouched
  // bytes. Save is what carries it into the row and the table.
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(StoredPicture(41).size(), QSize(20, 40));
  // A new asset on the same form directly after the turn: were the turned picture still waiting on
  // the page, the next Save would store it with the wrong asset.
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // The new asset has its key while it is still being inserted. It is kept here to find the row in
  // the table afterwards.
  const int key = form->PrimaryID;
  Put(*form, u"AssetNo", S("A-NEW"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("Asset", QStringLiteral("\"AssetID\" = %1 AND \"AssetPicture\" IS NULL").arg(key)),
            QStringLiteral("1"));
}

// Generate Schedule reads the asset row again inside the edit: a turn not
// yet stored stays on the page and is what Save stores; Cancel shows the
// stored picture again.
struct TurnThenRereadCase {
  const char *label;
  bool save;
  // The size tells the two pictures apart: 40 by 20 is the stored one and 20 by 40 the turned one.
  // Page and table are checked separately, since one could be right without the other.
  QSize shownAfter, storedAfter;
};

class AssetTurnThenRereadTest : public AssetPagesFrmTest,
                                public ::testing::WithParamInterface<TurnThenRereadCase> {};

TEST_P(AssetTurnThenRereadTest, TheTurnOutlivesTheReread) {
  const TurnThenRereadCase &c = GetParam();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  Gradient(40, 20).save(&buffer, "JPEG");
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"AssetPicture\" = decode('%1', 'hex') WHERE \"AssetID\" = 41")
          .arg(QString::fromLatin1(jpeg.toHex())));
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  form->Picture->RotatePictureAction->trigger();
  // Triggered after the turn and before the edit ends, which is the order that puts the unsaved
  // turn at risk.
  form->GenerateDepreciationAction->trigger();
  // Rows in the schedule prove that the generation really ran. Without them the check of the
  // picture would pass simply because nothing had been read again.
  ASSERT_GT(form->DeprSP->RecordCount(), 0) << Said();
  EXPECT_EQ(form->Picture->AssetPicture->Picture().size(), QSize(20, 40));
  c.save ? Save(*form) : Cancel(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(form->Picture->AssetPicture->Picture().size(), c.shownAfter);
  EXPECT_EQ(StoredPicture(41).size(), c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(Ends, AssetTurnThenRereadTest,
                         ::testing::Values(TurnThenRereadCase{"Save", true, QSize(20, 40), QSize(20, 40)},
                                           TurnThenRereadCase{"Cancel", false, QSize(40, 20), QSize(40, 20)}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(AssetPagesFrmTest, ClearingThePictureThenCancellingKeepsIt) {
  TAssetDetailsFrm *form = OpenOn(43);
  ASSERT_NE(form, nullptr);
  // The fixture's bytes are no picture: said on the page, not in a box.
  EXPECT_FALSE(form->Picture->AssetPicture->text().isEmpty());
  Edit(*form);
  // The removal asks first, and the answer given here is yes. The row's picture is then null at
  // once, unlike a turn, which leaves the row alone until Save.
  messages.Expect(S("Are you sure you would like to remove the picture from this asset?"), mrYes);
  form->Picture->ClearAssetPictureAction->trigger();
  EXPECT_TRUE(form->AssetSP->FieldByName(u"AssetPicture").IsNull());
  Cancel(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Compared as hex and not as a picture, because these three bytes cannot be loaded as one.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT encode(\"AssetPicture\", 'hex') FROM \"Asset\" WHERE \"AssetID\" = 43")),
            QStringLiteral("0102ff"));
}

TEST_F(AssetPagesFrmTest, ADoubleClickOpensTheStoredPictureOnlyWhenThereIsOne) {
  QStringList opened;
  // Stands in for the opening of the file, so that no viewer starts during the tests. It notes the
  // local path and reports success.
  MainDM->OpenUrl = [&opened](const QUrl &url) {
    opened << url.toLocalFile();
    return true;
  };
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  // Asset 41 has no picture: the path is empty and nothing is handed on to be opened. The same
  // form is then moved to asset 43, which has one.
  EXPECT_EQ(form->Picture->OpenPicture(), QString());
  EXPECT_TRUE(opened.isEmpty());
  form->SetPrimaryID(43);
  const QString path = form->Picture->OpenPicture();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(path.endsWith(S("/Asset_43.jpg"))) << path.toStdString();
  EXPECT_EQ(opened.first(), path);
  // The file must hold the column's bytes unchanged. They are no valid picture, so this also shows
  // that they are written out without being decoded first.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray::fromHex("0102ff"));
}

TEST_F(AssetPagesFrmTest, TheCameraDialogWithoutACameraSaysSoAndCapturesNothing) {
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  TWebCamDlg webCam(form);
  EXPECT_EQ(webCam.windowTitle(), S("Web Cam"));
  EXPECT_EQ(webCam.TemplateOkBtn->text(), S("Capture"));
  // Announced before the dialog is shown, since showing it is what starts the search for a camera.
  // The test needs a machine without a video device.
  messages.Expect(TMsgDlgType::mtError, S("No video device found."));
  webCam.show();
  // The message may come only when events are handled, so up to 20 rounds are run, stopping at the
  // first message. The limit keeps the test from hanging if none comes.
  for (int i = 0; i < 20 && messages.Shown().isEmpty(); ++i)
    QApplication::processEvents();
  EXPECT_EQ(webCam.CameraCmb->count(), 0);
  EXPECT_TRUE(webCam.CaptureBitmap().isNull());
  // Nothing captured changes nothing.
  Edit(*form);
  // A null picture is what a capture without a camera gives. Storing it must not even put the row
  // into edit, so the row is still in browse although the form is being edited.
  form->Picture->StorePicture(webCam.CaptureBitmap());
  EXPECT_EQ(form->AssetSP->State(), TDataSetState::dsBrowse);
  webCam.TemplateCancelBtn->click();
}

// --- readings ---------------------------------------------------------------------------------

TEST_F(AssetPagesFrmTest, AReadingNeedsAReadingTypeFirst) {
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  TAssetReadingsPage &page = *form->ReadingsPage;
  Edit(*form);
  form->DetailsPageControl->setCurrentWidget(page.ReadingsTS);
  messages.Expect(TMsgDlgType::mtInformation, S("Please enter reading type before entering a reading."));
  page.AddReadingAction->trigger();
  // The list of readings may not be open yet when no type exists, so its rows are counted only if
  // it is active. Closed counts as none.
  EXPECT_EQ(page.AssetReadingValueSP->Active() ? page.AssetReadingValueSP->RecordCount() : 0, 0);
  // A type row whose type is not chosen yet is no type either.
  page.AddReadingTypeAction->trigger();
  messages.Expect(TMsgDlgType::mtInformation, S("Please enter reading type before entering a reading."));
  page.AddReadingAction->trigger();
  EXPECT_EQ(page.AssetReadingValueSP->RecordCount(), 0);
  // With the type chosen, the same action that was refused twice now starts a new reading, dated
  // today at midnight.
  page.AssetReadingSP->FieldByName(u"ReadingTypeID").SetValue(1);
  page.AddReadingAction->trigger();
  ASSERT_EQ(page.AssetReadingValueSP->State(), TDataSetState::dsInsert) << Said();
  EXPECT_EQ(page.AssetReadingValueSP->FieldByName(u"ReadingDate").AsDateTime(),
            QDateTime(QDate::currentDate(), QTime(0, 0)));
  page.AssetReadingValueSP->FieldByName(u"ReadingValue").SetValue(1200.5);
  // One Save stores the type row and its reading. The join below finds the pair only if the
  // reading was stored under the key of its new type row.
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT r.\"ReadingTypeID\" || ':' || v.\"ReadingValue\" FROM \"AssetReading\" r "
                                  "JOIN \"AssetReadingValue\" v USING (\"AssetReadingID\") WHERE r.\"AssetID\" = 41")),
            QStringLiteral("1:1200.5"));
  EXPECT_EQ(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(page.ReadingsTS)),
            S("Readings (1)"));
}

class AssetReadingsFrmTest : public AssetPagesFrmTest {
protected:
  void SetUp() override {
    AssetPagesFrmTest::SetUp();
    // Asset 41 keeps hours run (three readings), pressure (two) and
    // temperature (one).
    Sql(QStringLiteral(R"SQL(
INSERT INTO "AssetReading" ("AssetReadingID", "AssetID", "ReadingTypeID") VALUES (601, 41, 1), (602, 41, 2), (603, 41, 3);
INSERT INTO "AssetReadingValue" ("AssetReadingValueID", "AssetReadingID", "ReadingDate", "ReadingValue") VALUES
  (701, 601, '2026-01-10', 100), (702, 601, '2026-03-10', 300), (703, 601, '2026-02-10', 200),
  (704, 602, '2026-01-10', 5), (705, 602, '2026-02-10', 6), (706, 603, '2026-01-10', 21);
)SQL"));
  }
  // Shows the readings page before handing it over, so that a test works with it as a user would
  // see it. The page belongs to the form, and the reference is good only as long as the form is.
  TAssetReadingsPage &Readings(TAssetDetailsFrm &form) {
    form.DetailsPageControl->setCurrentWidget(form.ReadingsPage->ReadingsTS);
    return *form.ReadingsPage;
  }
  // Reads the dates row by row through ValueAt, without moving the current record, so that looking
  // at the list does not change what the test goes on to do.
  static QString Dates(TDataSet &values) {
    QStringList list;
    for (int row = 0; row < values.RecordCount(); ++row)
      list << values.ValueAt(row, values.FieldByName(u"ReadingDate").Index()).toDate().toString(Qt::ISODate);
    return list.join(QLatin1Char(','));
  }
};

TEST_F(AssetReadingsFrmTest, TheReadingsShowNewestFirst) {
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  TAssetReadingsPage &page = Readings(*form);
  // The number on the tab counts the reading types, here 3, and not the six readings under them.
  EXPECT_EQ(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(page.ReadingsTS)), S("Readings (3)"));
  ASSERT_TRUE(page.AssetReadingSP->Locate(S("AssetReadingID"), 601));
  // Reading 702 is of March and 703 of February, so neither the keys nor the order of insertion,
  // forwards or backwards, would give this list. Only the dates do.
  EXPECT_EQ(Dates(*page.AssetReadingValueSP), S("2026-03-10,2026-02-10,2026-01-10"));
}

TEST_F(AssetReadingsFrmTest, DeletingAReadingTypeAsksOnceAndTakesItsReadings) {
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  TAssetReadingsPage &page = Readings(*form);
  Edit(*form);
  ASSERT_TRUE(page.AssetReadingSP->Locate(S("AssetReadingID"), 601));
  // Refused first, then agreed to: no leaves all three types and yes takes one. Only one question
  // is announced for each attempt, although three readings hang on this type.
  messages.Expect(S("Are you sure you want to remove this reading type?"), mrNo);
  page.DeleteReadingTypeAction->trigger();
  EXPECT_EQ(page.AssetReadingSP->RecordCount(), 3);
  messages.Expect(S("Are you sure you want to remove this reading type?"), mrYes);
  page.DeleteReadingTypeAction->trigger();
  EXPECT_EQ(page.AssetReadingSP->RecordCount(), 2);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("AssetReading", S("\"AssetReadingID\" = 601")), S("0"));
  EXPECT_EQ(Count("AssetReadingValue", S("\"AssetReadingID\" = 601")), S("0"));
  // Six readings less the three of type row 601 leave three, so the readings of the other two
  // types were not touched.
  EXPECT_EQ(Count("AssetReadingValue", S("true")), S("3"));
}

TEST_F(AssetReadingsFrmTest, TextInTheValueIsRefusedAndALowerReadingIsKept) {
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  TAssetReadingsPage &page = Readings(*form);
  Edit(*form);
  ASSERT_TRUE(page.AssetReadingSP->Locate(S("AssetReadingID"), 601));
  page.AddReadingAction->trigger();
  ASSERT_EQ(page.AssetReadingValueSP->State(), TDataSetState::dsInsert) << Said();
  // Typed into the grid's value cell as a user would.
  QTableView *grid = page.ReadingsGrid;
  // Adding the reading made its row current in the grid, so the row is taken from there. Column 1
  // is the value.
  const QModelIndex cell = grid->model()->index(grid->currentIndex().row(), 1);
  grid->setCurrentIndex(cell);
  grid->edit(cell);
  // The value's editor, not the date's.
  QLineEdit *editor = nullptr;
  // The grid may hold more than one line edit. The date editor is itself a QLineEdit and is left
  // out by its class, and one that is not visible is not the one just opened.
  for (QLineEdit *line : grid->findChildren<QLineEdit *>())
    if (!qobject_cast<TDateEdit *>(line) && line->isVisible())
      editor = line;
  ASSERT_NE(editor, nullptr);
  editor->setText(S("ninety"));
  messages.Expect(TMsgDlgType::mtError, S("'ninety' is not a valid value for Value"));
  // Hands the text over through the delegate directly, the way the grid does when an editor is
  // finished, so that the test does not depend on keys or focus.
  grid->itemDelegateForIndex(cell)->setModelData(editor, grid->model(), cell);
  EXPECT_TRUE(page.AssetReadingValueSP->FieldByName(u"ReadingValue").IsNull());
  // Hours run below the last reading: a meter changed, say; kept as typed.
  editor->setText(S("50"));
  // The same editor is used again after the refusal, so the row was still open for a value. 50 is
  // below the 300 of March and is taken without a question.
  grid->itemDelegateForIndex(cell)->setModelData(editor, grid->model(), cell);
  EXPECT_DOUBLE_EQ(page.AssetReadingValueSP->FieldByName(u"ReadingValue").AsFloat(), 50.0);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("AssetReadingValue", S("\"AssetReadingID\" = 601 AND \"ReadingValue\" = 50")), S("1"));
}

TEST_F(AssetReadingsFrmTest, TheGraphDrawsTheCurrentTypeAndEachFurtherTypeChosen) {
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  TAssetReadingsPage &page = Readings(*form);
  ASSERT_TRUE(page.AssetReadingSP->Locate(S("AssetReadingID"), 601));
  page.ReadingsPageCtrl->setCurrentWidget(page.ReadingsChartTS);
  // One number for each line drawn, giving its points. Only the current type is drawn so far, with
  // the three readings of hours run.
  EXPECT_EQ(page.GraphPointCounts(), (QVector<int>{3}));
  // Shift-chosen further types: pressure and temperature.
  QItemSelectionModel *selection = page.ReadingTypeGrid->selectionModel();
  // RecNo counts from 1 and the grid's rows from 0. The row is noted now, so that the last step
  // can choose the current type alone.
  const int current = page.AssetReadingSP->RecNo() - 1;
  for (int row = 0; row < page.AssetReadingSP->RecordCount(); ++row)
    selection->select(page.ReadingTypeGrid->model()->index(row, 0), QItemSelectionModel::Select);
  // Drawn twice on purpose: the second drawing must replace the lines and use the same lists
  // again, which the counts below would show if it did not.
  page.DrawReadingGraph();
  page.DrawReadingGraph();
  QVector<int> counts = page.GraphPointCounts();
  EXPECT_EQ(counts.size(), 3);
  // The current type's line comes first and stays in its place. The further lines may come in
  // either order, so only they are sorted, giving 3 and then 1, 2.
  std::sort(counts.begin() + 1, counts.end());
  EXPECT_EQ(counts, (QVector<int>{3, 1, 2}));
  int chartLists = 0;
  for (QObject *child : page.children())
    if (child->objectName().startsWith(S("ReadingChartDataSet")))
      ++chartLists;
  // Two lists for the two further types, after two drawings. The current type needs none of its
  // own, as its readings are already in the page's list.
  EXPECT_EQ(chartLists, 2);
  // Only the current type chosen: one line.
  selection->clearSelection();
  selection->select(page.ReadingTypeGrid->model()->index(current, 0), QItemSelectionModel::Select);
  page.DrawReadingGraph();
  EXPECT_EQ(page.GraphPointCounts(), (QVector<int>{3}));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(AssetReadingsFrmTest, TypesChosenWithCtrlInTheGridStayChosenAndAreDrawn) {
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  // The form is shown at a fixed size so that the grid is laid out and its cells have real places.
  // The mouse clicks below would otherwise have nothing to hit.
  form->resize(1280, 800);
  form->show();
  TAssetReadingsPage &page = Readings(*form);
  page.ReadingsPageCtrl->setCurrentWidget(page.ReadingsChartTS);
  QTableView *grid = page.ReadingTypeGrid;
  // The click goes to the viewport, because visualRect gives places in the viewport and not in the
  // grid with its headers. The events are then handled, so that the checks see the finished
  // selection and drawing.
  const auto click = [grid](int row, Qt::KeyboardModifiers keys) {
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, cell.center());
    QApplication::processEvents();
  };
  click(0, Qt::NoModifier);
  click(2, Qt::ControlModifier);
  // Choosing with Ctrl also moves the current record, here to row 2, which is record 3. The move
  // must not drop row 0 from the selection, or only one line would be drawn.
  EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 2);
  EXPECT_EQ(page.AssetReadingSP->RecNo(), 3);
  EXPECT_EQ(page.GraphPointCounts().size(), 2);
  // A plain click chooses one again.
  click(1, Qt::NoModifier);
  EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(page.GraphPointCounts().size(), 1);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// --- services --------------------------------------------------------------------------------

TEST_F(AssetPagesFrmTest, AServicePlaceIsKeptBySaveAndUndoneByCancel) {
  Sql(QStringLiteral("INSERT INTO \"AssetService\" (\"AssetServiceID\", \"AssetID\", \"SiteID\") VALUES (501, 41, 22)"));
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  TAssetServicesPage &page = *form->ServicesPage;
  // Reads the tab afresh at each call, since the number in it has to follow the list during the
  // edit and not just after a save.
  const auto caption = [form, &page] {
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(page.ServicesTS));
  };
  EXPECT_EQ(caption(), S("Services (1)"));
  Edit(*form);
  form->DetailsPageControl->setCurrentWidget(page.ServicesTS);
  // A place given only as far as the building: the two empty values are the level and the room,
  // which must be stored as null. The service is in the list and on the tab at once, before Save.
  page.AddService(21, 211, QVariant(), QVariant());
  EXPECT_EQ(page.ServiceListSP->RecordCount(), 2);
  EXPECT_EQ(caption(), S("Services (2)"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("AssetService", S("\"AssetID\" = 41 AND \"SiteBuildingID\" = 211 AND \"SiteBuildingLevelID\" IS NULL "
                                    "AND \"SiteBuildingLevelRoomID\" IS NULL")),
            S("1"));
  Edit(*form);
  ASSERT_TRUE(page.ServiceListSP->Locate(S("AssetServiceID"), 501));
  messages.Expect(S("Are you sure you want to remove this Service?"), mrYes);
  page.DeleteServiceAction->trigger();
  EXPECT_EQ(page.ServiceListSP->RecordCount(), 1);
  // Cancel undoes only this second edit. Service 501 comes back, and the one added and saved in
  // the first edit remains, which makes two again.
  Cancel(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("AssetService", S("\"AssetServiceID\" = 501")), S("1"));
  EXPECT_EQ(page.ServiceListSP->RecordCount(), 2);
}

// --- information -----------------------------------------------------------------------------

TEST_F(AssetPagesFrmTest, EachInformationPageIsReadForTheAssetShown) {
  // The two assets get different numbers of history rows, one for 41 and two for 43, so the count
  // alone tells whose history is on the page.
  Sql(QStringLiteral(R"SQL(
UPDATE "Asset" SET "AssetTypeID" = 61 WHERE "AssetID" = 43;
INSERT INTO "AssetConditionHistory" ("AssetID", "HistoryDate", "FromAssetConditionID", "ToAssetConditionID")
VALUES (41, '2025-01-01', 1, 2), (43, '2025-02-01', 2, 4), (43, '2025-06-01', 4, 5);
)SQL"));
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  TAssetInformationPage &info = *form->InformationPage;
  // Nothing is read before the page shows.
  EXPECT_FALSE(info.AssetConditionHistorySP->Active());
  // Choosing the inner page is not enough to have it read, because the information page around it
  // is still hidden. Showing that page is what reads the list.
  info.AssetInformationPageCtrl->setCurrentWidget(info.ConditionHistoryTS);
  EXPECT_FALSE(info.AssetConditionHistorySP->Active());
  form->DetailsPageControl->setCurrentWidget(info.InformationTS);
  ASSERT_TRUE(info.AssetConditionHistorySP->Active());
  EXPECT_EQ(info.AssetConditionHistorySP->RecordCount(), 1);
  // Another asset while another page shows, then back.
  form->DetailsPageControl->setCurrentWidget(form->AssetTS);
  // The asset changes while the history is out of sight. On return the list must be read for asset
  // 43; the one row of asset 41 would still be there if an open list were taken as up to date.
  form->SetPrimaryID(43);
  form->DetailsPageControl->setCurrentWidget(info.InformationTS);
  EXPECT_EQ(info.AssetConditionHistorySP->RecordCount(), 2);
  EXPECT_EQ(info.AssetConditionHistorySP->FieldByName(u"ToAssetCondition").AsString(), S("Failed"));
  // The checks of its type: the shortest frequency first, with its checks.
  info.AssetInformationPageCtrl->setCurrentWidget(info.ChecksTS);
  ASSERT_EQ(info.ListAssetTypeFrequencySP->RecordCount(), 2);
  EXPECT_EQ(info.ListAssetTypeFrequencySP->FieldByName(u"FrequencyName").AsString(), S("Six Monthly"));
  EXPECT_EQ(info.ListAssetTypeFrequencyCheckSP->RecordCount(), 1);
  // The checks hang on the current frequency, so moving to the next one must change their list
  // from one row to two without any further call.
  info.ListAssetTypeFrequencySP->Next();
  EXPECT_EQ(info.ListAssetTypeFrequencyCheckSP->RecordCount(), 2);
  // No jobs name the asset: both job grids empty.
  info.AssetInformationPageCtrl->setCurrentWidget(info.JobHistoryTS);
  ASSERT_TRUE(info.AssetJobSP->Active());
  EXPECT_EQ(info.AssetJobSP->RecordCount(), 0);
  ASSERT_TRUE(info.AssetJobCostSP->Active());
  EXPECT_EQ(info.AssetJobCostSP->RecordCount(), 0);
  // Goes through the remaining pages in turn, so that each is read once for an asset without jobs.
  // The check for messages at the end covers them all.
  for (QWidget *page : {info.EfficiencyTS, info.CostTS, info.RoomHistoryTS})
    info.AssetInformationPageCtrl->setCurrentWidget(page);
  EXPECT_TRUE(info.AssetRoomHistorySP->Active());
  // An asset without jobs still gets its chart, with one series in it rather than an empty
  // drawing.
  EXPECT_EQ(info.EfficiencyChart->chart()->series().size(), 1);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(AssetPagesFrmTest, AConditionChangedInTheEditShowsInItsHistoryOnceSaved) {
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"AssetConditionID\" = 2 WHERE \"AssetID\" = 41"));
  // Emptied after the condition is set, so that a history row arising from that update could not
  // be counted with those of the edit.
  Sql(QStringLiteral("DELETE FROM \"AssetConditionHistory\""));
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  Put(*form, u"AssetConditionID", 4);
  // Posting puts the row back into browse with condition 4 in it, and the next Put opens it for
  // edit again. The edit thus passes through a condition that is never saved.
  form->AssetSP->Post();
  Put(*form, u"AssetConditionID", 3);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  TAssetInformationPage &info = *form->InformationPage;
  info.AssetInformationPageCtrl->setCurrentWidget(info.ConditionHistoryTS);
  form->DetailsPageControl->setCurrentWidget(info.InformationTS);
  // One row, from the condition before the edit to the one saved: 2 to 3, Good to Fair. The step
  // over 4 leaves no trace, as the history is kept for each save and not for each post.
  ASSERT_EQ(info.AssetConditionHistorySP->RecordCount(), 1);
  EXPECT_EQ(info.AssetConditionHistorySP->FieldByName(u"FromAssetCondition").AsString() + S(">") +
                info.AssetConditionHistorySP->FieldByName(u"ToAssetCondition").AsString(),
            S("Good>Fair"));
}

} // namespace
