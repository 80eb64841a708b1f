// Lists of a record form read when their page shows: unread they are
// counted on their tab, shown they are read (inside the edit, with its
// rows), and only lists that were read are posted, cancelled and read
// again.

#include "ChildList.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "MaintenanceFrmFixture.h"

#include <QAction>
#include <functional>

using namespace FormBuilder;

namespace {

// In an SQL function a bare "WidgetID" means the column, not the parameter of the same name, so
// the condition qualifies the parameter with the function's name; without that it would compare
// the column with itself and return the parts of all widgets. PartID has no default and WidgetID
// may not be null, so a new row needs both filled in before it is written.
const char *const kParts = R"SQL(
CREATE TABLE "WidgetPart" (
  "PartID" integer PRIMARY KEY,
  "WidgetID" integer NOT NULL REFERENCES "Widget" ON DELETE CASCADE,
  "Label" varchar(50),
  "CategoryID" integer
);
CREATE FUNCTION "WidgetPart_ByWidgetID"("WidgetID" integer) RETURNS SETOF "WidgetPart" LANGUAGE sql STABLE AS $$
  SELECT * FROM "WidgetPart" p WHERE p."WidgetID" = "WidgetPart_ByWidgetID"."WidgetID" ORDER BY p."PartID"
$$;
)SQL";

// The widget form with its details in front and its parts, whose colours
// come from a lookup, on a page behind.
class TPagedWidgetFrm : public TProjectTemplateMaintenanceFrm {
public:
  // The mode is chosen before any data set is declared, and FormCreate runs last, when the data
  // sets, the child list and both pages are in place. Passing false builds the same form without
  // the call to ReadListsWhenShown, which gives the tests their counterpart.
  explicit TPagedWidgetFrm(bool readWhenShown = true) {
    if (readWhenShown)
      ReadListsWhenShown();
    FormCaption = QStringLiteral("Widget Details");
    WindowCaption = QStringLiteral("Widget");
    FormPrimaryField = QStringLiteral("WidgetID");
    TableName = QStringLiteral("Widget");
    DeclareMainDataSet(QStringLiteral("Widget_Details_ByWidgetID"));
    PartsSP = DeclareRecordDataSet(QStringLiteral("WidgetPart_ByWidgetID"));
    ColoursSP = DeclareLookup("ColoursSP", "Widget_Category_List");
    PartRows = new TChildList(Session, PartsSP,
                              {.TableName = QStringLiteral("WidgetPart"),
                               .KeyField = QStringLiteral("PartID"),
                               .ParentField = QStringLiteral("WidgetID"),
                               .Noun = QStringLiteral("Part"),
                               .Validated = false});
    TFormFields f(*Fields, this);
    DetailsTS = FormBuilder::Form{f.Text(QStringLiteral("Name"), QStringLiteral("Name"))}.Page(QStringLiteral("DetailsTS"));
    AddDetailsPage(DetailsTS, QStringLiteral("Details"));
    // The Colour column is the only place in this form that uses ColoursSP, so no other page needs
    // the lookup. The first test relies on this when it expects the lookup to stay unread together
    // with the parts.
    QTableView *grid = Parts().Grid({.Name = QStringLiteral("PartGrid"),
                                     .DataSet = PartsSP,
                                     .Columns = {{QStringLiteral("Label"), 100, QStringLiteral("Label")},
                                                 {.FieldName = QStringLiteral("CategoryID"),
                                                  .Width = 80,
                                                  .Caption = QStringLiteral("Colour"),
                                                  .LookupList = ColoursSP,
                                                  .LookupKey = QStringLiteral("CategoryID"),
                                                  .LookupText = QStringLiteral("CategoryName")}},
                                     .EditableIn = InEditing});
    PartsTS = Column{grid}.Page(QStringLiteral("PartsTS"));
    // Handing over PartsSP ties the list to this tab, whose caption then carries the row count, as
    // in "Parts (2)". The details page is added without a data set.
    AddDetailsPage(PartsTS, QStringLiteral("Parts"), PartsSP);
    FormCreate();
  }
  TADOStoredProc *PartsSP = nullptr;
  TADOStoredProc *ColoursSP = nullptr;
  TChildList *PartRows = nullptr;
  QWidget *DetailsTS = nullptr;
  QWidget *PartsTS = nullptr;
};

class PageListsTest : public MaintenanceFrmTest {
public:
  // The two parameterized fixtures inherit this, so it runs once for each of their suites as well
  // as for this one. The script creates its table and function unconditionally and refers to
  // "Widget", so the base setup has to come first and leave a database that has "Widget" but no
  // "WidgetPart".
  static void SetUpTestSuite() {
    MaintenanceFrmTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QString::fromUtf8(kParts));
  }

protected:
  // A widget with that many parts.
  int AddWidgetWithParts(const QString &name, int parts) {
    const int widget = AddWidget(name);
    // Part keys are the widget's ID times 100 plus a running number: widget 7 with 2 parts gets
    // 701 and 702, labelled "part 1" and "part 2". Keys stay unique across widgets up to 99 parts
    // each, and the tests below use number 9 for a spare row. With parts at 0 the series is empty
    // and nothing is inserted.
    Sql(QStringLiteral("INSERT INTO \"WidgetPart\" SELECT $1::integer * 100 + i, $1::integer, 'part ' || i, 1 "
                       "FROM generate_series(1, $2::integer) i"),
        {Text(QString::number(widget)), Text(QString::number(parts))});
    return widget;
  }
  TPagedWidgetFrm *OpenOn(int widget, bool readWhenShown = true) {
    auto *form = Keep(new TPagedWidgetFrm(readWhenShown));
    form->SetPrimaryID(widget);
    form->SetFormState(fsBrowse);
    return form;
  }
  static QString PartsTab(TPagedWidgetFrm *form) {
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->PartsTS));
  }
  static void Show(TPagedWidgetFrm *form, QWidget *page) { form->DetailsPageControl->setCurrentWidget(page); }
  // Counts through the fixture rather than the form's connection, so it sees committed rows only.
  // That is how a test tells what an edit has stored from what it has merely written.
  QString StoredParts(int widget) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"WidgetPart\" WHERE \"WidgetID\" = %1").arg(widget));
  }
};

TEST_F(PageListsTest, AListWaitsForItsPageAndItsTabCountsItMeanwhile) {
  const int widget = AddWidgetWithParts(QStringLiteral("Crate"), 2);
  TPagedWidgetFrm *form = OpenOn(widget);
  EXPECT_TRUE(form->ReadsWhenShown(form->PartsSP));
  EXPECT_TRUE(form->ReadsWhenShown(form->ColoursSP));
  // The test asks Active() and not RecordCount(), because counting a waiting list reads it, as the
  // Count case further down shows.
  EXPECT_FALSE(form->PartsSP->Active());
  EXPECT_FALSE(form->ColoursSP->Active()) << "a lookup of that page only waits too";
  EXPECT_EQ(PartsTab(form), QStringLiteral("Parts (2)"));

  Show(form, form->PartsTS);
  ASSERT_TRUE(form->PartsSP->Active());
  EXPECT_EQ(form->PartsSP->RecordCount(), 2);
  EXPECT_TRUE(form->ColoursSP->Active());
  EXPECT_EQ(PartsTab(form), QStringLiteral("Parts (2)"));

  // Another record, its page in front: read at once; behind: counted.
  form->SetPrimaryID(AddWidgetWithParts(QStringLiteral("Box"), 3));
  EXPECT_EQ(form->PartsSP->RecordCount(), 3);
  Show(form, form->DetailsTS);
  // The details page is in front again when the record changes, so the list that was open for the
  // previous widget has to close and its tab has to take the new widget's count, 1 instead of 3.
  form->SetPrimaryID(AddWidgetWithParts(QStringLiteral("Bag"), 1));
  EXPECT_FALSE(form->PartsSP->Active());
  EXPECT_EQ(PartsTab(form), QStringLiteral("Parts (1)"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(PageListsTest, TheChangeHistoryIsReadForTheRecordInViewWhenItsPageShows) {
  SetOption(QStringLiteral("TrackChange"), QStringLiteral("true"));
  const int first = AddWidget(QStringLiteral("Crate")), second = AddWidget(QStringLiteral("Box"));
  // Only the second widget gets a history row, so the counts of 1 and 0 below tell the two records
  // apart. TPagedWidgetFrm declares no Q_OBJECT, so staticMetaObject is inherited and className()
  // gives the name of the base class that has it.
  Sql(QStringLiteral("INSERT INTO \"sa_History\" (\"FormName\", \"PrimaryID\", \"UserID\", \"ApplicationID\", \"Change\") "
                     "SELECT $2, $1, min(\"UserID\"), 1, 'Record saved' FROM \"sa_User\""),
      // The form's class name, as the history is kept under it.
      {Text(QString::number(second)), Text(QString::fromLatin1(TPagedWidgetFrm::staticMetaObject.className()))});
  for (const bool readWhenShown : {true, false}) {
    SCOPED_TRACE(readWhenShown ? "when shown" : "at once");
    TPagedWidgetFrm *form = OpenOn(first, readWhenShown);
    TADOStoredProc *history = form->ChangeHistory->HistorySP();
    ASSERT_NE(history, nullptr);
    form->SetPrimaryID(second);
    // After the move to the second record the history is still unread in the first round and
    // already open in the second. From the next line on both modes have to behave alike.
    EXPECT_EQ(history->Active(), !readWhenShown);
    Show(form, form->ChangeHistoryTS);
    ASSERT_TRUE(history->Active());
    EXPECT_EQ(history->RecordCount(), 1);
    form->SetPrimaryID(first);
    EXPECT_EQ(history->RecordCount(), 0) << "the page in front follows the record";
  }
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(PageListsTest, AFormThatDoesNotAskReadsEveryListAtOnce) {
  const int widget = AddWidgetWithParts(QStringLiteral("Crate"), 2);
  TPagedWidgetFrm *form = OpenOn(widget, false);
  // No page is shown in this test, so both data sets can only have been opened while the form was
  // set up and moved to its record.
  EXPECT_FALSE(form->ReadsWhenShown(form->PartsSP));
  EXPECT_TRUE(form->PartsSP->Active());
  EXPECT_TRUE(form->ColoursSP->Active());
  EXPECT_EQ(PartsTab(form), QStringLiteral("Parts (2)"));
}

// Code that works on a list still waiting for its page reads it first,
// whatever it does first; a part it adds goes with the record.
struct FirstUseCase {
  const char *label;
  std::function<void(TPagedWidgetFrm &)> use;
};

class PageListsFirstUseTest : public PageListsTest, public ::testing::WithParamInterface<FirstUseCase> {};

TEST_P(PageListsFirstUseTest, ReadsTheListFirst) {
  const int widget = AddWidgetWithParts(QStringLiteral("Crate"), 2);
  TPagedWidgetFrm *form = OpenOn(widget);
  Edit(*form);
  // Checks that starting the edit did not read the list already; otherwise the use under test
  // would prove nothing.
  ASSERT_FALSE(form->PartsSP->Active());
  GetParam().use(*form);
  ASSERT_TRUE(form->PartsSP->Active());
  form->PartsSP->Append();
  form->PartsSP->FieldByName(u"Label").SetValue(QStringLiteral("lid"));
  // The new row is still unposted here, so Save has to post it along with the record. Two parts
  // from the setup and "lid" make the 3 expected below.
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(StoredParts(widget), QStringLiteral("3"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Uses, PageListsFirstUseTest,
    ::testing::Values(FirstUseCase{"Count", [](TPagedWidgetFrm &f) { EXPECT_EQ(f.PartsSP->RecordCount(), 2); }},
                      FirstUseCase{"Locate",
                                   [](TPagedWidgetFrm &f) {
                                     // "part 2" is the label AddWidgetWithParts gave the second
                                     // row, so it can be found only once the rows have been read.
                                     EXPECT_TRUE(f.PartsSP->Locate(QStringLiteral("Label"), QStringLiteral("part 2")));
                                   }},
                      FirstUseCase{"Append",
                                   [](TPagedWidgetFrm &f) {
                                     f.PartsSP->Append();
                                     f.PartsSP->Cancel();
                                   }},
                      FirstUseCase{"NewRow",
                                   [](TPagedWidgetFrm &f) {
                                     // Goes through the child list's action instead of the data
                                     // set, the way a user adds a part. Cancel then drops the row,
                                     // so it does not add to the stored count.
                                     f.PartRows->NewAction->trigger();
                                     f.PartsSP->Cancel();
                                   }}),
    [](const auto &info) { return std::string(info.param.label); });

// A part added after its page shows in the edit: Save writes it, Cancel not.
struct PartEndCase {
  const char *label;
  bool save;
  const char *stored;
  const char *tab;
};

class PageListsEndTest : public PageListsTest, public ::testing::WithParamInterface<PartEndCase> {};

TEST_P(PageListsEndTest, AListShownInTheEditGoesWithTheRecord) {
  const int widget = AddWidgetWithParts(QStringLiteral("Crate"), 2);
  TPagedWidgetFrm *form = OpenOn(widget);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // The page is shown only after Edit, so the list is first read inside the edit and still has to
  // take part in its end.
  Show(form, form->PartsTS);
  form->PartRows->NewAction->trigger();
  form->PartsSP->FieldByName(u"Label").SetValue(QStringLiteral("lid"));
  GetParam().save ? Save(*form) : Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(StoredParts(widget), QString::fromLatin1(GetParam().stored));
  EXPECT_EQ(PartsTab(form), QString::fromLatin1(GetParam().tab));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, PageListsEndTest,
                         ::testing::Values(PartEndCase{"Save", true, "3", "Parts (3)"},
                                           PartEndCase{"Cancel", false, "2", "Parts (2)"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(PageListsTest, AListNotShownIsLeftAloneAndReadInTheEditSeesItsRows) {
  const int widget = AddWidgetWithParts(QStringLiteral("Crate"), 2);
  TPagedWidgetFrm *form = OpenOn(widget);
  Edit(*form);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_FALSE(form->PartsSP->Active()) << "neither posted nor read by the save";

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // A row the edit wrote, not yet committed.
  form->FormConnection->Exec(QStringLiteral("INSERT INTO \"WidgetPart\" VALUES ($1::integer * 100 + 9, $1::integer, 'spare', 1)"),
                             {Text(QString::number(widget))});
  EXPECT_EQ(StoredParts(widget), QStringLiteral("2"));
  Show(form, form->PartsTS);
  EXPECT_EQ(form->PartsSP->RecordCount(), 3);
  Cancel(*form);
  EXPECT_EQ(StoredParts(widget), QStringLiteral("2"));
  // Cancel undoes the spare row and reads the list again, since it had been read by then. Without
  // that second read the form would go on showing 3 rows.
  EXPECT_EQ(form->PartsSP->RecordCount(), 2);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(PageListsTest, EditReadsAgainTheListsThatWereRead) {
  const int widget = AddWidgetWithParts(QStringLiteral("Crate"), 2);
  TPagedWidgetFrm *form = OpenOn(widget);
  // Showing the page and leaving it again gives a list that has been read but lies behind, unlike
  // one that still waits for its page.
  Show(form, form->PartsTS);
  Show(form, form->DetailsTS);
  // Another user adds a part meanwhile.
  Sql(QStringLiteral("INSERT INTO \"WidgetPart\" VALUES ($1::integer * 100 + 9, $1::integer, 'spare', 1)"),
      {Text(QString::number(widget))});
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  ASSERT_TRUE(form->PartsSP->Active());
  // The open list held 2 rows before the edit, so 3 shows that Edit fetched it anew, although the
  // details page is in front.
  EXPECT_EQ(form->PartsSP->RecordCount(), 3);
  EXPECT_EQ(PartsTab(form), QStringLiteral("Parts (3)"));
  Cancel(*form);
}

} // namespace
