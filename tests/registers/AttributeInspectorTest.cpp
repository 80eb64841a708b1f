// The attribute inspector on its own, in a window of its own standing in
// for the site form: a site, a building and a room of the test's data, the
// values written inside the window's transaction.

#include "ADODataSet.h"
#include "SiteAttributes.h"
#include "DateEdit.h"
#include "Exceptions.h"
#include "LookupComboBox.h"
#include "RecordFormFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QStandardItem>
#include <QVBoxLayout>
#include <memory>

namespace {

// One definition of each type for sites, a Boolean told by its possible
// values, a lookup of a registered table; two buildings; room types with
// their own definitions and one room.
const char *const kAttributes = R"SQL(
INSERT INTO "LU_Region" ("RegionID", "RegionDesc", "InActive") VALUES
  (801, 'Inner North', false), (802, 'Inner South', false), (803, 'Retired Zone', true);
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (901, 'Harness Site');
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES
  (911, 901, 'East Wing'), (912, 901, 'West Wing');
INSERT INTO "LU_SiteField" ("SiteFieldID", "CategoryName", "FieldName", "FieldTypeID", "LookupTableName",
                            "OrderNo", "Inactive") VALUES
  (1, 'Planning', 'Year Built', 0, NULL, 1, false),
  (2, 'Planning', 'Zoning', 1, NULL, 2, false),
  (3, 'Fire', 'Sprinklered', 2, NULL, 3, false),
  (4, 'FIRE', 'Last Inspection', 3, NULL, 4, false),
  (5, NULL, 'Insurance Premium', 4, NULL, 5, false),
  (6, NULL, 'Floor Area', 5, NULL, 6, false),
  (7, NULL, 'Region', 6, 'LU_Region', 7, false),
  (8, NULL, 'Access Hours', 1, NULL, 8, false),
  (9, NULL, 'Staffed', 2, NULL, 9, false),
  (10, NULL, 'Withdrawn', 1, NULL, 10, true);
INSERT INTO "LU_SiteFieldValue" ("SiteFieldValueID", "SiteFieldID", "Value", "ValueDescription") VALUES
  (1, 8, 'BH', 'Business hours'), (2, 8, '24', 'Around the clock'),
  (3, 9, 'Y', 'Yes'), (4, 9, 'N', 'No');
INSERT INTO "LU_BuildingField" ("BuildingFieldID", "CategoryName", "FieldName", "FieldTypeID", "OrderNo") VALUES
  (21, 'Structure', 'Storeys', 0, 1);
INSERT INTO "SiteBuildingFieldDetail" ("SiteBuildingID", "BuildingFieldID", "Value") VALUES (912, 21, '7');
INSERT INTO "LU_RoomType" ("RoomTypeID", "RoomTypeDesc") VALUES (31, 'Office'), (32, 'Plant Room'), (33, 'Store');
INSERT INTO "LU_RoomTypeField" ("RoomTypeFieldID", "RoomTypeID", "CategoryName", "FieldName", "FieldTypeID",
                                "OrderNo") VALUES
  (41, 31, 'Fit-out', 'Workstations', 0, 1), (42, 32, 'Safety', 'Confined Space', 2, 1),
  (43, 32, 'Safety', 'Last Audit', 3, 2);
INSERT INTO "SiteBuildingLevel" ("SiteBuildingLevelID", "SiteBuildingID", "LevelNo") VALUES (951, 911, 'G');
INSERT INTO "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID", "SiteBuildingLevelID", "RoomNo", "RoomTypeID")
  VALUES (961, 951, 'G.01', 31);
INSERT INTO "SiteBuildingLevelRoomField" ("SiteBuildingLevelRoomID", "RoomTypeFieldID", "Value") VALUES (961, 41, '12');
-- A text no date, as data from before the values were checked may hold.
SET session_replication_role = replica;
INSERT INTO "SiteBuildingLevelRoomField" ("SiteBuildingLevelRoomID", "RoomTypeFieldID", "Value") VALUES
  (961, 43, 'not a date');
SET session_replication_role = DEFAULT;
)SQL";

// A window standing in for the host form: its own connection with a
// transaction open, as a record form's in edit, and one inspector.
class AttributeInspectorTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kAttributes));
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
    window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("AttributeTS"));
    new QVBoxLayout(window.get());
    MainDM->OpenUserConnection(connection);
    connection.BeginTrans();
  }
  void TearDown() override {
    window.reset();
    if (connection.InTransaction())
      connection.RollbackTrans();
    connection.Close();
    RecordFormTest::TearDown();
  }

  TAttributeInspector *Make(TAttributeOwner owner) {
    auto *inspector = new TAttributeInspector(std::move(owner), window.get());
    window->layout()->addWidget(inspector);
    inspector->SetConnection(&connection);
    return inspector;
  }
  // The value a record holds, as the window's transaction sees it.
  QString Stored(const char *table, const char *recordKey, int record, const char *definitionKey, int definition) {
    const PgResult r = connection.Exec(
        QStringLiteral("SELECT coalesce(\"Value\", '<null>') FROM \"%1\" WHERE \"%2\" = $1 AND \"%3\" = $2")
            .arg(QLatin1String(table), QLatin1String(recordKey), QLatin1String(definitionKey)),
        {SqlParam::Text(QByteArray::number(record)), SqlParam::Text(QByteArray::number(definition))});
    return r.Rows() == 0 ? QStringLiteral("<none>") : QString::fromUtf8(r.Value(0, 0));
  }
  QString SiteValue(int definition) { return Stored("SiteFieldDetail", "SiteID", 901, "SiteFieldID", definition); }

  // Opens the value cell's editor, as a click on it does; null when the
  // row takes no editor.
  static QWidget *OpenEditor(TAttributeInspector &inspector, int definition) {
    QStandardItem *item = inspector.AttributeItem(definition);
    if (!item)
      return nullptr;
    // Editors closed before are gone first: the new one takes their name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    inspector.setCurrentIndex(item->index());
    inspector.edit(item->index());
    return inspector.findChild<QWidget *>(inspector.Owner().EditNamePrefix + QString::number(definition));
  }
  // What a user enters in the editor: typed text, a date picked, a row of a
  // list chosen. False when no editor opened.
  static bool Enter(TAttributeInspector &inspector, int definition, const QString &input) {
    QWidget *editor = OpenEditor(inspector, definition);
    if (auto *lookup = qobject_cast<TLookupComboBox *>(editor)) {
      const int row = lookup->findText(input);
      lookup->setCurrentIndex(row);
      Q_EMIT lookup->activated(row);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
      const int row = combo->findText(input);
      combo->setCurrentIndex(row);
      Q_EMIT combo->activated(row);
    } else if (auto *date = qobject_cast<TDateEdit *>(editor)) {
      date->SetDate(QDate::fromString(input, Qt::ISODate));
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
      line->setText(input);
    } else {
      return false;
    }
    inspector.Flush();
    return true;
  }

  std::unique_ptr<QWidget> window;
  TsaADOConnection connection;
};

// --- each type, entered and stored ---------------------------------------------------

struct TypeCase {
  const char *name;
  int definition;
  const char *input;  // typed, picked (ISO date) or chosen (shown text)
  const char *stored;
  const char *shown;
};

class AttributeTypes : public AttributeInspectorTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(AttributeTypes, StoresTheTextOfTheTypeOnlyWhileEditing) {
  const TypeCase &c = GetParam();
  TAttributeInspector *inspector = Make(SiteAttributes());
  inspector->Load(901);

  // Browse: the row takes no editor and nothing is stored.
  EXPECT_FALSE(Enter(*inspector, c.definition, QString::fromUtf8(c.input)));
  EXPECT_FALSE(inspector->StoreValue(c.definition, QString::fromUtf8(c.stored)));
  EXPECT_EQ(SiteValue(c.definition), QStringLiteral("<none>"));
  EXPECT_EQ(inspector->DisplayText(c.definition), QString());

  inspector->SetReadOnly(false);
  ASSERT_TRUE(Enter(*inspector, c.definition, QString::fromUtf8(c.input)));
  EXPECT_EQ(SiteValue(c.definition), QString::fromUtf8(c.stored));
  EXPECT_EQ(inspector->StoredText(c.definition), QString::fromUtf8(c.stored));
  EXPECT_EQ(inspector->DisplayText(c.definition), QString::fromUtf8(c.shown));
  EXPECT_EQ(messages.Texts(), QStringList());

  // Read again, the record shows what it holds.
  inspector->Load(901);
  EXPECT_EQ(inspector->DisplayText(c.definition), QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Site, AttributeTypes,
    ::testing::Values(TypeCase{"Integer", 1, "1968", "1968", "1968"},
                      TypeCase{"String", 2, "Zone B «mixed»", "Zone B «mixed»", "Zone B «mixed»"},
                      TypeCase{"Datetime", 4, "2024-07-05", "2024-07-05", "2024-07-05"},
                      TypeCase{"Currency", 5, "18500.50", "$18500.50", "$18500.50"},
                      TypeCase{"Float", 6, "2,450.5", "2,450.5", "2,450.5"},
                      TypeCase{"LookupOfARegisteredTable", 7, "Inner South", "802", "Inner South"},
                      TypeCase{"PossibleValuesOfAString", 8, "Around the clock", "24", "Around the clock"},
                      TypeCase{"PossibleValuesOfABoolean", 9, "No", "N", "No"}),
    [](const ::testing::TestParamInfo<TypeCase> &info) { return std::string(info.param.name); });

// A Boolean without possible values is a check box: ticking stores at once,
// in browse the tick is refused.
TEST_F(AttributeInspectorTest, BooleanIsTickedAndStoresTrueOrFalse) {
  TAttributeInspector *inspector = Make(SiteAttributes());
  inspector->Load(901);
  QStandardItem *sprinklered = inspector->AttributeItem(3);
  ASSERT_NE(sprinklered, nullptr);
  EXPECT_FALSE(sprinklered->flags() & Qt::ItemIsUserCheckable);
  sprinklered->setCheckState(Qt::Checked);
  EXPECT_EQ(sprinklered->checkState(), Qt::Unchecked);
  EXPECT_EQ(SiteValue(3), QStringLiteral("<none>"));

  inspector->SetReadOnly(false);
  EXPECT_TRUE(sprinklered->flags() & Qt::ItemIsUserCheckable);
  sprinklered->setCheckState(Qt::Checked);
  EXPECT_EQ(SiteValue(3), QStringLiteral("True"));
  sprinklered->setCheckState(Qt::Unchecked);
  EXPECT_EQ(SiteValue(3), QStringLiteral("False"));
  // With possible values the Boolean is a list, not a check box.
  EXPECT_FALSE(inspector->AttributeItem(9)->flags() & Qt::ItemIsUserCheckable);
}

// --- the rows ------------------------------------------------------------------------

TEST_F(AttributeInspectorTest, RowsSitUnderCategoriesKnownWithoutRegardToCase) {
  TAttributeInspector *inspector = Make(SiteAttributes());
  inspector->Load(901);
  QStandardItem *fire = inspector->CategoryItem(QStringLiteral("fire"));
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->text(), QStringLiteral("Fire")) << "captioned as the first one seen";
  ASSERT_EQ(fire->rowCount(), 2);
  EXPECT_EQ(fire->child(0, 0)->text(), QStringLiteral("Sprinklered"));
  EXPECT_EQ(fire->child(1, 0)->text(), QStringLiteral("Last Inspection"));
  EXPECT_FALSE(fire->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(inspector->CategoryItem(QStringLiteral("Planning"))->rowCount(), 2);
  // Two categories, eight rows: the withdrawn definition is not offered.
  EXPECT_EQ(inspector->RowCount(), 2 + 9);
  EXPECT_EQ(inspector->AttributeItem(10), nullptr);
  EXPECT_TRUE(inspector->isVisibleTo(window.get()));
}

TEST_F(AttributeInspectorTest, WithoutDefinitionsTheInspectorIsHidden) {
  Sql(QStringLiteral("DELETE FROM \"LU_SiteField\""));
  TAttributeInspector *inspector = Make(SiteAttributes());
  inspector->Load(901);
  EXPECT_EQ(inspector->RowCount(), 0);
  EXPECT_FALSE(inspector->isVisibleTo(window.get()));
}

// Rebuilding frees the lookup lists of the rows before: one list per
// lookup row, named after its definition, however often it is built.
TEST_F(AttributeInspectorTest, RebuildingReplacesTheLookupLists) {
  TAttributeInspector *inspector = Make(SiteAttributes());
  inspector->Load(901);
  inspector->Rebuild();
  const auto lists = inspector->findChildren<TADOStoredProc *>(QStringLiteral("SiteFieldLookupProc7"));
  ASSERT_EQ(lists.size(), 1);
  EXPECT_EQ(lists.first()->ProcedureName(), QStringLiteral("LU_Region_All"));
  EXPECT_EQ(lists.first()->Connection(), MainDM->ADOConnection);
}

// --- refusals ------------------------------------------------------------------------

TEST_F(AttributeInspectorTest, AnUnregisteredLookupTableIsRefusedByName) {
  Sql(QStringLiteral("UPDATE \"LU_SiteField\" SET \"LookupTableName\" = 'sa_User' WHERE \"SiteFieldID\" = 7"));
  TAttributeInspector *inspector = Make(SiteAttributes());
  try {
    inspector->Load(901);
    ADD_FAILURE() << "an unregistered table was looked up";
  } catch (const Exception &error) {
    EXPECT_TRUE(error.Message().contains(QStringLiteral("The lookup table \"sa_User\" is not registered.")))
        << error.Message().toStdString();
  }
  EXPECT_EQ(inspector->LookupList(7), nullptr);
  // The failed rebuild leaves the inspector able to build again.
  Sql(QStringLiteral("UPDATE \"LU_SiteField\" SET \"LookupTableName\" = 'LU_Region' WHERE \"SiteFieldID\" = 7"));
  inspector->Rebuild();
  EXPECT_NE(inspector->LookupList(7), nullptr);
}

// A registered table whose list procedure is no read-only list is refused
// as well: the registry's names are never called blindly.
TEST_F(AttributeInspectorTest, ARegisteredTableWhoseProcedureIsNoListIsRefused) {
  Sql(QStringLiteral("INSERT INTO \"sa_Lookup\" (\"LookupID\", \"DisplayName\") VALUES (901, 'Users')"));
  Sql(QStringLiteral("INSERT INTO \"sa_LookupLevel\" (\"LookupLevelID\", \"LookupID\", \"ActualTableName\", "
                     "\"PrimaryIDFieldName\", \"DescriptionFieldName\", \"ListActive_ProcedureName\") "
                     "VALUES (901, 901, 'sa_User', 'UserID', 'UserName', 'sa_User_ResetPassword_UserID')"));
  Sql(QStringLiteral("UPDATE \"LU_SiteField\" SET \"LookupTableName\" = 'sa_User' WHERE \"SiteFieldID\" = 7"));
  TAttributeInspector *inspector = Make(SiteAttributes());
  EXPECT_THROW(inspector->Load(901), Exception);
  EXPECT_EQ(inspector->LookupList(7), nullptr);
}

// A value of the wrong type is refused by the server: its message in an
// error box, the row keeps what it had, nothing is half stored.
TEST_F(AttributeInspectorTest, AValueOfTheWrongTypeIsRefusedAndTheRowKeepsItsValue) {
  TAttributeInspector *inspector = Make(SiteAttributes());
  inspector->Load(901);
  inspector->SetReadOnly(false);
  ASSERT_TRUE(inspector->StoreValue(1, QStringLiteral("1968")));
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("\"19x8\" is not a whole number: Year Built can not take it."));
  EXPECT_FALSE(inspector->StoreValue(1, QStringLiteral("19x8")));
  EXPECT_EQ(SiteValue(1), QStringLiteral("1968"));
  EXPECT_EQ(inspector->DisplayText(1), QStringLiteral("1968"));
  EXPECT_EQ(inspector->Values()->State(), TDataSetState::dsBrowse);
  // The transaction goes on: the next value is stored.
  EXPECT_TRUE(inspector->StoreValue(2, QStringLiteral("Civic")));
  EXPECT_EQ(SiteValue(2), QStringLiteral("Civic"));
}

// --- the host's transaction ----------------------------------------------------------

TEST_F(AttributeInspectorTest, ValuesGoWithTheHostsTransaction) {
  TAttributeInspector *inspector = Make(SiteAttributes());
  inspector->Load(901);
  inspector->SetReadOnly(false);
  ASSERT_TRUE(Enter(*inspector, 2, QStringLiteral("Civic")));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SiteFieldDetail\" WHERE \"SiteID\" = 901")),
            QStringLiteral("0"))
      << "not visible to others before the host commits";
  connection.RollbackTrans();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SiteFieldDetail\" WHERE \"SiteID\" = 901")),
            QStringLiteral("0"));
  connection.BeginTrans();
  inspector->Load(901);
  EXPECT_EQ(inspector->DisplayText(2), QString());
  ASSERT_TRUE(Enter(*inspector, 2, QStringLiteral("Civic")));
  connection.CommitTrans();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Value\" FROM \"SiteFieldDetail\" WHERE \"SiteID\" = 901")),
            QStringLiteral("Civic"));
}

// What is typed for one building is stored for that building when the
// inspector moves to the next, never for the next one.
TEST_F(AttributeInspectorTest, APendingValueIsStoredForTheBuildingItWasTypedFor) {
  TAttributeInspector *inspector = Make(BuildingAttributes());
  inspector->Load(911);
  inspector->SetReadOnly(false);
  auto *storeys = qobject_cast<QLineEdit *>(OpenEditor(*inspector, 21));
  ASSERT_NE(storeys, nullptr);
  storeys->setText(QStringLiteral("4"));
  inspector->Load(912);
  EXPECT_EQ(Stored("SiteBuildingFieldDetail", "SiteBuildingID", 911, "BuildingFieldID", 21), QStringLiteral("4"));
  EXPECT_EQ(Stored("SiteBuildingFieldDetail", "SiteBuildingID", 912, "BuildingFieldID", 21), QStringLiteral("7"));
  EXPECT_EQ(inspector->DisplayText(21), QStringLiteral("7"));
}

// --- rooms ---------------------------------------------------------------------------

TEST_F(AttributeInspectorTest, ARoomShowsTheDefinitionsOfItsType) {
  TAttributeInspector *inspector = Make(RoomAttributes());
  inspector->Load(961, 31);
  EXPECT_EQ(inspector->DisplayText(41), QStringLiteral("12"));
  EXPECT_EQ(inspector->RowCount(), 2);

  // Another type: its rows replace the old ones; the old type's value
  // stays stored but is not shown. A stored text that is no date shows
  // as it is, and its editor opens empty.
  inspector->Load(961, 32);
  EXPECT_EQ(inspector->AttributeItem(41), nullptr);
  EXPECT_EQ(inspector->DisplayText(43), QStringLiteral("not a date"));
  inspector->SetReadOnly(false);
  auto *audit = qobject_cast<TDateEdit *>(OpenEditor(*inspector, 43));
  ASSERT_NE(audit, nullptr);
  EXPECT_TRUE(audit->IsEmpty());
  audit->SetDate(QDate(2024, 7, 5));
  inspector->Flush();
  EXPECT_EQ(Stored("SiteBuildingLevelRoomField", "SiteBuildingLevelRoomID", 961, "RoomTypeFieldID", 43),
            QStringLiteral("2024-07-05"));
  EXPECT_EQ(Stored("SiteBuildingLevelRoomField", "SiteBuildingLevelRoomID", 961, "RoomTypeFieldID", 41),
            QStringLiteral("12"));

  // A type without definitions leaves nothing to show.
  inspector->Load(961, 33);
  EXPECT_EQ(inspector->RowCount(), 0);
  EXPECT_FALSE(inspector->isVisibleTo(window.get()));
}

// --- dates as stored -----------------------------------------------------------------

struct DateCase {
  const char *name;
  const char *stored;
  QDate read;
};

class StoredDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(StoredDates, AreReadLeniently) {
  EXPECT_EQ(ReadAttributeDate(QString::fromUtf8(GetParam().stored)), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Attribute, StoredDates,
    ::testing::Values(DateCase{"Iso", "2024-07-05", QDate(2024, 7, 5)},
                      DateCase{"IsoWithTime", "2024-07-05 13:45:00", QDate(2024, 7, 5)},
                      DateCase{"IsoWithT", "2024-07-05T13:45", QDate(2024, 7, 5)},
                      DateCase{"Padded", "  2024-07-05 ", QDate(2024, 7, 5)},
                      DateCase{"NoDate", "fifth of July", QDate()},
                      DateCase{"NoSuchDay", "2024-02-30", QDate()},
                      DateCase{"Empty", "", QDate()}),
    [](const ::testing::TestParamInfo<DateCase> &info) { return std::string(info.param.name); });

TEST(StoredDate, IsIsoWithZeroPaddedMonthAndDay) {
  EXPECT_EQ(StoredAttributeDate(QDate(2024, 7, 5)), QStringLiteral("2024-07-05"));
  EXPECT_EQ(StoredAttributeDate(QDate()), QString());
}

} // namespace
