// Lists of a row of another list on a record form: they follow that row,
// take its key for new rows, need it to exist, and go with the record's
// Save and Cancel.

#include "ChildList.h"
#include "MaintenanceFrmFixture.h"

#include <QAction>

namespace {

// Deleting a box in the database also deletes its items, and deleting a widget deletes its boxes.
// Both functions sort by key, so the box with the lowest number is the current one after opening.
const char *const kBoxes = R"SQL(
CREATE TABLE "WidgetBox" (
  "BoxID" integer PRIMARY KEY,
  "WidgetID" integer NOT NULL REFERENCES "Widget" ON DELETE CASCADE,
  "Label" varchar(50)
);
CREATE TABLE "WidgetBoxItem" (
  "ItemID" integer PRIMARY KEY,
  "BoxID" integer NOT NULL REFERENCES "WidgetBox" ON DELETE CASCADE,
  "Label" varchar(50)
);
CREATE FUNCTION "WidgetBox_ByWidgetID"("WidgetID" integer) RETURNS SETOF "WidgetBox" LANGUAGE sql STABLE AS $$
  SELECT * FROM "WidgetBox" b WHERE b."WidgetID" = "WidgetBox_ByWidgetID"."WidgetID" ORDER BY b."BoxID"
$$;
CREATE FUNCTION "WidgetBoxItem_ByBoxID"("BoxID" integer) RETURNS SETOF "WidgetBoxItem" LANGUAGE sql STABLE AS $$
  SELECT * FROM "WidgetBoxItem" i WHERE i."BoxID" = "WidgetBoxItem_ByBoxID"."BoxID" ORDER BY i."ItemID"
$$;
)SQL";

// The widget form with the widget's boxes and each box's items.
class TBoxedWidgetFrm : public TProjectTemplateMaintenanceFrm {
public:
  // The boxes hang on the record and the items on the current box. BoxesSP must therefore be
  // declared before ItemsSP and before the Items list, which both take it as their master.
  TBoxedWidgetFrm() {
    FormCaption = QStringLiteral("Widget Details");
    WindowCaption = QStringLiteral("Widget");
    FormPrimaryField = QStringLiteral("WidgetID");
    TableName = QStringLiteral("Widget");
    DeclareMainDataSet(QStringLiteral("Widget_Details_ByWidgetID"));
    BoxesSP = DeclareRecordDataSet(QStringLiteral("WidgetBox_ByWidgetID"));
    ItemsSP = DeclareDetailDataSet(QStringLiteral("WidgetBoxItem_ByBoxID"), BoxesSP, QStringLiteral("BoxID"));
    Boxes = new TChildList(Session, BoxesSP,
                           {.TableName = QStringLiteral("WidgetBox"),
                            .KeyField = QStringLiteral("BoxID"),
                            .ParentField = QStringLiteral("WidgetID"),
                            .Noun = QStringLiteral("Box"),
                            .Validated = false});
    // The master settings tie a new item to the current box: its BoxID is taken from there, and if
    // there is no box the MasterMissing text is shown instead of starting a row.
    Items = new TChildList(Session, ItemsSP,
                           {.TableName = QStringLiteral("WidgetBoxItem"),
                            .KeyField = QStringLiteral("ItemID"),
                            .ParentField = QStringLiteral("BoxID"),
                            .Noun = QStringLiteral("Item"),
                            .Master = BoxesSP,
                            .MasterKey = QStringLiteral("BoxID"),
                            .MasterMissing = QStringLiteral("Add a box first."),
                            .Validated = false});
    FormCreate();
  }
  TADOStoredProc *BoxesSP = nullptr;
  TADOStoredProc *ItemsSP = nullptr;
  TChildList *Boxes = nullptr;
  TChildList *Items = nullptr;
};

class DetailDataSetTest : public MaintenanceFrmTest {
public:
  // The base set-up comes first because "WidgetBox" refers to the "Widget" table.
  static void SetUpTestSuite() {
    MaintenanceFrmTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QString::fromUtf8(kBoxes));
  }

protected:
  TBoxedWidgetFrm *OpenOn(int widget) {
    auto *form = Keep(new TBoxedWidgetFrm);
    form->SetPrimaryID(widget);
    form->SetFormState(fsBrowse);
    return form;
  }
  // The count is returned as text, so adding two results joins them: one box and one item give
  // "11", not 2.
  QString Rows(const char *table) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString::fromLatin1(table)));
  }
};

// Box 1 has one item and box 2 has two, so the count alone tells whose items are listed. For a
// widget without boxes the item list stays open and is merely empty.
TEST_F(DetailDataSetTest, ItemsFollowTheCurrentBox) {
  const int widget = AddWidget(QStringLiteral("Crate"));
  Sql(QStringLiteral("INSERT INTO \"WidgetBox\" VALUES (1, $1, 'one'), (2, $1, 'two')"),
      {Text(QString::number(widget))});
  Sql(QStringLiteral("INSERT INTO \"WidgetBoxItem\" VALUES (11, 1, 'a'), (21, 2, 'b'), (22, 2, 'c')"));
  TBoxedWidgetFrm *form = OpenOn(widget);
  EXPECT_EQ(form->ItemsSP->RecordCount(), 1);
  ASSERT_TRUE(form->BoxesSP->Locate(QStringLiteral("BoxID"), 2));
  EXPECT_EQ(form->ItemsSP->RecordCount(), 2);
  form->SetPrimaryID(AddWidget(QStringLiteral("Empty")));
  EXPECT_TRUE(form->ItemsSP->Active());
  EXPECT_EQ(form->ItemsSP->RecordCount(), 0);
}

TEST_F(DetailDataSetTest, AnItemNeedsABox) {
  TBoxedWidgetFrm *form = OpenOn(AddWidget(QStringLiteral("Crate")));
  Edit(*form);
  // The answer has to be arranged before the action is triggered, because the message comes up
  // while the trigger is still running.
  messages.Expect(QStringLiteral("Add a box first."), mrOk);
  form->Items->NewAction->trigger();
  // The refusal comes before a row is started, so there is nothing left to cancel.
  EXPECT_EQ(form->ItemsSP->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(form->ItemsSP->RecordCount(), 0);
}

// A new box and a new item in it: Save writes both, Cancel neither.
struct EndCase {
  const char *label;
  bool save;
  // The expected number of boxes followed by the number of items, as two digits in one string.
  const char *rows;
};

class DetailEndTest : public DetailDataSetTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DetailEndTest, GoesWithTheRecord) {
  TBoxedWidgetFrm *form = OpenOn(AddWidget(QStringLiteral("Crate")));
  Edit(*form);
  form->Boxes->NewAction->trigger();
  form->BoxesSP->FieldByName(u"Label").SetValue(QStringLiteral("new box"));
  // Starting the item posts the box, which is still being inserted at this point. The item can
  // then take over the key of a row that exists.
  form->Items->NewAction->trigger();
  EXPECT_EQ(form->BoxesSP->State(), TDataSetState::dsBrowse) << "the box is posted before its item";
  EXPECT_EQ(form->ItemsSP->FieldByName(u"BoxID").Value(), form->BoxesSP->FieldByName(u"BoxID").Value());
  form->ItemsSP->FieldByName(u"Label").SetValue(QStringLiteral("new item"));
  GetParam().save ? Save(*form) : Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  // Counts in the database, not in the form's lists, so "00" after Cancel means that the posted
  // box was taken back as well.
  EXPECT_EQ(Rows("WidgetBox") + Rows("WidgetBoxItem"), QString::fromLatin1(GetParam().rows));
}

// The labels become part of the test names, so they may contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Ends, DetailEndTest,
                         ::testing::Values(EndCase{"Save", true, "11"}, EndCase{"Cancel", false, "00"}),
                         [](const auto &info) { return std::string(info.param.label); });

// When the box is deleted it has one stored item and one still being added. Both must go, and Save
// must not try to write the unfinished one.
TEST_F(DetailDataSetTest, DeletingABoxDropsTheItemBeingAdded) {
  const int widget = AddWidget(QStringLiteral("Crate"));
  Sql(QStringLiteral("INSERT INTO \"WidgetBox\" VALUES (1, $1, 'one')"), {Text(QString::number(widget))});
  Sql(QStringLiteral("INSERT INTO \"WidgetBoxItem\" VALUES (11, 1, 'a')"));
  TBoxedWidgetFrm *form = OpenOn(widget);
  Edit(*form);
  form->Items->NewAction->trigger();
  form->Boxes->DeleteAction->trigger();
  EXPECT_EQ(form->BoxesSP->RecordCount(), 0);
  EXPECT_EQ(form->ItemsSP->RecordCount(), 0);
  Save(*form);
  // Read after saving: neither the box nor its stored item 11 is left in the tables.
  EXPECT_EQ(Rows("WidgetBox") + Rows("WidgetBoxItem"), QStringLiteral("00"));
}

} // namespace
