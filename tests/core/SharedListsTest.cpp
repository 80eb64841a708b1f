// Lookup lists of the program session: read once and shared by every form,
// read again after another session commits a change to their table, and
// when a drop-down that refreshes opens.

#include "MaintenanceFrmFixture.h"

#include "DMMain.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "ListCache.h"
#include "LookupComboBox.h"

#include <QSignalSpy>

using namespace FormBuilder;

namespace {

// The colours' list counts its reads on the server.
const char *const kColours = R"SQL(
CREATE TABLE "WidgetColour" ("ColourID" integer PRIMARY KEY, "ColourName" varchar(30), "InActive" boolean);
CREATE SEQUENCE "WidgetColourReads";
CREATE FUNCTION "WidgetColour_List"()
RETURNS SETOF "WidgetColour" LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  PERFORM nextval('"WidgetColourReads"');
  RETURN QUERY SELECT * FROM "WidgetColour" c ORDER BY c."ColourID";
END
$$;
SELECT "sa_Watch_List"('"WidgetColour"');
GRANT SELECT, INSERT, UPDATE, DELETE ON "WidgetColour" TO tavimor_client;
GRANT USAGE ON SEQUENCE "WidgetColourReads" TO tavimor_client;
)SQL";

class TColouredWidgetFrm : public TProjectTemplateMaintenanceFrm {
public:
  TColouredWidgetFrm() {
    FormCaption = QStringLiteral("Widget Details");
    WindowCaption = QStringLiteral("Widget");
    FormPrimaryField = QStringLiteral("WidgetID");
    TableName = QStringLiteral("Widget");
    DeclareMainDataSet(QStringLiteral("Widget_Details_ByWidgetID"));
    ColoursSP = DeclareLookup("ColoursSP", "WidgetColour_List");
    TFormFields f(*Fields, this);
    Colour = f.Lookup(QStringLiteral("CategoryID"), QStringLiteral("Colour"), ColoursSP, QStringLiteral("ColourID"),
                      {QStringLiteral("ColourName")}, QStringLiteral("ColourCmb"));
    AddDetailsPage(FormBuilder::Form{Colour}.Emerge(), QStringLiteral("Details"));
    FormCreate();
  }
  TADOStoredProc *ColoursSP = nullptr;
  TBoundField Colour;
};

class SharedListsTest : public MaintenanceFrmTest {
public:
  static void SetUpTestSuite() {
    MaintenanceFrmTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QString::fromUtf8(kColours));
  }

protected:
  void SetUp() override {
    MaintenanceFrmTest::SetUp();
    Sql(QStringLiteral("DELETE FROM \"WidgetColour\""));
    Sql(QStringLiteral("INSERT INTO \"WidgetColour\" VALUES (1, 'Red', false), (2, 'Blue', false)"));
    reads = ServerReads();
  }
  TColouredWidgetFrm *OpenColoured() { return Keep(new TColouredWidgetFrm); }
  int ServerReads() const {
    return Scalar(QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM \"WidgetColourReads\""))
        .toInt();
  }
  int ReadsSinceSetUp() const { return ServerReads() - reads; }
  static QStringList Names(TDataSet &list) {
    QStringList names;
    for (int row = 0; row < list.RecordCount(); ++row)
      names << list.ValueAt(row, list.FieldByName(u"ColourName").Index()).toString();
    return names;
  }
  TListCache &Cache() const { return TListCache::Of(*MainDM->ADOConnection); }

  int reads = 0;
};

TEST_F(SharedListsTest, TwoFormsReadTheListOnce) {
  TColouredWidgetFrm *first = OpenColoured();
  TColouredWidgetFrm *second = OpenColoured();
  ASSERT_TRUE(first->ColoursSP->Active());
  ASSERT_TRUE(second->ColoursSP->Active());
  EXPECT_EQ(ReadsSinceSetUp(), 1);
  EXPECT_EQ(Names(*first->ColoursSP), (QStringList{"Red", "Blue"}));
  EXPECT_EQ(Names(*second->ColoursSP), (QStringList{"Red", "Blue"}));
  // Each form keeps its own cursor and filter over the shared rows.
  first->ColoursSP->Last();
  EXPECT_EQ(second->ColoursSP->RecNo(), 1);
}

TEST_F(SharedListsTest, AnotherSessionsCommittedChangeIsReadByTheNextForm) {
  TColouredWidgetFrm *first = OpenColoured();
  QSignalSpy changed(&Cache(), &TListCache::tableChanged);
  Sql(QStringLiteral("INSERT INTO \"WidgetColour\" VALUES (3, 'Green', false)"));
  ASSERT_TRUE(changed.wait(5000)) << "no notification of the change";
  EXPECT_EQ(changed.takeFirst().at(0).toString(), QStringLiteral("WidgetColour"));
  TColouredWidgetFrm *second = OpenColoured();
  EXPECT_EQ(ReadsSinceSetUp(), 2);
  EXPECT_EQ(Names(*second->ColoursSP), (QStringList{"Red", "Blue", "Green"}));
  // A form already open keeps what it shows until it reads again.
  EXPECT_EQ(Names(*first->ColoursSP), (QStringList{"Red", "Blue"}));
  first->RefreshLookups();
  EXPECT_EQ(Names(*first->ColoursSP), (QStringList{"Red", "Blue", "Green"}));
}

TEST_F(SharedListsTest, AChangeRolledBackLeavesTheListHeld) {
  OpenColoured();
  TADOConnection other;
  other.SetConnectionString(ConnStr());
  other.Open();
  other.BeginTrans();
  other.Exec(QStringLiteral("INSERT INTO \"WidgetColour\" VALUES (4, 'Grey', false)"));
  other.RollbackTrans();
  OpenColoured();
  EXPECT_EQ(ReadsSinceSetUp(), 1);
}

TEST_F(SharedListsTest, ADropDownThatRefreshesReadsForEveryone) {
  TColouredWidgetFrm *first = OpenColoured();
  auto *combo = first->Colour.As<TLookupComboBox>();
  ASSERT_NE(combo, nullptr);
  combo->SetRefreshMode(TLookupComboBox::rmOnDropDown);
  // A change the notification has not brought yet (the table of another
  // program without the trigger): the drop-down reads it all the same.
  Sql(QStringLiteral("ALTER TABLE \"WidgetColour\" DISABLE TRIGGER \"sa_ListTable_Changed\""));
  Sql(QStringLiteral("INSERT INTO \"WidgetColour\" VALUES (5, 'Pink', false)"));
  Sql(QStringLiteral("ALTER TABLE \"WidgetColour\" ENABLE TRIGGER \"sa_ListTable_Changed\""));
  first->show();
  combo->SetReadOnly(false); // as in an edit
  combo->showPopup();
  combo->hidePopup();
  EXPECT_EQ(ReadsSinceSetUp(), 2);
  TColouredWidgetFrm *second = OpenColoured();
  EXPECT_EQ(ReadsSinceSetUp(), 2);
  EXPECT_EQ(Names(*second->ColoursSP), (QStringList{"Red", "Blue", "Pink"}));
}

} // namespace
