// The project form's items on a real server: New refused without a service
// type, an item its jobs use refused in words, the footer's sums, an item
// added through its dialog kept by Save and dropped by Cancel, and the
// dialog only showing an item in browse; the item's documents going with
// the dialog and the project's edit.

#include "ProjectFixture.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DlgProjectItem.h"
#include "DlgSelectDocument.h"
#include "FrmDocument.h"
#include "FrmProjectDetail.h"
#include "LookupComboBox.h"
#include "Money.h"
#include "ScriptedMessages.h"
#include "../core/ModalDriver.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Budget rows 801 (Electrical, 1,000) and 802 (Plumbing) of project 601;
// items 701 "Rewire hall" (raised as jobs 901 and 902) and 702 "Lights" of
// Electrical; variation 851 without budget rows. Documents 951 and 952,
// 951 linked to item 701 and to the project 701 (another kind, same key).
const char *const kItemData = R"SQL(
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "BackgroundColor", "FontColor")
VALUES (1, 1, 'New', 255, 16777215) ON CONFLICT DO NOTHING;
INSERT INTO "ProjectBudget" ("ProjectBudgetID", "ProjectID", "ServiceTypeID", "Budget", "ChargeBudget") VALUES
  (801, 601, 1, 1000, 1200), (802, 601, 2, 0, 0);
INSERT INTO "ProjectItem" ("ProjectItemID", "ProjectID", "ServiceTypeID", "ItemDescription", "EstimatePrice",
                           "FixedPrice", "RequiredHours") VALUES
  (701, 601, 1, 'Rewire hall', 100.25, 50, 3), (702, 601, 1, 'Lights', 20.10, NULL, 2);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ProjectID", "ProjectItemID") VALUES
  (901, 1, 'Campus upgrade', 601, 701), (902, 1, 'Campus upgrade', 601, 701);
INSERT INTO "ProjectVariation" ("ProjectVariationID", "ProjectID", "VariationDesc") VALUES (851, 601, 'Extra lights');
INSERT INTO "Document" ("DocumentID", "DocumentName", "DateEntered", "EnteredBy") VALUES
  (951, 'plan.pdf', localtimestamp, 1), (952, 'quote.pdf', localtimestamp, 1);
INSERT INTO "DocumentLink" ("DocumentID", "DocumentTypeID", "PrimaryID") VALUES (951, 28, 701), (951, 27, 701);
)SQL";

class ProjectItemsTest : public ProjectFormTest {
protected:
  void SetUp() override {
    ProjectFormTest::SetUp();
    Sql(QString::fromUtf8(kItemData));
  }
};

// --- New without a service type -------------------------------------------------------------

struct ItemServiceTypeCase {
  const char *label;
  bool variation;
  const char *message;
};

class ItemServiceTypeTest : public ProjectItemsTest, public ::testing::WithParamInterface<ItemServiceTypeCase> {};

TEST_P(ItemServiceTypeTest, NewItemIsRefusedUnderABudgetRowWithoutAServiceType) {
  const ItemServiceTypeCase &c = GetParam();
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  if (c.variation) {
    ASSERT_TRUE(form->ProjectVariationSP->Locate(QStringLiteral("ProjectVariationID"), 851));
    EXPECT_TRUE(form->ProjectVariationBudgetSP->IsEmpty());
  } else {
    // A new budget row, its service type still empty.
    form->NewProjectItemBudgetAction->trigger();
    ASSERT_EQ(form->ProjectItemBudgetSP->State(), TDataSetState::dsInsert);
  }
  messages.Expect(TMsgDlgType::mtWarning, QString::fromUtf8(c.message));
  (c.variation ? form->NewProjectVariationItemAction : form->NewProjectItemAction)->trigger();
  EXPECT_EQ(Said(), c.message);
  Cancel(*form);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"ProjectItem\"")), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(
    Sides, ItemServiceTypeTest,
    ::testing::Values(ItemServiceTypeCase{"project_item", false, "Please select a service type and try again."},
                      ItemServiceTypeCase{"variation_item", true,
                                          "Please select a variation service type and try again."}),
    [](const auto &info) { return std::string(info.param.label); });

// --- the list ---------------------------------------------------------------------------------

// The items of the budget row's service type with their jobs' colours, the
// footer's sums exact, and an item its jobs use kept: its Delete disabled,
// and refused in words with the count of jobs when run.
TEST_F(ProjectItemsTest, AnItemItsJobsUseIsKeptAndTheFooterSumsTheList) {
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->ProjectItemBudgetSP->Locate(QStringLiteral("ProjectBudgetID"), 801));
  TDataSet &items = *form->ProjectItemSP;
  ASSERT_EQ(items.RecordCount(), 2);
  EXPECT_EQ(form->ProjectItems.ItemTotals->Total(QStringLiteral("EstimatePrice")).value<TMoney>(),
            *TMoney::Parse(QStringLiteral("120.35")));
  EXPECT_DOUBLE_EQ(form->ProjectItems.ItemTotals->Total(QStringLiteral("RequiredHours")).toDouble(), 5);
  const int tab = form->DetailsPageControl->indexOf(form->ProjectItemsTS);
  EXPECT_EQ(form->DetailsPageControl->tabText(tab), QStringLiteral("Project Items (2)"));

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  ASSERT_TRUE(form->ProjectItemBudgetSP->Locate(QStringLiteral("ProjectBudgetID"), 801));
  ASSERT_TRUE(items.Locate(QStringLiteral("ProjectItemID"), 701));
  EXPECT_EQ(items.FieldByName(u"JobID").AsLargeInt(), 901);
  EXPECT_EQ(items.FieldByName(u"BackgroundColor").AsInteger(), 255);
  EXPECT_FALSE(form->DeleteProjectItemAction->isEnabled());
  messages.Expect(TMsgDlgType::mtInformation,
                  QStringLiteral("Unable to delete project item.\r\n\r\nThis project item is currently being used by "
                                 "2 job(s)."));
  form->DeleteItem(form->ProjectItems);
  EXPECT_EQ(messages.Texts().size(), 1);
  ASSERT_TRUE(items.Locate(QStringLiteral("ProjectItemID"), 702));
  EXPECT_TRUE(form->DeleteProjectItemAction->isEnabled());
  Cancel(*form);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"ProjectItemID\"::text, ',' ORDER BY \"ProjectItemID\") FROM \"ProjectItem\"")),
            QStringLiteral("701,702"));
  // Nor does the server let it go, whoever asks.
  EXPECT_ANY_THROW(Sql(QStringLiteral("DELETE FROM \"ProjectItem\" WHERE \"ProjectItemID\" = 701")));
}

// --- the dialog -------------------------------------------------------------------------------

struct ItemDialogCase {
  const char *label;
  bool save;
  const char *stored;
  const char *linked;
};

class ItemDialogTest : public ProjectItemsTest, public ::testing::WithParamInterface<ItemDialogCase> {};

// An item added through the dialog, with a document picked on its
// Documents tab, joins the project's edit: its Save keeps both, its Cancel
// drops both.
TEST_P(ItemDialogTest, ANewItemAndItsDocumentsBelongToTheProjectsEdit) {
  const ItemDialogCase &c = GetParam();
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  ASSERT_TRUE(form->ProjectItemBudgetSP->Locate(QStringLiteral("ProjectBudgetID"), 801));
  {
    QString tabBefore, tabAfter;
    const auto driver = OnNextModal<TProjectItemDlg>([&](TProjectItemDlg &d) {
      d.ProjectItemSP->FieldByName(u"ItemDescription").SetValue(QStringLiteral("Switchboard"));
      d.ProjectItemSP->FieldByName(u"EstimatePrice").SetValue(QStringLiteral("9.65"));
      const int page = d.ItemPageControl->indexOf(d.DocumentTS);
      tabBefore = d.ItemPageControl->tabText(page);
      d.ItemPageControl->setCurrentIndex(page);
      {
        const auto pick = OnNextModal<TSelectDocumentDlg>([](TSelectDocumentDlg &p) {
          p.SelectedDocumentIDs = {952};
          p.accept();
        });
        d.Document->AddBtn->click();
      }
      tabAfter = d.ItemPageControl->tabText(page);
      d.TemplateOkBtn->click();
    });
    form->NewProjectItemAction->trigger();
    EXPECT_EQ(tabBefore, QStringLiteral("Documents (0)"));
    EXPECT_EQ(tabAfter, QStringLiteral("Documents (1)"));
  }
  EXPECT_EQ(form->ProjectItemSP->RecordCount(), 3) << Said();
  EXPECT_EQ(form->ProjectItems.ItemTotals->Total(QStringLiteral("EstimatePrice")).value<TMoney>(),
            *TMoney::Parse(QStringLiteral("130")));
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(string_agg(\"ItemDescription\" || ':' || \"ServiceTypeID\", ','), "
                                  "'<none>') FROM \"ProjectItem\" WHERE \"ProjectItemID\" NOT IN (701, 702)")),
            QString::fromLatin1(c.stored));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(string_agg(l.\"DocumentID\"::text, ','), '<none>') "
                                  "FROM \"DocumentLink\" l JOIN \"ProjectItem\" i ON i.\"ProjectItemID\" = l.\"PrimaryID\" "
                                  "WHERE l.\"DocumentTypeID\" = 28 AND i.\"ItemDescription\" = 'Switchboard'")),
            QString::fromLatin1(c.linked));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"DocumentLink\" WHERE \"DocumentID\" = 952")),
            QString::fromLatin1(c.save ? "1" : "0"));
}

INSTANTIATE_TEST_SUITE_P(Ends, ItemDialogTest,
                         ::testing::Values(ItemDialogCase{"saved", true, "Switchboard:1", "952"},
                                           ItemDialogCase{"cancelled", false, "<none>", "<none>"}),
                         [](const auto &info) { return std::string(info.param.label); });

// The item's account is its project's when the project has one; Ok is
// open only where the item may be changed.
TEST_F(ProjectItemsTest, TheDialogsAccountAndOkFollowTheProjectAndTheState) {
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  struct Case {
    bool readOnly, projectsAccount, ok, account;
  };
  for (const Case c : {Case{false, false, true, true}, Case{false, true, true, false},
                       Case{true, false, false, false}, Case{true, true, false, false}}) {
    const std::unique_ptr<TProjectItemDlg> dialog = form->MakeItemDialog();
    dialog->OpenItem(701);
    dialog->SetReadOnly(c.readOnly);
    if (c.projectsAccount)
      dialog->SetAccountOfProject(true);
    EXPECT_EQ(dialog->TemplateOkBtn->isEnabled(), c.ok) << c.readOnly << c.projectsAccount;
    EXPECT_EQ(dialog->AccountLuCmb->isEnabled(), c.account) << c.readOnly << c.projectsAccount;
  }
}

TEST_F(ProjectItemsTest, InBrowseTheDialogOnlyShowsTheItem) {
  TProjectDetailFrm *form = Project(601);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->ProjectItemBudgetSP->Locate(QStringLiteral("ProjectBudgetID"), 801));
  ASSERT_TRUE(form->ProjectItemSP->Locate(QStringLiteral("ProjectItemID"), 701));
  bool readOnly = false;
  bool detailsEnabled = true;
  bool addEnabled = true;
  QString shown, documentsTab;
  qint64 document = 0;
  {
    const auto driver = OnNextModal<TProjectItemDlg>([&](TProjectItemDlg &d) {
      readOnly = d.ReadOnly();
      detailsEnabled = d.ItemDetailsTS->isEnabled();
      shown = d.ProjectItemSP->FieldByName(u"ItemDescription").AsString();
      documentsTab = d.ItemPageControl->tabText(d.ItemPageControl->indexOf(d.DocumentTS));
      addEnabled = d.Document->AddBtn->isEnabled();
      document = d.Document->CurrentDocumentID();
      d.TemplateCancelBtn->click();
    });
    form->ViewProjectItemAction->trigger();
  }
  EXPECT_EQ(shown, QStringLiteral("Rewire hall"));
  EXPECT_TRUE(readOnly);
  EXPECT_FALSE(detailsEnabled);
  // The item's own link only, not the project's with the same key.
  EXPECT_EQ(documentsTab, QStringLiteral("Documents (1)"));
  EXPECT_EQ(document, 951);
  EXPECT_FALSE(addEnabled);
}

} // namespace
