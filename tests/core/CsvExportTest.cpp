/*
 * Checks the CSV export of a dataset, both written straight to a path with ExportDataSetToCsv and
 * through the save box of ExportDataSet. The fixtures build on each other: a temporary folder,
 * then a table of three rows with an open query, then a timer that plays the user in the dialog.
 * Single values are tested apart from whole files, by sending each through a query of one row and
 * one column. Files are compared byte for byte, so quotes, line ends and encoding all count.
 */
#include "ADODataSet.h"
#include "DataModuleFixture.h"
#include "Exceptions.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

// The marker keeps a file that can not be opened apart from one that is there but empty.
QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// One value of a server type, read back as the single cell of an export.
struct CellCase {
  const char *name;
  const char *type;
  QVariant value;
  // The raw bytes expected in the file, with the quotes around the value.
  QByteArray cell;
};

// Every value but NULL stands in quotes, with quotes inside it doubled, and NULL stands bare,
// which keeps it apart from an empty text written as "". The column's type shapes the result as
// well: -12.5 sent as numeric(19,4) comes back as "-12.5000". A blob's bytes are not written, only
// a placeholder.
const CellCase kCellCases[] = {
    {"MemoQuoteDoubled", "text", QStringLiteral("He said \"hi\""), "\"He said \"\"hi\"\"\""},
    {"NullInteger", "integer", QVariant(), "NULL"},
    {"NullText", "text", QVariant(), "NULL"},
    {"PictureBlob", "bytea", QByteArray("\x89PNG\r\n\x1a\n", 8), "\"(Blob)\""},
    {"NullBlob", "bytea", QVariant(), "NULL"},
    {"Integer", "integer", 42, "\"42\""},
    {"CommaStaysInside", "varchar(20)", QStringLiteral("a,b"), "\"a,b\""},
    {"LineBreakStaysInside", "text", QStringLiteral("line 1\r\nline 2"), "\"line 1\r\nline 2\""},
    {"EmptyTextIsNotNull", "text", QStringLiteral(""), "\"\""},
    {"Amount", "numeric(19,4)", QStringLiteral("-12.5"), "\"-12.5000\""},
    {"Boolean", "boolean", true, "\"True\""},
    {"Date", "date", QStringLiteral("2024-03-01"), "\"2024-03-01\""},
    {"DateTime", "timestamp", QStringLiteral("2024-03-01 08:15:30"), "\"2024-03-01 08:15:30\""},
    {"Float", "double precision", 0.25, "\"0.25\""},
    {"QuoteInAJsonValue", "json", QStringLiteral("{\"k\": 1}"), "\"{\"\"k\"\": 1}\""},
    {"QuoteInAnArray", "text[]", QStringLiteral("{\"a b\",c}"), "\"{\"\"a b\"\",c}\""},
    {"WrittenAsUtf8", "text", QStringLiteral("Z\u00fcrich \u2013 caf\u00e9"), "\"Z\xc3\xbcrich \xe2\x80\x93 caf\xc3\xa9\""},
};

} // namespace

class CsvExportTest : public DataModuleTest {
protected:
  QString Path(const QString &name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

class CsvCellTest : public CsvExportTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(CsvCellTest, WritesTheValueAsTheFileFormatSays) {
  const CellCase &c = GetParam();
  TADOQuery query;
  query.SetConnection(dm->ADOConnection);
  // A type name can not be a parameter, so it is put into the statement's text, while the value is
  // bound. The cast also gives a NULL its type, and the alias V becomes the header.
  query.SetSQL(QStringLiteral("SELECT CAST(:V AS %1) AS \"V\"").arg(QLatin1String(c.type)));
  query.Parameters().ParamByName(u"V").SetValue(c.value);
  query.Open();
  dm->ExportDataSetToCsv(query, Path(QStringLiteral("cell.csv")));
  // The header is not quoted and both lines end in CR LF, so the integer 42 gives V, a line end,
  // "42" and a last line end.
  EXPECT_EQ(readFile(Path(QStringLiteral("cell.csv"))), QByteArray("V\r\n") + c.cell + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvCellTest, ::testing::ValuesIn(kCellCases),
                         [](const auto &info) { return std::string(info.param.name); });

class CsvFileTest : public CsvExportTest {
protected:
  void SetUp() override {
    CsvExportTest::SetUp();
    // The table is dropped first because each test makes it anew, and one left by the test before
    // would make CREATE fail. Row 2 brings NULLs and row 3 quotes inside a text.
    Sql(QStringLiteral(R"SQL(
      DROP TABLE IF EXISTS "CsvJob";
      CREATE TABLE "CsvJob" ("JobID" integer PRIMARY KEY, "Description" text, "Hours" integer);
      INSERT INTO "CsvJob" VALUES (1, 'Replace lamp', 2), (2, NULL, NULL), (3, 'Paint "blue" fence', 7);
    )SQL"));
    jobs.SetConnection(dm->ADOConnection);
    // The order is fixed because the file is compared as a whole.
    jobs.SetSQL(QStringLiteral("SELECT * FROM \"CsvJob\" ORDER BY \"JobID\""));
    jobs.Open();
  }
  static constexpr const char *kExpected = "JobID,Description,Hours\r\n"
                                           "\"1\",\"Replace lamp\",\"2\"\r\n"
                                           "\"2\",NULL,NULL\r\n"
                                           "\"3\",\"Paint \"\"blue\"\" fence\",\"7\"\r\n";
  TADOQuery jobs;
};

TEST_F(CsvFileTest, HeaderThenEveryRowFromTheFirstLeavingTheLastCurrent) {
  // Starts in the middle: an export that began at the current row would lose row 1.
  jobs.SetRecNo(2);
  const QString path = Path(QStringLiteral("jobs.csv"));
  // An existing file is replaced, not appended to or partly overwritten.
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than the expected file, so an export that did not cut the old content would leave x's
    // at the end. The block around it closes the file before the export opens it.
    old.write(QByteArray(500, 'x'));
  }
  dm->ExportDataSetToCsv(jobs, path);
  EXPECT_EQ(readFile(path), QByteArray(kExpected));
  EXPECT_EQ(jobs.RecNo(), 3);
}

TEST_F(CsvFileTest, AFileThatCannotBeWrittenRaises) {
  const QString path = Path(QStringLiteral("no/such/folder/jobs.csv"));
  try {
    dm->ExportDataSetToCsv(jobs, path);
    FAIL() << "no error";
  } catch (const Exception &e) {
    // The message has to name the file, so the user can tell which one failed.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("jobs.csv"))) << e.Message().toStdString();
  }
}

// The save box, driven as a user would: whatever modal dialog opens is handed
// to the script, which must close it.
class ExportDialogTest : public CsvFileTest {
protected:
  // Call this before the export, which does not return while its dialog is open. The timer fires
  // inside the dialog's own event loop, finds the active modal window and runs the script once.
  void WhenDialogOpens(std::function<void(QFileDialog &)> script) {
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, &watch, [this, script] {
      QWidget *modal = QApplication::activeModalWidget();
      if (!modal)
        return;
      // Stopped before the script runs, so that events handled during it can not start it a second
      // time.
      watch.stop();
      ++dialogs;
      auto *dialog = qobject_cast<QFileDialog *>(modal);
      // Some other dialog, such as a message box, is closed so the test does not hang; it still
      // counts in dialogs.
      if (!dialog) {
        modal->close();
        return;
      }
      // Both states are read before the script, because closing the dialog lets the export go on
      // and restore them.
      controlsDisabledWhileOpen = jobs.ControlsDisabled();
      waitCursorWhileOpen = QApplication::overrideCursor() &&
                            QApplication::overrideCursor()->shape() == Qt::WaitCursor;
      script(*dialog);
    });
    watch.start();
  }
  QTimer watch;
  int dialogs = 0;
  bool controlsDisabledWhileOpen = false;
  bool waitCursorWhileOpen = false;
};

// The export has to return before it opens a dialog, as a closed dataset has no rows to write.
TEST_F(ExportDialogTest, AClosedDatasetShowsNoDialog) {
  jobs.Close();
  WhenDialogOpens([](QFileDialog &d) { d.reject(); });
  dm->ExportDataSet(jobs, QStringLiteral("jobs.csv"));
  QApplication::processEvents();
  EXPECT_EQ(dialogs, 0);
}

TEST_F(ExportDialogTest, TheChosenFileIsWrittenWithTheDatasetHeldStill) {
  QString offered;
  QStringList filters;
  QString suffix;
  QString name;
  // What the dialog offers is copied out first, since selecting a file changes it and the dialog
  // is not there to ask after the call.
  WhenDialogOpens([&](QFileDialog &d) {
    name = d.objectName();
    offered = d.selectedFiles().value(0);
    filters = d.nameFilters();
    suffix = d.defaultSuffix();
    // Given without an ending on purpose: the default suffix csv completes it, so the file checked
    // below is chosen.csv.
    d.selectFile(Path(QStringLiteral("chosen")));
    // QFileDialog hides accept() as protected; through QDialog it is public, and the virtual call
    // still runs the file dialog's own version.
    static_cast<QDialog &>(d).accept(); // as the Save button does
  });
  dm->ExportDataSet(jobs, QStringLiteral("jobs.csv"));
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(name, QStringLiteral("SaveDlg"));
  // Only the end is compared, because the folder the dialog starts in is not fixed by the test.
  EXPECT_TRUE(offered.endsWith(QStringLiteral("/jobs.csv"))) << offered.toStdString();
  EXPECT_EQ(filters, QStringList{QStringLiteral("CSV (Comma delimited) (*.csv)")});
  EXPECT_EQ(suffix, QStringLiteral("csv"));
  EXPECT_TRUE(controlsDisabledWhileOpen);
  EXPECT_TRUE(waitCursorWhileOpen);
  EXPECT_EQ(readFile(Path(QStringLiteral("chosen.csv"))), QByteArray(kExpected));
  EXPECT_FALSE(jobs.ControlsDisabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportDialogTest, CancelWritesNothingAndRestoresTheDataset) {
  WhenDialogOpens([&](QFileDialog &d) {
    // A file is selected before the cancel, so the test shows that a selection alone writes
    // nothing.
    d.selectFile(Path(QStringLiteral("cancelled.csv")));
    d.reject();
  });
  dm->ExportDataSet(jobs, QStringLiteral("jobs.csv"));
  EXPECT_EQ(dialogs, 1);
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("cancelled.csv"))));
  EXPECT_FALSE(jobs.ControlsDisabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportDialogTest, AWriteErrorReachesTheCallerWithTheDatasetRestored) {
  // No file can be made there, not even by root.
  WhenDialogOpens([&](QFileDialog &d) {
    d.selectFile(QStringLiteral("/proc/jobs.csv"));
    static_cast<QDialog &>(d).accept(); // as the Save button does
  });
  // The dialog is accepted normally and the error comes from the writing after it. The controls
  // and the cursor have to be restored on this way out too, or the form would stay frozen behind
  // the error.
  EXPECT_THROW(dm->ExportDataSet(jobs, QStringLiteral("jobs.csv")), Exception);
  EXPECT_FALSE(jobs.ControlsDisabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
