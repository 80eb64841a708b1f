/*
 * Drives the site details form the way a user would, on seeded rows, and checks both what the form
 * shows and what ends up in the tables. The fixture seeds the sites, registers the forms and logs
 * in; a test then opens the form on a site, enters edit or insert, works widgets, datasets or a
 * dialog, and finishes with Save or Cancel. Checks on the form read its own widgets and datasets,
 * while Count and Scalar look from outside its open transaction, so a pending change still counts
 * as 0 there. An expected message box or modal dialog must be set up before the action that raises
 * it, and the parameterised tests repeat one course of steps over a table of cases.
 */
#include "AttributeInspector.h"
#include "DlgMerge.h"
#include "DialogRoads.h"
#include "DlgEditBuildingLevelRoom.h"
#include "FrmSiteDetails.h"
#include "../core/ModalDriver.h"
#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DataSet.h"
#include "LookupComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// An owner with one contact; a site of two buildings (one with two levels
// and four rooms, one bare), a site without buildings and another site.
const char *const kDetailSites = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (501, 'Harbour Owners');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (5001, 501, 6);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES (601, 501, 'Olga', 'Ray');
INSERT INTO "Site" ("SiteID", "SiteName", "SiteSQM", "Suburb") VALUES
  (801, 'North Depot', 400, 'Portside'), (802, 'Empty Yard', 0, 'Inland'), (803, 'Other Site', NULL, 'Inland');
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName", "FootprintSQM") VALUES
  (811, 801, 'Alpha', 150), (812, 801, 'Beta', 50), (813, 803, 'Gamma', NULL);
INSERT INTO "SiteBuildingLevel" ("SiteBuildingLevelID", "SiteBuildingID", "LevelNo", "LevelDesc") VALUES
  (821, 811, 'L2', 'Level 2'), (822, 811, 'G', 'Ground'), (823, 813, 'G', 'Ground');
INSERT INTO "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID", "SiteBuildingLevelID", "RoomNo", "RoomDesc") VALUES
  (831, 821, '201', 'Office'), (832, 821, '202', 'Store'), (833, 822, 'G1', 'Lever Room'), (834, 822, 'G2', 'Lobby');
)SQL";

// The seed inserts fixed keys such as 801 and 811 for each test, so the base SetUp has to leave a
// database where these are free. The tests rely on those keys, and on the order of names in the
// tree.
class SiteDetailsFrmTest : public RecordFormTest {
protected:
  // The base comes first because Sql needs its database. The forms are registered before any test
  // calls OpenOn, which finds the form by its class name. Alice logs in at security level 1, and
  // the alarm code test counts on that level being allowed to see the code.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kDetailSites));
    RegisterSiteForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  // Removes the name that OpenOn looks up before the base takes its own set-up down, the reverse
  // of the order in SetUp.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TSiteDetailsFrm"));
    RecordFormTest::TearDown();
  }

  // Callers check the result with ASSERT_NE before using it, so a form that fails to open ends the
  // test instead of crashing it.
  TSiteDetailsFrm *OpenOn(int siteId) { return Open<TSiteDetailsFrm>(QStringLiteral("TSiteDetailsFrm"), siteId); }
  // Gives the count as text, so callers compare with "2" and not 2. The condition is pasted in as
  // SQL, which is why callers put the mixed-case column names in double quotes themselves; without
  // a condition the whole table is counted. Both parts go into one arg call, so a percent sign in
  // the condition is not taken for a placeholder.
  QString Count(const char *table, const char *where = "true") const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(QString::fromLatin1(table),
                                                                            QString::fromLatin1(where)));
  }
  // Looks the tab up by its page and not by a fixed index, so the order of tabs does not matter
  // here. A page that is not in the control has index -1 and gives an empty text.
  static QString TabText(TSiteDetailsFrm *form, QWidget *page) {
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(page));
  }
  // Replaces the whole content: insert puts the text where the selection was, and everything is
  // selected. No key events are involved, so letters outside ASCII go in as they are.
  static void Type(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
  }
  // The tree as "Building[Level[Room,...],...],..." in its order.
  static QString Outline(const QTreeView *tree) {
    // Reads only what the model holds at this moment. A tree that has not been read yet gives an
    // empty string, and a node without children gets no brackets, as with Beta in the seed.
    const QAbstractItemModel *model = tree->model();
    // A std::function, because the lambda calls itself for the children and needs a name of a
    // known type to do so.
    std::function<QString(const QModelIndex &)> node = [&](const QModelIndex &item) {
      QStringList children;
      for (int i = 0; i < model->rowCount(item); ++i)
        children << node(model->index(i, 0, item));
      return item.data().toString() +
             (children.isEmpty() ? QString() : QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']'));
    };
    // rowCount and index without a parent address the top level, here the buildings.
    QStringList roots;
    for (int i = 0; i < model->rowCount(); ++i)
      roots << node(model->index(i, 0));
    return roots.join(QLatin1Char(','));
  }
  // Joins the messages shown so far. It is streamed into failed checks, since a refused Save
  // usually tells its reason in a message box.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// The tab caption already says 2 while the tree is still empty, so the count in the caption cannot
// come from the tree's rows.
TEST_F(SiteDetailsFrmTest, OpensOnASiteWithItsTreeCoverageAndCaptions) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Site - North Depot"));
  EXPECT_EQ(TabText(form, form->BuildingTS), QStringLiteral("Buildings (2)"));
  // The tree is read when its page shows.
  EXPECT_EQ(form->BuildingTV->model()->rowCount(), 0);
  // Showing the page is what makes the form read the tree, so this has to come before the outline
  // is checked.
  form->DetailsPageControl->setCurrentWidget(form->BuildingTS);
  // Ground (822) stands before Level 2 (821), so levels are not listed by key.
  EXPECT_EQ(Outline(form->BuildingTV), QStringLiteral("Alpha[Ground[Lever Room,Lobby],Level 2[Office,Store]],Beta"));
  // 150 + 50 square metres of footprint on a 400 square metre site.
  EXPECT_EQ(form->SiteCoverageEdit->text(), QStringLiteral("50.00"));
  // count() includes hidden tabs, so these are left out by hand. Comparing the whole list then
  // fixes the order of the visible pages as well as their captions.
  QStringList captions;
  for (int i = 0; i < form->DetailsPageControl->count(); ++i)
    if (form->DetailsPageControl->isTabVisible(i))
      captions << form->DetailsPageControl->tabText(i);
  EXPECT_EQ(captions, QStringList({"Detail", "Detail 2", "Attributes", "Costs (0)", "Buildings (2)", "Locks",
                                   "Contacts (0)", "Budget", "Tenancy (0)", "Lease", "Authorisation (0)",
                                   "Attendance (0)", "Schedule Date (0)", "Notifications (0)", "Documents (0)",
                                   "Comments (0)", "Change History"}));
  // findChild goes by object name and returns null when no child has it, so each inspector must
  // exist under exactly this name.
  for (const char *place : {"SiteFieldInsp", "BuildingFieldInsp", "AdditionalFieldInsp"})
    EXPECT_NE(form->findChild<QWidget *>(QString::fromLatin1(place)), nullptr) << place;
  // Opening must not raise a message, not even one that would do no harm.
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// The expected coverage is the text of the edit box, a percentage with two decimals.
struct CoverageCase {
  const char *label;
  int site;
  const char *coverage;
};

class SiteCoverageTest : public SiteDetailsFrmTest, public ::testing::WithParamInterface<CoverageCase> {};

// The Buildings page is never shown here, so the coverage has to be worked out on opening and
// cannot wait for the tree.
TEST_P(SiteCoverageTest, ShowsFootprintsOnTheSiteArea) {
  TSiteDetailsFrm *form = OpenOn(GetParam().site);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->SiteCoverageEdit->text(), QString::fromLatin1(GetParam().coverage));
}

// Site 801 gives (150 + 50) / 400 * 100 = 50.00. Site 802 has an area of 0, and site 803 has
// neither an area nor a footprint for its building; both must show 0.00 and not fail on the
// division. The label becomes part of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sites, SiteCoverageTest,
                         ::testing::Values(CoverageCase{"TwoBuildingsOn400", 801, "50.00"},
                                           CoverageCase{"NoBuildingsAndNoArea", 802, "0.00"},
                                           CoverageCase{"NoAreaGiven", 803, "0.00"}),
                         [](const auto &info) { return std::string(info.param.label); });

// Goes through two inserts on one form: the first is cancelled and must leave no trace, the second
// is saved. The second also shows that a cancelled insert leaves the form able to start another.
TEST_F(SiteDetailsFrmTest, ANewSiteIsSavedOrLeavesNothingOnCancel) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  // Taken before the insert, so the later comparison does not depend on how many sites exist.
  const QString before = Count("Site");
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // The key is known before anything is saved. It is noted while the insert is open, because after
  // Cancel the form no longer has to stand on it.
  const int cancelled = form->PrimaryID;
  // The new site starts without the buildings of site 801, which was shown just before; the detail
  // pages for a building are hidden because there is none to show.
  EXPECT_EQ(TabText(form, form->BuildingTS), QStringLiteral("Buildings (0)"));
  EXPECT_FALSE(form->BuildingPageCtrl->isVisible());
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Count("Site"), before);
  // The total alone could match by chance if one row was left and another lost, so the cancelled
  // key is looked for as well.
  EXPECT_EQ(Count("Site", qPrintable(QStringLiteral("\"SiteID\" = %1").arg(cancelled))), QStringLiteral("0"));

  New(*form);
  const int saved = form->PrimaryID;
  // The umlaut and the quotation marks check that the name survives the way to the database, back
  // again and into the window title.
  Type(form->findChild<QLineEdit *>(QStringLiteral("SiteNameEdit")), QStringLiteral("Südhafen «Depot»"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // In SQL, joining text with NULL gives NULL, so the empty lock column is turned into '-' first.
  // The expected '/-/false' means that Save released the record lock and that a new site starts
  // active.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SiteName\" || '/' || coalesce(\"RecordLockedBy\", '-') || '/' || "
                                  "\"InActive\" FROM \"Site\" WHERE \"SiteID\" = $1"),
                   {Int(saved)}),
            QStringLiteral("Südhafen «Depot»/-/false"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Site - Südhafen «Depot»"));
}

// A refused Save must keep the form in insert, so the user can still put in the name.
TEST_F(SiteDetailsFrmTest, ASiteWithoutANameIsNotSaved) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  New(*form);
  messages.Expect(QStringLiteral("Site Name can not be blank."), mrOk);
  Save(*form);
  EXPECT_EQ(form->FormState, fsInsert);
  // Ends the insert that is still open, so the test does not finish inside it.
  Cancel(*form);
}

// The cancelling round has to come first: it leaves two buildings, so the saving round can expect
// 3 again. If the first round kept its rows, the second would meet a second Annex.
TEST_F(SiteDetailsFrmTest, BuildingsAddedInTheDialogGoWithTheSitesCancelAndStayWithItsSave) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  for (const bool keep : {false, true}) {
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
    {
      // The handler must be in place before EditBuildingAction runs, since the modal dialog holds
      // up that call until it is answered.
      auto answer = OnNextModal<TEditBuildingLevelRoomDlg>([](TEditBuildingLevelRoomDlg &d) {
        d.AddBuildingAction->trigger();
        d.BuildingSP->FieldByName(u"BuildingName").SetValue(QStringLiteral("Annex"));
        d.AddLevelAction->trigger();
        d.LevelSP->FieldByName(u"LevelDesc").SetValue(QStringLiteral("Roof"));
        d.AddRoomAction->trigger();
        d.RoomSP->FieldByName(u"RoomDesc").SetValue(QStringLiteral("Plant"));
        // The room is still in insert at this point, so OK has to post it along with closing the
        // dialog.
        d.TemplateOkBtn->click();
      });
      form->EditBuildingAction->trigger();
    }
    EXPECT_EQ(TabText(form, form->BuildingTS), QStringLiteral("Buildings (3)")) << Said();
    // Annex was added last but stands between Alpha and Beta, so the tree is sorted by name. It
    // shows the new rows while they are still uncommitted, because the form reads them in its own
    // transaction.
    EXPECT_EQ(Outline(form->BuildingTV), QStringLiteral("Alpha[Ground[Lever Room,Lobby],Level 2[Office,Store]],"
                                                        "Annex[Roof[Plant]],Beta"));
    keep ? Save(*form) : Cancel(*form);
    EXPECT_EQ(form->FormState, fsBrowse) << Said();
    // Building and room are both counted, so a save that stores only the top of the new branch is
    // caught.
    EXPECT_EQ(Count("SiteBuilding", "\"BuildingName\" = 'Annex'"), QString::number(keep ? 1 : 0));
    EXPECT_EQ(Count("SiteBuildingLevelRoom", "\"RoomDesc\" = 'Plant'"), QString::number(keep ? 1 : 0));
    // Cancel must also bring the caption back from 3 to 2, not only the rows.
    EXPECT_EQ(TabText(form, form->BuildingTS), QStringLiteral("Buildings (%1)").arg(keep ? 3 : 2));
  }
}

// The same room is edited twice: once leaving it for another node and then cancelling, once saving
// while it is still being edited.
TEST_F(SiteDetailsFrmTest, EditedRoomDetailsRollBackWithTheSite) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // The Buildings page has not been shown yet, so FocusNode has to find the room without the test
  // having loaded the tree. It returns false when the node cannot be reached.
  ASSERT_TRUE(form->FocusNode(TSiteDetailsFrm::nkRoom, 834));
  EXPECT_EQ(form->BuildingPageCtrl->currentWidget(), form->RoomTS);
  Type(form->findChild<QLineEdit *>(QStringLiteral("RoomDescEdit")), QStringLiteral("Foyer"));
  // Leaving the room makes the form let go of the typed text. The next check shows that this does
  // not yet commit it.
  ASSERT_TRUE(form->FocusNode(TSiteDetailsFrm::nkBuilding, 812));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SiteBuildingLevelRoom\" WHERE \"RoomDesc\" = 'Foyer'")),
            QStringLiteral("0")) << "not before the site is saved";
  Cancel(*form);
  EXPECT_EQ(Count("SiteBuildingLevelRoom", "\"RoomDesc\" = 'Foyer'"), QStringLiteral("0"));
  Edit(*form);
  ASSERT_TRUE(form->FocusNode(TSiteDetailsFrm::nkRoom, 834));
  Type(form->findChild<QLineEdit *>(QStringLiteral("RoomDescEdit")), QStringLiteral("Foyer"));
  // The room's editor still holds the typed text here, so Save itself must post that row before it
  // commits.
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("SiteBuildingLevelRoom", "\"RoomDesc\" = 'Foyer'"), QStringLiteral("1"));
  // The tree is read again with the room still in focus.
  EXPECT_EQ(form->FocusedNodeKind(), TSiteDetailsFrm::nkRoom);
  EXPECT_EQ(form->FocusedKey(TSiteDetailsFrm::nkRoom), 834);
}

// The building is the key asked for, and focused is the key that must end up selected; they differ
// when the request cannot be met.
struct GotoCase {
  const char *label;
  int building;
  int focused;
};

class SiteGotoBuildingTest : public SiteDetailsFrmTest, public ::testing::WithParamInterface<GotoCase> {};

TEST_P(SiteGotoBuildingTest, ShowsTheBuildingsTabAndFocusesTheSitesBuildingOnly) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  // The method is called by its name at run time, so the argument type must match its qint64
  // parameter. A wrong name would not stop the build; it would only show in the checks below.
  QMetaObject::invokeMethod(form, "GotoBuilding", Q_ARG(qint64, GetParam().building));
  EXPECT_EQ(form->DetailsPageControl->currentWidget(), form->BuildingTS);
  EXPECT_EQ(form->FocusedNodeKind(), TSiteDetailsFrm::nkBuilding);
  EXPECT_EQ(form->FocusedKey(TSiteDetailsFrm::nkBuilding), GetParam().focused);
  // The dataset behind the building's fields must stand on the same row as the tree, or edits
  // would go to another building than the one selected.
  EXPECT_EQ(form->SiteBuildingDetailsSP->FieldByName(u"SiteBuildingID").AsInteger(), GetParam().focused);
}

// Building 813 belongs to site 803. Asked for it while 801 is shown, the form stays with its own
// buildings and selects 811, the first in the tree.
INSTANTIATE_TEST_SUITE_P(Buildings, SiteGotoBuildingTest,
                         ::testing::Values(GotoCase{"OwnBuilding", 812, 812}, GotoCase{"AnotherSitesBuilding", 813, 811}),
                         [](const auto &info) { return std::string(info.param.label); });

// Compared as a whole text, line break included, so a change of wording in the form has to be made
// here too.
const QString kInactiveQuestion =
    QStringLiteral("Marking this site inactive will also mark Leases, Contracts and Schedules attached to inactive.\r\n"
                   "Are you sure you want to mark this site as inactive?");

// The first round cancels and the second saves. The cascade runs as soon as the question is
// answered, not at Save, so Cancel has real changes to take back.
TEST_F(SiteDetailsFrmTest, InactiveCascadeRunsInTheEditAndIsUndoneByCancel) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  auto *inactive = form->findChild<QCheckBox *>(QStringLiteral("InActiveCB"));
  messages.Expect(kInactiveQuestion, mrOk);
  // click() acts like a user, with the signals of a click; setChecked would change the box without
  // them.
  inactive->click();
  // Lets work that the click may have queued finish before the messages are read.
  QApplication::processEvents();
  // The list must hold the question exactly once; a handler that fires twice would fail here.
  EXPECT_EQ(messages.Texts(), QStringList{kInactiveQuestion});
  // Seen inside the site's transaction, not yet by others.
  EXPECT_EQ(Count("SiteBuilding", "\"SiteID\" = 801 AND \"InActive\""), QStringLiteral("0"));
  Cancel(*form);
  EXPECT_EQ(Count("SiteBuilding", "\"SiteID\" = 801 AND \"InActive\""), QStringLiteral("0"));
  EXPECT_EQ(Count("Site", "\"SiteID\" = 801 AND \"InActive\""), QStringLiteral("0"));

  Edit(*form);
  messages.Expect(kInactiveQuestion, mrOk);
  form->findChild<QCheckBox *>(QStringLiteral("InActiveCB"))->click();
  QApplication::processEvents();
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // Buildings 811 and 812 make the 2. Rooms 831 to 834 all lie under building 811, and the other
  // site has no rooms, so the room count needs no condition on the site.
  EXPECT_EQ(Count("SiteBuilding", "\"SiteID\" = 801 AND \"InActive\""), QStringLiteral("2"));
  EXPECT_EQ(Count("SiteBuildingLevelRoom", "\"InActive\""), QStringLiteral("4"));
}

// Refusing the question must undo the tick itself. Otherwise the Save that follows would store the
// site as inactive without its buildings.
TEST_F(SiteDetailsFrmTest, InactiveCascadeAnsweredCancelUnticksTheBox) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  auto *inactive = form->findChild<QCheckBox *>(QStringLiteral("InActiveCB"));
  messages.Expect(kInactiveQuestion, mrCancel);
  inactive->click();
  QApplication::processEvents();
  EXPECT_FALSE(inactive->isChecked());
  Save(*form);
  EXPECT_EQ(Count("Site", "\"SiteID\" = 801 AND \"InActive\""), QStringLiteral("0"));
  // Counted over all sites, so a cascade that reached another site would show too.
  EXPECT_EQ(Count("SiteBuilding", "\"InActive\""), QStringLiteral("0"));
}

TEST_F(SiteDetailsFrmTest, ChoosingAnOwnerWithOneContactFillsContactAndPropertyNumber) {
  // Gives the owner an earlier property number on another site, so there is a sequence to
  // continue. The new number is the owner's key, a dash and the next four-digit number: after
  // 501-0007 comes 501-0008.
  Sql(QStringLiteral("UPDATE \"Site\" SET \"OwnerCompanyID\" = 501, \"PropertyNumber\" = '501-0007' WHERE \"SiteID\" = 803"));
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  auto *owner = form->findChild<TLookupComboBox *>(QStringLiteral("OwnerCompanyIDcmb"));
  ASSERT_NE(owner, nullptr);
  owner->SetKeyValue(501);
  // The signal is sent by hand because no drop-down list is worked here. It reports the choice of
  // an owner, to which the form answers by filling the two fields.
  Q_EMIT owner->keyValueChosen(501);
  // Owner 501 has one contact, 601, so the form can fill it in without asking.
  EXPECT_EQ(form->SiteDetailsSP->FieldByName(u"OwnerContactID").AsInteger(), 601) << Said();
  EXPECT_EQ(form->SiteDetailsSP->FieldByName(u"PropertyNumber").AsString(), QStringLiteral("501-0008"));
  Cancel(*form);
}

// Follows the code from typing through storage to display, first for a user with the right and
// then for one without it.
TEST_F(SiteDetailsFrmTest, AlarmCodeIsStoredEncryptedAndShownMaskedToThoseWithTheRight) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_TRUE(form->FocusNode(TSiteDetailsFrm::nkBuilding, 811));
  // isHidden tells whether the panel itself was hidden. isVisible would also be false just because
  // the page around it is not showing.
  EXPECT_FALSE(form->AlarmCodePnl->isHidden());
  EXPECT_EQ(form->AlarmCodeEdit->echoMode(), QLineEdit::Password);
  form->AlarmCodeEdit->setFocus();
  form->AlarmCodeEdit->selectAll();
  // Sent as key presses into the masked box; the mask changes only what is drawn, while text()
  // still gives the code.
  QTest::keyClicks(form->AlarmCodeEdit, QStringLiteral("4711#"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Encrypted at rest: the owner reads the stored bytes, no digits of the code.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT position('4711' IN encode(\"AlarmCodeCipher\", 'escape')) "
                                  "FROM \"SiteBuildingAlarmCode\" WHERE \"SiteBuildingID\" = 811")),
            QStringLiteral("0"));
  // Going to another building and back makes the form fetch the code again, so the next check does
  // not just read what was left in the box.
  ASSERT_TRUE(form->FocusNode(TSiteDetailsFrm::nkBuilding, 812));
  ASSERT_TRUE(form->FocusNode(TSiteDetailsFrm::nkBuilding, 811));
  EXPECT_EQ(form->AlarmCodeEdit->text(), QStringLiteral("4711#"));
  form->ShowAlarmCodeBtn->click();
  EXPECT_EQ(form->AlarmCodeEdit->echoMode(), QLineEdit::Normal);
  // The building's row does not carry the code.
  EXPECT_EQ(form->SiteBuildingDetailsSP->FindField(u"AlarmCode"), nullptr);

  // A user without the right sees no code, and the server refuses it too.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                     "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
  // The action's key is looked up by form and action name, so no fixed key is needed. Without such
  // an action this inserts nothing.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                     "WHERE a.\"FormName\" = 'TSiteDetailsFrm' AND a.\"ActionName\" = 'ViewAlarmCodeAction'"));
  // The first form stays open under the earlier log-in; the next one is opened under the new one,
  // so the two show the difference in rights.
  LogIn(QStringLiteral("bob"), QStringLiteral("Secret-1"), 2);
  TSiteDetailsFrm *other = OpenOn(801);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->AlarmCodePnl->isHidden());
  EXPECT_TRUE(other->AlarmCodeEdit->text().isEmpty());
  // Calls the database function directly, past the form. Hiding the panel would not be enough if
  // this query still answered.
  EXPECT_THROW(MainDM->ADOConnection->Exec(QStringLiteral("SELECT \"SiteBuilding_AlarmCode_Get\"(811)")),
               std::exception);
}

TEST_F(SiteDetailsFrmTest, BuildingPhotoIsStoredAsJpegAndOpenedFromThePrivateFolder) {
  // The folder and the bitmap in it are deleted when this object goes out of scope.
  QTemporaryDir folder;
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  const QString bitmap = folder.filePath(QStringLiteral("front.bmp"));
  ASSERT_TRUE(picture.save(bitmap));
  QList<QUrl> opened;
  // Stands in for opening a viewer: it notes the address and reports success.
  MainDM->OpenUrl = [&opened](const QUrl &url) {
    opened << url;
    return true;
  };
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_TRUE(form->FocusNode(TSiteDetailsFrm::nkBuilding, 812));
  // Takes the path of a file; the source is a bitmap on purpose, so the form has to convert it.
  form->ChangeBuildingPhoto(bitmap);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // A JPEG stream begins with the bytes ff d8 ff, while a bitmap begins with the letters BM, so
  // three bytes are enough to see that the picture was converted. SQL counts them from 1.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT encode(substring(\"BuildingPhoto\" FROM 1 FOR 3), 'hex') "
                                  "FROM \"SiteBuilding\" WHERE \"SiteBuildingID\" = 812")),
            QStringLiteral("ffd8ff"));
  // The building is focused again after Save, so that the photo is taken from the row as stored.
  ASSERT_TRUE(form->FocusNode(TSiteDetailsFrm::nkBuilding, 812));
  const QString path = form->OpenBuildingPhoto();
  // The hook holds a reference to the local list, so it is taken out once the photo has been
  // opened.
  MainDM->OpenUrl = nullptr;
  // Exactly one address was opened, and it is the file that the call returned.
  ASSERT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
  EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Building_801.jpg"));
  // Looks at the folder that holds the file: neither the group nor others may have the right to
  // read it. Masking the permissions leaves an empty set when both bits are off.
  EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
            QFile::Permissions());
  // Loads the file again, since a good name and header do not prove that the picture is whole.
  EXPECT_FALSE(QImage(path).isNull());
}

// A tenant added to a building is the site's edit like its other rows:
// whatever the user does next, Save stores it and Cancel drops it.
struct TenantCase {
  const char *label;
  // What the user does between typing the tenant and ending the site's edit.
  std::function<void(TSiteDetailsFrm &)> then;
  bool save;
  // The expected row count as text, ready to compare with what Count returns.
  const char *tenants;
};

class SiteTenantTest : public SiteDetailsFrmTest, public ::testing::WithParamInterface<TenantCase> {};

// The tenant is left in insert on purpose, so each road has to deal with a row that nobody has
// posted yet.
TEST_P(SiteTenantTest, ATenantAddedToABuildingIsNotLost) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->BuildingTS);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  ASSERT_TRUE(form->FocusNode(TSiteDetailsFrm::nkBuilding, 811));
  form->Tenants->NewAction->trigger();
  // The action must have opened a new row; without it the values below would go nowhere or into
  // another row.
  ASSERT_EQ(form->SiteBuildingCompanySP->State(), TDataSetState::dsInsert) << Said();
  form->SiteBuildingCompanySP->FieldByName(u"CompanyID").SetValue(501);
  form->SiteBuildingCompanySP->FieldByName(u"CompanyContactID").SetValue(601);
  GetParam().then(*form);
  GetParam().save ? Save(*form) : Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("SiteBuildingCompany", "\"SiteBuildingID\" = 811 AND \"CompanyID\" = 501"),
            QString::fromLatin1(GetParam().tenants));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SiteTenantTest,
    ::testing::Values(TenantCase{"Save", [](TSiteDetailsFrm &) {}, true, "1"},
                      TenantCase{"AnotherBuildingThenSave",
                                 [](TSiteDetailsFrm &f) {
                                   // A failed ASSERT leaves only this lambda; the test goes on to
                                   // Save and its own checks.
                                   ASSERT_TRUE(f.FocusNode(TSiteDetailsFrm::nkBuilding, 812));
                                   // Building 812 has no tenants, so the list must be empty here.
                                   // Back on 811 the count is 1, which shows that the row typed
                                   // there was posted on leaving and not dropped.
                                   EXPECT_EQ(f.SiteBuildingCompanySP->RecordCount(), 0);
                                   ASSERT_TRUE(f.FocusNode(TSiteDetailsFrm::nkBuilding, 811));
                                   EXPECT_EQ(f.SiteBuildingCompanySP->RecordCount(), 1);
                                 },
                                 true, "1"},
                      TenantCase{"AnotherPageThenSave",
                                 [](TSiteDetailsFrm &f) { f.DetailsPageControl->setCurrentWidget(f.SiteDetailTS); },
                                 true, "1"},
                      TenantCase{"Cancel", [](TSiteDetailsFrm &) {}, false, "0"},
                      TenantCase{"AnotherBuildingThenCancel",
                                 [](TSiteDetailsFrm &f) {
                                   // By now the row has been posted inside the transaction, so
                                   // Cancel has to take back more than an open insert.
                                   ASSERT_TRUE(f.FocusNode(TSiteDetailsFrm::nkBuilding, 812));
                                 },
                                 false, "0"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(SiteDetailsFrmTest, ATenantsCompanyChoosesItsOnlyContactOrClearsTheContact) {
  // Company 502 gets two contacts, against the single one of 501, so both branches of the choice
  // can be tried on one tenant row.
  Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (502, 'Dock Tenants');"
                     "INSERT INTO \"CompanyContact\" (\"CompanyContactID\", \"CompanyID\", \"FirstName\", "
                     "\"LastName\") VALUES (603, 502, 'Ann', 'Lee'), (604, 502, 'Bo', 'Kim')"));
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->BuildingTS);
  Edit(*form);
  ASSERT_TRUE(form->FocusNode(TSiteDetailsFrm::nkBuilding, 811));
  form->Tenants->NewAction->trigger();
  TDataSet &tenant = *form->SiteBuildingCompanySP;
  // Setting the company is enough to start the work: the form reads the contact list again for
  // that company and, finding one entry, takes it.
  tenant.FieldByName(u"CompanyID").SetValue(501);
  EXPECT_EQ(form->ListCompanyContactSP->RecordCount(), 1);
  EXPECT_EQ(tenant.FieldByName(u"CompanyContactID").AsInteger(), 601) << "the company's only contact";
  // With two contacts there is nothing to choose by itself. Contact 601 belongs to company 501 and
  // must not stay on a row that now names 502.
  tenant.FieldByName(u"CompanyID").SetValue(502);
  EXPECT_EQ(form->ListCompanyContactSP->RecordCount(), 2);
  EXPECT_TRUE(tenant.FieldByName(u"CompanyContactID").IsNull()) << "another company's contact is cleared";
  tenant.FieldByName(u"CompanyContactID").SetValue(604);
  // The tenant row is still in insert, with the contact picked by hand, so Save has to post it.
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("SiteBuildingCompany", "\"SiteBuildingID\" = 811 AND \"CompanyID\" = 502 "
                                         "AND \"CompanyContactID\" = 604"),
            QStringLiteral("1"));
}

// The dialog works inside the site's transaction, so its Cancel must undo its own rows without
// ending that transaction.
TEST_F(SiteDetailsFrmTest, TheEditingDialogsCancelUndoesTheRowsItPosted) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->BuildingTS);
  Edit(*form);
  {
    auto answer = OnNextModal<TEditBuildingLevelRoomDlg>([this](TEditBuildingLevelRoomDlg &d) {
      d.AddBuildingAction->trigger();
      d.BuildingSP->FieldByName(u"BuildingName").SetValue(QStringLiteral("Annex"));
      // The level posts the building; the room posts the level.
      d.AddLevelAction->trigger();
      d.LevelSP->FieldByName(u"LevelDesc").SetValue(QStringLiteral("Roof"));
      d.AddRoomAction->trigger();
      d.RoomSP->FieldByName(u"RoomDesc").SetValue(QStringLiteral("Plant"));
      // Moving to Beta happens while the room Plant is still in insert, so the lists have to let
      // go of it before the building is deleted.
      ASSERT_TRUE(d.BuildingSP->Locate(QStringLiteral("SiteBuildingID"), 812));
      messages.Expect(QStringLiteral("Are you sure you would like to delete the selected building?"), mrYes);
      d.DeleteBuildingAction->trigger();
      // By now the dialog has added one branch and deleted a building, and Cancel has to reverse
      // both.
      d.TemplateCancelBtn->click();
    });
    form->EditBuildingAction->trigger();
  }
  EXPECT_EQ(form->FormState, fsEdit) << "the site's edit goes on";
  // The transaction is the site's and not the dialog's; if it had ended here, the Save below would
  // have nothing left to commit together.
  EXPECT_TRUE(form->FormConnection->InTransaction());
  EXPECT_EQ(Outline(form->BuildingTV), QStringLiteral("Alpha[Ground[Lever Room,Lobby],Level 2[Office,Store]],Beta"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // Two again means that Beta came back; the next checks show that Annex and its room are gone.
  EXPECT_EQ(Count("SiteBuilding", "\"SiteID\" = 801"), QStringLiteral("2"));
  EXPECT_EQ(Count("SiteBuilding", "\"BuildingName\" = 'Annex'"), QStringLiteral("0"));
  EXPECT_EQ(Count("SiteBuildingLevelRoom", "\"RoomDesc\" = 'Plant'"), QStringLiteral("0"));
}

// One pass through the dialog tries a room without a level, which must be refused, and then a
// level whose rooms have to go with it.
TEST_F(SiteDetailsFrmTest, TheEditingDialogDeletesALevelWithItsRoomsAndRefusesOrphans) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  {
    auto answer = OnNextModal<TEditBuildingLevelRoomDlg>([this](TEditBuildingLevelRoomDlg &d) {
      // Beta has no level: a room cannot be added to it.
      ASSERT_TRUE(d.BuildingSP->Locate(QStringLiteral("SiteBuildingID"), 812));
      d.AddRoomAction->trigger();
      // Still in browse means that no row was opened, so no room without a level can reach the
      // table.
      EXPECT_EQ(d.RoomSP->State(), TDataSetState::dsBrowse);
      // The building is located first, because the level list holds the levels of the current
      // building; level 821 is not in it while Beta is selected.
      ASSERT_TRUE(d.BuildingSP->Locate(QStringLiteral("SiteBuildingID"), 811));
      ASSERT_TRUE(d.LevelSP->Locate(QStringLiteral("SiteBuildingLevelID"), 821));
      messages.Expect(QStringLiteral("Are you sure you would like to delete the selected level?"), mrYes);
      d.DeleteLevelAction->trigger();
      // Building 811 had levels 821 and 822, so one is left.
      EXPECT_EQ(d.LevelSP->RecordCount(), 1);
      d.TemplateOkBtn->click();
    });
    form->EditBuildingAction->trigger();
  }
  EXPECT_EQ(Outline(form->BuildingTV), QStringLiteral("Alpha[Ground[Lever Room,Lobby]],Beta")) << Said();
  Save(*form);
  // Rooms 831 and 832 belonged to the deleted level, so none may remain under its key.
  EXPECT_EQ(Count("SiteBuildingLevelRoom", "\"SiteBuildingLevelID\" = 821"), QStringLiteral("0"));
  EXPECT_EQ(Count("SiteBuildingLevel", "\"SiteBuildingLevelID\" = 821"), QStringLiteral("0"));
}

// One attribute for sites, one for buildings and one for the room type of
// room 831.
const char *const kAttributeDefinitions = R"SQL(
INSERT INTO "LU_SiteField" ("SiteFieldID", "CategoryName", "FieldName", "FieldTypeID", "OrderNo") VALUES
  (71, 'Planning', 'Zoning', 1, 1);
INSERT INTO "LU_BuildingField" ("BuildingFieldID", "CategoryName", "FieldName", "FieldTypeID", "OrderNo") VALUES
  (72, 'Structure', 'Storeys', 0, 1);
INSERT INTO "SiteBuildingFieldDetail" ("SiteBuildingID", "BuildingFieldID", "Value") VALUES (812, 72, '3');
INSERT INTO "LU_RoomType" ("RoomTypeID", "RoomTypeDesc") VALUES (73, 'Office'), (74, 'Store');
INSERT INTO "LU_RoomTypeField" ("RoomTypeFieldID", "RoomTypeID", "CategoryName", "FieldName", "FieldTypeID",
                                "OrderNo") VALUES (75, 73, 'Fit-out', 'Workstations', 0, 1);
UPDATE "SiteBuildingLevelRoom" SET "RoomTypeID" = 73 WHERE "SiteBuildingLevelRoomID" = 831;
)SQL";

// Three inspectors follow three records: the site, the focused building and the focused room.
// Values go through the same edit as the other fields, so the first round cancels them and the
// second saves them.
TEST_F(SiteDetailsFrmTest, AttributesOfSiteBuildingAndRoomFollowTheFocusAndTheSitesEdit) {
  Sql(QString::fromUtf8(kAttributeDefinitions));
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->SiteFieldInsp->RecordKey().toInt(), 801);
  ASSERT_TRUE(form->FocusNode(TSiteDetailsFrm::nkBuilding, 812));
  // The value comes from the row seeded for building 812; the inspector is asked by the field's
  // key, 72.
  EXPECT_EQ(form->BuildingFieldInsp->DisplayText(72), QStringLiteral("3"));
  ASSERT_TRUE(form->FocusNode(TSiteDetailsFrm::nkRoom, 831));
  EXPECT_NE(form->AdditionalFieldInsp->AttributeItem(75), nullptr) << "the room type's own attributes";
  // In browse nothing is stored.
  EXPECT_FALSE(form->SiteFieldInsp->StoreValue(71, QStringLiteral("Industrial")));

  Edit(*form);
  ASSERT_TRUE(form->SiteFieldInsp->StoreValue(71, QStringLiteral("Industrial")));
  // Room 831 still has the focus from the browse checks above, so the value is stored for that
  // room.
  ASSERT_TRUE(form->AdditionalFieldInsp->StoreValue(75, QStringLiteral("12")));
  Cancel(*form);
  EXPECT_EQ(Count("SiteFieldDetail"), QStringLiteral("0")) << Said();
  EXPECT_EQ(Count("SiteBuildingLevelRoomField"), QStringLiteral("0"));
  // The inspector must drop the cancelled value as well, not only the table.
  EXPECT_EQ(form->SiteFieldInsp->DisplayText(71), QString());

  Edit(*form);
  ASSERT_TRUE(form->SiteFieldInsp->StoreValue(71, QStringLiteral("Industrial")));
  // The room is focused anew, as Cancel may have read the tree again.
  ASSERT_TRUE(form->FocusNode(TSiteDetailsFrm::nkRoom, 831));
  ASSERT_TRUE(form->AdditionalFieldInsp->StoreValue(75, QStringLiteral("12")));
  // Another room type shows that type's attributes.
  form->SiteBuildingLevelRoomSP->Edit();
  // Room type 74 has no attributes in the seed, so item 75 must disappear at once, before the row
  // is posted.
  form->SiteBuildingLevelRoomSP->FieldByName(u"RoomTypeID").SetValue(74);
  EXPECT_EQ(form->AdditionalFieldInsp->AttributeItem(75), nullptr);
  // Switching back to the first type must bring its value along: the "12" stored before the change
  // is still expected after Save.
  form->SiteBuildingLevelRoomSP->FieldByName(u"RoomTypeID").SetValue(73);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Value\" FROM \"SiteFieldDetail\" WHERE \"SiteID\" = 801")),
            QStringLiteral("Industrial"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Value\" FROM \"SiteBuildingLevelRoomField\" "
                                  "WHERE \"SiteBuildingLevelRoomID\" = 831")),
            QStringLiteral("12"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// A site merged into another is gone: the form follows it to the site it
// went into, with that site's buildings. Merging another site into the one
// shown keeps the form on it, now with the other's buildings too.
struct SiteMergeCase {
  const char *label;
  // The site the form is opened on, which may be either side of the merge.
  int shown;
  int master;
  // The site that disappears; master is the one that remains.
  int merged;
  int shownAfter;
  const char *buildings; // the tree shown afterwards
};

class SiteFormMergeTest : public SiteDetailsFrmTest, public ::testing::WithParamInterface<SiteMergeCase> {};

// Runs the merge from the form's own action and then compares the form's key, its dataset and its
// tree with the site that is left.
TEST_P(SiteFormMergeTest, FormShowsTheSiteThatRemains) {
  const SiteMergeCase &c = GetParam();
  TSiteDetailsFrm *form = OpenOn(c.shown);
  ASSERT_NE(form, nullptr);
  messages.Expect(TMsgDlgType::mtWarning,
                  QStringLiteral("You are about to permanently Merge these records. This is an irreversible action."
                                 "\r\nDo you wish to continue?"),
                  mrOk);
  {
    auto answer = OnNextModal<TMergeDlg>([&c](TMergeDlg &d) {
      d.SetKeys(c.master, c.merged);
      d.TemplateOkBtn->click();
    });
    form->MergeAction->trigger();
  }
  // Of the two sites exactly one may remain.
  EXPECT_EQ(Count("Site", "\"SiteID\" IN (801, 803)"), QStringLiteral("1"));
  EXPECT_EQ(form->PrimaryID, c.shownAfter);
  // Checked beside PrimaryID, because the form could carry the new key and still show the old row.
  EXPECT_EQ(form->MainDataSet->FieldByName(u"SiteID").AsInteger(), c.shownAfter);
  form->DetailsPageControl->setCurrentWidget(form->BuildingTS);
  QApplication::processEvents();
  // Gamma belonged to the remaining site from the start. Counting it once also catches a tree that
  // was filled twice after the merge.
  EXPECT_EQ(Outline(form->BuildingTV).count(QStringLiteral("Gamma")), 1) << Outline(form->BuildingTV).toStdString();
  EXPECT_TRUE(Outline(form->BuildingTV).contains(QString::fromLatin1(c.buildings)))
      << Outline(form->BuildingTV).toStdString();
  // Only the warning may appear, so following the merge must not raise an error about the vanished
  // record.
  EXPECT_EQ(messages.Texts().size(), 1) << Said();
}

// Both cases merge 801 into 803 and differ only in the site shown. Opened on 801 the form has to
// move to 803; opened on 803 it stays and gains Alpha.
INSTANTIATE_TEST_SUITE_P(
    Merges, SiteFormMergeTest,
    ::testing::Values(SiteMergeCase{"ShownSiteMergedIntoAnother", 801, 803, 801, 803, "Alpha"},
                      SiteMergeCase{"AnotherMergedIntoTheShownOne", 803, 803, 801, 803, "Alpha"}),
    [](const auto &info) { return std::string(info.param.label); });
// --- the building dialog loses nothing --------------------------------------------

// A row typed into each list of the building dialog, then a step that makes
// the list let go of it, then the dialog's OK or Cancel, then the site's
// Save: the row is stored exactly when the dialog said OK, and nothing is
// committed before the site's Save. Changing the page of a dialog without
// pages moves the master list instead (the level's building, the room's
// level; the buildings have none and move their own row).
struct BuildingList {
  const char *label;
  // Points to a member of the dialog and not to a dataset, as no dialog exists yet when the table
  // is built. It is applied to the open dialog in the test.
  TADOStoredProc *TEditBuildingLevelRoomDlg::*list;
  // Plain function pointers, so the lambdas in the table may not capture anything and get all they
  // need from the dialog passed in.
  void (*type)(TEditBuildingLevelRoomDlg &);
  void (*moveMaster)(TEditBuildingLevelRoomDlg &);
  const char *table;
  // The SQL condition that finds the typed row in the table named above it.
  const char *typed;
};

const BuildingList kBuildingLists[] = {
    {"Buildings", &TEditBuildingLevelRoomDlg::BuildingSP,
     [](TEditBuildingLevelRoomDlg &d) {
       d.AddBuildingAction->trigger();
       d.BuildingSP->FieldByName(u"BuildingName").SetValue(QStringLiteral("Typed"));
     },
     [](TEditBuildingLevelRoomDlg &d) { d.BuildingSP->First(); }, "SiteBuilding", "\"BuildingName\" = 'Typed'"},
    {"Levels", &TEditBuildingLevelRoomDlg::LevelSP,
     [](TEditBuildingLevelRoomDlg &d) {
       // A level needs a building, so the list is put on 811 first; moving the master to 812 later
       // takes the level list away from the new row.
       ASSERT_TRUE(d.BuildingSP->Locate(QStringLiteral("SiteBuildingID"), 811));
       d.AddLevelAction->trigger();
       d.LevelSP->FieldByName(u"LevelDesc").SetValue(QStringLiteral("Typed"));
     },
     [](TEditBuildingLevelRoomDlg &d) { ASSERT_TRUE(d.BuildingSP->Locate(QStringLiteral("SiteBuildingID"), 812)); },
     "SiteBuildingLevel", "\"LevelDesc\" = 'Typed'"},
    {"Rooms", &TEditBuildingLevelRoomDlg::RoomSP,
     [](TEditBuildingLevelRoomDlg &d) {
       ASSERT_TRUE(d.BuildingSP->Locate(QStringLiteral("SiteBuildingID"), 811));
       // Building first, then level, since each list depends on the row above it. The move later
       // goes to 822, the other level of the same building.
       ASSERT_TRUE(d.LevelSP->Locate(QStringLiteral("SiteBuildingLevelID"), 821));
       d.AddRoomAction->trigger();
       d.RoomSP->FieldByName(u"RoomDesc").SetValue(QStringLiteral("Typed"));
     },
     [](TEditBuildingLevelRoomDlg &d) {
       ASSERT_TRUE(d.LevelSP->Locate(QStringLiteral("SiteBuildingLevelID"), 822));
     },
     "SiteBuildingLevelRoom", "\"RoomDesc\" = 'Typed'"},
};

class BuildingNoLossTest : public SiteDetailsFrmTest,
                           public ::testing::WithParamInterface<std::tuple<BuildingList, TDialogRoad>> {};

// A pending row can be lost in several ways; each list is tried with each step, and the answer of
// the dialog alone must decide what is kept.
TEST_P(BuildingNoLossTest, ARowTypedIsKeptByOkAndDroppedByCancel) {
  const BuildingList &list = std::get<0>(GetParam());
  const TDialogRoad &road = std::get<1>(GetParam());
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Neither Accepted (1) nor Rejected (0), so the check below also fails when the handler never
  // ran.
  int result = -1;
  {
    auto answer = OnNextModal<TEditBuildingLevelRoomDlg>([&](TEditBuildingLevelRoomDlg &d) {
      list.type(d);
      // Picks the list under test out of this dialog; the steps below then work the same for
      // buildings, levels and rooms.
      TADOStoredProc &rows = *(d.*list.list);
      EXPECT_EQ(rows.State(), TDataSetState::dsInsert) << Said();
      // Each step makes the list leave the row in its own way. With None the row is still in
      // insert when OK or Cancel is clicked.
      switch (road.Step) {
      case TDialogRoad::None: break;
      case TDialogRoad::ChangeRow: rows.First(); break;
      case TDialogRoad::ChangePage: list.moveMaster(d); break;
      case TDialogRoad::Reread: d.Session->Reread(&rows); break;
      }
      (road.Ok ? d.TemplateOkBtn : d.TemplateCancelBtn)->click();
      // Read here, while the dialog is sure to exist. A refused OK would leave a result that does
      // not match the button.
      result = d.result();
    });
    form->EditBuildingAction->trigger();
  }
  EXPECT_EQ(result, int(road.Ok ? QDialog::Accepted : QDialog::Rejected)) << Said();
  EXPECT_EQ(form->FormState, fsEdit) << "the site's edit goes on";
  EXPECT_EQ(Count(list.table, list.typed), QStringLiteral("0")) << "nothing is committed before the site's Save";
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // OK followed by Save stores the row exactly once; after Cancel the same Save must not bring it
  // back.
  EXPECT_EQ(Count(list.table, list.typed), road.Ok ? QStringLiteral("1") : QStringLiteral("0"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Combine pairs each list with each road, so the name is built from both parts to keep it unique.
INSTANTIATE_TEST_SUITE_P(Lists, BuildingNoLossTest,
                         ::testing::Combine(::testing::ValuesIn(kBuildingLists), ::testing::ValuesIn(DialogRoads())),
                         [](const auto &info) {
                           return DialogRoadName(std::get<0>(info.param).label, std::get<1>(info.param));
                         });

} // namespace
