// The asset policy form on a real server: its pages, Save's frequency
// check, duplicate frequencies, the schedules' question, New then Cancel,
// a risk row in use, the attributes' order and type rules, system types;
// and the two pickers.

#include "AssetTypesFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DlgAssetSelect.h"
#include "DlgAssetTypeFrequencyUpdateSchedule.h"
#include "DlgSelectAssetType.h"
#include "Exceptions.h"
#include "FrmAssetTypeDetails.h"
#include "LookupComboBox.h"
#include "ValidityRules.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

namespace {

// Drives the asset policy form through its actions, datasets and widgets, then reads the result
// back from the database. The fixture registers the form classes and logs in first; tests then
// open the form on a type key, mostly 61, the smoke detector, and switch it to edit or insert.
// Expected messages are queued in the shared `messages` script before the step that raises them,
// because the box is answered inside that step. Count and Scalar read through another session, so
// they see what Save has committed and nothing of a running edit. The derived fixtures add
// schedules that use the type.
class AssetTypeFrmTest : public AssetTypesTest {
protected:
  void SetUp() override {
    AssetTypesTest::SetUp();
    RegisterAssetTypeForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  // Undoes SetUp in reverse: the form class is unregistered while the base fixture is still up, so
  // the registration does not carry over into the next test.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TAssetTypeDetailsFrm"));
    AssetTypesTest::TearDown();
  }
  // The key is an AssetTypeID: 61 is the ordinary type with two frequencies, 62 the system type
  // without any. Callers assert the pointer before using it, as the form is dereferenced straight
  // away.
  TAssetTypeDetailsFrm *OpenOn(int key) {
    return Open<TAssetTypeDetailsFrm>(QStringLiteral("TAssetTypeDetailsFrm"), key);
  }
  // Looks the tab up by its page widget, so the tests do not depend on the order of the tabs.
  static QString TabText(TAssetTypeDetailsFrm &form, QWidget *page) {
    return form.DetailsPageControl->tabText(form.DetailsPageControl->indexOf(page));
  }
  // A page that is not in the tab control at all gives index -1, which Qt reports as not visible,
  // so it counts as hidden too.
  static bool TabShown(TAssetTypeDetailsFrm &form, QWidget *page) {
    return form.DetailsPageControl->isTabVisible(form.DetailsPageControl->indexOf(page));
  }
  static void Show(TAssetTypeDetailsFrm &form, QWidget *page) { form.DetailsPageControl->setCurrentWidget(page); }
  // A new frequency row of the frequency list, posted.
  static void AddFrequency(TAssetTypeDetailsFrm &form, int frequencyId) {
    // The new row stays current after Post, which is what lets AddCheck follow directly. Setting
    // FrequencyID can already raise EAbort when the type holds that frequency, and Post may put
    // the schedules' question, so a test expecting either must prepare for it before calling this.
    form.AddAssetTypeFrequencyAction->trigger();
    form.AssetTypeFrequencySP->FieldByName(u"FrequencyID").SetValue(frequencyId);
    form.AssetTypeFrequencySP->Post();
  }
  // The check belongs to whichever frequency is current in AssetTypeFrequencySP, so callers
  // position that list first. With no frequency at all the action shows a message and inserts
  // nothing.
  static void AddCheck(TAssetTypeDetailsFrm &form, const QString &item) {
    form.AddAssetTypeFrequencyCheckAction->trigger();
    form.AssetTypeFrequencyCheckSP->FieldByName(u"Item").SetValue(item);
    form.AssetTypeFrequencyCheckSP->Post();
  }
  // Joins the recorded message texts for assertion output, so a failed Save shows the reason the
  // form gave.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

TEST_F(AssetTypeFrmTest, OpensOnATypeWithItsPagesCounted) {
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Asset Policy - Smoke Detector"));
  EXPECT_EQ(form->DescriptionEdit->text(), QStringLiteral("Smoke Detector"));
  EXPECT_EQ(TabText(*form, form->FrequencyTS), QStringLiteral("Frequency Checks (2)"));
  EXPECT_EQ(TabText(*form, form->AttributesTS), QStringLiteral("Attributes (2)"));
  EXPECT_EQ(TabText(*form, form->DefectTS), QStringLiteral("Defect (2)"));
  // Counted on the server: the assets are read when their page shows.
  EXPECT_EQ(TabText(*form, form->AssetTS), QStringLiteral("Assets (2)"));
  EXPECT_FALSE(form->AssetSP->Active());
  Show(*form, form->AssetTS);
  EXPECT_EQ(form->AssetSP->RecordCount(), 2);
  for (QWidget *hidden : {form->DepreciationTS, form->DeficiencyTS, form->ImportTS})
    EXPECT_FALSE(TabShown(*form, hidden)) << hidden->objectName().toStdString();
  Show(*form, form->DefectTS);
  // The label follows the current risk row both in text and in background colour; red is compared
  // as the palette's Window colour.
  EXPECT_EQ(form->RiskLbl->text(), QStringLiteral("Extreme"));
  EXPECT_EQ(form->RiskLbl->palette().color(QPalette::Window), QColor(255, 0, 0));
  // The form is only opened here, not in edit, so the adding actions have to be off.
  for (QAction *action : {form->AddAssetTypeFrequencyAction, form->AddJSAAction, form->NewAssetTypeFieldAction})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Opened on the work area of a 1280x800 screen beside the task pane (as a
// maximized window has it): each page of the policy shows whole, without a
// scroll bar over the pages or in one, and its lists show rows; the search
// results keep theirs through Edit and Save.
TEST_F(AssetTypeFrmTest, EveryPageShowsWholeWithItsListsOnALargeScreen) {
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  form->resize(1088, 720);
  form->show();
  // Laying out one widget can post further layout requests for its parents and children, so a
  // single pass may leave sizes half settled. Requests are delivered and events processed five
  // times, a fixed bound that keeps the wait from running on.
  const auto settle = [] {
    for (int round = 0; round < 5; ++round) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QApplication::processEvents();
    }
  };
  // Counts a row when its first cell lies wholly inside the viewport. With rows 30 pixels high and
  // a viewport of 80, rows 0 and 1 count and row 2, cut at the bottom, does not.
  const auto rowsShown = [](const QTableView &grid) {
    int shown = 0;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
      shown += grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(r, 0))) ? 1 : 0;
    return shown;
  };
  auto *pane = form->TemplateDetailsPanel->findChild<QScrollArea *>(QStringLiteral("TemplateDetailsPanelScroller"));
  ASSERT_NE(pane, nullptr);
  // Walks the visible tabs and makes each one current before measuring, because a page gets its
  // final layout when it is shown. A scroll bar maximum of 0 means that the content fits. The
  // trace names the pass and the page, as the same checks run twice.
  const auto pagesFit = [&](const char *when) {
    for (int i = 0; i < form->DetailsPageControl->count(); ++i) {
      if (!form->DetailsPageControl->isTabVisible(i))
        continue;
      QWidget *page = form->DetailsPageControl->widget(i);
      SCOPED_TRACE(when + (" " + page->objectName().toStdString()));
      Show(*form, page);
      settle();
      EXPECT_EQ(pane->verticalScrollBar()->maximum(), 0);
      for (QScrollArea *scroller : page->findChildren<QScrollArea *>())
        EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0) << scroller->objectName().toStdString();
      for (QTableView *grid : page->findChildren<QTableView *>()) {
        // A grid that is not on show has no meaningful geometry to measure.
        if (!grid->isVisible())
          continue;
        // Three rows' room, and every row of the smoke detector's lists.
        EXPECT_GE(grid->viewport()->height(), 3 * grid->verticalHeader()->defaultSectionSize())
            << grid->objectName().toStdString();
        EXPECT_EQ(rowsShown(*grid), std::min(grid->model()->rowCount(), 3)) << grid->objectName().toStdString();
      }
    }
  };
  pagesFit("opened");
  EXPECT_EQ(rowsShown(*form->AssetTypeFrequencyGrid), 2);

  // The passes above leave the last visible page current, so the frequency page is brought back
  // before the search is run.
  Show(*form, form->FrequencyTS);
  form->GoBtn->click();
  settle();
  // At least two results are needed, or the check after Save that two rows are still shown could
  // not hold.
  ASSERT_GE(form->sa_SearchResults_DS->RecordCount(), 2);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  pagesFit("in edit");
  Show(*form, form->FrequencyTS);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  settle();
  EXPECT_GE(rowsShown(*form->SearchResultsDBGrid), 2);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// --- Save and the frequencies ---------------------------------------------------------

TEST_F(AssetTypeFrmTest, SaveStopsInEditWhileFrequenciesLackCheckItems) {
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  AddFrequency(*form, 1);
  Sql(QStringLiteral("SELECT 1")); // another session: nothing of the edit shows
  EXPECT_EQ(Count("AssetTypeFrequency", QStringLiteral("\"FrequencyID\" = 1")), QStringLiteral("0"));
  // Both frequencies without checks are named, in one message.
  form->AssetTypeFrequencySP->Locate(QStringLiteral("AssetTypeFrequencyID"), 52);
  // Adding a check and then deleting them all empties Six Monthly through the list itself,
  // covering rows that were saved before and one that was not.
  AddCheck(*form, QStringLiteral("Second look"));
  form->AssetTypeFrequencyCheckSP->First();
  // Delete moves on to a neighbouring row, so the loop needs no Next and ends when the list is
  // empty.
  while (!form->AssetTypeFrequencyCheckSP->IsEmpty())
    form->AssetTypeFrequencyCheckSP->Delete();
  // Yearly still has its checks and is not named. The new Monthly and the emptied Six Monthly are,
  // in order of length.
  messages.Expect(TMsgDlgType::mtError,
                  QStringLiteral("Frequency Monthly, Six Monthly is missing check item, please enter at least one "
                                 "check item for each frequency and try again. "));
  Save(*form);
  // The refused Save leaves the form in edit with its changes, and the steps below complete that
  // same edit.
  EXPECT_EQ(form->FormState, fsEdit);
  messages.Clear();

  // Found by FrequencyID this time: the key of the new row is generated and not known to the test.
  form->AssetTypeFrequencySP->Locate(QStringLiteral("FrequencyID"), 1);
  AddCheck(*form, QStringLiteral("Monthly look"));
  form->AssetTypeFrequencySP->Locate(QStringLiteral("FrequencyID"), 2);
  AddCheck(*form, QStringLiteral("Six monthly look"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Ordered by the length of the frequency, then by item, so the expected text is stable: one
  // check for Monthly, one for Six Monthly and the two that Yearly had from the start.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(q.\"FrequencyName\" || ':' || c.\"Item\", ',' ORDER BY "
                                  "q.\"FrequencyDays\", c.\"Item\") FROM \"AssetTypeFrequency\" f JOIN \"LU_Frequency\" "
                                  "q USING (\"FrequencyID\") JOIN \"AssetTypeFrequencyCheck\" c USING "
                                  "(\"AssetTypeFrequencyID\") WHERE f.\"AssetTypeID\" = 61")),
            QStringLiteral("Monthly:Monthly look,Six Monthly:Six monthly look,Yearly:Clean,Yearly:Functional test"));
  EXPECT_EQ(TabText(*form, form->FrequencyTS), QStringLiteral("Frequency Checks (3)"));
}

// A budget typed into a frequency, then the frequency removed: it is
// deleted once, with its check, and the type saves.
TEST_F(AssetTypeFrmTest, AFrequencyEditedThenRemovedGoesAndTheTypeSaves) {
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_TRUE(form->AssetTypeFrequencySP->Locate(QStringLiteral("AssetTypeFrequencyID"), 52));
  // The budget is deliberately left unposted, so the removal begins on a row that is still in
  // edit.
  form->AssetTypeFrequencySP->Edit();
  form->AssetTypeFrequencySP->FieldByName(u"BudgetCostPerItem").SetValue(9);
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you would like to remove the current frequency?"),
                  mrYes);
  form->RemoveAssetTypeFrequencyAction->trigger();
  EXPECT_EQ(form->AssetTypeFrequencySP->RecordCount(), 1) << Said();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Of rows 51 and 52 only 51 remains, read from the database after the commit.
  EXPECT_EQ(Count("AssetTypeFrequency", QStringLiteral("\"AssetTypeID\" = 61")), QStringLiteral("1"));
  EXPECT_EQ(Count("AssetTypeFrequencyCheck", QStringLiteral("\"AssetTypeFrequencyID\" = 52")), QStringLiteral("0"));
}

TEST_F(AssetTypeFrmTest, ACheckOnATypeWithoutFrequenciesAsksForOneFirst) {
  TAssetTypeDetailsFrm *form = OpenOn(62);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The action is enabled even though there is nothing to add a check to; the refusal comes when
  // it is triggered.
  ASSERT_TRUE(form->AddAssetTypeFrequencyCheckAction->isEnabled());
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Please add a frequency then try again."));
  form->AddAssetTypeFrequencyCheckAction->trigger();
  EXPECT_EQ(messages.Shown().size(), 1) << Said();
  // The list must not be left in insert, or an orphan check without a frequency would be pending.
  EXPECT_NE(form->AssetTypeFrequencyCheckSP->State(), TDataSetState::dsInsert);
  Cancel(*form);
}

TEST_F(AssetTypeFrmTest, ANewImportKeyTakesTheOnlyImportType) {
  // This makes type 4 the single choice, which is why the new key below already carries it before
  // anything is typed.
  Sql(QStringLiteral("INSERT INTO \"LU_ImportType\" (\"ImportTypeID\", \"ImportTypeDesc\") VALUES (4, 'Survey')"));
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  form->ImportKeys->NewAction->trigger();
  ASSERT_EQ(form->AssetTypeImportSP->State(), TDataSetState::dsInsert) << Said();
  EXPECT_EQ(form->AssetTypeImportSP->FieldByName(u"ImportTypeID").AsInteger(), 4);
  // The row is not posted here, so Save has to post the pending insert itself for it to reach the
  // table.
  form->AssetTypeImportSP->FieldByName(u"ImportCode").SetValue(QStringLiteral("SD"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("AssetTypeImport", QStringLiteral("\"ImportTypeID\" = 4 AND \"ImportCode\" = 'SD'")),
            QStringLiteral("1"));
}

TEST_F(AssetTypeFrmTest, AFrequencyRowNamesItsFrequency) {
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  const QString before = Count("AssetTypeFrequency", QStringLiteral("\"AssetTypeID\" = 61"));
  form->AddAssetTypeFrequencyAction->trigger();
  // EAbort is the silent exception: Post is stopped without a message box, and the reason appears
  // in the validation list read below.
  EXPECT_THROW(form->AssetTypeFrequencySP->Post(), EAbort);
  QStringList listed;
  for (const TNodeData2 &node : form->Validation->ValidationMessages())
    listed << node.Message;
  EXPECT_EQ(listed, QStringList{QStringLiteral("Field \"Frequency\" must be completed")});
  // Drops the incomplete row. Left in insert, it would meet the same rule again when Save posts
  // pending changes.
  form->AssetTypeFrequencySP->Cancel();
  messages.Clear();
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("AssetTypeFrequency", QStringLiteral("\"AssetTypeID\" = 61")), before);
}

TEST_F(AssetTypeFrmTest, AFrequencyIsHeldOnce) {
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  form->AddAssetTypeFrequencyAction->trigger();
  // Queued before the assignment because the duplicate check runs when the field changes, not at
  // Post. Type 61 already holds frequencies 2 and 3, so 3 is refused.
  messages.Expect(TMsgDlgType::mtInformation,
                  QStringLiteral("The frequency entered already exists for the current Asset Policy."));
  EXPECT_THROW(form->AssetTypeFrequencySP->FieldByName(u"FrequencyID").SetValue(3), EAbort);
  EXPECT_TRUE(form->AssetTypeFrequencySP->FieldByName(u"FrequencyID").IsNull()) << "the change is refused";
  messages.Clear();
  // Frequency 1 is free, and the same new row accepts it after the refusal.
  form->AssetTypeFrequencySP->FieldByName(u"FrequencyID").SetValue(1);
  form->AssetTypeFrequencySP->Post();
  // Changing an existing row to a frequency the type holds is refused too.
  form->AssetTypeFrequencySP->Locate(QStringLiteral("AssetTypeFrequencyID"), 52);
  form->AssetTypeFrequencySP->Edit();
  messages.Expect(QStringLiteral("already exists"));
  // Row 52 would go from frequency 2 to 1, which is held by the row posted a moment ago and not
  // yet saved, so the check covers unsaved rows as well.
  EXPECT_THROW(form->AssetTypeFrequencySP->FieldByName(u"FrequencyID").SetValue(1), EAbort);
  form->AssetTypeFrequencySP->Cancel();
  messages.Clear();
  Cancel(*form);
  EXPECT_EQ(Count("AssetTypeFrequency", QStringLiteral("\"AssetTypeID\" = 61")), QStringLiteral("2"));
}

// --- the schedules that use the type --------------------------------------------------

// Schedules 7 and 8 use the type (see UseInSchedules); what each holds of
// the new Monthly frequency is what the dialog added.
class ScheduleQuestionTest : public AssetTypeFrmTest {
protected:
  // The schedule rows refer to the type's frequencies, so they are added after the base fixture
  // has been set up. Schedule 7 then holds rows 51 and 52, and schedule 8 holds row 51.
  void SetUp() override {
    AssetTypeFrmTest::SetUp();
    UseInSchedules();
  }
  // Lists the committed rows as schedule:frequency:cost, such as "7:1:12.50". The coalesce turns
  // "no rows", which string_agg gives as null, into an empty text, and the cast fixes the cost at
  // two decimals.
  QString Added() const {
    return Scalar(QStringLiteral(
        "SELECT coalesce(string_agg(\"ScheduleID\" || ':' || \"FrequencyID\" || ':' || "
        "\"BudgetCostPerItem\"::numeric(18,2), ',' ORDER BY \"ScheduleID\"), '') FROM \"ScheduleAssetTypeFrequency\" "
        "WHERE \"FrequencyID\" = 1"));
  }
};

// One way through the question and the dialog, with the schedule rows expected after Save. When
// the answer is No the dialog does not open, so untickSecond and ok have no effect.
struct ScheduleCase {
  const char *label;
  int answer;         // to the question
  bool untickSecond;  // in the dialog
  bool ok;            // OK or Cancel of the dialog
  const char *added;  // schedule:frequency:cost
};

class ScheduleQuestionOutcomeTest : public ScheduleQuestionTest,
                                    public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(ScheduleQuestionOutcomeTest, TheNewFrequencyGoesToTheChosenSchedules) {
  const ScheduleCase &c = GetParam();
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  messages.Expect(TMsgDlgType::mtConfirmation,
                  QStringLiteral("Would you like to add this frequency to Schedules that use this Asset Policy?"),
                  c.answer);
  // Set from inside the dialog's callback, it tells afterwards whether the dialog came up at all.
  bool shown = false;
  // Installed before Post, because the dialog is modal and runs inside Post: by the time Post
  // returns it has already been closed.
  auto driver = OnNextModal<TAssetTypeFrequencyUpdateScheduleDlg>([&](TAssetTypeFrequencyUpdateScheduleDlg &dialog) {
    shown = true;
    EXPECT_EQ(dialog.ScheduleMemTbl->RecordCount(), 2);
    dialog.ScheduleMemTbl->First();
    EXPECT_TRUE(dialog.ScheduleMemTbl->FieldByName(u"Checked").AsBoolean()) << "every schedule starts ticked";
    // The last row is schedule 8, so unticking it leaves schedule 7 alone. The change is posted so
    // that it is in the table when OK reads the ticks.
    if (c.untickSecond) {
      dialog.ScheduleMemTbl->Last();
      dialog.ScheduleMemTbl->Edit();
      dialog.ScheduleMemTbl->FieldByName(u"Checked").SetValue(false);
      dialog.ScheduleMemTbl->Post();
    }
    (c.ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
  });
  // Spelled out rather than left to AddFrequency, because the budget must be set before Post: that
  // is where the question is asked and the cost handed to the schedules.
  form->AddAssetTypeFrequencyAction->trigger();
  form->AssetTypeFrequencySP->FieldByName(u"FrequencyID").SetValue(1);
  form->AssetTypeFrequencySP->FieldByName(u"BudgetCostPerItem").SetValue(QStringLiteral("12.50"));
  form->AssetTypeFrequencySP->Post();
  EXPECT_EQ(shown, c.answer == mrYes);
  EXPECT_EQ(Added(), QString()) << "nothing is visible before Save";
  // Without a check item Save would refuse the new frequency and stay in edit.
  AddCheck(*form, QStringLiteral("Look"));
  // An edit of an existing frequency asks nothing.
  form->AssetTypeFrequencySP->Locate(QStringLiteral("AssetTypeFrequencyID"), 51);
  form->AssetTypeFrequencySP->Edit();
  form->AssetTypeFrequencySP->FieldByName(u"BudgetCostPerItem").SetValue(QStringLiteral("13.00"));
  form->AssetTypeFrequencySP->Post();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Added(), QString::fromUtf8(c.added));
}

// With Yes and both schedules ticked, the cost of 12.50 reaches 7 and 8. Cancelling the dialog
// gives the schedules nothing, yet the frequency itself stays on the type and the Save still goes
// through.
INSTANTIATE_TEST_SUITE_P(Answers, ScheduleQuestionOutcomeTest,
                         ::testing::Values(ScheduleCase{"No", mrNo, false, true, ""},
                                           ScheduleCase{"YesBoth", mrYes, false, true, "7:1:12.50,8:1:12.50"},
                                           ScheduleCase{"YesUntickedOne", mrYes, true, true, "7:1:12.50"},
                                           ScheduleCase{"YesThenCancel", mrYes, false, false, ""}));

// A frequency removed leaves the schedules with the form's Save; Cancel
// brings the frequency, its checks and the schedules' rows back.
class FrequencyRemovalTest : public ScheduleQuestionTest, public ::testing::WithParamInterface<bool> {
protected:
  // Despite its name this lists the schedules' frequency rows, not check items, as schedule:row
  // key. At the start it gives "7:51,7:52,8:51".
  QString Checks() const {
    return Scalar(QStringLiteral("SELECT string_agg(\"ScheduleID\" || ':' || \"AssetTypeFrequencyID\", ',' "
                                 "ORDER BY \"ScheduleID\", \"AssetTypeFrequencyID\") FROM \"ScheduleAssetTypeFrequency\""));
  }
  // The number is the row's AssetTypeFrequencyID, such as 51, not its FrequencyID. A failed ASSERT
  // here returns from this helper only; the calling test carries on.
  static void Remove(TAssetTypeDetailsFrm &form, int frequencyId, ScriptedMessages &messages) {
    ASSERT_TRUE(form.AssetTypeFrequencySP->Locate(QStringLiteral("AssetTypeFrequencyID"), frequencyId));
    messages.Expect(TMsgDlgType::mtConfirmation,
                    QStringLiteral("Are you sure you would like to remove the current frequency?"), mrYes);
    form.RemoveAssetTypeFrequencyAction->trigger();
  }
};

TEST_P(FrequencyRemovalTest, SaveTakesItOutOfTheSchedulesAndCancelBringsItBack) {
  const bool save = GetParam();
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  Remove(*form, 51, messages);
  // The row is gone from the form's list at once, whichever way the edit ends; the database is
  // compared after that.
  EXPECT_EQ(form->AssetTypeFrequencySP->RecordCount(), 1) << Said();
  save ? Save(*form) : Cancel(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Row 51 was in both schedules, so saving leaves just "7:52", while Cancel leaves all three
  // rows. Its two check items go or stay with it in the same way.
  EXPECT_EQ(Checks(), save ? QStringLiteral("7:52") : QStringLiteral("7:51,7:52,8:51"));
  EXPECT_EQ(Count("AssetTypeFrequencyCheck", QStringLiteral("\"AssetTypeFrequencyID\" = 51")),
            save ? QStringLiteral("0") : QStringLiteral("2"));
}

// Names the runs Save and Cancel in place of the numbers 0 and 1.
INSTANTIATE_TEST_SUITE_P(Ends, FrequencyRemovalTest, ::testing::Values(true, false),
                         [](const auto &info) { return std::string(info.param ? "Save" : "Cancel"); });

// Another user edits a schedule that has the frequency: the removal from the
// schedules is refused, so the frequency and its checks stay, and nothing is
// said.
TEST_F(FrequencyRemovalTest, AFrequencyOfAScheduleBeingEditedStays) {
  // Holds schedule 7 in a transaction of another connection until the rollback below. Row 52 is
  // used by that schedule, which is what makes its removal collide.
  auto editor = EditingSchedule(7);
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  Remove(*form, 52, messages);
  // The one text is the confirmation itself; the refusal adds none.
  EXPECT_EQ(messages.Texts().size(), 1) << Said();
  EXPECT_EQ(form->AssetTypeFrequencySP->RecordCount(), 2);
  // Read again from the server, so the count shows the stored checks and not rows left over in the
  // list.
  form->AssetTypeFrequencyCheckSP->Requery();
  EXPECT_EQ(form->AssetTypeFrequencyCheckSP->RecordCount(), 1) << "the check of Six Monthly stays";
  // Released before Save, so that the form's own commit is not held up by the other user's edit.
  editor->RollbackTrans();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Checks(), QStringLiteral("7:51,7:52,8:51"));
  EXPECT_EQ(Count("AssetTypeFrequencyCheck", QStringLiteral("\"AssetTypeFrequencyID\" = 52")), QStringLiteral("1"));
}

TEST_F(AssetTypeFrmTest, ANewFrequencyOnATypeNoScheduleUsesAsksNothing) {
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // This fixture does not call UseInSchedules, so no schedule uses the type and Post has no reason
  // to ask.
  AddFrequency(*form, 1);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
  Cancel(*form);
}

// --- New and Cancel ---------------------------------------------------------------------

TEST_F(AssetTypeFrmTest, NewThenCancelLeavesNoRowAndShowsNothingBeforeSave) {
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert);
  // New assigns the key before anything is saved, which lets the database be searched for exactly
  // this type, both during the edit and after Cancel.
  const int key = form->PrimaryID;
  ASSERT_NE(key, 61);
  EXPECT_TRUE(form->DateBasedCB->property("checked").toBool()) << "a new type is date based";
  EXPECT_FALSE(form->NewAssetTypeFieldAction->isEnabled()) << "attributes wait for the saved type";
  form->DescriptionEdit->setText(QStringLiteral("Sprinkler Valve"));
  AddFrequency(*form, 3);
  AddCheck(*form, QStringLiteral("Flow test"));
  const QString ofType = QStringLiteral("\"AssetTypeID\" = %1").arg(key);
  // The row is posted in the form's transaction: no other session sees it.
  EXPECT_EQ(Count("LU_AssetType", ofType), QStringLiteral("0"));
  EXPECT_EQ(Count("AssetTypeFrequency", ofType), QStringLiteral("0"));
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Count("LU_AssetType", ofType), QStringLiteral("0"));
  // A check row refers to its frequency and not to the type, so it is searched for by its text.
  EXPECT_EQ(Count("AssetTypeFrequencyCheck", QStringLiteral("\"Item\" = 'Flow test'")), QStringLiteral("0"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(AssetTypeFrmTest, NewTypeIsSavedWithItsFrequencyAndCheck) {
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  New(*form);
  const int key = form->PrimaryID;
  form->DescriptionEdit->setText(QStringLiteral("Sprinkler Valve"));
  // setText does not emit textEdited, which Qt keeps for typing by the user, so the signal is sent
  // by hand to make the change look typed.
  Q_EMIT form->DescriptionEdit->textEdited(form->DescriptionEdit->text());
  AddFrequency(*form, 3);
  AddCheck(*form, QStringLiteral("Flow test"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // One null would make the whole concatenation null, so an empty RecordLockedBy is written as
  // "-". The expected "-" at the end shows that Save leaves no lock on the record.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"AssetTypeDesc\" || ':' || \"DateBased\" || ':' || \"InActive\" || ':' || "
                                  "coalesce(\"RecordLockedBy\", '-') FROM \"LU_AssetType\" WHERE \"AssetTypeID\" = %1")
                       .arg(key)),
            QStringLiteral("Sprinkler Valve:true:false:-"));
}

// --- risk rows -----------------------------------------------------------------------

TEST_F(AssetTypeFrmTest, ARiskRowInUseStaysAndTheEditSavesAfterwards) {
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  Show(*form, form->DefectTS);
  Edit(*form);
  form->AssetTypeJSASP->Locate(QStringLiteral("AssetTypeJSAID"), 71);
  // Two boxes come from one trigger: the question first, then the refusal, since row 71 is in use.
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Delete selected JSA?"), mrOk);
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Can not delete selected JSA. Record is currently in use."));
  form->RemoveJSAAction->trigger();
  messages.Clear();
  EXPECT_EQ(form->AssetTypeJSASP->RecordCount(), 2);
  // Cancel of the question keeps the row.
  form->AssetTypeJSASP->Locate(QStringLiteral("AssetTypeJSAID"), 72);
  messages.Expect(QStringLiteral("Delete selected JSA?"), mrCancel);
  form->RemoveJSAAction->trigger();
  EXPECT_EQ(form->AssetTypeJSASP->RecordCount(), 2);
  // Row 72 is still current after the cancelled question, so it is not located again.
  messages.Expect(QStringLiteral("Delete selected JSA?"), mrOk);
  form->RemoveJSAAction->trigger();
  messages.Clear();
  EXPECT_EQ(form->AssetTypeJSASP->RecordCount(), 1);
  // Row 71, whose deletion was refused, is now edited and saved: the refusal must not leave the
  // form's transaction unable to commit.
  form->AssetTypeJSASP->Edit();
  form->AssetTypeJSASP->FieldByName(u"Trade").SetValue(QStringLiteral("Electrician"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"AssetTypeJSAID\" || ':' || coalesce(\"Trade\", '-'), ',') "
                                  "FROM \"AssetTypeJSA\"")),
            QStringLiteral("71:Electrician"));
}

// --- attributes ------------------------------------------------------------------------

TEST_F(AssetTypeFrmTest, AttributesTakeTheNextOrderAndFollowTheirType) {
  TAssetTypeDetailsFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  Show(*form, form->AttributesTS);
  Edit(*form);
  EXPECT_TRUE(form->NewAssetTypeFieldAction->isEnabled());
  EXPECT_TRUE(form->NewAssetTypeFieldValueAction->isEnabled()) << "a String attribute takes possible values";
  EXPECT_FALSE(form->LookupTableLuCmb->isEnabled());
  form->NewAssetTypeFieldAction->trigger();
  // The type has two attributes with orders 1 and 2, so the new one is given 3.
  EXPECT_EQ(form->AssetTypeFieldSP->FieldByName(u"OrderNo").AsInteger(), 3);
  EXPECT_FALSE(form->AssetTypeFieldSP->FieldByName(u"Inactive").AsBoolean());
  form->AssetTypeFieldSP->FieldByName(u"FieldName").SetValue(QStringLiteral("Region"));
  // Changing the type switches the controls at once, before Post: type 6 takes a lookup table, so
  // the lookup box opens and the possible values close.
  form->AssetTypeFieldSP->FieldByName(u"FieldTypeID").SetValue(6);
  EXPECT_TRUE(form->LookupTableLuCmb->isEnabled());
  EXPECT_FALSE(form->NewAssetTypeFieldValueAction->isEnabled());
  EXPECT_EQ(form->PossibleValuesGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
  form->AssetTypeFieldSP->Post();
  // Moving back to an attribute of another type has to switch the controls again, without any edit
  // of that row.
  form->AssetTypeFieldSP->Locate(QStringLiteral("AssetTypeFieldID"), 91);
  EXPECT_FALSE(form->LookupTableLuCmb->isEnabled());
  EXPECT_TRUE(form->NewAssetTypeFieldValueAction->isEnabled());
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"FieldName\" || ':' || \"OrderNo\", ',' ORDER BY \"OrderNo\") "
                                  "FROM \"LU_AssetTypeField\" WHERE \"AssetTypeID\" = 61")),
            QStringLiteral("Detector Type:1,Zone:2,Region:3"));
  // Each of the type's two assets carries each of its three attributes.
  EXPECT_EQ(Count("AssetFieldDetail", QStringLiteral("true")), QStringLiteral("6"));
}

TEST_F(AssetTypeFrmTest, ASystemTypeKeepsItsDescriptionAndDating) {
  TAssetTypeDetailsFrm *form = OpenOn(62);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_TRUE(form->DescriptionEdit->isReadOnly());
  EXPECT_FALSE(form->DateBasedCB->isEnabled());
  Cancel(*form);
  // The same two controls on an ordinary type show that the lock comes from the type and not from
  // the edit state.
  TAssetTypeDetailsFrm *other = OpenOn(61);
  ASSERT_NE(other, nullptr);
  Edit(*other);
  EXPECT_FALSE(other->DescriptionEdit->isReadOnly());
  EXPECT_TRUE(other->DateBasedCB->isEnabled());
  Cancel(*other);
}

// --- pickers ---------------------------------------------------------------------------

TEST_F(AssetTypeFrmTest, TheAssetTypePickerFiltersAsTypedAndWantsAChoice) {
  // The doubled quote is SQL for a single one. This third type also brings the unfiltered list to
  // three rows.
  Sql(QStringLiteral("INSERT INTO \"LU_AssetType\" (\"AssetTypeID\", \"AssetTypeDesc\") VALUES (63, 'O''Brien Valve')"));
  TSelectAssetTypeDlg dialog;
  dialog.OpenList(0, 0);
  EXPECT_EQ(dialog.AssetTypeSP->RecordCount(), 3);
  // Filtering happens on each change of the text, and the apostrophe must reach the filter as part
  // of the name instead of ending the literal.
  dialog.AssetTypeEdit->setText(QStringLiteral("O'Brien"));
  EXPECT_EQ(dialog.AssetTypeSP->RecordCount(), 1);
  EXPECT_EQ(dialog.AssetTypeEdit->text(), QStringLiteral("O'Brien"));
  dialog.AssetTypeEdit->setText(QStringLiteral("   "));
  EXPECT_EQ(dialog.AssetTypeSP->RecordCount(), 3) << "blanks filter nothing";
  dialog.AssetTypeEdit->setText(QStringLiteral("no such policy"));
  EXPECT_EQ(dialog.AssetTypeSP->RecordCount(), 0);
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Please choose an asset policy"));
  dialog.TemplateOkBtn->click();
  // A result of 0 is what the dialog has before it is closed; accepting it would give 1.
  EXPECT_EQ(dialog.result(), 0) << "the picker stays open";
  messages.Clear();
  // The filter is emptied first because type 61 has to be in the list before it can be selected.
  dialog.AssetTypeEdit->clear();
  dialog.SetAssetTypeID(61);
  EXPECT_EQ(dialog.GetAssetTypeID(), 61);
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST_F(AssetTypeFrmTest, TheAssetPickerHandsBackTheSelectedAssets) {
  TADOStoredProc *list = NewStoredProc(nullptr, "AssetListSP", "Asset_PickList", MainDM->ADOConnection);
  // The list has no parent, so it is owned here. Being declared before the dialog, it is destroyed
  // after it and outlives the dialog that works on it.
  std::unique_ptr<TADOStoredProc> owned(list);
  list->Open();
  ASSERT_EQ(list->RecordCount(), 2);
  TPickerDlg dialog(AssetSelectPicker(), *list);
  // Evaluated anew on each call, so the same lambda shows the selection before and after the
  // button.
  const auto chosen = [&dialog] {
    QList<QVariant> keys;
    for (const TPickedRecord &picked : dialog.PickedRecords())
      keys << picked.Key;
    return keys;
  };
  EXPECT_TRUE(chosen().isEmpty()) << "nothing selected, nothing handed back";
  dialog.SelectAllBtn->click();
  EXPECT_EQ(chosen(), (QList<QVariant>{41, 42}));
}

} // namespace
