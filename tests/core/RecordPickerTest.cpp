// A declared picker over a list of the tests' own: the server's search as
// the user types and the rows read narrowed by another box, the caller's
// filter and current record, what OK, Enter and Cancel hand back, the boxes
// over their columns, and a field's picker that fills the field and its
// companion in edit state only.

#include "MaintenanceFrmFixture.h"
#include "ModalDriver.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "ProcCall.h"
#include "FormBuilder.h"
#include "RecordPicker.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace FormBuilder;

namespace {

using ::PrintTo;

const char *const kPickList = R"SQL(
CREATE OR REPLACE FUNCTION "Widget_Category_Pick"("Search" varchar, "AfterID" integer)
RETURNS TABLE ("CategoryID" integer, "CategoryName" varchar, "Code" varchar, "InActive" boolean)
LANGUAGE sql STABLE AS $$
  SELECT c."CategoryID", c."CategoryName", c."Code", c."InActive"
  FROM (VALUES (1, 'Red'::varchar, 'R'::varchar, false), (2, 'Blue', 'B', false),
               (3, 'Dark Red', 'DR', true), (4, 'Blue-green', 'BG', false))
       AS c("CategoryID", "CategoryName", "Code", "InActive")
  WHERE (coalesce("Widget_Category_Pick"."Search", '') = ''
         OR c."CategoryName" ILIKE '%' || "Widget_Category_Pick"."Search" || '%')
    AND c."CategoryID" > coalesce("Widget_Category_Pick"."AfterID", 0)
  ORDER BY c."CategoryID"
$$;
)SQL";

const QString kPicker = QStringLiteral("TWidgetCategoryPickDlg");

TPickerDecl CategoryPicker() {
  return {.ClassName = kPicker,
          .ObjectName = QStringLiteral("WidgetCategoryPickDlg"),
          .Title = QStringLiteral("Please select a category..."),
          .Procedure = QStringLiteral("Widget_Category_Pick"),
          .ListName = QStringLiteral("CategorySP"),
          .GridName = QStringLiteral("CategoryGrid"),
          .KeyField = QStringLiteral("CategoryID"),
          .Returns = {QStringLiteral("CategoryName"), QStringLiteral("Code")},
          .Columns = {{QStringLiteral("CategoryName"), 150, QStringLiteral("Category")},
                      {QStringLiteral("Code"), 60, QStringLiteral("Code")}},
          .Search = {{.Field = QStringLiteral("CategoryName"),
                      .Name = QStringLiteral("NameSearchEdit"),
                      .Input = QStringLiteral("Search")},
                     {.Field = QStringLiteral("Code"), .Name = QStringLiteral("CodeSearchEdit"), .Stretches = true}},
          .BoxMargin = 2,
          .HideOnSearchWhere = QStringLiteral("InActive"),
          .NothingChosen = QStringLiteral("Please choose a category")};
}

class RecordPickerTest : public MaintenanceFrmTest {
public:
  static void SetUpTestSuite() {
    MaintenanceFrmTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QString::fromUtf8(kPickList));
  }

protected:
  void SetUp() override {
    MaintenanceFrmTest::SetUp();
    RegisterPicker(CategoryPicker());
  }
  void TearDown() override {
    UnregisterFormClass(kPicker);
    MaintenanceFrmTest::TearDown();
  }
  // The keys the picker offers, in order.
  static QList<int> Shown(TPickerDlg &dlg) {
    QList<int> keys;
    TDataSet &list = *dlg.List();
    for (int row = 0; row < list.RecordCount(); ++row)
      keys << list.ValueAt(row, list.FieldByName(u"CategoryID").Index()).toInt();
    return keys;
  }
};

struct SearchCase {
  const char *label;
  const char *name; // typed in the box the server searches
  const char *code; // typed in the box that narrows the rows read
  QVariant afterId; // the caller's filter; null: none
  QList<int> shown;
};

const SearchCase kSearchCases[] = {
    {"NothingTypedOffersEveryRowInactiveOnesToo", "", "", QVariant(), {1, 2, 3, 4}},
    {"TheServerSearchesTheNameAndInactiveOnesGo", "red", "", QVariant(), {1}},
    {"TheCodeNarrowsTheRowsReadInAnyCase", "", "b", QVariant(), {2, 4}},
    {"BothBoxesTogether", "blue", "g", QVariant(), {4}},
    {"TheCallersFilterGoesToTheServer", "", "", QVariant(1), {2, 3, 4}},
    {"TheFilterStaysWhileTheUserSearches", "blue", "", QVariant(2), {4}},
    {"NothingMatches", "violet", "", QVariant(), {}},
};

class RecordPickerSearchTest : public RecordPickerTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(RecordPickerSearchTest, OffersWhatTheBoxesAndTheFilterLeave) {
  const SearchCase &c = GetParam();
  TPickerDlg dlg(CategoryPicker());
  if (!c.afterId.isNull())
    dlg.SetPickFilter({{QStringLiteral("AfterID"), c.afterId}});
  dlg.show();
  QTest::keyClicks(dlg.SearchBox(QStringLiteral("CategoryName")), QString::fromUtf8(c.name));
  QTest::keyClicks(dlg.SearchBox(QStringLiteral("Code")), QString::fromUtf8(c.code));
  EXPECT_EQ(Shown(dlg), c.shown);
  EXPECT_EQ(dlg.List()->Parameters().ParamByName(u"Search").Value().toString(), QString::fromUtf8(c.name))
      << "the name is searched by the server";
  EXPECT_EQ(messages.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordPickerSearchTest, ::testing::ValuesIn(kSearchCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(RecordPickerTest, PickRecordOpensThePickerByNameOnTheCallersRecordAndHandsBackTheChosenOne) {
  QVariant startedOn;
  QList<int> offered;
  std::optional<TPickedRecord> picked;
  {
    auto answer = OnNextModal<TPickerDlg>([&](TPickerDlg &d) {
      startedOn = d.CurrentKey();
      offered = Shown(d);
      d.List()->Locate(QStringLiteral("CategoryID"), 4);
      d.TemplateOkBtn->click();
    });
    picked = PickRecord(nullptr, kPicker, {{QStringLiteral("AfterID"), 1}}, {{QStringLiteral("categoryid"), 3}});
  }
  EXPECT_EQ(startedOn, QVariant(3));
  EXPECT_EQ(offered, (QList<int>{2, 3, 4}));
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(picked->Key.toInt(), 4);
  EXPECT_EQ(picked->Value(QStringLiteral("code")).toString(), QStringLiteral("BG"));
  EXPECT_EQ(picked->Value(QStringLiteral("CategoryName")).toString(), QStringLiteral("Blue-green"));
  EXPECT_TRUE(picked->Value(QStringLiteral("InActive")).isNull()) << "only the declared fields come back";
}

TEST_F(RecordPickerTest, APickerOfSeveralHandsBackTheSelectedRowsInListOrder) {
  const QString several = QStringLiteral("TWidgetCategoriesPickDlg");
  TPickerDecl decl = CategoryPicker();
  decl.ClassName = several;
  decl.PicksSeveral = true;
  decl.Search.clear();
  decl.NothingChosen = QStringLiteral("Please select at least one category");
  RegisterPicker(decl);
  const auto forget = qScopeGuard([&] { UnregisterFormClass(several); });
  const auto keys = [](const std::vector<TPickedRecord> &picked) {
    QList<int> chosen;
    for (const TPickedRecord &record : picked)
      chosen << record.Key.toInt();
    return chosen;
  };
  enum class How { TwoRows, SelectAll, Cancel };
  struct {
    const char *Name;
    How Choice;
    QList<int> Picked;
  } const cases[] = {{"two rows, the later first", How::TwoRows, {2, 4}},
                     {"select all", How::SelectAll, {2, 3, 4}},
                     {"cancel", How::Cancel, {}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    bool noneAtFirst = false;
    std::vector<TPickedRecord> picked;
    {
      auto answer = OnNextModal<TPickerDlg>([&](TPickerDlg &d) {
        noneAtFirst = d.Grid()->selectionModel()->selectedRows().isEmpty();
        // OK with nothing selected says so and waits.
        messages.Expect(QStringLiteral("Please select at least one category"));
        d.TemplateOkBtn->click();
        ASSERT_TRUE(d.isVisible());
        ASSERT_NE(d.SelectAllBtn, nullptr);
        switch (c.Choice) {
        case How::TwoRows:
          d.Grid()->selectionModel()->select(d.Grid()->model()->index(2, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
          d.Grid()->selectionModel()->select(d.Grid()->model()->index(0, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
          d.TemplateOkBtn->click();
          break;
        case How::SelectAll:
          d.SelectAllBtn->click();
          d.TemplateOkBtn->click();
          break;
        case How::Cancel:
          d.SelectAllBtn->click();
          d.TemplateCancelBtn->click();
          break;
        }
      });
      picked = PickRecords(nullptr, several, {{QStringLiteral("AfterID"), 1}});
    }
    EXPECT_TRUE(noneAtFirst);
    EXPECT_EQ(keys(picked), c.Picked);
    if (!picked.empty())
      EXPECT_EQ(picked.front().Value(QStringLiteral("Code")).toString(), QStringLiteral("B"));
  }
  // A picker of one hands back its one record through the same call.
  {
    auto answer = OnNextModal<TPickerDlg>([](TPickerDlg &d) {
      EXPECT_EQ(d.SelectAllBtn, nullptr);
      d.List()->Locate(QStringLiteral("CategoryID"), 3);
      d.TemplateOkBtn->click();
    });
    EXPECT_EQ(keys(PickRecords(nullptr, kPicker)), QList<int>{3});
  }
  EXPECT_TRUE(PickRecords(nullptr, QStringLiteral("TNoSuchPickerDlg")).empty());

  // Over the caller's own rows: offered as they are, left as they were.
  std::unique_ptr<TADOStoredProc> rows(
      NewStoredProc(nullptr, "RowsSP", "Widget_Category_Pick", MainDM->ADOConnection));
  OpenWith(*rows, {{"AfterID", 2}});
  TPickerDlg over(decl, *rows);
  EXPECT_EQ(over.List(), nullptr);
  EXPECT_EQ(over.Rows(), rows.get());
  EXPECT_TRUE(over.PickedRecords().empty());
  over.SelectAllBtn->click();
  EXPECT_EQ(keys(over.PickedRecords()), (QList<int>{3, 4}));
  EXPECT_FALSE(rows->OnFilterRecord);
}

TEST_F(RecordPickerTest, EnterAndDoubleClickPickTheRowCancelPicksNothing) {
  enum class How { Enter, DoubleClick, Cancel };
  for (How how : {How::Enter, How::DoubleClick, How::Cancel}) {
    std::optional<TPickedRecord> picked;
    {
      auto answer = OnNextModal<TPickerDlg>([how](TPickerDlg &d) {
        d.List()->Locate(QStringLiteral("CategoryID"), 2);
        const QModelIndex cell = d.Grid()->model()->index(1, 0);
        switch (how) {
        case How::Enter:
          d.Grid()->setFocus();
          QTest::keyClick(d.Grid(), Qt::Key_Return);
          break;
        case How::DoubleClick:
          QTest::mouseDClick(d.Grid()->viewport(), Qt::LeftButton, {}, d.Grid()->visualRect(cell).center());
          break;
        case How::Cancel:
          d.TemplateCancelBtn->click();
          break;
        }
      });
      picked = PickRecord(nullptr, kPicker, {}, {{QStringLiteral("CategoryID"), 1}});
    }
    if (how == How::Cancel) {
      EXPECT_FALSE(picked.has_value());
      continue;
    }
    ASSERT_TRUE(picked.has_value()) << int(how);
    EXPECT_EQ(picked->Key.toInt(), 2) << int(how);
  }
}

TEST_F(RecordPickerTest, OkWithNothingOfferedSaysSoAndStaysOpen) {
  TPickerDlg dlg(CategoryPicker());
  dlg.show();
  QTest::keyClicks(dlg.SearchBox(QStringLiteral("CategoryName")), QStringLiteral("violet"));
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Please choose a category"));
  dlg.TemplateOkBtn->click();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), 0);
  EXPECT_FALSE(dlg.PickedRecord().has_value());
}

TEST_F(RecordPickerTest, AClassThatIsNoPickerPicksNothing) {
  EXPECT_FALSE(PickRecord(nullptr, QStringLiteral("TNoSuchPickerDlg")).has_value());
}

TEST_F(RecordPickerTest, TheBoxesStandOverTheirColumnsWhereverTheyGo) {
  TPickerDlg dlg(CategoryPicker());
  dlg.show();
  QWidget *name = dlg.SearchPanel(QStringLiteral("CategoryName"));
  QWidget *code = dlg.SearchPanel(QStringLiteral("Code"));
  QHeaderView *header = dlg.Grid()->horizontalHeader();
  header->resizeSection(0, 170);
  EXPECT_EQ(name->width(), 172);
  header->moveSection(0, 1);
  QApplication::processEvents();
  EXPECT_EQ(dlg.VisualColumn(QStringLiteral("CategoryName")), 1);
  EXPECT_GT(name->x(), code->x()) << "the name box went right with its column";
  header->resizeSection(0, 120);
  EXPECT_EQ(name->width(), 122);
  header->moveSection(1, 0);
  QApplication::processEvents();
  EXPECT_LT(name->x(), code->x());
}

// A field's picker on the Widget form: the category and the code it comes
// with.
class RecordPickerFieldTest : public RecordPickerTest {
protected:
  TWidgetDetailsFrm *OpenOn(qint64 id, TBoundField &category) {
    TWidgetDetailsFrm *form = OpenForm();
    TFormFields f(*form->Fields, form);
    category =
        f.Number(QStringLiteral("CategoryID"), QStringLiteral("Category"), QStringLiteral("CategoryPickEdit"))
            .PickWith(QStringLiteral("PickCategoryBtn"),
                      {.ClassName = kPicker, .Fills = {{QStringLiteral("Code"), QStringLiteral("Code")}}, .Filter = [] {
                         return QVariantMap{{QStringLiteral("AfterID"), 1}};
                       }});
    form->SetPrimaryID(id);
    form->SetFormState(fsBrowse);
    return form;
  }
};

TEST_F(RecordPickerFieldTest, FillsTheFieldAndItsCompanionInEditOnly) {
  const qint64 id = AddWidget(QStringLiteral("Pump"), QStringLiteral("P1"));
  TBoundField category;
  TWidgetDetailsFrm *form = OpenOn(id, category);
  ASSERT_NE(category.Picker, nullptr);
  EXPECT_EQ(category.Picker->objectName(), QStringLiteral("PickCategoryBtn"));
  EXPECT_FALSE(category.Picker->isEnabled()) << "browse";
  bool opened = false;
  {
    auto answer = OnNextModal<TPickerDlg>([&opened](TPickerDlg &d) {
      opened = true;
      d.reject();
    });
    // Even a press that reaches it in browse opens nothing.
    Q_EMIT category.Picker->clicked(false);
  }
  EXPECT_FALSE(opened);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_TRUE(category.Picker->isEnabled());
  QVariant startedOn;
  {
    auto answer = OnNextModal<TPickerDlg>([&startedOn](TPickerDlg &d) {
      startedOn = d.CurrentKey();
      d.List()->Locate(QStringLiteral("CategoryID"), 4);
      d.TemplateOkBtn->click();
    });
    category.Picker->click();
  }
  EXPECT_EQ(startedOn, QVariant(2)) << "no category yet: the first row offered (the filter's)";
  Save(*form);
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(WidgetField(id, QStringLiteral("CategoryID")), QStringLiteral("4"));
  EXPECT_EQ(WidgetField(id, QStringLiteral("Code")), QStringLiteral("BG"));
  EXPECT_FALSE(category.Picker->isEnabled()) << "browse again";
}

TEST_F(RecordPickerFieldTest, ACancelledPickLeavesTheFields) {
  const qint64 id = AddWidget(QStringLiteral("Pump"), QStringLiteral("P1"));
  Sql(QStringLiteral("UPDATE \"Widget\" SET \"CategoryID\" = 3 WHERE \"WidgetID\" = $1"),
      {SqlParam::Text(QByteArray::number(id))});
  TBoundField category;
  TWidgetDetailsFrm *form = OpenOn(id, category);
  Edit(*form);
  QVariant startedOn;
  {
    auto answer = OnNextModal<TPickerDlg>([&startedOn](TPickerDlg &d) {
      startedOn = d.CurrentKey();
      d.TemplateCancelBtn->click();
    });
    category.Picker->click();
  }
  EXPECT_EQ(startedOn, QVariant(3)) << "the picker starts on the record's category";
  Save(*form);
  EXPECT_EQ(WidgetField(id, QStringLiteral("CategoryID")), QStringLiteral("3"));
  EXPECT_EQ(WidgetField(id, QStringLiteral("Code")), QStringLiteral("P1"));
}

} // namespace

namespace {

// A command of the form's own picks a record whose key is one field among
// several it fills (a place of site, building and room): it is looked at in
// browse and taken in edit only.
TEST_F(RecordPickerTest, ACommandFillsTheKeyFieldAndItsCompanionsInEditAndOnlyShowsInBrowse) {
  const qint64 id = AddWidget(QStringLiteral("Pump"), QStringLiteral("P1"));
  Sql(QStringLiteral("UPDATE \"Widget\" SET \"CategoryID\" = 2 WHERE \"WidgetID\" = $1"),
      {SqlParam::Text(QByteArray::number(id))});
  TWidgetDetailsFrm *form = OpenForm();
  const TPickWith pick{.ClassName = kPicker,
                       .Fills = {{QStringLiteral("Code"), QStringLiteral("Code")},
                                 {QStringLiteral("CategoryName"), QStringLiteral("Name")}},
                       .OpensInBrowse = true};
  // Opens the picker, notes where it started and chooses category 4.
  const auto pickFour = [&](QVariant *startedOn) {
    bool opened = false;
    auto answer = OnNextModal<TPickerDlg>([&](TPickerDlg &d) {
      opened = true;
      *startedOn = d.CurrentKey();
      d.List()->Locate(QStringLiteral("CategoryID"), 4);
      d.TemplateOkBtn->click();
    });
    const bool taken = PickInto(form, *form->MainDataSet, QStringLiteral("CategoryID"), pick);
    if (!opened)
      answer.reset();
    return std::pair{opened, taken};
  };
  QVariant startedOn;
  EXPECT_EQ(pickFour(&startedOn), std::pair(false, false)) << "no record, no picker";

  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  EXPECT_EQ(pickFour(&startedOn), std::pair(true, false)) << "browse: looked at only";
  EXPECT_EQ(startedOn, QVariant(2)) << "on the record's category";
  EXPECT_EQ(form->MainDataSet->FieldByName(u"CategoryID").AsInteger(), 2);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(pickFour(&startedOn), std::pair(true, true));
  Save(*form);
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(WidgetField(id, QStringLiteral("CategoryID")), QStringLiteral("4"));
  EXPECT_EQ(WidgetField(id, QStringLiteral("Code")), QStringLiteral("BG"));
  EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Blue-green"));
}

} // namespace
