// Lookups built from their definitions on the lookup window's "Other
// Lookup" page: choosing and building one, a child level unfolded under its
// parent's row, new rows filled by the definitions, one transaction over
// every level, and list procedures the server does not know.

#include "LoginFixture.h"

#include "ADODataSet.h"
#include "DlgDynamicLookupMaintenance.h"
#include "RuntimeLookup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the lookup maintenance dialog over a database seeded with one two-level lookup, and
// checks both the widgets and the rows left behind. SetUp writes the definitions; Open shows the
// window, moves to the page and calls Choose, which picks the lookup and fires GO. From then on
// the tests reach the built grids and datasets through dlg->Lookup. The parent dataset has to
// stand on a row before the child is unfolded, since the child lists that row's records. Message
// boxes are announced to messages before the step that raises them.
class LookupRuntimeTest : public LoginFixture {
protected:
  void SetUp() override {
    LoginFixture::SetUp();
    // The two levels point at each other: field 201 links the sub item level to level 21, and
    // field 213 links back to level 20. The parameter row feeds the child's list procedure from
    // field 210, the parent's key. Item keys 1 and 2 and sub item keys 1 to 3 are taken here, and
    // the tests below recognise a new key by its being larger.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_InventoryItem" ("InventoryItemID", "InventoryItemDesc") VALUES (1, 'Filters'), (2, 'Belts');
INSERT INTO "LU_InventorySubItem" ("InventorySubItemID", "InventoryItemID", "InventorySubItemDesc") VALUES
  (1, 1, 'Pleated'), (2, 1, 'Bag'), (3, 2, 'V-belt');
INSERT INTO "sa_Lookup" ("LookupID", "DisplayName") VALUES (20, 'Inventory Items');
INSERT INTO "sa_LookupLevel" ("LookupLevelID", "LookupID", "LevelOrderID", "ActualTableName", "PrimaryIDFieldName",
                              "DescriptionFieldName", "ListActive_ProcedureName", "ListAll_ProcedureName") VALUES
  (20, 20, 1, 'LU_InventorySubItem', 'InventorySubItemID', 'InventorySubItemDesc',
   'LU_InventorySubItem_ByInventoryItemID', 'LU_InventorySubItem_ByInventoryItemID'),
  (21, 20, 2, 'LU_InventoryItem', 'InventoryItemID', 'InventoryItemDesc',
   'LU_InventoryItem_List_All', 'LU_InventoryItem_List_All');
INSERT INTO "sa_LookupField" ("LookupFieldID", "LookupLevelID", "FieldOrderID", "FieldName", "DisplayName", "Width",
                              "FieldTypeID", "ControlTypeID", "AutoActionID", "LinkID") VALUES
  (200, 20, 1, 'InventorySubItemID', 'ID', 6, 3, 2, 1, 0),
  (201, 20, 2, 'InventoryItemID', 'Item', 6, 3, 1, 2, 21),
  (202, 20, 3, 'InventorySubItemDesc', 'Sub Item', 30, 4, 2, 0, 0),
  (203, 20, 4, 'InActive', 'Inactive', 8, 5, 3, 0, 0),
  (210, 21, 1, 'InventoryItemID', 'ID', 6, 3, 2, 1, 0),
  (211, 21, 2, 'InventoryItemDesc', 'Item', 30, 4, 2, 0, 0),
  (212, 21, 3, 'InActive', 'Inactive', 8, 5, 3, 0, 0),
  (213, 21, 4, 'InventoryItemID', 'Sub Items', 6, 3, 4, 0, 20);
INSERT INTO "sa_LookupLevelParam" ("LookupLevelParamID", "LookupLevelID", "ParamName", "LookupFieldID") VALUES
  (20, 20, 'InventoryItemID', 210);
)SQL"));
  }

  // The window on "Other Lookup", shown and active so that its grids take
  // the focus as a user's click gives it.
  std::unique_ptr<TDynamicLookupMaintenanceDlg> Open() {
    auto dlg = std::make_unique<TDynamicLookupMaintenanceDlg>();
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot stand in a
    // function that returns the dialog.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    EXPECT_TRUE(dlg->GotoPage(QStringLiteral("Other Lookup")));
    Choose(*dlg);
    return dlg;
  }
  // The inventory lookup chosen and built with GO.
  static void Choose(TDynamicLookupMaintenanceDlg &dlg) {
    dlg.LookupLUCmb->setCurrentIndex(dlg.LookupLUCmb->findText(QStringLiteral("Inventory Items")));
    // A name missing from the list gives index -1 and an empty text, so this stops Choose before
    // GO runs on no selection. It leaves only Choose; the calling test goes on.
    ASSERT_EQ(dlg.LookupLUCmb->currentText(), QStringLiteral("Inventory Items"));
    dlg.GO_Action->trigger();
  }
  // The stored items and sub items as one string, such as "Filters:Bag+Pleated,Belts:V-belt":
  // items by key, sub items by description. The inner coalesce matters for an item without sub
  // items, since a NULL there would turn its whole entry NULL and string_agg would drop it.
  QString Items() const {
    return Scalar(QStringLiteral("SELECT string_agg(i.\"InventoryItemDesc\" || ':' || coalesce((SELECT string_agg("
                                 "s.\"InventorySubItemDesc\", '+' ORDER BY s.\"InventorySubItemDesc\") FROM "
                                 "\"LU_InventorySubItem\" s WHERE s.\"InventoryItemID\" = i.\"InventoryItemID\"), ''), ',' "
                                 "ORDER BY i.\"InventoryItemID\") FROM \"LU_InventoryItem\" i"));
  }
};

TEST_F(LookupRuntimeTest, GoBuildsTheLookupWithItsChildFolded) {
  auto dlg = Open();
  TRuntimeLookup &lookup = *dlg->Lookup;
  // The sub item level comes first although it is the child: its LevelOrderID is 1, the parent's
  // is 2.
  EXPECT_EQ(lookup.GridNames(), (QStringList{QStringLiteral("LU_InventorySubItemGrid"),
                                             QStringLiteral("LU_InventoryItemGrid")}));
  TADOStoredProc *items = lookup.LevelDataSet(QStringLiteral("LU_InventoryItem"));
  TADOStoredProc *subItems = lookup.LevelDataSet(QStringLiteral("LU_InventorySubItem"));
  ASSERT_TRUE(items && subItems);
  EXPECT_EQ(items->RecordCount(), 2);
  // A folded child has not run its list procedure yet.
  EXPECT_FALSE(subItems->Active());
  EXPECT_FALSE(lookup.LevelGrid(QStringLiteral("LU_InventorySubItem"))->isVisible());
  EXPECT_EQ(dlg->Add_DynamicLookup_Action->toolTip(), QStringLiteral("Add Inventory Items record"));

  ASSERT_TRUE(items->Locate(QStringLiteral("InventoryItemID"), 1));
  lookup.ExpandButton(QStringLiteral("LU_InventorySubItem"))->click();
  EXPECT_TRUE(lookup.LevelGrid(QStringLiteral("LU_InventorySubItem"))->isVisible());
  // Item 1 owns Pleated and Bag. Item 2 below owns only V-belt, so the change from 2 to 1 shows
  // that the child is listed afresh for the new parent.
  EXPECT_EQ(subItems->RecordCount(), 2);
  // Another parent row folds the child again; unfolding lists its own.
  ASSERT_TRUE(items->Locate(QStringLiteral("InventoryItemID"), 2));
  EXPECT_FALSE(lookup.LevelGrid(QStringLiteral("LU_InventorySubItem"))->isVisible());
  lookup.ExpandButton(QStringLiteral("LU_InventorySubItem"))->click();
  EXPECT_EQ(subItems->RecordCount(), 1);
  EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST_F(LookupRuntimeTest, NewRowsTakeAKeyAndTheirParentsKeyAndCancelLeavesNoRow) {
  auto dlg = Open();
  TRuntimeLookup &lookup = *dlg->Lookup;
  TADOStoredProc *items = lookup.LevelDataSet(QStringLiteral("LU_InventoryItem"));
  TADOStoredProc *subItems = lookup.LevelDataSet(QStringLiteral("LU_InventorySubItem"));
  // The cancelled round has to come first: it must leave the tables as seeded, or the check before
  // Save in the second round would already find Pumps.
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "saved" : "cancelled");
    dlg->NewBtn->click();
    ASSERT_EQ(items->State(), TDataSetState::dsInsert);
    EXPECT_EQ(dlg->EditState, 1);
    // The key is there while the row is still being inserted, before anything is written.
    const int item = items->FieldByName(u"InventoryItemID").AsInteger();
    EXPECT_GT(item, 2);
    EXPECT_FALSE(items->FieldByName(u"InActive").AsBoolean());
    items->FieldByName(u"InventoryItemDesc").SetValue(QStringLiteral("Pumps"));
    // Unfolding writes the parent row first (inside the edit).
    lookup.ExpandButton(QStringLiteral("LU_InventorySubItem"))->click();
    EXPECT_EQ(items->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(subItems->RecordCount(), 0);
    // The focus decides where Add inserts: with the child grid focused, the new row belongs to the
    // sub item level and not to the parent's.
    lookup.LevelGrid(QStringLiteral("LU_InventorySubItem"))->setFocus();
    dlg->Add_DynamicLookup_Action->trigger();
    ASSERT_EQ(subItems->State(), TDataSetState::dsInsert);
    EXPECT_GT(subItems->FieldByName(u"InventorySubItemID").AsInteger(), 3);
    // The parent's new key is handed down although the parent row is not yet visible outside the
    // edit.
    EXPECT_EQ(subItems->FieldByName(u"InventoryItemID").AsInteger(), item);
    subItems->FieldByName(u"InventorySubItemDesc").SetValue(QStringLiteral("Impeller"));
    // Nothing is seen outside the edit before Save.
    EXPECT_EQ(Items(), QStringLiteral("Filters:Bag+Pleated,Belts:V-belt"));
    (keep ? dlg->SaveBtn : dlg->CancelBtn)->click();
    EXPECT_EQ(dlg->EditState, 0);
  }
  // Pumps appears once, so the cancelled round left neither its item nor its sub item.
  EXPECT_EQ(Items(), QStringLiteral("Filters:Bag+Pleated,Belts:V-belt,Pumps:Impeller"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(LookupRuntimeTest, GoNeedsALookupAndNoOpenEdit) {
  auto dlg = Open();
  dlg->NewBtn->click();
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("You are still in Edit/Insert mode. Can not change lookup."));
  dlg->GO_Action->trigger();
  messages.Clear();
  // The refused GO has not torn down the lookup that was already built.
  EXPECT_NE(dlg->Lookup->LevelDataSet(QStringLiteral("LU_InventoryItem")), nullptr);
  // The edit has to end first, or the next GO would be refused for the open edit and never get to
  // the empty selection.
  dlg->CancelBtn->click();
  dlg->LookupLUCmb->setCurrentIndex(-1);
  messages.Expect(QStringLiteral("Please select a lookup"));
  dlg->GO_Action->trigger();
  messages.Clear();
}

// A level whose list procedure the server does not offer is never called,
// whatever its definition holds.
TEST_F(LookupRuntimeTest, AnUnknownProcedureBuildsNothing) {
  // The top level alone, its list procedure named below.
  Sql(QStringLiteral("DELETE FROM \"sa_LookupLevelParam\"; DELETE FROM \"sa_LookupField\"; "
                     "DELETE FROM \"sa_LookupLevel\" WHERE \"LookupLevelID\" = 20"));
  // A name nobody has, a table instead of a procedure, and a real procedure's name with more SQL
  // behind it. The last would pass a check of the beginning alone, and the row count at the end
  // shows that its DELETE never ran.
  const QStringList names{QStringLiteral("NoSuchList"), QStringLiteral("LU_InventoryItem"),
                          QStringLiteral("LU_InventoryItem_List_All\"(); DELETE FROM \"LU_InventoryItem\"; --")};
  // Open() is not used here because it presses GO at once, before a bad name is in place.
  auto dlg = std::make_unique<TDynamicLookupMaintenanceDlg>();
  ASSERT_TRUE(dlg->GotoPage(QStringLiteral("Other Lookup")));
  for (const QString &name : names) {
    SCOPED_TRACE(name.toStdString());
    // The name is bound as a parameter, so its quotes reach the column unchanged.
    Sql(QStringLiteral("UPDATE \"sa_LookupLevel\" SET \"ListAll_ProcedureName\" = $1 WHERE \"LookupLevelID\" = 21"),
        {Text(name)});
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("Procedure does not exist. Aborting."));
    Choose(*dlg);
    messages.Clear();
    EXPECT_TRUE(dlg->Lookup->GridNames().isEmpty());
    // With no level built there is nothing to add to or edit, so both buttons answer with a
    // message and EditState stays 0.
    messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not add new record."));
    dlg->NewBtn->click();
    messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not edit record."));
    dlg->EditBtn->click();
    messages.Clear();
    EXPECT_EQ(dlg->EditState, 0);
  }
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_InventoryItem\"")), QStringLiteral("2"));
}

} // namespace
