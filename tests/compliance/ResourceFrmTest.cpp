// The resource form on a real server: a resource typed and saved through
// the widgets, the location cascade, the room or asset switch, setups the
// database will not let go, the resource's own available times, approval
// groups and approvers, dependencies (never on itself nor in a loop),
// pictures, and the server's refusals to users without the rights and to
// sessions that have not logged in.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"
#include "ADODataSet.h"
#include "BookingForms.h"
#include "ChildList.h"
#include "Connection.h"
#include "FrmResourceDetails.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "RecordPicker.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Site 501 has one building, level and room; site 502 two buildings.
// Rooms 601 (site 501, a setup 6011, a group 6101 with approver 71), 602
// (depends on 603, a group 6201 without approvers) and 603.
const char *const kResourceData = R"SQL(
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (61, 'Venue Owner');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (71, 61, 'Ann', 'Approver'), (72, 61, 'Bea', 'Booker');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (501, 'One Path'), (502, 'Two Buildings');
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES
  (511, 501, 'Only Building'), (512, 502, 'East'), (513, 502, 'West');
INSERT INTO "SiteBuildingLevel" ("SiteBuildingLevelID", "SiteBuildingID", "LevelNo", "LevelDesc") VALUES
  (521, 511, 'G', 'Ground');
INSERT INTO "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID", "SiteBuildingLevelID", "RoomNo", "RoomDesc") VALUES
  (531, 521, '01', 'Boardroom');
INSERT INTO "LU_ResourceSetup" ("LUResourceSetupID", "LUResourceSetupDesc") VALUES (1, 'Theatre');
INSERT INTO "LU_ApprovalGroup" ("ApprovalGroupID", "ApprovalGroupDesc") VALUES (81, 'Facilities');
INSERT INTO "Resource" ("ResourceID", "ResourceName", "SiteID", "SiteBuildingID") VALUES
  (601, 'Room A', 501, 511), (602, 'Room B', NULL, NULL), (603, 'Room C', NULL, NULL);
INSERT INTO "ResourceSetup" ("ResourceSetupID", "ResourceID", "LUResourceSetupID", "NumberOfUser") VALUES
  (6011, 601, 1, 20);
INSERT INTO "ResourceDepend" ("ResourceID", "DependID") VALUES (602, 603);
INSERT INTO "ResourceApprovalGroup" ("ResourceApprovalGroupID", "ResourceID", "ApprovalGroupID") VALUES
  (6101, 601, 81), (6201, 602, 81);
INSERT INTO "ResourceApproval" ("ResourceApprovalID", "ResourceApprovalGroupID", "ApproverID") VALUES
  (61011, 6101, 71);
)SQL";

// The suites below share this fixture, and the parameterised ones derive from it as well, so each
// case gets the same seeded rooms, the registered forms and the helpers. Opening, editing, saving
// and running SQL come from the base class.
class ResourceFrmTest : public RecordFormTest {
protected:
  // The base goes first because the seeding and the registration build on what it prepares. The
  // rows go in before any login, so a test is free to choose who logs in, or to add rows of its
  // own before it opens the form.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kResourceData));
    RegisterBookingForms();
  }
  // Undoes SetUp in reverse: the form class goes before the base tears down. The string must be
  // the very name OpenOn asks for, or the class would stay registered into the next test.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TResourceDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // Comes before OpenOn in the form tests. The tests that call server functions without a form use
  // it too, and then run their statements over MainDM's connection.
  void LogInAdmin() { LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1); }
  // The result can be null, so the tests assert on it before they touch a member.
  TResourceDetailsFrm *OpenOn(qint64 key) {
    return Open<TResourceDetailsFrm>(QStringLiteral("TResourceDetailsFrm"), key);
  }
  // Joins the recorded messages with a bar. An empty result means that none was recorded, which
  // several tests check at their end; elsewhere it is streamed into an assertion, so that an
  // unexpected refusal shows its text.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // A page that is not in the control has index -1, for which Qt answers false, so a missing page
  // reads the same as a hidden one.
  static bool TabShown(TResourceDetailsFrm &form, QWidget *page) {
    return form.DetailsPageControl->isTabVisible(form.DetailsPageControl->indexOf(page));
  }
  // The caption carries the row count in brackets, as in "Setup (2)", so tests use it to see that
  // the count follows the data. A page that is not in the control gives an empty string.
  static QString TabText(TResourceDetailsFrm &form, QWidget *page) {
    return form.DetailsPageControl->tabText(form.DetailsPageControl->indexOf(page));
  }
};

// ------------------------------------------------------ through the widgets

// New, a name typed into its box, Save: the resource is stored as a room
// with its defaults and shown under its name.
TEST_F(ResourceFrmTest, ANewResourceTypedAndSavedIsStored) {
  LogInAdmin();
  // The form opens on a stored record first; New then leaves that record for an insert, as a user
  // would.
  TResourceDetailsFrm *form = OpenOn(601);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  EXPECT_TRUE(form->RoomRB->isChecked());
  // The box is found by its object name, so renaming the widget makes this null and ends the test
  // at the next assertion.
  auto *name = form->findChild<QLineEdit *>(QStringLiteral("ResourceNameEdit"));
  ASSERT_NE(name, nullptr);
  // The name goes in by key strokes rather than through the field, so the test also covers the way
  // from the widget to the record.
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral("Board Room"));
  // Tab ends the entry by moving on from the box, as a user does before saving.
  QTest::keyClick(name, Qt::Key_Tab);
  // The key is read while the record is still unsaved: the insert already has one, and the query
  // after the save looks the row up by it. It must lie above 603, the highest key seeded.
  const qint64 key = form->PrimaryID;
  ASSERT_GT(key, 603);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // concat_ws leaves nulls out, so a default that was not stored shortens the text. A null
  // IsVehicle, for example, would give "Board Room:f:f:0", with four parts instead of five, and
  // fail.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(':', \"ResourceName\", \"IsAsset\", \"InActive\", \"IsVehicle\", "
                                  "\"NoticeDays\") FROM \"Resource\" WHERE \"ResourceID\" = $1"),
                   {Int(key)}),
            QStringLiteral("Board Room:f:f:f:0"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Resource - Board Room"));
  EXPECT_EQ(Said(), "");
}

// The account row, the code it books to when users do not choose the
// account, is a line high at a small and a large window size, with or
// without a code to show.
TEST_F(ResourceFrmTest, TheAccountCodeIsALineHighAtEitherSize) {
  LogInAdmin();
  TResourceDetailsFrm *form = OpenOn(601);
  ASSERT_NE(form, nullptr);
  // The measure is what a fresh line edit asks for under the current style and font, so the test
  // holds no pixel number that would differ between platforms.
  const int line = QLineEdit().sizeHint().height();
  form->show();
  // A widget on a tab page that is not in front is not visible, so the label's page has to be
  // raised before the visibility check in the loop.
  form->ShowTabSheet(form->AccountCodeLbl);
  for (const QSize size : {QSize(600, 420), QSize(1100, 640)}) {
    form->resize(size);
    // Resizing posts layout requests that would otherwise wait for the event loop. Delivering them
    // here makes the height read below the one that belongs to this size, not the one before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_TRUE(form->AccountCodeLbl->isVisible());
    EXPECT_GE(form->AccountCodeLbl->height(), line) << size.width() << " '" << form->AccountCodeLbl->text().toStdString() << "'";
  }
  EXPECT_EQ(Said(), "");
}

// ------------------------------------------------------------ the location

struct CascadeCase {
  // Becomes the test's name suffix, so it may hold only letters, digits and underscores and must
  // differ between the cases.
  const char *label;
  int site;
  // Building, level and room after the site is picked.
  const char *filled;
};

// Runs the location test once per site, with the seeded data and helpers of the base fixture.
class ResourceCascadeTest : public ResourceFrmTest, public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(ResourceCascadeTest, PickingASiteFillsOnlyCandidatesDownTheLine) {
  const CascadeCase &c = GetParam();
  LogInAdmin();
  // Room B starts without any location, so whatever is filled in afterwards comes from the site
  // picked here.
  TResourceDetailsFrm *form = OpenOn(602);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Setting the key changes the box in code; the signal is then emitted by hand to stand for the
  // user's choice from the list. Both carry the same site.
  form->SiteLuCmb->SetKeyValue(c.site);
  Q_EMIT form->SiteLuCmb->keyValueChosen(c.site);
  TDataSet &r = *form->ResourceDetailsSP;
  EXPECT_EQ(r.FieldByName(u"SiteID").AsInteger(), c.site);
  // A null field reads as an empty string, so a location left open keeps its place between the
  // slashes: no building, level or room gives "//".
  EXPECT_EQ(QStringList({r.FieldByName(u"SiteBuildingID").AsString(), r.FieldByName(u"SiteBuildingLevelID").AsString(),
                         r.FieldByName(u"SiteBuildingLevelRoomID").AsString()})
                .join(QLatin1Char('/')),
            QString::fromLatin1(c.filled));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The same text is built from the stored row. The coalesce calls matter, because concat_ws skips
  // nulls together with their separators: three nulls would give an empty string and never match
  // "//".
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('/', coalesce(\"SiteBuildingID\"::text, ''), "
                                  "coalesce(\"SiteBuildingLevelID\"::text, ''), coalesce(\"SiteBuildingLevelRoomID\"::text, '')) "
                                  "FROM \"Resource\" WHERE \"ResourceID\" = 602")),
            QString::fromLatin1(c.filled));
}

// Site 501 has one building 511, which has one level 521, which has one room 531, so all three are
// filled. Site 502 offers buildings 512 and 513; with two candidates none is picked, and the level
// and room below stay empty too.
INSTANTIATE_TEST_SUITE_P(Sites, ResourceCascadeTest,
                         ::testing::Values(CascadeCase{"one_building_level_and_room", 501, "511/521/531"},
                                           CascadeCase{"two_buildings", 502, "//"}),
                         [](const auto &info) { return std::string(info.param.label); });

// ------------------------------------------------------------ room or asset

// In browse the switch keeps what the record says; in edit "Asset" hides
// the location and setups but keeps them stored.
TEST_F(ResourceFrmTest, RoomOrAssetFollowsTheStateAndKeepsTheLocation) {
  LogInAdmin();
  TResourceDetailsFrm *form = OpenOn(601);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->RoomRB->isChecked());
  EXPECT_FALSE(TabShown(*form, form->AssetTS));
  // Outside an edit the call returns false and changes nothing. The two checks after it look at
  // both sides, the radio button and the field, since either could drift from the other.
  EXPECT_FALSE(form->ChooseAsset(true));
  EXPECT_TRUE(form->RoomRB->isChecked());
  EXPECT_FALSE(form->ResourceDetailsSP->FieldByName(u"IsAsset").AsBoolean());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // A real click, so the button's own handler runs, unlike the direct call above.
  form->AssetRB->click();
  EXPECT_TRUE(TabShown(*form, form->AssetTS));
  EXPECT_FALSE(TabShown(*form, form->LocationTS));
  EXPECT_FALSE(TabShown(*form, form->SetupTS));
  // Hiding the page in front would leave the choice of the next one to the tab control, so the
  // test pins that the asset page is the one shown.
  EXPECT_EQ(form->DetailsPageControl->currentWidget(), form->AssetTS);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Expected is "t:501:1": now an asset, with site 501 still in the row and its one setup, 6011,
  // still there. Hiding the tabs must not clear what they edit.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(':', \"IsAsset\", \"SiteID\", "
                                  "(SELECT count(*) FROM \"ResourceSetup\" s WHERE s.\"ResourceID\" = 601)) "
                                  "FROM \"Resource\" WHERE \"ResourceID\" = 601")),
            QStringLiteral("t:501:1"));
  // After the save the form is back in browse, and the switch and the tabs must still follow the
  // stored value.
  EXPECT_TRUE(form->AssetRB->isChecked());
  EXPECT_FALSE(TabShown(*form, form->LocationTS));
}

// ------------------------------------------------------------------ setups

// A setup a booking holds is not deleted: the two-paragraph refusal, and
// the setup stays; one no booking holds goes.
TEST_F(ResourceFrmTest, ASetupABookingHoldsIsRefusedAndKept) {
  // Adds a second setup, 6012, that nothing refers to, and a booking that holds 6011. The rows go
  // in before the form opens, so it loads both setups and the caption counts two.
  Sql(QStringLiteral(
      "INSERT INTO \"ResourceSetup\" (\"ResourceSetupID\", \"ResourceID\", \"LUResourceSetupID\") VALUES (6012, 601, 1);"
      "INSERT INTO \"Booking\" (\"BookingID\", \"StartDate\", \"EndDate\") VALUES (901, '2030-01-07 09:00', '2030-01-07 10:00');"
      "INSERT INTO \"BookingResource\" (\"BookingResourceID\", \"BookingID\", \"ResourceID\", \"ResourceSetupID\") "
      "VALUES (9011, 901, 601, 6011)"));
  LogInAdmin();
  TResourceDetailsFrm *form = OpenOn(601);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(TabText(*form, form->SetupTS), QStringLiteral("Setup (2)"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The delete action works on the current row, so the cursor is put on the wanted setup before
  // each trigger.
  ASSERT_TRUE(form->ResourceSetupDetailsSP->Locate(QStringLiteral("ResourceSetupID"), 6011));
  // Answers are queued before the trigger, because the messages come up while the action runs. The
  // user agrees to the removal first and the refusal follows, so the order of the two matters.
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you want to remove this setup?"), mrYes)
      .Expect(TMsgDlgType::mtInformation,
              QStringLiteral("Can not delete this setup.\r\n\r\nBecause the record is associated with other data that "
                             "cannot be deleted."));
  form->DeleteSetupAction->trigger();
  // The refused delete must leave the form usable: the edit goes on, and the free setup can still
  // be found and removed.
  ASSERT_TRUE(form->ResourceSetupDetailsSP->Locate(QStringLiteral("ResourceSetupID"), 6012));
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you want to remove this setup?"), mrYes);
  form->DeleteSetupAction->trigger();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Reading the keys rather than a count shows which setup survived: a count of one would also
  // pass if 6011 had gone and 6012 stayed.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"ResourceSetupID\"::text, ',') FROM \"ResourceSetup\" "
                                  "WHERE \"ResourceID\" = 601")),
            QStringLiteral("6011"));
}

// ---------------------------------------------------------- available times

struct TimeCase {
  // Used as the suffix of the test's name, so it must be unique among the cases.
  const char *label;
  // C customises, X clears, then S saves or N cancels.
  const char *steps;
  // The text of the mode label once all steps are done, either "Use Default" or "Custom".
  const char *modeAfter;
  // The rows the database holds for resource 602 at the end, not those the form shows.
  int stored;
};

// Runs one script of button presses per case on the shared fixture.
class ResourceTimeTest : public ResourceFrmTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(ResourceTimeTest, TheResourcesOwnTimesFollowTheButtonsAndTheSave) {
  const TimeCase &c = GetParam();
  // Gives resource 603 five times of its own. They are the control for the last query: customising
  // or clearing 602 must not touch them.
  Sql(QStringLiteral("SELECT \"Resource_PopulateBookingTime_ByResourceID\"(603)"));
  LogInAdmin();
  TResourceDetailsFrm *form = OpenOn(602);
  ASSERT_NE(form, nullptr);
  // Resource 602 has no rows of its own yet, and that is what "Use Default" stands for here.
  EXPECT_EQ(form->TimeModeLbl->text(), QStringLiteral("Use Default"));
  // isHidden tells whether the button itself was hidden. isVisible would also be false just
  // because the form or its page is not on screen, and this test never shows the form.
  EXPECT_FALSE(form->CustomTimeBtn->isHidden());
  EXPECT_TRUE(form->ResetBtn->isHidden());
  // The button is in place in browse but its action is disabled, so times can be customised in an
  // edit only.
  EXPECT_FALSE(form->CustomTimeAction->isEnabled()) << "browse";
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Plays the steps in order. The checks inside the branches look at the form straight after a
  // press, before any save has stored it.
  for (const char step : std::string(c.steps)) {
    if (step == 'C') {
      // The two buttons swap places, and the tab counts five rows at once, although nothing is
      // saved yet.
      form->CustomTimeBtn->click();
      EXPECT_EQ(form->TimeModeLbl->text(), QStringLiteral("Custom"));
      EXPECT_TRUE(form->CustomTimeBtn->isHidden());
      EXPECT_FALSE(form->ResetBtn->isHidden());
      EXPECT_EQ(TabText(*form, form->AvailableTimeTS), QStringLiteral("Available Times (5)"));
    } else if (step == 'X') {
      form->ResetBtn->click();
      EXPECT_EQ(form->TimeModeLbl->text(), QStringLiteral("Use Default"));
    } else if (step == 'S') {
      Save(*form);
    } else if (step == 'N') {
      Cancel(*form);
    } else if (step == 'E') {
      // Opens the record for another edit. A script that goes on after S needs it, because the
      // save puts the form back in browse.
      Edit(*form);
    }
  }
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(form->TimeModeLbl->text(), QString::fromLatin1(c.modeAfter));
  // Checks the stored rows apart from the label, so a form that looks right but saved nothing
  // fails here.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"ResourceBookingTime\" WHERE \"ResourceID\" = 602")),
            QString::number(c.stored));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"ResourceBookingTime\" WHERE \"ResourceID\" = 603")),
            QStringLiteral("5"))
      << "another resource's times are its own";
  EXPECT_EQ(Said(), "");
}

// In "CSEXN" C makes five rows, S stores them, E starts a new edit, X clears them and N takes that
// back, so five rows and "Custom" remain. "CSEXS" differs in its last step alone: the clearing is
// saved and none remain.
INSTANTIATE_TEST_SUITE_P(Buttons, ResourceTimeTest,
                         ::testing::Values(TimeCase{"customised_then_cancelled", "CN", "Use Default", 0},
                                           TimeCase{"customised_and_saved", "CS", "Custom", 5},
                                           TimeCase{"customised_saved_then_cleared", "CSEXS", "Use Default", 0},
                                           TimeCase{"cleared_then_cancelled", "CSEXN", "Custom", 5}),
                         [](const auto &info) { return std::string(info.param.label); });

// ------------------------------------------------------- approval groups

// A group with approvers stays; an approver needs a group; the last
// approver gone, the group goes.
TEST_F(ResourceFrmTest, ApprovalGroupsAndApproversRefuseWhatWouldBeLost) {
  LogInAdmin();
  TResourceDetailsFrm *form = OpenOn(601);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(TabText(*form, form->ApprovalTS), QStringLiteral("Approval (1)"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // No question is asked first: the group still holds approver 71, so the error is the one message
  // expected.
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Can not delete selected group. Remove all approver from "
                                                       "selected group, then try again."));
  form->RemoveApprovalGroupAction->trigger();
  EXPECT_EQ(form->ApprovalGroupSP->RecordCount(), 1);
  // The approver goes first, which empties the group and lets the same action that was refused
  // above succeed below.
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Delete selected approver?"), mrYes);
  form->RemoveApproverAction->trigger();
  EXPECT_EQ(form->ResourceApprovalSP->RecordCount(), 0);
  // This question is answered with mrOk, where the approver question takes mrYes. The form accepts
  // it as consent, as the count of zero shows.
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Delete selected approval group?"), mrOk);
  form->RemoveApprovalGroupAction->trigger();
  EXPECT_EQ(form->ApprovalGroupSP->RecordCount(), 0);
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Can not add approver, add a group, then try again."));
  form->AddApproverAction->trigger();
  // Still in browse, so the refusal came before a new approver row was begun. A row left open
  // without a group would get in the way of the save.
  EXPECT_EQ(form->ResourceApprovalSP->State(), TDataSetState::dsBrowse);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"ResourceApprovalGroup\" WHERE \"ResourceID\" = 601")),
            QStringLiteral("0"));
}

// A group added with an approver is stored with it.
TEST_F(ResourceFrmTest, AGroupAddedWithAnApproverIsStoredByTheSave) {
  LogInAdmin();
  TResourceDetailsFrm *form = OpenOn(603);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Starts a new group row in the form's data; the next line fills in which group it is.
  form->AddApprovalGroupAction->trigger();
  form->ApprovalGroupSP->FieldByName(u"ApprovalGroupID").SetValue(81);
  // The approver is added while its group is itself not stored yet, so the link between the two
  // has to hold through the save.
  form->AddApproverAction->trigger();
  ASSERT_EQ(form->ResourceApprovalSP->State(), TDataSetState::dsInsert) << Said();
  form->ResourceApprovalSP->FieldByName(u"ApproverID").SetValue(72);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The join goes through the key that links the two tables, so "81:72" appears only if the
  // approver was stored under this very group. An approver with a wrong or missing link would drop
  // out.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(g.\"ApprovalGroupID\" || ':' || a.\"ApproverID\", ',') "
                                  "FROM \"ResourceApprovalGroup\" g JOIN \"ResourceApproval\" a "
                                  "ON a.\"ResourceApprovalGroupID\" = g.\"ResourceApprovalGroupID\" "
                                  "WHERE g.\"ResourceID\" = 603")),
            QStringLiteral("81:72"));
}

// ------------------------------------------------------------ dependencies

// "Resource Dependencies" offers neither the resource nor one that depends
// on it, and each row chosen becomes a dependency, kept by Save.
TEST_F(ResourceFrmTest, DependenciesChosenInTheDialogAreAddedOncePerRow) {
  LogInAdmin();
  TResourceDetailsFrm *form = OpenOn(603);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Declared before the driver, whose callback fills it by reference while the dialog is open.
  QStringList offered;
  // Armed before the action is triggered, because the dialog is modal: the trigger does not return
  // until the callback has closed it.
  auto pick = OnNextModal<TPickerDlg>([&offered](TPickerDlg &d) {
    TDataSet &rows = *d.Rows();
    const int name = rows.FieldByName(u"ResourceName").Index();
    // Reads by row number, which leaves the dialog's current row where it is.
    for (int row = 0; row < rows.RecordCount(); ++row)
      offered << rows.ValueAt(row, name).toString();
    // Selecting all is enough to test the filter as well: a row wrongly offered would also become
    // a dependency below.
    d.SelectAllBtn->click();
    d.TemplateOkBtn->click();
  });
  form->AddDependAction->trigger();
  // Of the three rooms, 603 is the resource itself and 602 already depends on it, which would
  // close a loop. That leaves Room A.
  EXPECT_EQ(offered, QStringList{QStringLiteral("Room A")});
  EXPECT_EQ(TabText(*form, form->DependTS), QStringLiteral("Dependencies (1)"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The whole table is read, so the seeded 602>603 must still be there beside the new 603>601.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"ResourceID\" || '>' || \"DependID\", ',' ORDER BY \"ResourceID\", \"DependID\") "
                                  "FROM \"ResourceDepend\"")),
            QStringLiteral("602>603,603>601"));
}

// One call to the server function, with whether it succeeds and what the table holds afterwards.
struct DependCase {
  const char *label;
  int resource;
  int depend;
  // True if the call passes without an error. That is not the same as adding a row: a pair already
  // held passes too.
  bool taken;
  // All pairs in the table after the call, in key order and not just those of this resource.
  const char *stored;
};

// Calls the server function directly, without the form, whose dialog would never offer the refused
// pairs.
class ResourceDependTest : public ResourceFrmTest, public ::testing::WithParamInterface<DependCase> {};

// Whoever calls it, a dependency is never on the resource itself, never
// closes a loop and is held once.
TEST_P(ResourceDependTest, TheServerRefusesItselfAndLoops) {
  const DependCase &c = GetParam();
  LogInAdmin();
  // FailureState gives an empty string when the statement succeeds, so emptiness is compared with
  // what the case expects and the text is printed on a mismatch.
  const QString failure = FailureState(*MainDM->ADOConnection,
                                       QStringLiteral("SELECT \"Resource_AddDependency\"($1, $2)"),
                                       {Int(c.resource), Int(c.depend)});
  EXPECT_EQ(failure.isEmpty(), c.taken) << failure.toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"ResourceID\" || '>' || \"DependID\", ',' ORDER BY \"ResourceID\", \"DependID\") "
                                  "FROM \"ResourceDepend\"")),
            QString::fromLatin1(c.stored));
}

// With 602>603 seeded, 603>602 would lead straight back and is refused. Adding 601>602 makes the
// chain 601>602>603, and 603>601 makes 602>603>601; neither returns to its start, so both are
// taken. The pair 602>603 again passes but adds no second row.
INSTANTIATE_TEST_SUITE_P(Dependencies, ResourceDependTest,
                         ::testing::Values(DependCase{"itself", 601, 601, false, "602>603"},
                                           DependCase{"closing_a_loop", 603, 602, false, "602>603"},
                                           DependCase{"held_once", 602, 603, true, "602>603"},
                                           DependCase{"another", 601, 602, true, "601>602,602>603"},
                                           DependCase{"through_another", 603, 601, true, "602>603,603>601"}),
                         [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- pictures

// A picture file becomes the JPEG the row holds; a file that is not a
// picture is refused before anything changes.
TEST_F(ResourceFrmTest, APictureIsStoredAsJpegAndAFileThatIsNoPictureIsRefused) {
  LogInAdmin();
  // Removes itself and both files when the test ends, also after a failed assertion.
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("room.png"));
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(picture));
  // Plain text under a picture's extension, so the refusal has to come from the content and not
  // from the file name.
  const QString text = dir.filePath(QStringLiteral("notes.jpg"));
  {
    // The inner scope closes the file, which flushes the text to disk before the form reads it.
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
  }
  TResourceDetailsFrm *form = OpenOn(602);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The bad file comes first, while the field is still null, so the next line can show that the
  // refusal left it untouched.
  EXPECT_ANY_THROW(form->LoadResourcePicture(text));
  EXPECT_TRUE(form->ResourceDetailsSP->FieldByName(u"ResourceImage").IsNull());
  form->LoadResourcePicture(picture);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The source was a PNG, yet the stored bytes start with ff d8 ff, the start of a JPEG, so the
  // picture was converted and not just copied.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT encode(substring(\"ResourceImage\" FROM 1 FOR 3), 'hex') FROM \"Resource\" "
                                   "WHERE \"ResourceID\" = 602")),
            QStringLiteral("ffd8ff"));
  EXPECT_FALSE(form->ResourcePicture->pixmap().isNull());
}

struct ImageCase {
  const char *label;
  const char *bytes; // SQL expression
  // Whether the insert is expected to pass.
  bool taken;
};

// Writes the picture by plain SQL, past the form and its conversion, so the database's own check
// is what is tested.
class ResourceImageTest : public ResourceFrmTest, public ::testing::WithParamInterface<ImageCase> {};

// Whoever writes it, the row holds a JPEG of at most 10 MB.
TEST_P(ResourceImageTest, TheServerHoldsOnlyBoundedJpegs) {
  const ImageCase &c = GetParam();
  LogInAdmin();
  // The expression is spliced into the statement instead of being bound, so that the server
  // evaluates it: a bound text would be stored as it stands, and the large case would have to be
  // built and sent from here.
  const QString failure =
      FailureState(*MainDM->ADOConnection,
                   QStringLiteral("INSERT INTO \"Resource\" (\"ResourceID\", \"ResourceName\", \"ResourceImage\") "
                                  "VALUES (699, 'Pictured', %1)")
                       .arg(QString::fromLatin1(c.bytes)));
  EXPECT_EQ(failure.isEmpty(), c.taken) << failure.toStdString();
}

// Five bytes with the right start pass, so the check looks at the start and not at the whole
// picture. The large case also starts right but comes to 3 + 10485760 = 10485763 bytes, three over
// the limit, so its size alone is what refuses it.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ResourceImageTest,
    ::testing::Values(ImageCase{"jpeg", "'\\xffd8ffe000'::bytea", true},
                      ImageCase{"not_an_image", "convert_to('GIF89a', 'UTF8')", false},
                      ImageCase{"over_ten_megabytes", "'\\xffd8ff'::bytea || convert_to(repeat('x', 10485760), 'UTF8')", false}),
    [](const auto &info) { return std::string(info.param.label); });

// ------------------------------------------------------------------ rights

// A user whose level is denied the resource form changes no resource, and
// a session that has not logged in reads none.
TEST_F(ResourceFrmTest, TheServerRefusesUsersWithoutTheRightAndSessionsNotLoggedIn) {
  // A connection of its own, logged in as a user who is denied this form by name; the form's
  // rights must hold on the server even when no form is involved.
  const std::unique_ptr<TADOConnection> denied =
      OrdinaryClient(QStringLiteral("dora"), QStringLiteral("Secret-1"), {QStringLiteral("TResourceDetailsFrm")});
  // Covers a direct insert, an insert into a child table and two function calls, since a right
  // checked in one place says nothing of the others. The values are otherwise acceptable: group
  // 6201 and contact 72 exist, and 601>602 is a pair an administrator can add.
  for (const char *sql :
       {"INSERT INTO \"Resource\" (\"ResourceID\", \"ResourceName\") VALUES (698, 'Sneaky')",
        "INSERT INTO \"ResourceApproval\" (\"ResourceApprovalID\", \"ResourceApprovalGroupID\", \"ApproverID\") "
        "VALUES (69801, 6201, 72)",
        "SELECT \"Resource_AddDependency\"(601, 602)", "SELECT \"Resource_PopulateBookingTime_ByResourceID\"(601)"})
    EXPECT_FALSE(FailureState(*denied, QString::fromUtf8(sql)).isEmpty()) << sql;
  // This session has no user at all, so even the functions that only read must fail.
  const std::unique_ptr<TADOConnection> stranger = ClientNotLoggedIn();
  for (const char *sql : {"SELECT * FROM \"Resource_Details_ByResourceID\"(601)",
                          "SELECT * FROM \"Resource_Depend_ListResource\"(601)"})
    EXPECT_FALSE(FailureState(*stranger, QString::fromUtf8(sql)).isEmpty()) << sql;
  // An error alone does not prove that nothing was written, so the tables are counted: the one
  // seeded dependency and no times.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"ResourceDepend\"")), QStringLiteral("1"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"ResourceBookingTime\"")), QStringLiteral("0"));
}

} // namespace
