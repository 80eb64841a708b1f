// Lists declared on the edit session beyond one key: a list read again
// whenever any of its inputs changes (the record's field, another list's
// row, a filter control), and committed lists read outside the edit and
// counted for their tab, placed on a record form as pages in one line.

#include "DropDownKeys.h"
#include "EditSession.h"
#include "ListPage.h"
#include "LookupComboBox.h"
#include "MaintenanceFrmFixture.h"
#include "RowColours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

// Each function qualifies its parameter with its own name, because parameter and column share a
// name. In an SQL function a bare "WidgetID" means the column, so the filter would compare the
// column with itself and let every widget's events through. Events come back with the highest
// EventID first, which the tests rely on when they look at the first row.
const char *const kEvents = R"SQL(
CREATE TABLE "WidgetEvent" (
  "EventID" integer PRIMARY KEY,
  "WidgetID" bigint NOT NULL,
  "Kind" varchar(20),
  "Colour" integer
);
CREATE FUNCTION "WidgetEvent_List_ByWidgetID"("WidgetID" bigint)
RETURNS TABLE ("EventID" integer, "Kind" varchar, "Colour" integer) LANGUAGE sql STABLE AS $$
  SELECT e."EventID", e."Kind", e."Colour" FROM "WidgetEvent" e
  WHERE e."WidgetID" = "WidgetEvent_List_ByWidgetID"."WidgetID" ORDER BY e."EventID" DESC
$$;
CREATE FUNCTION "WidgetEvent_Count_ByWidgetID"("WidgetID" bigint, INOUT "Count" integer DEFAULT NULL)
LANGUAGE sql STABLE AS $$
  SELECT count(*)::integer FROM "WidgetEvent" e WHERE e."WidgetID" = "WidgetEvent_Count_ByWidgetID"."WidgetID"
$$;
CREATE FUNCTION "Widget_All"() RETURNS SETOF "Widget" LANGUAGE sql STABLE AS $$
  SELECT * FROM "Widget" w ORDER BY w."WidgetID"
$$;
CREATE FUNCTION "Widget_InCategory"("CategoryID" integer)
RETURNS TABLE ("WidgetID" bigint, "Name" varchar) LANGUAGE sql STABLE AS $$
  SELECT w."WidgetID", w."Name" FROM "Widget" w WHERE w."CategoryID" = "Widget_InCategory"."CategoryID"
$$;
-- Says what it was given, one row.
CREATE FUNCTION "Widget_Filtered"("WidgetID" bigint, "Name" varchar, "Kind" varchar, "Note" varchar,
                                  "Mine" boolean)
RETURNS TABLE ("GotID" bigint, "GotName" varchar, "GotKind" varchar, "GotNote" varchar, "GotMine" boolean)
LANGUAGE sql STABLE AS $$
  SELECT "Widget_Filtered"."WidgetID", "Widget_Filtered"."Name", "Widget_Filtered"."Kind",
         "Widget_Filtered"."Note", "Widget_Filtered"."Mine"
$$;
)SQL";

// One declaration serves the bare session test and both pages of the form. The caption is only the
// stem: with a count procedure the list shows it as "Events (2)".
TCommittedListDecl EventsDecl() {
  return {.Name = QStringLiteral("EventSP"),
          .Procedure = QStringLiteral("WidgetEvent_List_ByWidgetID"),
          .CountProcedure = QStringLiteral("WidgetEvent_Count_ByWidgetID"),
          .KeyParam = QStringLiteral("WidgetID"),
          .Caption = QStringLiteral("Events")};
}

// The widget form with its events as a counted page that follows the
// record, and the same events once more as a history read once per record.
class TEventWidgetFrm : public TProjectTemplateMaintenanceFrm {
public:
  // Both pages list the same events and are declared before FormCreate runs. They differ in when
  // they read: Events reads again each time it comes to the front, while History reads once for
  // each time the record is set.
  TEventWidgetFrm() {
    ReadListsWhenShown();
    FormCaption = QStringLiteral("Widget Details");
    WindowCaption = QStringLiteral("Widget");
    FormPrimaryField = QStringLiteral("WidgetID");
    TableName = QStringLiteral("Widget");
    DeclareMainDataSet(QStringLiteral("Widget_Details_ByWidgetID"));
    FormBuilder::TFormFields f(*Fields, this);
    DetailsTS = FormBuilder::Form{f.Text(QStringLiteral("Name"), QStringLiteral("Name"))}.Page(QStringLiteral("DetailsTS"));
    AddDetailsPage(DetailsTS, QStringLiteral("Details"));
    // The Colour column is not shown as a column of its own; it supplies the background of its
    // row.
    Events = DeclareListPage(this, {.Name = QStringLiteral("EventsTS"),
                                    .List = EventsDecl(),
                                    .GridName = QStringLiteral("EventGrid"),
                                    .Columns = {{QStringLiteral("Kind"), 100, QStringLiteral("Kind")}},
                                    .BackgroundField = QStringLiteral("Colour")});
    TListPageDecl history{.Name = QStringLiteral("HistoryTS"),
                          .List = EventsDecl(),
                          .GridName = QStringLiteral("HistoryGrid"),
                          .Columns = {{QStringLiteral("Kind"), 100, QStringLiteral("Kind")}}};
    // The copy needs its own dataset name, since EventsDecl names both lists EventSP.
    history.List.Name = QStringLiteral("HistorySP");
    // Without a count procedure the tab shows the bare caption, "History", with no number behind
    // it.
    history.List.CountProcedure.clear();
    history.List.Caption = QStringLiteral("History");
    History = DeclareListPage(this, history, {.Reads = TListPagePlace::OncePerRecord});
    FormCreate();
  }
  QWidget *DetailsTS = nullptr;
  TListPage *Events = nullptr;
  TListPage *History = nullptr;
};

class DeclaredListsTest : public MaintenanceFrmTest {
public:
  // The base set-up has to come first: the script declares a function returning SETOF "Widget",
  // which PostgreSQL accepts only once that table exists. It runs once for the suite, as a second
  // CREATE of the same names would fail.
  static void SetUpTestSuite() {
    MaintenanceFrmTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QString::fromUtf8(kEvents));
  }

protected:
  // The caller picks the event number, which is the primary key, so it must be unique among the
  // rows present. It also decides the place in the list, as higher numbers come first. Numbers
  // travel as text and are cast in the statement.
  void AddEvent(qint64 widget, int event, const QString &kind, int colour = 255) {
    Sql(QStringLiteral("INSERT INTO \"WidgetEvent\" VALUES ($1::integer, $2::bigint, $3, $4::integer)"),
        {Text(QString::number(event)), Text(QString::number(widget)), Text(kind), Text(QString::number(colour))});
  }
  // The key is set before the form goes to browse, so the record is already chosen when a test
  // starts looking at the tabs.
  TEventWidgetFrm *OpenOn(qint64 widget) {
    auto *form = Keep(new TEventWidgetFrm);
    form->SetPrimaryID(widget);
    form->SetFormState(fsBrowse);
    return form;
  }
  // A page that is not in the control has index -1, for which Qt gives an empty text, so a missing
  // page fails the comparison instead of crashing.
  static QString Tab(TEventWidgetFrm *form, QWidget *page) {
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(page));
  }
  // Qt signals a change only when another page comes to the front. Showing the page that is
  // already there does nothing, which is why the tests go to the details page and back to get a
  // new read.
  static void Show(TEventWidgetFrm *form, QWidget *page) { form->DetailsPageControl->setCurrentWidget(page); }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// --- committed lists ---------------------------------------------------------------

TEST_F(DeclaredListsTest, ACommittedListIsCountedForItsCaptionAndReadOnlyWhenAskedOutsideAnyEdit) {
  const qint64 widget = AddWidget(QStringLiteral("Crate"));
  AddEvent(widget, 1, QStringLiteral("Made"));
  AddEvent(widget, 2, QStringLiteral("Sold"));
  // A row another edit holds uncommitted is neither counted nor listed.
  TADOConnection editing;
  // A second connection keeps its transaction open for the whole test. Its third event is visible
  // to that connection alone, so the counts below must stay at 2.
  editing.SetConnectionString(ConnStr());
  editing.Open();
  editing.BeginTrans();
  editing.Execute(QStringLiteral("INSERT INTO \"WidgetEvent\" VALUES (3, %1, 'Lost', NULL)").arg(widget));

  QObject holder;
  // This session is given no connection, unlike the one in the next test: a committed list reads
  // without the session's editing connection.
  TEditSession session(&holder);
  TCommittedList *events = session.DeclareCommittedList(EventsDecl());
  // Before a key is set the count is shown as 0, not left out.
  EXPECT_EQ(events->CaptionText(), QStringLiteral("Events (0)"));
  // The spy starts after the declaration, so the one signal it catches can only come from SetKey.
  QSignalSpy captions(events, &TCommittedList::CaptionChanged);
  // With the key alone, SetKey runs the count and leaves the list closed; opening it takes Refresh
  // or the second argument used further down.
  events->SetKey(widget);
  ASSERT_EQ(captions.count(), 1);
  EXPECT_EQ(captions.takeFirst().at(0).toString(), QStringLiteral("Events (2)"));
  EXPECT_EQ(events->Count(), 2);
  EXPECT_FALSE(events->List()->Active()) << "counted, not read";
  EXPECT_EQ(events->List()->objectName(), QStringLiteral("EventSP"));

  events->Refresh();
  ASSERT_TRUE(events->List()->Active());
  EXPECT_EQ(events->List()->RecordCount(), 2);
  EXPECT_EQ(events->List()->FieldByName(u"Kind").AsString(), QStringLiteral("Sold")) << "latest first";

  // A widget without events gives a count of 0 and a list that is open but empty, which is a
  // different state from the closed list above.
  events->SetKey(AddWidget(QStringLiteral("Box")), true);
  EXPECT_EQ(events->CaptionText(), QStringLiteral("Events (0)"));
  ASSERT_TRUE(events->List()->Active()) << "read at once when asked";
  EXPECT_TRUE(events->List()->IsEmpty());
  // Ends the transaction that held the third event, so it never reaches the table.
  editing.RollbackTrans();
}

// --- lists with several inputs -----------------------------------------------------

TEST_F(DeclaredListsTest, AListWithSeveralInputsIsReadAgainWhenAnyOfThemChanges) {
  // Widget_All sorts by WidgetID, so the crate, added first, is the row the source opens on and
  // the box is the one Next reaches.
  const qint64 crate = AddWidget(QStringLiteral("Crate")), box = AddWidget(QStringLiteral("Box"));
  TADOConnection connection;
  connection.SetConnectionString(ConnStr());
  connection.Open();
  QWidget window;
  TEditSession session(&window);
  session.SetConnection(&connection);
  auto *widgets = new TADOStoredProc(&window);
  widgets->SetConnection(&connection);
  widgets->SetProcedureName(QStringLiteral("Widget_All"));
  session.Own(widgets);
  auto *kind = new QComboBox(&window);
  kind->addItem(QStringLiteral("Any"));
  // The two items cover both ways a combo box gives its value: "Any" has no data and passes its
  // text, while "Big ones" passes its data, "big".
  kind->addItem(QStringLiteral("Big ones"), QStringLiteral("big"));
  auto *note = new QLineEdit(&window);
  auto *mine = new QCheckBox(&window);
  // Two of the five inputs come from the same source row, so one move in the source changes both
  // WidgetID and Name. Widget_Filtered returns its arguments as its only row, so the list itself
  // shows what it was last read with.
  TADOStoredProc *list = session.DeclareList(QStringLiteral("Widget_Filtered"),
                                             {{.Param = QStringLiteral("WidgetID"), .Source = widgets,
                                               .SourceField = QStringLiteral("WidgetID")},
                                              {.Param = QStringLiteral("Name"), .Source = widgets,
                                               .SourceField = QStringLiteral("Name")},
                                              {.Param = QStringLiteral("Kind"), .Control = kind},
                                              {.Param = QStringLiteral("Note"), .Control = note},
                                              {.Param = QStringLiteral("Mine"), .Control = mine}});
  EXPECT_TRUE(session.Owns(list));
  EXPECT_FALSE(list->Active()) << "nothing to read before its source opens";
  // Looks the field up at each call, so it gives the values of the latest read and not those from
  // when the lambda was made.
  const auto given = [list](const char16_t *field) { return list->FieldByName(field).Value(); };

  // Opening the source is what triggers the first read; no call opens the list directly.
  widgets->Open();
  ASSERT_TRUE(list->Active());
  EXPECT_EQ(given(u"GotID").toLongLong(), crate);
  EXPECT_EQ(given(u"GotName").toString(), QStringLiteral("Crate"));
  EXPECT_EQ(given(u"GotKind").toString(), QStringLiteral("Any")) << "an item without data gives its text";
  EXPECT_EQ(given(u"GotNote").toString(), QString());
  EXPECT_FALSE(given(u"GotMine").toBool());

  // The two steps are kept apart so that the loop can count the reads between making a change and
  // checking its result.
  struct Change {
    const char *label;
    std::function<void()> make;
    std::function<void()> check;
  };
  // The order matters, as each change starts from the state the one before it left. The source
  // first moves to the box, so it is the box's name that becomes "Bin", and the later reads still
  // carry the box's key.
  const std::vector<Change> changes = {
      {"another row of the source", [&] { widgets->Next(); },
       [&] { EXPECT_EQ(given(u"GotID").toLongLong(), box); }},
      {"a field of the source's row",
       [&] {
         // The row is not posted, so the list must be read with the value still being edited. The
         // source stays in edit until the Cancel near the end.
         widgets->Edit();
         widgets->FieldByName(u"Name").SetValue(QStringLiteral("Bin"));
       },
       [&] { EXPECT_EQ(given(u"GotName").toString(), QStringLiteral("Bin")); }},
      {"the combo box", [&] { kind->setCurrentIndex(1); },
       [&] { EXPECT_EQ(given(u"GotKind").toString(), QStringLiteral("big")); }},
      {"the line edit",
       [&] {
         note->setText(QStringLiteral("urgent"));
         // QLineEdit sends editingFinished when the user leaves the field or presses Enter, not on
         // setText, so the test sends it itself.
         Q_EMIT note->editingFinished();
       },
       [&] { EXPECT_EQ(given(u"GotNote").toString(), QStringLiteral("urgent")); }},
      {"the check box", [&] { mine->setChecked(true); }, [&] { EXPECT_TRUE(given(u"GotMine").toBool()); }},
  };
  for (const Change &change : changes) {
    SCOPED_TRACE(change.label);
    int reads = 0;
    // The counter is hooked on before the change and captures a variable of this loop pass by
    // reference.
    ChainEvent(list->AfterOpen, [&reads](TDataSet &) { ++reads; });
    change.make();
    // One read, not one per input: moving to the box changes both WidgetID and Name and must still
    // open the list only once.
    EXPECT_EQ(reads, 1);
    change.check();
    // The handler has to go before the pass ends, because it refers to the local counter; a later
    // open would otherwise write to a variable that no longer exists.
    list->AfterOpen = nullptr;
  }
  // Every input keeps the value it was read for.
  EXPECT_EQ(given(u"GotID").toLongLong(), box);
  EXPECT_EQ(given(u"GotKind").toString(), QStringLiteral("big"));

  session.Reread(list);
  EXPECT_TRUE(list->Active());
  // Drops the unposted name "Bin" before the source is closed.
  widgets->Cancel();
  widgets->Close();
  EXPECT_FALSE(list->Active()) << "closed with its source";
}

// --- list pages on a record form -----------------------------------------------------

TEST_F(DeclaredListsTest, AListPageFollowsTheRecordCountsOnItsTabAndIsReadWhenInFront) {
  const qint64 crate = AddWidget(QStringLiteral("Crate"));
  // The two events get different colours so that the check below can tell which row it is looking
  // at.
  AddEvent(crate, 1, QStringLiteral("Made"), 0xff0000);
  AddEvent(crate, 2, QStringLiteral("Sold"));
  TEventWidgetFrm *form = OpenOn(crate);
  EXPECT_EQ(form->Events->TabPage(), form->Events);
  EXPECT_EQ(Tab(form, form->Events), QStringLiteral("Events (2)"));
  EXPECT_FALSE(form->Events->List()->Active()) << "counted while behind";

  // Bringing the page to the front is what opens the list; until then only the count has been
  // fetched.
  Show(form, form->Events);
  ASSERT_TRUE(form->Events->List()->Active());
  EXPECT_EQ(form->Events->List()->RecordCount(), 2);
  // The cast gives null for any other delegate, so the assertion also guards the call that
  // follows.
  auto *colours = qobject_cast<TRowColours *>(form->Events->Grid->itemDelegate());
  ASSERT_NE(colours, nullptr);
  // The first row is event 2, as the highest number comes first. Its colour is the default 255,
  // which has only the low byte set, and the low byte is red, hence QColor(255, 0, 0). Event 1,
  // with 0xff0000, is the row below.
  EXPECT_EQ(colours->Style(form->Events->Grid->model()->index(0, 0)).backgroundBrush.color(), QColor(255, 0, 0));

  // Another record with the page in front: read at once.
  const qint64 box = AddWidget(QStringLiteral("Box"));
  AddEvent(box, 3, QStringLiteral("Made"));
  form->SetPrimaryID(box);
  EXPECT_EQ(Tab(form, form->Events), QStringLiteral("Events (1)"));
  ASSERT_TRUE(form->Events->List()->Active());
  EXPECT_EQ(form->Events->List()->RecordCount(), 1);

  // Coming back to the page reads what was committed since.
  AddEvent(box, 4, QStringLiteral("Sold"));
  // The page must leave the front and return, because the new event by itself tells the form
  // nothing.
  Show(form, form->DetailsTS);
  Show(form, form->Events);
  EXPECT_EQ(form->Events->List()->RecordCount(), 2);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// The counterpart of the test above: leaving the page and returning does not read again, only
// setting the record does.
TEST_F(DeclaredListsTest, AListPageReadOncePerRecordWaitsForItsPage) {
  const qint64 crate = AddWidget(QStringLiteral("Crate"));
  AddEvent(crate, 1, QStringLiteral("Made"));
  TEventWidgetFrm *form = OpenOn(crate);
  EXPECT_EQ(Tab(form, form->History), QStringLiteral("History")) << "a list without a count keeps its caption";
  EXPECT_FALSE(form->History->List()->Active());
  Show(form, form->History);
  ASSERT_TRUE(form->History->List()->Active());
  EXPECT_EQ(form->History->List()->RecordCount(), 1);
  EXPECT_EQ(form->History->Key().toLongLong(), crate);

  AddEvent(crate, 2, QStringLiteral("Sold"));
  Show(form, form->DetailsTS);
  Show(form, form->History);
  // Event 2 is committed by now, yet the list still holds the single row from its first read.
  EXPECT_EQ(form->History->List()->RecordCount(), 1) << "read once for the record";
  // The key is the same as before. Setting it still counts as reading the record anew, so the list
  // goes from 1 row to 2.
  form->SetPrimaryID(crate);
  EXPECT_EQ(form->History->List()->RecordCount(), 2) << "and again when the record is read again";
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// --- drop-downs narrowed by the server ------------------------------------------------

// A drop-down whose offers the server reads (the widgets of a category)
// narrows its view alone: the list it shares stays whole for the keys other
// code looks up, and a record made since the list was read is offered too.
TEST_F(DeclaredListsTest, ADropDownNarrowedByTheServerLeavesItsListWhole) {
  // The red crate goes to category 76 and the blue one to 77. The drop-down will offer 77 only, so
  // the key it holds, the red crate, lies outside its own offers.
  const qint64 red = AddWidget(QStringLiteral("Red crate")), blue = AddWidget(QStringLiteral("Blue crate"));
  Sql(QStringLiteral("UPDATE \"Widget\" SET \"CategoryID\" = CASE WHEN \"WidgetID\" = $1 THEN 76 ELSE 77 END "
                     "WHERE \"WidgetID\" IN ($1, $2)"),
      {Int(red), Int(blue)});
  TADOConnection connection;
  connection.SetConnectionString(ConnStr());
  connection.Open();
  QWidget window;
  auto *widgets = new TADOStoredProc(&window);
  widgets->setObjectName(QStringLiteral("ListWidgetSP"));
  widgets->SetConnection(&connection);
  widgets->SetProcedureName(QStringLiteral("Widget_All"));
  widgets->Open();
  auto *combo = new TLookupComboBox(&window);
  combo->setObjectName(QStringLiteral("WidgetLuCmb"));
  combo->SetListSource(widgets, QStringLiteral("WidgetID"), {QStringLiteral("Name")});
  combo->SetKeyValue(red);
  // The input's name must match the function's parameter, "CategoryID". The procedure supplies
  // only which keys to offer; the texts come from the shared list.
  OfferKeysFrom(combo, {.KeyField = QStringLiteral("WidgetID"),
                        .Procedure = QStringLiteral("Widget_InCategory"),
                        .Inputs = [] { return TKeyInputs{{QStringLiteral("CategoryID"), 77}}; }});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Added after the list was opened, so the list does not hold this widget yet and the count taken
  // below leaves it out.
  const qint64 later = AddWidget(QStringLiteral("Blue box"));
  Sql(QStringLiteral("UPDATE \"Widget\" SET \"CategoryID\" = 77 WHERE \"WidgetID\" = $1"), {Int(later)});
  const int read = widgets->RecordCount();

  // Opening the popup does two things: it reads the shared list again, as that lacks the new
  // widget, and it narrows the view to the keys of category 77.
  combo->showPopup();
  ASSERT_TRUE(combo->IsNarrowed());
  QStringList offered;
  for (int row = 0; row < combo->model()->rowCount(); ++row)
    offered << combo->model()->index(row, 0).data().toString();
  // The red crate is missing from the view only. The order is that of the shared list, by
  // WidgetID, as Widget_InCategory does not sort.
  EXPECT_EQ(offered, (QStringList{QStringLiteral("Blue crate"), QStringLiteral("Blue box")}));
  EXPECT_EQ(widgets->RecordCount(), read + 1) << "read again for the widget made since";
  // Looks the red crate up while the popup is still narrowed, which would fail if the narrowing
  // had filtered the dataset itself.
  ASSERT_TRUE(widgets->Locate(QStringLiteral("WidgetID"), red)) << "the list stays whole";
  EXPECT_EQ(widgets->FieldByName(u"Name").AsString(), QStringLiteral("Red crate"));

  combo->hidePopup();
  // Handles whatever hiding the popup has left queued before the view is expected to be whole
  // again.
  QCoreApplication::processEvents();
  EXPECT_FALSE(combo->IsNarrowed());
  EXPECT_EQ(combo->model()->rowCount(), widgets->RecordCount());
  EXPECT_EQ(combo->KeyValue().toLongLong(), red) << "closing without a choice changes nothing";
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

} // namespace
