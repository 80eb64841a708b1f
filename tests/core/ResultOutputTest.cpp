/*
 * Checks what a user can do with a grid of search results and the form around it: export it to
 * CSV, print it, use its menu, drop files on it, read hints and refresh a lookup list with F5.
 * ResultOutputTest fills a PostgreSQL table, opens a query on it and links that to a grid.
 * FileDropTest and HintTest run that setup first and add their own controls to the same form.
 * Output goes to a temporary directory and is read back as bytes. Answers to dialogs and questions
 * have to be prepared before the call that opens them.
 */
#include "ADODataSet.h"
#include "DataModuleFixture.h"
#include "FieldBindings.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "ModalDriver.h"
#include "ResultOutput.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include "DateEdit.h"

namespace {

// Opens without text mode, so "\r\n" arrives unchanged and can be compared. The marker for a file
// that cannot be opened keeps it apart from one that exists but is empty.
QByteArray readOutputFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces what the file held. A failed ASSERT leaves only this function, not the test that called
// it, and it needs the void return type.
void writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

} // namespace

// Search results of jobs from the database in a grid, as a record form
// shows them.
class ResultOutputTest : public DataModuleTest {
protected:
  // The base setup comes first because it provides the connection used below.
  void SetUp() override {
    DataModuleTest::SetUp();
    // The rows cover what is awkward in CSV: quotes, a comma, a line break inside a value, and
    // NULL in every column but the key. Dropping the table first lets the setup run again where an
    // earlier test has left it.
    dm->ADOConnection->Execute(QStringLiteral(R"SQL(
      DROP TABLE IF EXISTS "OutJob";
      CREATE TABLE "OutJob" ("JobID" integer PRIMARY KEY, "Description" text, "Budget" numeric(19,4), "Urgent" boolean);
      INSERT INTO "OutJob" VALUES
        (1, 'Replace lamp', 12.5, true),
        (2, 'Paint "blue" fence', NULL, false),
        (3, 'Doors, windows', 1000, NULL),
        (4, E'Line 1\r\nline 2', 0.25, true),
        (5, NULL, NULL, NULL);
    )SQL"));
    jobs.setObjectName(QStringLiteral("sa_SearchResultsSP"));
    jobs.SetConnection(dm->ADOConnection);
    // The fixed order matters, since the CSV tests compare whole files.
    jobs.SetSQL(QStringLiteral(R"SQL(SELECT * FROM "OutJob" ORDER BY "JobID")SQL"));
    jobs.Open();
    form.setObjectName(QStringLiteral("JobDetailsFrm"));
    auto *layout = new QVBoxLayout(&form);
    grid = new QTableView(&form);
    // The grid menu offers this name as the file name, and a test below expects it.
    grid->setObjectName(QStringLiteral("SearchResultsDBGrid"));
    layout->addWidget(grid);
    link = new TGridLink(grid, &jobs);
  }
  // The hook outlives the test, while the functions put into it refer to the test's local
  // variables. It has to be emptied before another test can export.
  void TearDown() override {
    ResultOutput::RunExportDialog = nullptr;
    DataModuleTest::TearDown();
  }
  QString Path(const char *name) const { return dir.filePath(QLatin1String(name)); }

  // Declared ahead of the form and so destroyed after it: the grid that shows these records goes
  // first.
  TADOQuery jobs;
  QWidget form;
  QTableView *grid = nullptr;
  TGridLink *link = nullptr;
  // Removes itself and its files when the fixture is destroyed.
  QTemporaryDir dir;
};

// --- CSV ------------------------------------------------------------------------------

TEST_F(ResultOutputTest, CsvQuotesEveryValueAndDoublesInnerQuotes) {
  // Values are written as the grid shows them: 12.5 becomes "12.50", 1000 becomes "1,000.00", an
  // empty budget stays empty and an empty Urgent reads "False". The line break inside row 4 is
  // kept, within its quotes.
  ResultOutput::ExportGridToCsv(*grid, Path("jobs.csv"));
  EXPECT_EQ(readOutputFile(Path("jobs.csv")),
            QByteArray("\"JobID\",\"Description\",\"Budget\",\"Urgent\"\r\n"
                       "\"1\",\"Replace lamp\",\"12.50\",\"True\"\r\n"
                       "\"2\",\"Paint \"\"blue\"\" fence\",\"\",\"False\"\r\n"
                       "\"3\",\"Doors, windows\",\"1,000.00\",\"False\"\r\n"
                       "\"4\",\"Line 1\r\nline 2\",\"0.25\",\"True\"\r\n"
                       "\"5\",\"\",\"\",\"False\"\r\n"));
}

// The export has to match the view and not the query: four columns and five rows go in, three
// columns and two rows come out.
TEST_F(ResultOutputTest, CsvFollowsTheGridsColumnsOrderAndFilter) {
  grid->setColumnHidden(2, true);                 // Budget
  // Moves only the position on screen. The logical index of JobID is still 0, which is why sorting
  // by column 0 below sorts by JobID although it is now shown second.
  grid->horizontalHeader()->moveSection(1, 0);    // Description first
  // Leaves jobs 4 and 5, and the descending sort puts 5 first.
  jobs.SetFilter(QStringLiteral("JobID > 3"));
  jobs.SetFiltered(true);
  grid->sortByColumn(0, Qt::DescendingOrder);     // by JobID, newest first
  ResultOutput::ExportGridToCsv(*grid, Path("jobs.csv"));
  EXPECT_EQ(readOutputFile(Path("jobs.csv")),
            QByteArray("\"Description\",\"JobID\",\"Urgent\"\r\n"
                       "\"\",\"5\",\"False\"\r\n"
                       "\"Line 1\r\nline 2\",\"4\",\"True\"\r\n"));
}

// The question about replacing belongs to an existing file only, and a refusal must leave that
// file as it was.
TEST_F(ResultOutputTest, ExportAsksForTheFileAndBeforeReplacingOne) {
  const struct {
    const char *name;
    bool exists;
    // Used only where the file exists; mrNone merely fills the row for the new file.
    int answer; // to "replace it?"
    bool written;
  } cases[] = {
      {"NewFile", false, mrNone, true},
      {"ReplaceAnswered", true, mrYes, true},
      {"ReplaceRefused", true, mrNo, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(c.name) + QStringLiteral(".csv");
    if (c.exists)
      writeFile(path, "old");
    // Empties the record of messages so that the count further down belongs to this case alone.
    messages.Clear();
    // An answer is queued only where a question is expected.
    if (c.exists)
      messages.Answer({c.answer});
    QString title;
    // Takes the place of showing the dialog: it gets the dialog already set up, checks its
    // settings, picks the path and returns Accepted as if the user had pressed Save. It is set
    // again for each case because it refers to that pass's title and path.
    ResultOutput::RunExportDialog = [&](QFileDialog &dialog) {
      title = dialog.windowTitle();
      EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("csv"));
      EXPECT_EQ(dialog.objectName(), QStringLiteral("ExportSaveDialog"));
      dialog.selectFile(path);
      return int(QDialog::Accepted);
    };
    EXPECT_EQ(ResultOutput::ExportBtnClick(*grid, &form), c.written);
    EXPECT_EQ(title, QStringLiteral("Export to csv"));
    EXPECT_EQ(messages.Texts().size(), c.exists ? 1 : 0);
    // The file tells the outcome apart: a quoted header means it was written, "old" means the
    // refusal was respected.
    const QByteArray content = readOutputFile(path);
    EXPECT_EQ(content.startsWith("\"JobID\""), c.written);
    EXPECT_EQ(content == "old", c.exists && !c.written);
  }
}

TEST_F(ResultOutputTest, AnExportThatCannotBeWrittenIsShownAsAnError) {
  ResultOutput::RunExportDialog = [&](QFileDialog &dialog) {
    // The folder does not exist, so the file cannot be created although the dialog was accepted.
    dialog.selectFile(dir.filePath(QStringLiteral("no-such-folder/jobs.csv")));
    return int(QDialog::Accepted);
  };
  ResultOutput::ExportBtnClick(*grid, &form);
  // An ASSERT, because reading the first message of an empty list is not allowed.
  ASSERT_EQ(messages.Shown().size(), 1);
  EXPECT_EQ(messages.Shown().constFirst().kind, TMsgDlgType::mtError);
  EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Cannot create file")));
}

// --- printing ---------------------------------------------------------------------------

TEST_F(ResultOutputTest, PrintedColumnsShareThePageWidthByTheirWidths) {
  // The hidden column's 300 does not count, which leaves 100 + 100 + 200 = 400. The expected
  // widths add up to 190 of the 210 mm passed in, and 190 * 100 / 400 = 47.5 for the narrow
  // columns and 95 for the wide one.
  grid->setColumnWidth(0, 100);
  grid->setColumnWidth(1, 100);
  grid->setColumnWidth(2, 300);
  grid->setColumnWidth(3, 200);
  grid->setColumnHidden(2, true);
  EXPECT_EQ(ResultOutput::ColumnTabsMm(*grid, 210), (QList<double>{47.5, 47.5, 95}));
}

// The same grid is printed with 5 and with 400 rows, and the returned page count is compared with
// the one in the PDF itself.
TEST_F(ResultOutputTest, PrintedPagesAreCountedInTheFooter) {
  const struct {
    const char *name;
    int rows;
    bool severalPages;
  } cases[] = {{"FewRows", 5, false}, {"ManyRows", 400, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    dm->ADOConnection->Execute(QStringLiteral(R"SQL(DELETE FROM "OutJob")SQL"));
    // generate_series makes as many rows as the case asks for, numbered from 1, so the primary key
    // stays unique after the DELETE above.
    dm->ADOConnection->Exec(QStringLiteral(R"SQL(
      INSERT INTO "OutJob" SELECT n, 'Job ' || n, n, n % 2 = 0 FROM generate_series(1, $1::integer) n
    )SQL"),
                            {Int(c.rows)});
    // The rows were changed directly in the database, so the open query has to fetch them again
    // before the grid can print them.
    jobs.Requery();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Both cases write to the same file, so the count read below is that of the latest print.
    printer.setOutputFileName(Path("results.pdf"));
    const int pages = ResultOutput::PrintResults(*grid, QStringLiteral("Jobs"), printer);
    EXPECT_EQ(pages > 1, c.severalPages);
    // The PDF holds as many pages as "Page n of m" announced.
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("/Type /Pages\\s*/Kids\\s*\\[[^\\]]*\\]\\s*/Count (\\d+)"))
            .match(QString::fromLatin1(readOutputFile(Path("results.pdf"))));
    // The page count is taken from the PDF's page tree. Converting from Latin-1 maps each byte to
    // one character, so the binary parts of the file do not upset the search.
    ASSERT_TRUE(count.hasMatch());
    EXPECT_EQ(count.captured(1).toInt(), pages);
  }
}

// --- the grid menu ----------------------------------------------------------------------

TEST_F(ResultOutputTest, GridMenuOffersExportAndTheGridsOwnActions) {
  QObject actionList;
  actionList.setObjectName(QStringLiteral("ActionList"));
  // Makes an action the way the menu looks for it: the property "Category" holds the object name
  // of the grid it belongs to. The actions are children of the list and are deleted with it.
  const auto action = [&](const char *name, const char *category, bool visible = true) {
    auto *a = new QAction(QLatin1String(name), &actionList);
    a->setObjectName(QLatin1String(name));
    a->setProperty("Category", QLatin1String(category));
    a->setVisible(visible);
    return a;
  };
  action("AddAssetAction", "AssetGrid");
  // Has the right category but is not visible, so it must not be offered.
  action("HiddenAssetAction", "AssetGrid", false);
  action("AddKeyAction", "KeyGrid");
  action("RemoveAssetAction", "AssetGrid");
  TGridMenu menu(&actionList, &form);
  // These have the form as parent yet live on the stack. That works because they are destroyed at
  // the end of the test, before the form, and so leave its list of children in time.
  QTableView assetGrid(&form), keyGrid(&form);
  assetGrid.setObjectName(QStringLiteral("AssetGrid"));
  keyGrid.setObjectName(QStringLiteral("KeyGrid"));
  // Reads the menu anew on each call, so it shows what the latest popup left in it.
  const auto items = [&menu] {
    QStringList names;
    for (const QAction *a : menu.actions())
      names << a->text();
    return names;
  };

  menu.GridMenuPopup(&assetGrid);
  EXPECT_EQ(items(), (QStringList{QStringLiteral("Export"), QStringLiteral("AddAssetAction"),
                                  QStringLiteral("RemoveAssetAction")}));
  // Opening the menu for another grid replaces the former items: the asset actions are gone and
  // only Export stays.
  menu.GridMenuPopup(&keyGrid);
  EXPECT_EQ(items(), (QStringList{QStringLiteral("Export"), QStringLiteral("AddKeyAction")}));
  EXPECT_EQ(menu.ExportGridAction->property("Category").toString(), QStringLiteral("GridButton"));
  EXPECT_EQ(menu.objectName(), QStringLiteral("GridMenu"));
}

// Works without a list of actions. The header here has no quotes, unlike that of ExportGridToCsv,
// so the two exports write different formats.
TEST_F(ResultOutputTest, GridMenuExportsTheGridsDataSetUnderTheGridsName) {
  TGridMenu menu(nullptr, &form);
  menu.GridMenuPopup(grid);
  const QString path = Path("grid.csv");
  QString offered;
  // Prepared before the trigger, because the dialog opens and is answered while that call is still
  // running.
  auto answer = OnNextModal<QFileDialog>([&](QFileDialog &box) {
    // Noted before the path is changed, as this is the name the dialog came up with, without
    // folder and suffix.
    offered = QFileInfo(box.selectedFiles().value(0)).completeBaseName();
    box.selectFile(path);
    PressFileDialogButton(box);
  });
  menu.ExportGridAction->trigger();
  EXPECT_EQ(offered, QStringLiteral("SearchResultsDBGrid"));
  EXPECT_TRUE(readOutputFile(path).startsWith("JobID,Description,Budget,Urgent\r\n"));
}

// --- files dropped on a grid ------------------------------------------------------------

class FileDropTest : public ResultOutputTest {
protected:
  // The form's layout is made by the base setup, so that has to run before controls are added to
  // it.
  void SetUp() override {
    ResultOutputTest::SetUp();
    documents = new QTableView(&form);
    documents->setObjectName(QStringLiteral("DocumentsGrid"));
    notes = new QLineEdit(&form);
    notes->setObjectName(QStringLiteral("NotesEdit"));
    form.layout()->addWidget(documents);
    form.layout()->addWidget(notes);
    form.resize(500, 600);
    // Drops are matched to controls by position, so the form must be shown and laid out first.
    // Until then the controls have no useful place.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    drop = new TFileDropHandler(&form);
    // The handler owns the dropped object, which is freed when it returns, so the files are copied
    // out. Lists are appended to, which would also reveal a handler called twice.
    drop->SetEndDragHandler(documents, [this](QObject *sender, std::unique_ptr<TTVQFileDropObject> target,
                                             const QPoint &at) {
      received << target->Files;
      senders << sender;
      points << at;
    });
    // The name with a space checks that a path survives the way through a URL and back.
    for (const char *name : {"plan.pdf", "photo 1.jpg"}) {
      writeFile(Path(name), "x");
      files << Path(name);
    }
  }
  // In the form's coordinates, since drops are given to the form and not to the control below the
  // pointer.
  QPoint CentreOf(QWidget *w) const { return w->mapTo(&form, w->rect().center()); }

  TFileDropHandler *drop = nullptr;
  QTableView *documents = nullptr;
  QLineEdit *notes = nullptr;
  QStringList files;
  QStringList received;
  QList<QObject *> senders;
  QList<QPoint> points;
};

// The edit box and the search grid have no handler registered. Files dropped there are refused,
// and the handler of the other grid must not get them.
TEST_F(FileDropTest, OnlyAGridWithAHandlerTakesTheFiles) {
  const struct {
    const char *name;
    QWidget *target;
    bool taken;
  } cases[] = {
      {"DocumentsGrid", documents, true},
      {"EditBox", notes, false},
      {"GridWithoutHandler", grid, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    received.clear();
    QWidget *target = c.target;
    EXPECT_EQ(drop->DropFiles(files, CentreOf(target)), c.taken);
    EXPECT_EQ(received, c.taken ? files : QStringList());
  }
  EXPECT_EQ(notes->text(), QString());
}

// Sends the form the two events a real drag brings, first the enter and then the drop.
TEST_F(FileDropTest, FilesDraggedFromTheDesktopArriveWithFullPaths) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString &file : files)
    urls << QUrl::fromLocalFile(file);
  mime.setUrls(urls);
  const QPoint at = CentreOf(documents);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &dropped);
  EXPECT_EQ(received, files);
  // The handler is told of the form as sender, and the point is still in the form's coordinates.
  EXPECT_EQ(senders, QList<QObject *>{&form});
  EXPECT_EQ(points, QList<QPoint>{at});
  for (const QString &path : received)
    EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();

  // A relative name is handed over as the full path it stands for.
  received.clear();
  // A relative name is resolved against the current directory of the process, not the temporary
  // one where the fixture wrote its files.
  drop->DropFiles({QStringLiteral("plan.pdf")}, at);
  EXPECT_EQ(received, QStringList{QDir::current().absoluteFilePath(QStringLiteral("plan.pdf"))});
}

// --- hints and F5 -----------------------------------------------------------------------

class HintTest : public ResultOutputTest {
protected:
  // Sets up a lookup list from the database and a single job record held in memory, then binds a
  // control to each of the job's fields.
  void SetUp() override {
    ResultOutputTest::SetUp();
    // Trade 3 is the second row, so a hint that used the position instead of the key would show
    // up.
    dm->ADOConnection->Execute(QStringLiteral(R"SQL(
      DROP TABLE IF EXISTS "OutTrade";
      CREATE TABLE "OutTrade" ("TradeID" integer PRIMARY KEY, "TradeName" text, "InActive" boolean);
      INSERT INTO "OutTrade" VALUES (1, 'Electrical', false), (3, 'Plumbing', false);
    )SQL"));
    trades.setObjectName(QStringLiteral("TradesSP"));
    trades.SetConnection(dm->ADOConnection);
    trades.SetSQL(QStringLiteral(R"SQL(SELECT * FROM "OutTrade" ORDER BY "TradeID")SQL"));
    trades.Open();

    // The fields are added before the table is opened. StartDate gets no value, so the job starts
    // without a date.
    job.setObjectName(QStringLiteral("JobSP"));
    job.AddField(QStringLiteral("Description"), TFieldType::ftString);
    job.AddField(QStringLiteral("TradeID"), TFieldType::ftInteger);
    job.AddField(QStringLiteral("Notes"), TFieldType::ftString);
    job.AddField(QStringLiteral("StartDate"), TFieldType::ftDateTime);
    job.Open();
    job.Append();
    job.FieldByName(u"Description").SetValue(QStringLiteral("Replace the whole hot water system on level 3"));
    job.FieldByName(u"TradeID").SetValue(3);
    job.FieldByName(u"Notes").SetValue(QStringLiteral("Key at reception"));
    job.Post();

    DescriptionEdit = add<QLineEdit>("DescriptionEdit");
    TradeLuCmb = add<TLookupComboBox>("TradeLuCmb");
    NotesMemo = add<QPlainTextEdit>("NotesMemo");
    StartDateEdit = add<TDateEdit>("StartDateEdit");
    OkBtn = add<QPushButton>("OkBtn");
    bindings = new TFieldBindings(&job, &form);
    bindings->Text(DescriptionEdit, QStringLiteral("Description"));
    // The job stores TradeID; the control finds that key in the trades and shows TradeName.
    bindings->Lookup(TradeLuCmb, QStringLiteral("TradeID"), &trades, QStringLiteral("TradeID"),
                     {QStringLiteral("TradeName")})
        .SetReadOnly(true);
    bindings->Memo(NotesMemo, QStringLiteral("Notes"));
    bindings->Date(StartDateEdit, QStringLiteral("StartDate"));
  }
  // Every control gets the same tooltip of its own, so a test can tell it from a hint made from
  // the field's value. The object name is what the tests later search for.
  template <class T> T *add(const char *name) {
    auto *w = new T(&form);
    w->setObjectName(QLatin1String(name));
    w->setToolTip(QStringLiteral("own hint"));
    form.layout()->addWidget(w);
    return w;
  }

  TADOQuery trades;
  TMemTable job;
  TFieldBindings *bindings = nullptr;
  QLineEdit *DescriptionEdit = nullptr;
  TLookupComboBox *TradeLuCmb = nullptr;
  QPlainTextEdit *NotesMemo = nullptr;
  TDateEdit *StartDateEdit = nullptr;
  // Bound to no field, so it stands for the controls without a value to hint.
  QPushButton *OkBtn = nullptr;
};

// An empty date and an unbound button give no hint. The memo's value is reported but not to be
// shown, and the lookup joins key and name, as in "3 - Plumbing".
TEST_F(HintTest, DataControlsHintTheirWholeValue) {
  const QDateTime start(QDate(2025, 3, 4), QTime(7, 30));
  const struct {
    const char *name;
    QVariant startDate;
    bool handled;
    QString text;
    bool canShow;
  } cases[] = {
      {"DescriptionEdit", {}, true, QStringLiteral("Replace the whole hot water system on level 3"), true},
      {"TradeLuCmb", {}, true, QStringLiteral("3 - Plumbing"), true},
      {"NotesMemo", {}, true, QStringLiteral("Key at reception"), false},
      {"StartDateEdit", {}, false, {}, true},
      {"StartDateEdit", start, true, QLocale().toString(start, QLocale::ShortFormat), true},
      {"OkBtn", {}, false, {}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Writes the date for each case, so the date of one row is gone again in the next.
    job.Edit();
    job.FieldByName(u"StartDate").SetValue(c.startDate);
    job.Post();
    QString text;
    // Starts as true, so a false can only come from HintFor.
    bool canShow = true;
    QWidget *control = form.findChild<QWidget *>(QLatin1String(c.name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(THintHandler::HintFor(control, text, canShow), c.handled);
    if (c.handled) {
      EXPECT_EQ(text, c.text);
      EXPECT_EQ(canShow, c.canShow);
    }
  }
}

TEST_F(HintTest, TheFormShowsTheValueHintOnlyInBrowseState) {
  bool browsing = true;
  // The function is asked again for each hint, and the variable is declared first so that it
  // outlives the handler that reads it.
  THintHandler hints(&form, [&browsing] { return browsing; });
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Sends the tooltip event directly instead of waiting for the mouse to rest, and hides the
  // previous tip first so that its text is not taken for the new one.
  const auto hintOver = [](QWidget *w) {
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, w->rect().center(), w->mapToGlobal(w->rect().center()));
    QApplication::sendEvent(w, &event);
    return QToolTip::text();
  };
  EXPECT_EQ(hintOver(TradeLuCmb), QStringLiteral("3 - Plumbing"));
  // Nothing but the state changes, and the control falls back to its own tooltip.
  browsing = false;
  EXPECT_EQ(hintOver(TradeLuCmb), QStringLiteral("own hint"));
}

// The option picks the refresh mode, and of the three modes only rmOnF5 may fetch the list again
// on the key.
TEST_F(HintTest, F5RequeriesALookupListWhenTheOptionSaysSo) {
  const struct {
    const char *option;
    int mode;
    bool requeried;
  } cases[] = {{"2", TLookupComboBox::rmOnF5, true},
               {"1", TLookupComboBox::rmOnDropDown, false},
               {"", TLookupComboBox::rmNone, false}};
  // Starts clear of the trades 1 and 3 and goes on counting, because the rows added by earlier
  // cases stay in the table.
  int next = 10;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.option);
    // Takes in rows that an earlier case added without fetching. The first case goes from 2 to 3
    // records, the second stays at 3 although a fourth row exists, and the third therefore starts
    // from 4.
    trades.Requery();
    const int before = trades.RecordCount();
    ResultOutput::ApplyLookupComboRefresh(&form, QLatin1String(c.option));
    EXPECT_EQ(TradeLuCmb->RefreshMode(), c.mode);
    // Added past the open list, so its record count can grow only if F5 runs the query again.
    Sql(QStringLiteral(R"SQL(INSERT INTO "OutTrade" VALUES ($1, 'Glazing', false))SQL"), {Int(next++)});
    // The binding made this control read-only, and F5 has to work all the same.
    QTest::keyClick(TradeLuCmb, Qt::Key_F5);
    EXPECT_EQ(trades.RecordCount(), before + (c.requeried ? 1 : 0));
  }
}
