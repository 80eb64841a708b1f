// The attribute-definition page a type form declares: definitions with
// their defaults, each with possible values or, for a lookup attribute, a
// lookup table instead, saved with the type.

#include "AttributeDefinitions.h"
#include "ChildList.h"
#include "LookupComboBox.h"
#include "MaintenanceFrmFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

namespace {

// The parameter of each function has the same name as the column it filters on. In an SQL function
// the column wins such a clash, so the parameter is written with the function's name in front;
// without it the WHERE would compare the column with itself and let the rows of other owners
// through. Neither primary key has a default, so an insert has to bring its own key. Deleting a
// widget takes its definitions along, and deleting a definition takes its values.
const char *const kDefinitions = R"SQL(
CREATE TABLE "WidgetField" (
  "WidgetFieldID" integer PRIMARY KEY,
  "WidgetID" bigint NOT NULL REFERENCES "Widget" ON DELETE CASCADE,
  "CategoryName" varchar(255),
  "FieldName" varchar(255),
  "FieldTypeID" smallint NOT NULL DEFAULT 1,
  "LookupTableName" varchar(255),
  "OrderNo" integer,
  "Inactive" boolean NOT NULL DEFAULT false
);
CREATE TABLE "WidgetFieldValue" (
  "WidgetFieldValueID" integer PRIMARY KEY,
  "WidgetFieldID" integer NOT NULL REFERENCES "WidgetField" ON DELETE CASCADE,
  "Value" varchar(255),
  "ValueDescription" varchar(255)
);
CREATE FUNCTION "WidgetField_ByWidgetID"("WidgetID" bigint) RETURNS SETOF "WidgetField" LANGUAGE sql STABLE AS $$
  SELECT * FROM "WidgetField" f WHERE f."WidgetID" = "WidgetField_ByWidgetID"."WidgetID"
  ORDER BY f."OrderNo", f."WidgetFieldID"
$$;
CREATE FUNCTION "WidgetFieldValue_ByWidgetFieldID"("WidgetFieldID" integer) RETURNS SETOF "WidgetFieldValue"
LANGUAGE sql STABLE AS $$
  SELECT * FROM "WidgetFieldValue" v WHERE v."WidgetFieldID" = "WidgetFieldValue_ByWidgetFieldID"."WidgetFieldID"
  ORDER BY v."WidgetFieldValueID"
$$;
)SQL";

// A widget form whose widgets carry attributes, declared as a type form
// declares them.
class TWidgetTypeFrm : public TProjectTemplateMaintenanceFrm {
public:
  // The datasets are declared before the objects that receive them: ValuesSP is given FieldsSP as
  // its master, and the options of Definitions take all three pointers, so declaring one later
  // would hand over a null. AddPage comes before FormCreate, so the page is already there when the
  // form is set up.
  TWidgetTypeFrm() {
    setObjectName(QStringLiteral("TWidgetTypeFrm"));
    FormCaption = QStringLiteral("Widget Details");
    WindowCaption = QStringLiteral("Widget");
    FormPrimaryField = QStringLiteral("WidgetID");
    TableName = QStringLiteral("Widget");
    DeclareMainDataSet(QStringLiteral("Widget_Details_ByWidgetID"));
    FieldsSP = DeclareRecordDataSet(QStringLiteral("WidgetField_ByWidgetID"));
    ValuesSP = DeclareDetailDataSet(QStringLiteral("WidgetFieldValue_ByWidgetFieldID"), FieldsSP,
                                    QStringLiteral("WidgetFieldID"));
    LookupTablesSP = DeclareLookup("LookupTablesSP", "sa_Lookup_List");
    Definitions = new TAttributeDefinitions(this, {.Definitions = {.List = FieldsSP,
                                                                   .TableName = QStringLiteral("WidgetField"),
                                                                   .KeyField = QStringLiteral("WidgetFieldID"),
                                                                   .Noun = QStringLiteral("WidgetField")},
                                                   .Values = {.List = ValuesSP,
                                                              .TableName = QStringLiteral("WidgetFieldValue"),
                                                              .KeyField = QStringLiteral("WidgetFieldValueID"),
                                                              .Noun = QStringLiteral("WidgetFieldValue")},
                                                   .OwnerKey = QStringLiteral("WidgetID"),
                                                   .LookupTables = LookupTablesSP,
                                                   .PanelName = QStringLiteral("DefinitionPnl")});
    Definitions->AddPage();
    FormCreate();
  }
  TADOStoredProc *FieldsSP = nullptr;
  TADOStoredProc *ValuesSP = nullptr;
  TADOStoredProc *LookupTablesSP = nullptr;
  TAttributeDefinitions *Definitions = nullptr;
};

class AttributeDefinitionsTest : public MaintenanceFrmTest {
public:
  // The base class goes first because WidgetField refers to the Widget table, which must exist by
  // then. AttributeTypeRuleTest inherits this function, so it runs again for that suite; the plain
  // CREATE statements would fail there if the tables from an earlier run were still present.
  static void SetUpTestSuite() {
    MaintenanceFrmTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QString::fromUtf8(kDefinitions));
  }

protected:
  void SetUp() override {
    MaintenanceFrmTest::SetUp();
    // The rows are checked against their tables' rules, kept by table.
    Sql(QStringLiteral("INSERT INTO \"sa_DataTable\" (\"DataTableID\", \"TableName\", \"DisplayName\") "
                       "VALUES (2, 'WidgetField', 'Widget Field'), (3, 'WidgetFieldValue', 'Widget Field Value')"));
  }
  // Sets the key before the state, so the form enters browse on the given widget. A test that
  // wants to change something has to call Edit first.
  TWidgetTypeFrm *OpenOn(qint64 widget) {
    auto *form = Keep(new TWidgetTypeFrm);
    form->SetPrimaryID(widget);
    form->SetFormState(fsBrowse);
    return form;
  }
  QString Stored(const QString &sql) const { return Scalar(sql); }
  // Joins the messages shown so far with a bar, so that a failed expectation prints what the form
  // complained about.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// Starts from one stored definition, adds a second with one possible value through the page's own
// actions, saves once and reads both tables back. The stored row has key 1 and OrderNo 1, which
// the expected caption and order number below depend on.
TEST_F(AttributeDefinitionsTest, ADefinitionAndItsPossibleValuesAreAddedWithTheirDefaultsAndSavedWithTheType) {
  const qint64 widget = AddWidget(QStringLiteral("Crate"));
  Sql(QStringLiteral("INSERT INTO \"WidgetField\" VALUES (1, $1::bigint, 'Size', 'Width', 0, NULL, 1, false)"),
      {Text(QString::number(widget))});
  TWidgetTypeFrm *form = OpenOn(widget);
  TAttributeDefinitions *d = form->Definitions;
  // The number in the caption is the count of definitions: one row was inserted above.
  EXPECT_EQ(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(d->Page)),
            QStringLiteral("Attributes (1)"));
  EXPECT_EQ(d->Page->objectName(), QStringLiteral("AttributesTS"));
  EXPECT_EQ(d->Panel->objectName(), QStringLiteral("DefinitionPnl"));
  EXPECT_EQ(d->Attributes->NewAction->objectName(), QStringLiteral("NewWidgetFieldAction"));
  EXPECT_EQ(d->TypeCmb->count(), 7) << "the seven attribute types";
  EXPECT_FALSE(d->Attributes->NewAction->isEnabled()) << "browse";

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  d->Attributes->NewAction->trigger();
  TDataSet &row = *form->FieldsSP;
  ASSERT_EQ(row.State(), TDataSetState::dsInsert);
  EXPECT_EQ(row.FieldByName(u"FieldTypeID").AsInteger(), 1) << "a String until chosen";
  EXPECT_FALSE(row.FieldByName(u"Inactive").AsBoolean());
  // The stored definition has OrderNo 1, so the new one gets 1 + 1 = 2.
  EXPECT_EQ(row.FieldByName(u"OrderNo").AsInteger(), 2) << "after the definitions there are";
  EXPECT_EQ(row.FieldByName(u"WidgetID").Value().toLongLong(), widget);
  row.FieldByName(u"FieldName").SetValue(QStringLiteral("Colour"));
  // The definition is still an unposted insert here. A value row needs the WidgetFieldID of its
  // definition, so starting one has to post the definition first.
  d->PossibleValues->NewAction->trigger();
  ASSERT_EQ(form->ValuesSP->State(), TDataSetState::dsInsert) << "the definition was posted first";
  form->ValuesSP->FieldByName(u"Value").SetValue(QStringLiteral("R"));
  form->ValuesSP->FieldByName(u"ValueDescription").SetValue(QStringLiteral("Red"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // The left join keeps Width, which has no values and so shows as '-'. Colour:R appears only if
  // the value row was stored under the key of the new definition, and its place after Width comes
  // from OrderNo 2.
  EXPECT_EQ(Stored(QStringLiteral("SELECT string_agg(f.\"FieldName\" || ':' || coalesce(v.\"Value\", '-'), ',' "
                                  "ORDER BY f.\"OrderNo\") FROM \"WidgetField\" f LEFT JOIN \"WidgetFieldValue\" v "
                                  "USING (\"WidgetFieldID\")")),
            QStringLiteral("Width:-,Colour:R"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// While editing, a lookup attribute chooses its table and takes no possible
// values; any other takes possible values and no table.
struct TypeCase {
  // Becomes the last part of the test name, so it must be unique and made of letters, digits or
  // underscores.
  const char *label;
  int type;
  // Whether the table box is enabled while editing. In the cases below it is the opposite of
  // values, and the second half of the test relies on that when it negates both after switching
  // the type.
  bool lookupTable;
  bool values;
};

// Uses WithParamInterface instead of TestWithParam because AttributeDefinitionsTest already
// derives from ::testing::Test, and a second copy of that base would be ambiguous.
class AttributeTypeRuleTest : public AttributeDefinitionsTest, public ::testing::WithParamInterface<TypeCase> {};

// Walks one attribute through browse, edit, a change of type and cancel. Browse and cancel must
// leave the controls off whatever the type; in between they follow the type.
TEST_P(AttributeTypeRuleTest, ALookupAttributeTakesATableInsteadOfPossibleValues) {
  const TypeCase &c = GetParam();
  const qint64 widget = AddWidget(QStringLiteral("Crate"));
  Sql(QStringLiteral("INSERT INTO \"WidgetField\" VALUES (1, $1::bigint, NULL, 'Trade', $2::smallint, NULL, 1, false)"),
      {Text(QString::number(widget)), Text(QString::number(c.type))});
  TWidgetTypeFrm *form = OpenOn(widget);
  TAttributeDefinitions *d = form->Definitions;
  EXPECT_EQ(d->IsLookup(), c.type == kLookupValueAttribute);
  EXPECT_FALSE(d->PossibleValues->NewAction->isEnabled()) << "browse";
  EXPECT_EQ(d->ValuesGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
  Edit(*form);
  EXPECT_EQ(d->LookupTableCmb->isEnabled(), c.lookupTable);
  EXPECT_EQ(d->PossibleValues->NewAction->isEnabled(), c.values);
  EXPECT_EQ(d->PossibleValues->DeleteAction->isEnabled(), c.values);
  EXPECT_EQ(d->ValuesGrid->isEnabled(), c.values);
  // Being enabled is not enough for the grid: its edit triggers must be switched as well, and in
  // browse they were checked to be off.
  EXPECT_EQ(d->ValuesGrid->editTriggers() != QAbstractItemView::NoEditTriggers, c.values);

  // Choosing the other kind turns the page over at once.
  form->FieldsSP->Edit();
  // String (1) and Integer (0) become a lookup, and a lookup becomes a String. The row is not
  // posted before the checks, so the page has to react to the field change itself.
  form->FieldsSP->FieldByName(u"FieldTypeID").SetValue(c.type == kLookupValueAttribute ? 1 : kLookupValueAttribute);
  EXPECT_EQ(d->LookupTableCmb->isEnabled(), !c.lookupTable);
  EXPECT_EQ(d->PossibleValues->NewAction->isEnabled(), !c.values);
  // Cancelling returns to browse, where both controls are off, although the type as last chosen or
  // as stored would allow one of them.
  Cancel(*form);
  EXPECT_FALSE(d->LookupTableCmb->isEnabled());
  EXPECT_FALSE(d->PossibleValues->NewAction->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Types, AttributeTypeRuleTest,
                         ::testing::Values(TypeCase{"String", 1, false, true}, TypeCase{"Integer", 0, false, true},
                                           TypeCase{"LookupValue", kLookupValueAttribute, true, false}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
