// The job's assets tab on a real server: assets added from the job's place
// through the asset picker, removed, marked in the grid or all at once,
// all inside the job's edit, so that the job's Save keeps them and its
// Cancel takes them back; a schedule job's asset list fixed in edit, with
// its inspection columns shown; the tab counting the assets; the map of an
// inspection's position.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "Exceptions.h"
#include "FrmJobDetails.h"
#include "JobAssetsPage.h"
#include "RecordPicker.h"
#include "ScriptedMessages.h"
#include "TestDatabase.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableView>

namespace {

// Site 41 (building 51, level 61, room 71) holds assets 81 to 84; job 501
// is a reactive job at the site working on 81 (job asset 101) and 82
// (102), with two unrepaired defects on 81; job 502 was raised by a
// schedule and works on 83 (103).
class JobAssetsPageTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'City Council');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Civic Centre', 11);
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (51, 41, 'Town Hall');
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "SiteID", "SiteBuildingID") VALUES
  (81, 'A-81', 'Chiller', 41, 51), (82, 'A-82', 'Switchboard', 41, 51), (83, 'A-83', 'Lift', 41, 51),
  (84, 'A-84', 'Boiler', 41, 51), (85, 'A-85', 'Pump', 41, 51);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "SiteID", "ScheduleID") VALUES
  (501, 1, 'Caller', 11, 41, NULL), (502, 1, 'Caller', 11, 41, 9);
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID", "GPSLatitude", "GPSLongitude") VALUES
  (101, 501, 81, -33.8688, 151.2093), (102, 501, 82, NULL, NULL), (103, 502, 83, NULL, NULL);
INSERT INTO "JobAssetDefect" ("JobAssetDefectID", "JobAssetID", "AssetID", "DefectDesc") VALUES
  (1, 101, 81, 'Worn belt'), (2, 101, 81, 'Leaking valve');
)SQL"));
    RegisterJobForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  TJobDetailsFrm *OpenOn(qint64 key) {
    TJobDetailsFrm *form = Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), key);
    if (form)
      form->JobPageControl->setCurrentWidget(form->AssetsTS);
    return form;
  }
  // The job's assets as committed: "asset:maintained:defect" in order.
  QString Stored(qint64 job) const {
    return Scalar(QStringLiteral("SELECT string_agg(concat(\"AssetID\", ':', \"Maintained\", ':', \"Defect\"), ',' "
                                 "ORDER BY \"AssetID\") FROM \"JobAsset\" WHERE \"JobID\" = $1"),
                  {Int(job)});
  }
  QString Caption(TJobDetailsFrm &form) const {
    return form.JobPageControl->tabText(form.JobPageControl->indexOf(form.AssetsTS));
  }
  // Adds the assets through the picker, selecting those given.
  void AddAssets(TJobAssetsPage &page, QList<int> assets) {
    auto pick = OnNextModal<TPickerDlg>([assets](TPickerDlg &d) {
      TDataSet &rows = *d.Rows();
      const int key = rows.FieldByName(u"AssetID").Index();
      for (int row = 0; row < rows.RecordCount(); ++row)
        if (assets.contains(rows.ValueAt(row, key).toInt()))
          d.Grid()->selectionModel()->select(d.Grid()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
      d.TemplateOkBtn->click();
    });
    page.NewAssetAction->trigger();
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// ----------------------------------------------------------- in the job's edit

struct JobAssetEditCase {
  const char *label;
  // "add", "delete" or "check".
  const char *work;
  bool save;
  // The list in the edit and what is stored after Save or Cancel.
  const char *listed;
  const char *stored;
};

const JobAssetEditCase kJobAssetEdits[] = {
    {"AddedAssetsKeptBySave", "add", true, "81,82,84,85", "81:f:,82:f:,84:f:,85:f:"},
    {"AddedAssetsTakenBackByCancel", "add", false, "81,82,84,85", "81:f:,82:f:"},
    {"ARemovedAssetGoneAtSave", "delete", true, "82", "82:f:"},
    {"ARemovedAssetBackAtCancel", "delete", false, "82", "81:f:,82:f:"},
    {"MaintainedCheckAllKeptBySave", "check", true, "81,82", "81:t:t,82:t:f"},
    {"MaintainedCheckAllTakenBackByCancel", "check", false, "81,82", "81:f:,82:f:"},
};

class JobAssetEditTest : public JobAssetsPageTest, public ::testing::WithParamInterface<JobAssetEditCase> {};

TEST_P(JobAssetEditTest, FollowsTheJobsSaveOrCancel) {
  const JobAssetEditCase &c = GetParam();
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobAssetsPage &page = *form->AssetsPage;
  EXPECT_EQ(Caption(*form), QStringLiteral("Assets (2)"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  const QByteArray work(c.work);
  if (work == "add") {
    AddAssets(page, {84, 85});
  } else if (work == "delete") {
    ASSERT_TRUE(page.JobAssetSP->Locate(QStringLiteral("AssetID"), 81));
    messages.Expect(QStringLiteral("Are you sure you want to delete this asset?"), mrYes);
    page.DeleteAssetAction->trigger();
  } else {
    page.MaintainedCheckAllAction->trigger();
    EXPECT_EQ(page.JobAssetSP->FieldByName(u"InspectionResult").AsString(), QStringLiteral("Fail"));
  }
  QStringList listed;
  for (int row = 0; row < page.JobAssetSP->RecordCount(); ++row)
    listed << page.JobAssetSP->ValueAt(row, page.JobAssetSP->FieldByName(u"AssetID").Index()).toString();
  EXPECT_EQ(listed.join(QLatin1Char(',')), QString::fromLatin1(c.listed)) << Said();
  EXPECT_EQ(Caption(*form), QStringLiteral("Assets (%1)").arg(listed.size()));
  // Inside the job's transaction: nobody else sees it yet.
  EXPECT_EQ(Stored(501), QStringLiteral("81:f:,82:f:"));
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Stored(501), QString::fromLatin1(c.stored)) << Said();
  EXPECT_EQ(page.JobAssetSP->RecordCount(), QString::fromLatin1(c.stored).count(QLatin1Char(',')) + 1);
}

INSTANTIATE_TEST_SUITE_P(Edits, JobAssetEditTest, ::testing::ValuesIn(kJobAssetEdits),
                         [](const auto &info) { return std::string(info.param.label); });

// The asset picker offers the place's assets the job does not hold, the
// lift and the boiler among them; a grid tick of "Inspected" is written
// with the job and shows its result.
TEST_F(JobAssetsPageTest, TheGridsInspectedTickIsWrittenWithTheJobAndShowsItsResult) {
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobAssetsPage &page = *form->AssetsPage;
  Edit(*form);
  ASSERT_TRUE(page.JobAssetSP->Locate(QStringLiteral("AssetID"), 82));
  QAbstractItemModel *model = page.AssetGrid->model();
  const QModelIndex inspected = model->index(page.JobAssetSP->RecNo() - 1, 10);
  ASSERT_TRUE(model->flags(inspected) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable) << "the asset's name is the register's";
  ASSERT_TRUE(model->setData(inspected, Qt::Checked, Qt::CheckStateRole));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Stored(501), QStringLiteral("81:f:,82:t:"));
  ASSERT_TRUE(page.JobAssetSP->Locate(QStringLiteral("AssetID"), 82));
  EXPECT_EQ(page.JobAssetSP->FieldByName(u"InspectionResult").AsString(), QStringLiteral("Pass"));
}

// --------------------------------------------------------- what is offered when

struct JobAssetEnablingCase {
  const char *label;
  qint64 job;
  bool edit;
  bool addsAndRemoves;
  bool checksAll;
  bool inspectionShown;
};

const JobAssetEnablingCase kJobAssetEnablings[] = {
    {"AReactiveJobInBrowse", 501, false, false, false, false},
    {"AReactiveJobInEdit", 501, true, true, true, false},
    {"AScheduleJobInBrowse", 502, false, false, false, true},
    {"AScheduleJobInEdit", 502, true, false, true, true},
};

class JobAssetEnablingTest : public JobAssetsPageTest,
                             public ::testing::WithParamInterface<JobAssetEnablingCase> {};

TEST_P(JobAssetEnablingTest, FollowsTheStateAndTheSchedule) {
  const JobAssetEnablingCase &c = GetParam();
  TJobDetailsFrm *form = OpenOn(c.job);
  ASSERT_NE(form, nullptr);
  TJobAssetsPage &page = *form->AssetsPage;
  if (c.edit)
    Edit(*form);
  EXPECT_EQ(page.NewAssetAction->isEnabled(), c.addsAndRemoves);
  EXPECT_EQ(page.DeleteAssetAction->isEnabled(), c.addsAndRemoves);
  for (QAction *all : {page.MaintainedCheckAllAction, page.MaintainedUncheckAllAction, page.MoreWorkCheckAllAction,
                       page.MoreWorkUncheckAllAction})
    EXPECT_EQ(all->isEnabled(), c.checksAll) << all->objectName().toStdString();
  EXPECT_EQ(!page.AssetGrid->isColumnHidden(8), c.inspectionShown) << "Entered Date";
  EXPECT_EQ(!page.AssetGrid->isColumnHidden(10), c.inspectionShown) << "Inspected";
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(States, JobAssetEnablingTest, ::testing::ValuesIn(kJobAssetEnablings),
                         [](const auto &info) { return std::string(info.param.label); });

// An insert started some other way on a schedule job is dropped, without a
// word; on another job a row just started is cancelled, without asking.
TEST_F(JobAssetsPageTest, ARowStartedOnAScheduleJobIsDroppedAndOneJustStartedIsCancelledWithoutAsking) {
  TJobDetailsFrm *schedule = OpenOn(502);
  ASSERT_NE(schedule, nullptr);
  Edit(*schedule);
  // Abort: the silent exception that event dispatch swallows.
  EXPECT_THROW(schedule->AssetsPage->JobAssetSP->Append(), EAbort);
  EXPECT_EQ(schedule->AssetsPage->JobAssetSP->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(schedule->AssetsPage->JobAssetSP->RecordCount(), 1);
  Cancel(*schedule);

  TJobDetailsFrm *reactive = OpenOn(501);
  ASSERT_NE(reactive, nullptr);
  Edit(*reactive);
  TJobAssetsPage &page = *reactive->AssetsPage;
  page.JobAssetSP->Append();
  ASSERT_EQ(page.JobAssetSP->State(), TDataSetState::dsInsert);
  page.DeleteAssetAction->trigger();
  EXPECT_EQ(page.JobAssetSP->RecordCount(), 2);
  Cancel(*reactive);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(JobAssetsPageTest, TheMapOpensOnlyWhereAPositionWasRecorded) {
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobAssetsPage &page = *form->AssetsPage;
  ASSERT_TRUE(page.JobAssetSP->Locate(QStringLiteral("AssetID"), 81));
  EXPECT_EQ(page.AssetMapUrl().toString(), QStringLiteral("https://maps.google.com/maps?daddr=-33.868800,151.209300"));
  ASSERT_TRUE(page.JobAssetSP->Locate(QStringLiteral("AssetID"), 82));
  EXPECT_TRUE(page.AssetMapUrl().isEmpty());
}

} // namespace
