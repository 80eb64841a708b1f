/*
 * Drives the room type form as a user would, through its actions, edits and combos, and then
 * checks both the form and the rows in the database. A room type owns attributes, and an attribute
 * owns possible values; the form holds these in RoomTypeFieldSP and RoomTypeFieldValueSP, the
 * second following the attribute that is current in the first. The helpers Define and AddValue
 * therefore depend on order: a value goes to the attribute defined or located last. Nothing typed
 * counts as stored until Save, and much of the testing is about what Cancel has to take back at
 * each stage.
 */
#include "FrmRoomType.h"
#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "LookupComboBox.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

namespace {

// Type 71 has two attributes: 81 with one possible value, and 82, a lookup into LU_WorkType
// without values. Type 72 has none, for the tests that need an empty type.
const char *const kRoomTypes = R"SQL(
INSERT INTO "LU_RoomType" ("RoomTypeID", "RoomTypeDesc") VALUES (71, 'Laboratory'), (72, 'Store');
INSERT INTO "LU_RoomTypeField" ("RoomTypeFieldID", "RoomTypeID", "CategoryName", "FieldName", "FieldTypeID",
                                "LookupTableName", "OrderNo") VALUES
  (81, 71, 'Safety', 'Fume Cupboards', 0, NULL, 1),
  (82, 71, NULL, 'Trade', 6, 'LU_WorkType', 2);
INSERT INTO "LU_RoomTypeFieldValue" ("RoomTypeFieldValueID", "RoomTypeFieldID", "Value", "ValueDescription") VALUES
  (91, 81, '0', 'None');
)SQL";

class RoomTypeFrmTest : public RecordFormTest {
protected:
  // The rows are there before a form is opened, and the form class is registered because OpenOn
  // asks for it by name.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kRoomTypes));
    RegisterRoomTypeForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TRoomTypeFrm"));
    RecordFormTest::TearDown();
  }

  TRoomTypeFrm *OpenOn(int roomTypeId) { return Open<TRoomTypeFrm>(QStringLiteral("TRoomTypeFrm"), roomTypeId); }
  // The insert replaces the selected text, so whatever the edit held before is gone.
  static void Type(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
  }
  // A row of a lookup combo chosen as the user does.
  static void Choose(TLookupComboBox *combo, const QString &text) {
    const int row = combo->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    combo->setCurrentIndex(row);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so it
    // is emitted by hand.
    Q_EMIT combo->activated(row);
  }
  // Types a definition's name and category and picks its type.
  static void Define(TRoomTypeFrm &form, const QString &name, const QString &category, const QString &type) {
    form.AddFieldAction->trigger();
    Type(form.FieldNameEdit, name);
    Type(form.CategoryCmb->lineEdit(), category);
    Choose(form.FieldTypeLuCmb, type);
  }
  // A possible value typed into the grid's new row.
  static void AddValue(TRoomTypeFrm &form, const QString &value, const QString &description) {
    form.AddFieldValueAction->trigger();
    form.RoomTypeFieldValueSP->FieldByName(u"Value").SetValue(value);
    form.RoomTypeFieldValueSP->FieldByName(u"ValueDescription").SetValue(description);
  }
  // The count comes back as text, so it is compared with strings such as "0".
  QString Count(const char *table, const QString &where) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(QLatin1String(table), where));
  }
};

TEST_F(RoomTypeFrmTest, OpensOnATypeWithItsAttributesAndPossibleValues) {
  TRoomTypeFrm *form = OpenOn(71);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Room Type"));
  EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("RoomTypeDescEdit"))->text(), QStringLiteral("Laboratory"));
  // The tab caption carries the number of attributes, here 81 and 82.
  EXPECT_EQ(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->AttributesTS)),
            QStringLiteral("Attributes (2)"));
  EXPECT_EQ(form->CategoryCmb->findText(QStringLiteral("Safety")), 0);
  // The form opens on the first attribute, 81, and so shows its single value.
  EXPECT_EQ(form->RoomTypeFieldValueSP->RecordCount(), 1);
  // Browse: nothing to add or remove, no cell to edit.
  for (QAction *action : {form->AddFieldAction, form->RemoveFieldAction, form->AddFieldValueAction,
                          form->RemoveFieldValueAction})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
  EXPECT_EQ(form->FieldValueGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// A new type with two attributes, the first with two possible values: Save
// commits them all, numbered in order, and the typed category is offered.
TEST_F(RoomTypeFrmTest, NewTypeIsSavedWithItsAttributesAndValues) {
  TRoomTypeFrm *form = OpenOn(71);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert);
  // The new type has its key before it is saved; the queries further down find its rows by it.
  const int key = form->PrimaryID;
  // The accented letters show that the text reaches the server and comes back unchanged.
  Type(form->findChild<QLineEdit *>(QStringLiteral("RoomTypeDescEdit")), QStringLiteral("Théâtre"));

  Define(*form, QStringLiteral("Seating"), QStringLiteral("Layout"), QStringLiteral("String"));
  AddValue(*form, QStringLiteral("T"), QStringLiteral("Tiered"));
  AddValue(*form, QStringLiteral("F"), QStringLiteral("Flat floor"));
  // Begun while the value "F" and the attribute Seating are still open; both have to be kept.
  Define(*form, QStringLiteral("Stage Depth"), QStringLiteral("Layout"), QStringLiteral("Float"));
  EXPECT_GE(form->CategoryCmb->findText(QStringLiteral("Layout")), 0) << "offered once the first was posted";
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();

  const QString ofType = QStringLiteral("\"RoomTypeID\" = %1").arg(key);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"RoomTypeDesc\" FROM \"LU_RoomType\" WHERE ") + ofType),
            QStringLiteral("Théâtre"));
  // Each part reads name, order, type and category: Seating is number 1 with type 1, String, and
  // Stage Depth number 2 with type 5, Float. A null in any column would make the whole part null,
  // and string_agg would then leave that attribute out.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"FieldName\" || ':' || \"OrderNo\" || ':' || \"FieldTypeID\" "
                                  "|| ':' || \"CategoryName\", ',' ORDER BY \"OrderNo\") "
                                  "FROM \"LU_RoomTypeField\" WHERE ") +
                   ofType),
            QStringLiteral("Seating:1:1:Layout,Stage Depth:2:5:Layout"));
  // Ordered by key, so the values must also have been stored in the order they were typed.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(v.\"Value\" || '=' || v.\"ValueDescription\", ',' "
                                  "ORDER BY v.\"RoomTypeFieldValueID\") FROM \"LU_RoomTypeFieldValue\" v "
                                  "JOIN \"LU_RoomTypeField\" f USING (\"RoomTypeFieldID\") WHERE f.") +
                   ofType),
            QStringLiteral("T=Tiered,F=Flat floor"));
  // Editing marks the record with its user; after Save the mark has to be null again, which
  // coalesce turns into a text that can be compared.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(\"RecordLockedBy\", '<none>') FROM \"LU_RoomType\" WHERE ") +
                   ofType),
            QStringLiteral("<none>"));
}

TEST_F(RoomTypeFrmTest, CancelledNewTypeLeavesNoRows) {
  TRoomTypeFrm *form = OpenOn(71);
  ASSERT_NE(form, nullptr);
  New(*form);
  // Read before Cancel, so that the counts below look for the record that was given up.
  const int key = form->PrimaryID;
  Type(form->findChild<QLineEdit *>(QStringLiteral("RoomTypeDescEdit")), QStringLiteral("Temporary"));
  Define(*form, QStringLiteral("Seats"), QString(), QStringLiteral("Integer"));
  AddValue(*form, QStringLiteral("10"), QStringLiteral("Ten"));
  // Ends the pending insert of the attribute, so Cancel has to undo a row that is no longer merely
  // being typed.
  form->RoomTypeFieldSP->CheckBrowseMode();
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Count("LU_RoomType", QStringLiteral("\"RoomTypeID\" = %1").arg(key)), QStringLiteral("0"));
  EXPECT_EQ(Count("LU_RoomTypeField", QStringLiteral("\"RoomTypeID\" = %1").arg(key)), QStringLiteral("0"));
  // Searched by value, as the key of the cancelled attribute is not known here. The rows loaded at
  // the start hold only the value '0'.
  EXPECT_EQ(Count("LU_RoomTypeFieldValue", QStringLiteral("\"Value\" = '10'")), QStringLiteral("0"));
}

TEST_F(RoomTypeFrmTest, CancelledEditLeavesTheTypeAsItWas) {
  TRoomTypeFrm *form = OpenOn(71);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  AddValue(*form, QStringLiteral("2"), QStringLiteral("Two"));
  // The answer is queued before the action is triggered, because removing an attribute asks for
  // confirmation.
  messages.Answer({mrYes});
  form->RemoveFieldAction->trigger();
  Cancel(*form);
  // Neither the removal nor the added value may reach the tables: attributes 81 and 82 remain, and
  // 81 keeps its one value.
  EXPECT_EQ(Count("LU_RoomTypeField", QStringLiteral("\"RoomTypeID\" = 71")), QStringLiteral("2"));
  EXPECT_EQ(Count("LU_RoomTypeFieldValue", QStringLiteral("\"RoomTypeFieldID\" = 81")), QStringLiteral("1"));
  // The form's own list must be restored as well, not just the table.
  EXPECT_EQ(form->RoomTypeFieldSP->RecordCount(), 2);
}

// A possible value typed but not posted is the edit's like any other: Cancel
// drops it, and the next Save does not store it.
TEST_F(RoomTypeFrmTest, APendingPossibleValueIsDiscardedByCancel) {
  TRoomTypeFrm *form = OpenOn(71);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  AddValue(*form, QStringLiteral("7"), QStringLiteral("Seven"));
  // Makes sure the value really is pending; otherwise the test would prove nothing about Cancel.
  ASSERT_EQ(form->RoomTypeFieldValueSP->State(), TDataSetState::dsInsert);
  Cancel(*form);
  EXPECT_NE(form->RoomTypeFieldValueSP->State(), TDataSetState::dsInsert);
  // A second edit saved without changes would store the value if Cancel had left it behind in the
  // dataset.
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Count("LU_RoomTypeFieldValue", QStringLiteral("\"Value\" = '7'")), QStringLiteral("0"));
  EXPECT_EQ(Count("LU_RoomTypeFieldValue", QStringLiteral("\"RoomTypeFieldID\" = 81")), QStringLiteral("1"));
}

// A lookup attribute takes its values from its table: the table is chosen,
// possible values are locked; another type turns it round again.
TEST_F(RoomTypeFrmTest, ALookupAttributeChoosesItsTableInsteadOfPossibleValues) {
  TRoomTypeFrm *form = OpenOn(71);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Attribute 81 is not a lookup, so it starts with its values open and the table combo locked.
  ASSERT_TRUE(form->RoomTypeFieldSP->Locate(QStringLiteral("RoomTypeFieldID"), 81));
  EXPECT_FALSE(form->LookupTableLuCmb->isEnabled());
  EXPECT_TRUE(form->AddFieldValueAction->isEnabled());
  EXPECT_NE(form->FieldValueGrid->editTriggers(), QAbstractItemView::NoEditTriggers);

  // The controls must follow the chosen type at once, before the attribute is posted.
  Choose(form->FieldTypeLuCmb, QStringLiteral("Lookup Value"));
  EXPECT_TRUE(form->LookupTableLuCmb->isEnabled());
  EXPECT_FALSE(form->AddFieldValueAction->isEnabled());
  EXPECT_FALSE(form->RemoveFieldValueAction->isEnabled());
  EXPECT_EQ(form->FieldValueGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
  Choose(form->LookupTableLuCmb, QStringLiteral("Region"));
  // The combo shows the caption "Region", while the field stores the table's name.
  EXPECT_EQ(form->RoomTypeFieldSP->FieldByName(u"LookupTableName").AsString(), QStringLiteral("LU_Region"));

  Choose(form->FieldTypeLuCmb, QStringLiteral("String"));
  EXPECT_FALSE(form->LookupTableLuCmb->isEnabled());
  EXPECT_TRUE(form->AddFieldValueAction->isEnabled());

  // Moving to the lookup attribute shows its table and locks the values.
  form->RoomTypeFieldSP->CheckBrowseMode();
  // The same rule must hold when the current attribute changes and not its type. The stored
  // LU_WorkType appears as "Work Type".
  ASSERT_TRUE(form->RoomTypeFieldSP->Locate(QStringLiteral("RoomTypeFieldID"), 82));
  EXPECT_TRUE(form->LookupTableLuCmb->isEnabled());
  EXPECT_EQ(form->LookupTableLuCmb->currentText(), QStringLiteral("Work Type"));
  EXPECT_EQ(form->RoomTypeFieldValueSP->RecordCount(), 0);
  Cancel(*form);
}

// Type 72 has no attribute a value could belong to, so the action does nothing: no row is started
// and no message appears.
TEST_F(RoomTypeFrmTest, APossibleValueNeedsAnAttribute) {
  TRoomTypeFrm *form = OpenOn(72);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  form->AddFieldValueAction->trigger();
  EXPECT_EQ(form->RoomTypeFieldValueSP->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(form->RoomTypeFieldValueSP->RecordCount(), 0);
  Cancel(*form);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(RoomTypeFrmTest, ATypeWithoutADescriptionIsNotSaved) {
  TRoomTypeFrm *form = OpenOn(72);
  ASSERT_NE(form, nullptr);
  New(*form);
  // The expected error is announced before Save brings it up. The form then stays in insert, so
  // the user can fill in the description or cancel.
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Room Type can not be blank."));
  Save(*form);
  EXPECT_EQ(form->FormState, fsInsert);
  Cancel(*form);
}

TEST_F(RoomTypeFrmTest, AnotherUserIsToldWhoEditsTheType) {
  TRoomTypeFrm *first = OpenOn(71);
  ASSERT_NE(first, nullptr);
  // A second user with a data module of its own; As runs a block with that user as the current
  // one.
  TMainDM *other = LoginAs(QStringLiteral("zoe"), 1);
  TRoomTypeFrm *second = nullptr;
  As(other, [&] {
    second = Keep(new TRoomTypeFrm);
    // The key is set before the state, so that the form enters browse on type 71.
    second->SetPrimaryID(71);
    second->SetFormState(fsBrowse);
  });
  // The first form takes the record, which is what the second one must run into.
  Edit(*first);
  ASSERT_EQ(first->FormState, fsEdit);
  // Cleared so that the last message can only come from the second form's attempt.
  messages.Clear();
  As(other, [&] { Edit(*second); });
  EXPECT_EQ(second->FormState, fsBrowse);
  EXPECT_EQ(messages.Last(), QStringLiteral("Can not edit record, record is edited by alice."));
}

} // namespace
