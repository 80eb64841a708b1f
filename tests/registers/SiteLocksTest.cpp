/*
 * Drives the locks page of the site form through its actions and datasets and checks the outcome
 * on screen and in the database. The fixture seeds two sites, registers the form and logs in; a
 * test then opens a site with the page in front and puts it in edit before changing anything. The
 * datasets hang together: the focused building decides which locks are listed, the focused lock
 * which keys. Tests steer with Locate, leave new rows unposted on purpose, and end the edit with
 * Save or Cancel to see what is kept.
 */
#include "FrmSiteDetails.h"
#include "RecordFormFixture.h"
#include "SiteLocksPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DataSet.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Site 801 has building 811 with two locks (the first opened by key 901)
// and building 812 without locks; site 802 has no buildings.
const char *const kLocks = R"SQL(
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (801, 'North Depot'), (802, 'Empty Yard');
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (811, 801, 'Alpha'), (812, 801, 'Beta');
INSERT INTO "Key" ("KeyID", "KeyNo", "KeyDescription", "NoOfDuplicates") VALUES
  (901, 'K-1', 'Front door', 2), (902, 'K-2', 'Gate', 1);
INSERT INTO "Lock" ("LockID", "SiteBuildingID", "LockDescription") VALUES (821, 811, 'Main door'), (822, 811, 'Back door');
INSERT INTO "KeyLock" ("KeyLockID", "KeyID", "LockID") VALUES (831, 901, 821);
)SQL";

class SiteLocksTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kLocks));
    RegisterSiteForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TSiteDetailsFrm"));
    RecordFormTest::TearDown();
  }

  // The site with its Locks page in front.
  TSiteDetailsFrm *OpenOn(int siteId) {
    // A null from Open is passed on, so that the test's own ASSERT_NE reports it instead of a
    // crash here.
    TSiteDetailsFrm *form = Open<TSiteDetailsFrm>(QStringLiteral("TSiteDetailsFrm"), siteId);
    if (form)
      form->DetailsPageControl->setCurrentWidget(form->LocksPage->LocksTS);
    return form;
  }
  // The count comes back as text, to be compared with strings such as "1". The condition goes in
  // as written and must quote its own identifiers.
  QString Count(const char *table, const QString &where) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(QString::fromLatin1(table), where));
  }
  // A new lock of the building in focus, with its description typed.
  static void NewLock(TSiteLocksPage &page, const QString &description) {
    // Needs the site in edit, as the action is disabled otherwise. The lock is left unposted, so
    // the test decides what ends it: a key, a page change, Save or the cancel action.
    page.NewLockAction->trigger();
    auto *edit = qobject_cast<QLineEdit *>(page.LockDescriptionEdit);
    edit->setFocus();
    edit->insert(description);
  }
  // The key is set on the dataset directly and left unposted, so that tests can check what posts
  // it.
  static void NewKey(TSiteLocksPage &page, int keyId) {
    page.Keys->NewAction->trigger();
    page.KeyLockSP->FieldByName(u"KeyID").SetValue(keyId);
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

TEST_F(SiteLocksTest, ShowsTheBuildingsLocksAndKeysOfTheSite) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteLocksPage &page = *form->LocksPage;
  EXPECT_EQ(page.LocksTS, form->findChild<QWidget *>(QStringLiteral("TabSheet1")));
  EXPECT_EQ(page.BuildingLockSP->RecordCount(), 2);
  // Both seeded locks belong to building 811, so a count of 2 also shows that this building has
  // the focus on opening.
  EXPECT_EQ(page.SiteLockSP->RecordCount(), 2);
  ASSERT_TRUE(page.SiteLockSP->Locate(QStringLiteral("LockID"), 821));
  EXPECT_EQ(page.KeyLockSP->RecordCount(), 1);
  ASSERT_TRUE(page.SiteLockSP->Locate(QStringLiteral("LockID"), 822));
  EXPECT_EQ(page.KeyLockSP->RecordCount(), 0);
  // The form is open but not in edit, so nothing may be added, cancelled or removed yet.
  for (QAction *action : {page.NewLockAction, page.CancelLockAction, page.Keys->NewAction, page.Keys->DeleteAction})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// A lock needs a building, a key a lock: each refusal says so and adds
// nothing.
struct RefusalCase {
  const char *label;
  int site;
  int building; // focused first; 0: none
  bool key;     // a key is added, else a lock
  const char *message;
};

class SiteLockRefusalTest : public SiteLocksTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SiteLockRefusalTest, SaysWhatIsMissing) {
  const RefusalCase &c = GetParam();
  TSiteDetailsFrm *form = OpenOn(c.site);
  ASSERT_NE(form, nullptr);
  TSiteLocksPage &page = *form->LocksPage;
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Site 802 has no building to focus, hence 0. Building 812 exists but has no locks, so the key
  // of the second case has nothing to belong to.
  if (c.building) {
    ASSERT_TRUE(page.BuildingLockSP->Locate(QStringLiteral("SiteBuildingID"), c.building));
  }
  messages.Expect(TMsgDlgType::mtInformation, QString::fromLatin1(c.message));
  (c.key ? page.Keys->NewAction : page.NewLockAction)->trigger();
  EXPECT_EQ(page.SiteLockSP->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(page.KeyLockSP->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(page.SiteLockSP->RecordCount(), 0);
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SiteLockRefusalTest,
    ::testing::Values(RefusalCase{"LockWithoutBuilding", 802, 0, false, "Please enter a building before entering a lock."},
                      RefusalCase{"KeyWithoutLock", 801, 812, true, "Please enter a lock before entering a key."}),
    [](const auto &info) { return std::string(info.param.label); });

// Locks and keys are written in the site's transaction: Save keeps them,
// Cancel leaves nothing.
struct SaveCase {
  const char *label;
  bool save;
  const char *locks;
  const char *keys;
};

class SiteLockSaveTest : public SiteLocksTest, public ::testing::WithParamInterface<SaveCase> {};

// The steps below make one lock in building 812, key 902 on it and key 901 on lock 822. Save
// therefore expects 1 and 2, Cancel 0 and 0.
TEST_P(SiteLockSaveTest, FollowsTheSite) {
  const SaveCase &c = GetParam();
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteLocksPage &page = *form->LocksPage;
  Edit(*form);
  ASSERT_TRUE(page.BuildingLockSP->Locate(QStringLiteral("SiteBuildingID"), 812));
  NewLock(page, QStringLiteral("Roller door"));
  EXPECT_TRUE(page.CancelLockAction->isEnabled());
  // The new key posts the lock first.
  NewKey(page, 902);
  EXPECT_FALSE(page.CancelLockAction->isEnabled());
  ASSERT_TRUE(page.BuildingLockSP->Locate(QStringLiteral("SiteBuildingID"), 811));
  ASSERT_TRUE(page.SiteLockSP->Locate(QStringLiteral("LockID"), 822));
  // Nothing moves after this key is added, so Save or Cancel has to deal with a row still being
  // entered.
  NewKey(page, 901);
  c.save ? Save(*form) : Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("Lock", QStringLiteral("\"SiteBuildingID\" = 812 AND \"LockDescription\" = 'Roller door'")),
            QString::fromLatin1(c.locks));
  // The seeded row, key 901 on lock 821, matches neither half of the condition and is not counted.
  EXPECT_EQ(Count("KeyLock", QStringLiteral("\"KeyID\" = 902 OR \"LockID\" = 822")), QString::fromLatin1(c.keys));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(Site, SiteLockSaveTest,
                         ::testing::Values(SaveCase{"Save", true, "1", "2"}, SaveCase{"Cancel", false, "0", "0"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(SiteLocksTest, AKeyIsPostedBeforeTheKeysOfAnotherLockLoad) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteLocksPage &page = *form->LocksPage;
  Edit(*form);
  ASSERT_TRUE(page.SiteLockSP->Locate(QStringLiteral("LockID"), 821));
  NewKey(page, 902);
  // Leaving lock 821 must post key 902 before the keys of 822 are read; otherwise the return below
  // would find 1 key, not 2.
  ASSERT_TRUE(page.SiteLockSP->Locate(QStringLiteral("LockID"), 822));
  EXPECT_EQ(page.KeyLockSP->RecordCount(), 0);
  ASSERT_TRUE(page.SiteLockSP->Locate(QStringLiteral("LockID"), 821));
  EXPECT_EQ(page.KeyLockSP->RecordCount(), 2);
  Cancel(*form);
  // Only the seeded key is left: the posting was part of the site's transaction, which Cancel
  // undid.
  EXPECT_EQ(Count("KeyLock", QStringLiteral("\"LockID\" = 821")), QStringLiteral("1"));
}

// A building made in the site's edit is offered for locks once the page
// shows again, and the lock typed before stays.
TEST_F(SiteLocksTest, ShowingThePageReadsTheBuildingsAgain) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteLocksPage &page = *form->LocksPage;
  Edit(*form);
  form->DetailsPageControl->setCurrentWidget(page.LocksTS);
  NewLock(page, QStringLiteral("Cellar"));
  form->DetailsPageControl->setCurrentWidget(form->BuildingTS);
  // Sent over the form's own connection, so the building belongs to the same open edit.
  form->FormConnection->Exec(QStringLiteral(
      "INSERT INTO \"SiteBuilding\" (\"SiteBuildingID\", \"SiteID\", \"BuildingName\") VALUES (813, 801, 'Gamma')"));
  form->DetailsPageControl->setCurrentWidget(page.LocksTS);
  EXPECT_EQ(page.BuildingLockSP->RecordCount(), 3);
  Save(*form);
  // The lock was typed before the buildings were read again, so exactly one row shows that it was
  // neither lost nor written twice.
  EXPECT_EQ(Count("Lock", QStringLiteral("\"LockDescription\" = 'Cellar'")), QStringLiteral("1")) << Said();
}

TEST_F(SiteLocksTest, CancelLockUndoesTheLockBeingTyped) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteLocksPage &page = *form->LocksPage;
  Edit(*form);
  NewLock(page, QStringLiteral("Side gate"));
  page.CancelLockAction->trigger();
  EXPECT_EQ(page.SiteLockSP->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(page.SiteLockSP->RecordCount(), 2);
  EXPECT_FALSE(page.CancelLockAction->isEnabled());
  Cancel(*form);
}

TEST_F(SiteLocksTest, RemovingAKeyAsksFirst) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteLocksPage &page = *form->LocksPage;
  Edit(*form);
  ASSERT_TRUE(page.SiteLockSP->Locate(QStringLiteral("LockID"), 821));
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you want to remove this Key?"), mrYes);
  page.Keys->DeleteAction->trigger();
  // Key 901 was the lock's only key, so the list is empty at once; the database is asked after
  // Save.
  EXPECT_EQ(page.KeyLockSP->RecordCount(), 0);
  Save(*form);
  EXPECT_EQ(Count("KeyLock", QStringLiteral("\"LockID\" = 821")), QStringLiteral("0"));
}

} // namespace
