// The system administration dialog's report page on a real server: a report
// edited through the page's widgets and saved in one step, the checks that
// stop a save, the layout hand-off with its history, copy, export and
// import, the server's refusals of names outside the catalogue, and an
// ordinary user or a session without login changing nothing.

#include "LoginFixture.h"

#include "DlgSysAdmin.h"
#include "ReportDefinitionPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Checks that a report definition is written whole or not at all, both through the page's widgets
// and by statements sent straight to the server. SetUp seeds two reports, and Page brings a dialog
// to the one a test names. RzToolbarButton1 opens the edit, RzToolbarButton2 saves it and
// RzToolbarButton4 cancels it. Definition flattens a stored report into one string, so that
// comparing it before and after an action shows everything that changed. A modal dialog is
// answered by a timer queued before the press that opens it, and message boxes are announced to
// messages beforehand.
QString RT(const char *text) { return QString::fromUtf8(text); }

class SysAdminReportTest : public LoginFixture {
protected:
  void SetUp() override {
    LoginFixture::SetUp();
    // The category may already exist, hence its ON CONFLICT; the reports have no such clause, so
    // 9101 and 9102 must be free. The two differ on purpose: 9101 has a description, a form and a
    // parameter without a lookup, while 9102 has no description and no form, but a parameter with
    // a lookup. Layouts are stored as UTF-8 bytes, which is why they go through convert_to here
    // and convert_from when read.
    Sql(RT(R"SQL(
INSERT INTO "LU_ReportCategory" ("ReportCategoryID", "ReportCategoryDesc") VALUES (91, 'Registers')
ON CONFLICT DO NOTHING;
INSERT INTO "sa_Report" ("ReportID", "ReportName", "ReportCategoryID", "ReportDesc", "Report") VALUES
  (9101, 'Company List', 91, 'Companies by type', convert_to('{"bands": []}', 'UTF8')),
  (9102, 'Site Register', 91, NULL, convert_to('{"title": "Sites", "bands": []}', 'UTF8'));
INSERT INTO "sa_ReportProc" ("ReportID", "ProcName", "RPDSName", "SortOrder") VALUES
  (9101, 'Report_CompanyList', 'Companies', 1), (9102, 'Report_SiteRegister', 'Sites', 1);
INSERT INTO "sa_ReportParam" ("ReportID", "ParamName", "ParamCaption", "ParamType", "Required",
                              "LookupProcName", "LookupFieldName", "LookupSelected", "SortOrder") VALUES
  (9101, '@IncludeInactive', 'Include inactive', 'bit', false, NULL, NULL, NULL, 1),
  (9102, '@ClientID', 'Client', 'int', false, 'Report_Lookup_Client', 'CompanyID', 'CompanyName', 1);
INSERT INTO "sa_ReportForm" ("ReportID", "FormName", "SortOrder") VALUES (9101, 'TReportFrm', 1);
)SQL"));
  }
  // The report page of a dialog, at the report named.
  static TReportDefinitionPage *Page(TSysAdminDlg &dlg, const char *report) {
    dlg.PageControl->setCurrentWidget(dlg.ReportTab);
    EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.ReportTab);
    // A function that returns a value cannot use ASSERT, so a report that is not found is recorded
    // as a failure and the page is returned all the same.
    EXPECT_TRUE(dlg.ReportTab->SelectReport(RT(report))) << report;
    return dlg.ReportTab;
  }
  static void Press(QAbstractButton *button) {
    // click() does nothing on a disabled button, so without this check a test would run on as if
    // the step had happened.
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    button->click();
  }
  static void Choose(QComboBox *combo, const QString &text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is sent by hand
    // to reach slots connected to that signal.
    Q_EMIT combo->activated(index);
  }
  // Types into a grid cell as a user does: the editor opened, the text
  // typed, the cell left by clicking elsewhere (no Enter).
  static void TypeInCell(QTableWidget *grid, int row, int column, const QString &text) {
    grid->setFocus();
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    // indexWidget returns the open editor of a cell, and null when editItem opened none, for
    // instance on a read-only cell.
    auto *line = qobject_cast<QLineEdit *>(grid->indexWidget(grid->model()->index(row, column)));
    ASSERT_NE(line, nullptr);
    // The selection makes the typed text replace the old content instead of being added to it.
    line->selectAll();
    // The editor is still open when this returns. The page has to take the text in when another
    // cell or a button is used next.
    QTest::keyClicks(line, text);
  }
  QString Definition(qint64 reportId) const {
    // Seven parts parted by '|': name, description, child report, procedures, forms, parameters,
    // layout. As seeded, 9101 gives "Company List|Companies by
    // type|-|Report_CompanyList:Companies|TReportFrm|@IncludeInactive:Include inactive:bit:f|" and
    // then its layout. Each part that can be NULL is wrapped in coalesce, because one NULL would
    // make the whole string NULL. concat_ws leaves NULLs out instead, so a parameter without a
    // lookup simply ends after its Required flag.
    return Scalar(RT("SELECT r.\"ReportName\" || '|' || coalesce(r.\"ReportDesc\", '-') || '|' || "
                     "coalesce(r.\"ChildReportID\"::text, '-') || '|' || "
                     "(SELECT coalesce(string_agg(p.\"ProcName\" || ':' || p.\"RPDSName\", ',' ORDER BY p.\"SortOrder\"), '') "
                     " FROM \"sa_ReportProc\" p WHERE p.\"ReportID\" = r.\"ReportID\") || '|' || "
                     "(SELECT coalesce(string_agg(f.\"FormName\", ',' ORDER BY f.\"SortOrder\"), '') "
                     " FROM \"sa_ReportForm\" f WHERE f.\"ReportID\" = r.\"ReportID\") || '|' || "
                     "(SELECT coalesce(string_agg(concat_ws(':', p.\"ParamName\", p.\"ParamCaption\", p.\"ParamType\", "
                     "p.\"Required\", p.\"LookupProcName\", p.\"LookupFieldName\", p.\"LookupSelected\"), ',' "
                     "ORDER BY p.\"SortOrder\"), '') FROM \"sa_ReportParam\" p WHERE p.\"ReportID\" = r.\"ReportID\") "
                     "|| '|' || coalesce(convert_from(r.\"Report\", 'UTF8'), '-') "
                     "FROM \"sa_Report\" r WHERE r.\"ReportID\" = $1"),
                  {Int(reportId)});
  }
};

// Renamed by typing, a second procedure chosen (its parameter follows), a
// caption typed in the grid, a form added: one Save writes it all.
TEST_F(SysAdminReportTest, AnEditThroughTheWidgetsIsSavedInOneStep) {
  TSysAdminDlg dlg;
  TReportDefinitionPage *page = Page(dlg, "Company List");
  EXPECT_EQ(dlg.PageControl->tabText(1), RT("Report Management"));
  EXPECT_FALSE(page->RzToolbarButton2->isEnabled());
  Press(page->RzToolbarButton1);
  // The list is locked during an edit, so no other report can be selected over unsaved changes.
  EXPECT_FALSE(page->ReportListGrid->isEnabled());
  page->ReportNameEdit->selectAll();
  QTest::keyClicks(page->ReportNameEdit, RT("Companies and Sites"));

  Press(page->ReportAddProcBtn);
  // Row 0 holds the seeded procedure, so the one just added is row 1. Column 0 carries a combo box
  // as a cell widget; column 1 is a plain cell that is typed into.
  auto *proc = qobject_cast<QComboBox *>(page->ReportProcGrid->cellWidget(1, 0));
  ASSERT_NE(proc, nullptr);
  // The box offers the name without its prefix: "SiteRegister" is saved as Report_SiteRegister, as
  // the stored definition below shows.
  Choose(proc, RT("SiteRegister"));
  // One parameter was there and the chosen procedure brings @ClientID, which makes two. The
  // existing one keeps its place and caption; rebuilding the list from the procedures alone would
  // lose what the administrator had typed.
  ASSERT_EQ(page->Report().Params.size(), 2u);
  EXPECT_EQ(page->Report().Params[0].ParamCaption, RT("Include inactive")); // kept
  EXPECT_EQ(page->Report().Params[1].ParamName, RT("@ClientID"));
  EXPECT_EQ(page->Report().Params[1].ParamType, RT("int"));
  TypeInCell(page->ReportProcGrid, 1, 1, RT("Sites"));
  // An apostrophe and double quotes in one caption show that the text reaches the table unaltered.
  TypeInCell(page->ReportParamGrid, 1, 1, RT("Client's \"name\""));

  // The lookup of the new parameter, chosen in the lookup panel.
  page->SelectParam(1);
  // These three choices become the last three parts of the parameter in the saved string:
  // Report_Lookup_Client:CompanyID:CompanyName.
  Choose(page->ReportLookupProcEdit, RT("Report_Lookup_Client"));
  Choose(page->ReportLookupFieldCmb, RT("CompanyID"));
  Choose(page->ReportLookupSelectedCmb, RT("CompanyName"));

  Press(page->ReportAddFormBtn);
  Choose(qobject_cast<QComboBox *>(page->ReportFormGrid->cellWidget(1, 0)), RT("TJobDetailsFrm"));
  EXPECT_EQ(Definition(9101).section(QLatin1Char('|'), 0, 0), RT("Company List")); // nothing sent yet
  // The site register's procedure also feeds the site register: a warning,
  // and the save goes on.
  messages.Expect(TMsgDlgType::mtWarning, RT("The procs on this report are used on another report\r\n"
                                             "You should ideally ensure procs are unique to each report"));
  Press(page->RzToolbarButton2);
  EXPECT_FALSE(page->Editing());
  EXPECT_EQ(Definition(9101),
            RT("Companies and Sites|Companies by type|-|Report_CompanyList:Companies,Report_SiteRegister:Sites|"
               "TReportFrm,TJobDetailsFrm|@IncludeInactive:Include inactive:bit:f,"
               "@ClientID:Client's \"name\":int:f:Report_Lookup_Client:CompanyID:CompanyName|{\"bands\": []}"));
  // The list shows the new name after the save and still stands on the same report.
  EXPECT_EQ(page->ReportListGrid->currentItem()->text(), RT("Companies and Sites"));
  EXPECT_EQ(Scalar(RT("SELECT count(*) FROM \"sa_ReportHistory\"")), RT("0")); // the layout did not change
}

// The checks that stop a save: the page stays in edit, nothing is saved.
struct StoppedSaveCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char *label;
  const char *name;         // typed as the report's name
  // Empty leaves the child report box untouched.
  const char *child;        // chosen as its child report
  bool secondProc;          // a second procedure added
  // The whole text of the message, since it is compared for equality with the last one shown.
  const char *message;
};

// WithParamInterface adds the parameter to the existing fixture, so each case starts with the two
// seeded reports.
class SysAdminStoppedSaveTest : public SysAdminReportTest,
                                public ::testing::WithParamInterface<StoppedSaveCase> {};

TEST_P(SysAdminStoppedSaveTest, StaysInEditAndSavesNothing) {
  const StoppedSaveCase &c = GetParam();
  const QString before = Definition(9101);
  TSysAdminDlg dlg;
  TReportDefinitionPage *page = Page(dlg, "Company List");
  Press(page->RzToolbarButton1);
  page->ReportNameEdit->selectAll();
  // Typing an empty name sends no keys at all, and the selected text would stay. Delete clears the
  // box first, so the EmptyName case really submits an empty name.
  QTest::keyClick(page->ReportNameEdit, Qt::Key_Delete);
  QTest::keyClicks(page->ReportNameEdit, RT(c.name));
  if (*c.child)
    Choose(page->ChildReportLuCmb, RT(c.child));
  if (c.secondProc) {
    Press(page->ReportAddProcBtn);
    Choose(qobject_cast<QComboBox *>(page->ReportProcGrid->cellWidget(1, 0)), RT("SiteRegister"));
    TypeInCell(page->ReportProcGrid, 1, 1, RT("Sites"));
  }
  messages.Expect(TMsgDlgType::mtError, RT(c.message));
  Press(page->RzToolbarButton2);
  EXPECT_EQ(messages.Last(), RT(c.message));
  EXPECT_TRUE(page->Editing());
  EXPECT_EQ(Definition(9101), before);
  messages.Expect(TMsgDlgType::mtError, RT("Please Save or Cancel changes before changing tabs."));
  // Asks the dialog directly whether the tab may change: false keeps the administrator on this
  // page while the edit is open.
  EXPECT_FALSE(dlg.PageControlChanging(0));
  Press(page->RzToolbarButton4);
  // Cancel brings back the stored name, not the one typed above.
  EXPECT_EQ(page->Report().ReportName, RT("Company List"));
}

// The first case keeps the report's own name, so only the child report rule can stop it; a report
// does not count as a duplicate of itself. The second types "site register" against the seeded
// "Site Register", which shows that names are compared without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SysAdminStoppedSaveTest,
    ::testing::Values(
        StoppedSaveCase{"ChildReportWithTwoProcs", "Company List", "Site Register", true,
                        "Only 1 proc allowed if using a child report"},
        StoppedSaveCase{"DuplicateName", "site register", "", false, "A Report with this name already exists"},
        StoppedSaveCase{"EmptyName", "", "", false, "Record can not be saved. A report needs a name of at most 50 characters."}),
    [](const auto &info) { return std::string(info.param.label); });

// The layout handed to the designer and taken back: a changed layout keeps
// the old one in the history when saved (not before); an unchanged one
// makes no entry; an entry restored puts its layout back, keeping the one
// it replaced.
TEST_F(SysAdminReportTest, DesignKeepsHistoryAndRestorePutsALayoutBack) {
  TSysAdminDlg dlg;
  TReportDefinitionPage *page = Page(dlg, "Company List");
  const QString layout = RT("SELECT convert_from(\"Report\", 'UTF8') FROM \"sa_Report\" WHERE \"ReportID\" = 9101");
  // The first round presses OK without typing, the second replaces the layout. In this order the
  // history count goes from 0 to 1; the other way round, an entry wrongly made for an unchanged
  // layout would be harder to tell apart.
  for (const char *typed : {"", "{\"title\": \"Companies\", \"bands\": []}"}) {
    Press(page->RzToolbarButton1);
    // Has to be queued before the press: the designer is modal, so the press does not return until
    // it is closed, and the timer fires inside the designer's own event loop. An ASSERT in here
    // leaves only the lambda.
    QTimer::singleShot(0, &dlg, [typed] {
      auto *designer = qobject_cast<TReportLayoutDlg *>(QApplication::activeModalWidget());
      ASSERT_NE(designer, nullptr);
      // Both rounds start from the seeded layout, because the first one saved it unchanged.
      EXPECT_EQ(designer->LayoutEdit->toPlainText(), RT("{\"bands\": []}"));
      if (*typed) {
        designer->LayoutEdit->selectAll();
        QTest::keyClicks(designer->LayoutEdit, RT(typed));
      }
      designer->OKBtn->click();
    });
    Press(page->ReportDesignBtn);
    EXPECT_EQ(Scalar(layout), RT("{\"bands\": []}")); // nothing before the save
    Press(page->RzToolbarButton2);
    EXPECT_EQ(Scalar(RT("SELECT count(*) FROM \"sa_ReportHistory\"")), *typed ? RT("1") : RT("0"));
  }
  EXPECT_EQ(Scalar(layout), RT("{\"title\": \"Companies\", \"bands\": []}"));
  // The entry holds the layout that was replaced, not the new one.
  EXPECT_EQ(Scalar(RT("SELECT \"ChangeNumber\" || ':' || convert_from(\"Report\", 'UTF8') FROM \"sa_ReportHistory\"")),
            RT("1:{\"bands\": []}"));

  // The test takes ownership of the menu and deletes it at the end.
  std::unique_ptr<QMenu> menu(page->ReportHistoryMenu());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  // The entry's text begins with its change number; what follows is left unchecked.
  EXPECT_TRUE(menu->actions().first()->text().startsWith(RT("1: "))) << menu->actions().first()->text().toStdString();
  // The last argument is the answer given to the question.
  messages.Expect(TMsgDlgType::mtConfirmation, RT("Are you sure you wish to restore this Report?"), mrYes);
  // A restore is written at once: no edit is open and no Save follows.
  menu->actions().first()->trigger();
  EXPECT_EQ(Scalar(layout), RT("{\"bands\": []}"));
  // Restoring does not use up entry 1. It adds entry 2 with the layout that was in place until
  // then, so a restore can itself be undone.
  EXPECT_EQ(Scalar(RT("SELECT string_agg(\"ChangeNumber\" || ':' || convert_from(\"Report\", 'UTF8'), ',' "
                      "ORDER BY \"ChangeNumber\") FROM \"sa_ReportHistory\"")),
            RT("1:{\"bands\": []},2:{\"title\": \"Companies\", \"bands\": []}"));
}

// A copy has its own name and the same procedures, forms, parameters and
// layout; Delete asks first and then removes the report whole.
TEST_F(SysAdminReportTest, CopyAndDelete) {
  TSysAdminDlg dlg;
  TReportDefinitionPage *page = Page(dlg, "Site Register");
  Press(page->ReportCopyBtn);
  ASSERT_EQ(page->ReportListGrid->currentItem()->text(), RT("Copy of Site Register"));
  // The copy is current after the press, so this is the new report's key.
  const qint64 copy = page->CurrentReportID;
  EXPECT_NE(copy, 9102);
  // Section 1 onwards leaves out the name, the one part that is meant to differ, and compares
  // everything from the description to the layout.
  EXPECT_EQ(Definition(copy).section(QLatin1Char('|'), 1), Definition(9102).section(QLatin1Char('|'), 1));
  // Back to the original first, or the second press would copy the copy.
  ASSERT_TRUE(page->SelectReport(RT("Site Register")));
  Press(page->ReportCopyBtn);
  // "Copy of Site Register" is already taken, so the second copy gets a number in its name.
  EXPECT_EQ(page->ReportListGrid->currentItem()->text(), RT("Copy (2) of Site Register"));

  messages.Expect(TMsgDlgType::mtWarning, RT("Are you sure you wish to remove this Report?"), mrNo);
  Press(page->RzToolbarButton5);
  // The answer was No, so both copies are still there. The pattern counts the copies alone, not
  // the seeded reports.
  EXPECT_EQ(Scalar(RT("SELECT count(*) FROM \"sa_Report\" WHERE \"ReportName\" LIKE 'Copy%'")), RT("2"));
  messages.Expect(TMsgDlgType::mtWarning, RT("Are you sure you wish to remove this Report?"), mrYes);
  Press(page->RzToolbarButton5);
  // Yes removes only the current report, the second copy.
  EXPECT_EQ(Scalar(RT("SELECT count(*) FROM \"sa_Report\" WHERE \"ReportName\" LIKE 'Copy%'")), RT("1"));
  // Looks for procedure rows whose report is gone; deleting a report must leave none behind.
  EXPECT_EQ(Scalar(RT("SELECT count(*) FROM \"sa_ReportProc\" p WHERE NOT EXISTS "
                      "(SELECT 1 FROM \"sa_Report\" r WHERE r.\"ReportID\" = p.\"ReportID\")")),
            RT("0"));
}

// An export read back reproduces the report exactly, names with quotes and
// brackets included; a changed file, another program's, or a forged one
// naming a procedure outside the report sources is refused whole.
TEST_F(SysAdminReportTest, ExportThenImportReproducesTheReportAndRefusesOthers) {
  // Binding the texts avoids SQL escaping, so the brackets and both kinds of quotes are stored
  // just as written here. The child report is set too, so that the round trip has to carry it.
  Sql(RT("UPDATE \"sa_Report\" SET \"ReportName\" = $1, \"ReportDesc\" = $2, \"ChildReportID\" = 9101 "
         "WHERE \"ReportID\" = 9102"),
      {Text(RT("Site's \"Register\" [x]]")), Text(RT("O'Brien's ]\"sites\""))});
  Sql(RT("UPDATE \"sa_ReportParam\" SET \"ParamCaption\" = 'Cl''ient ]' WHERE \"ReportID\" = 9102"));
  Sql(RT("INSERT INTO \"sa_ReportForm\" VALUES (9102, 'TSiteDetailsFrm', 1), (9102, 'TReportFrm', 2)"));
  // Taken before the export, because the original is deleted before the import is compared with
  // it.
  const QString before = Definition(9102);
  QTemporaryDir dir;
  const QString file = dir.filePath(RT("report.json"));
  TSysAdminDlg dlg;
  TReportDefinitionPage *page = Page(dlg, "Site's \"Register\" [x]]");
  messages.Expect(TMsgDlgType::mtInformation, RT("Export complete"));
  ASSERT_TRUE(page->ExportReport(file));

  // Importing never overwrites: as long as the name is in use, the file is refused.
  messages.Expect(TMsgDlgType::mtError, RT("A Report with this name already exists"));
  EXPECT_FALSE(page->ImportReport(file));
  Sql(RT("DELETE FROM \"sa_Report\" WHERE \"ReportID\" = 9102"));
  ASSERT_TRUE(page->ImportReport(file));
  // The imported report is found through the page and not by 9102, since the import may give it
  // another key. Definition leaves the report's own key out, so the two strings can still be
  // equal.
  const qint64 imported = page->CurrentReportID;
  EXPECT_EQ(Definition(imported), before);
  EXPECT_EQ(page->ReportListGrid->currentItem()->text(), RT("Site's \"Register\" [x]]"));

  QFile read(file);
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  // Kept in memory because the cases below write over the file.
  const QString exported = QString::fromUtf8(read.readAll());
  read.close();
  // Frees the name again, so that none of the refusals below can come from a duplicate. It also
  // leaves 9101 as the only report, the 1 that each round counts.
  Sql(RT("DELETE FROM \"sa_Report\" WHERE \"ReportID\" = $1"), {Int(imported)});
  // A forged file with a correct checksum: only the catalogue check stops it.
  const QString forged = Scalar(RT(
      "SELECT jsonb_build_object('Format', 'Tavimor report', 'Version', 1, 'Report', r, "
      "'Checksum', md5('Tavimor report/' || r::text))::text FROM (SELECT jsonb_set(($1::jsonb)->'Report', "
      "'{Procs,0,ProcName}', '\"pg_ls_dir\"') AS r) x"),
      {Text(exported)});
  // "changed" alters the content but keeps the old checksum. "other program" is not JSON at all,
  // and "other document" has the right format and version but neither a report nor a checksum.
  // Each is stopped by a different check than the forged one.
  const struct {
    const char *label;
    QString text;
    const char *refusal;
  } refused[] = {
      {"changed", QString(exported).replace(RT("Sites"), RT("Site")), "has been changed since it was exported"},
      {"other program", RT("DROP TABLE \"sa_Report\";"), "is not a report export"},
      {"other document", RT("{\"Format\": \"Tavimor report\", \"Version\": 1}"), "is not a report export"},
      {"procedure outside the sources", forged, "is not a report procedure"},
  };
  for (const auto &c : refused) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(c.text.toUtf8());
    out.close();
    messages.Expect(TMsgDlgType::mtError, RT(c.refusal));
    EXPECT_FALSE(page->ImportReport(file)) << c.label;
    EXPECT_EQ(Scalar(RT("SELECT count(*) FROM \"sa_Report\"")), RT("1")) << c.label;
  }
  // to_regclass gives NULL for a table that does not exist, so this shows that the DROP TABLE text
  // was only read and never run.
  EXPECT_EQ(Scalar(RT("SELECT to_regclass('public.\"sa_Report\"') IS NOT NULL")), RT("t"));
}

// What a report could not run is refused by the server whole, whatever the
// client sends.
struct RefusedReportCase {
  const char *label;
  // Sent to the server just as it stands, so it need not be valid JSON.
  const char *definition;
  // A part of the error text is enough; it is searched for within the whole message.
  const char *refusal;
};

class SysAdminRefusedReportTest : public SysAdminReportTest,
                                  public ::testing::WithParamInterface<RefusedReportCase> {};

TEST_P(SysAdminRefusedReportTest, IsRefusedAndNothingIsSaved) {
  const RefusedReportCase &c = GetParam();
  const QString before = Definition(9101);
  try {
    // Goes round the page and its own checks, so a refusal here can only come from the server.
    dm->ADOConnection->Exec(RT("SELECT \"SysAdmin_Report_Save\"(9101, $1, NULL, false)"), {Text(RT(c.definition))});
    // Reached only when the call did not throw, that is, when the server took the definition.
    ADD_FAILURE() << "accepted";
  } catch (const std::exception &e) {
    EXPECT_NE(QString::fromUtf8(e.what()).indexOf(RT(c.refusal)), -1) << e.what();
  }
  EXPECT_EQ(Definition(9101), before);
}

// Builds the JSON by joining adjacent string literals, so each argument must itself be a literal,
// the child's number included: "0" yields "ChildReportID":0. Commas and quotes inside a raw string
// do not split the macro's arguments. Name and category stay fixed, so a case differs only in its
// procedures, forms, parameters and child.
#define REPORT_DEF(procs, forms, params, child)                                                                 \
  R"({"ReportName":"Company List","ReportDesc":"","ReportCategoryID":91,"ChildReportID":)" child                \
  R"(,"Export":false,"InActive":false,"Procs":)" procs R"(,"Forms":)" forms R"(,"Params":)" params "}"

// Some cases depend on the seed or on details. ParamOfNoProc uses @ClientID, which belongs to
// Report_SiteRegister, while only Report_CompanyList is listed. ItsOwnChild names 9101, the very
// report being saved. TwoProcsOneConnection uses "x" and "X", so RPDS names must differ by more
// than case. In HostileProcName the backslashes are JSON escapes inside a raw string, so the
// server sees a name with real double quotes in it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SysAdminRefusedReportTest,
    ::testing::Values(
        RefusedReportCase{"ProcOutsideTheSchema",
                          REPORT_DEF(R"([{"ProcName":"pg_catalog.pg_ls_dir","RPDSName":"x"}])", "[]", "[]", "0"),
                          "is not a report procedure"},
        RefusedReportCase{"ProcNotASource",
                          REPORT_DEF(R"([{"ProcName":"sa_User_Search","RPDSName":"x"}])", "[]", "[]", "0"),
                          "is not a report procedure"},
        RefusedReportCase{"HostileProcName",
                          REPORT_DEF(R"([{"ProcName":"Report_CompanyList\"(); DROP TABLE \"sa_Report\"; --","RPDSName":"x"}])",
                                     "[]", "[]", "0"),
                          "is not a report procedure"},
        RefusedReportCase{"UnknownForm",
                          REPORT_DEF(R"([{"ProcName":"Report_CompanyList","RPDSName":"x"}])", R"(["TNoSuchFrm"])",
                                     "[]", "0"),
                          "is not a form of the program"},
        RefusedReportCase{"ParamOfNoProc",
                          REPORT_DEF(R"([{"ProcName":"Report_CompanyList","RPDSName":"x"}])", "[]",
                                     R"([{"ParamName":"@ClientID","ParamType":"int"}])", "0"),
                          "is not a parameter of the report"},
        RefusedReportCase{"LookupOutsideTheSchema",
                          REPORT_DEF(R"([{"ProcName":"Report_CompanyList","RPDSName":"x"}])", "[]",
                                     R"([{"ParamName":"@IncludeInactive","ParamType":"bit","LookupProcName":"pg_catalog.pg_ls_dir"}])",
                                     "0"),
                          "is not a lookup procedure"},
        RefusedReportCase{"ChildWithTwoProcs",
                          REPORT_DEF(R"([{"ProcName":"Report_CompanyList","RPDSName":"x"},{"ProcName":"Report_SiteRegister","RPDSName":"y"}])",
                                     "[]", "[]", "9102"),
                          "Only 1 proc allowed if using a child report"},
        RefusedReportCase{"ItsOwnChild",
                          REPORT_DEF(R"([{"ProcName":"Report_CompanyList","RPDSName":"x"}])", "[]", "[]", "9101"),
                          "must be another report"},
        RefusedReportCase{"TwoProcsOneConnection",
                          REPORT_DEF(R"([{"ProcName":"Report_CompanyList","RPDSName":"x"},{"ProcName":"Report_SiteRegister","RPDSName":"X"}])",
                                     "[]", "[]", "0"),
                          "same RPDS name"},
        RefusedReportCase{"NotJson", "Company List", "not complete"}),
    [](const auto &info) { return std::string(info.param.label); });

// An ordinary user's client and a session that has not logged in change
// no report definition and read none.
TEST_F(SysAdminReportTest, OnlyAnAdministratorReadsOrChangesReportDefinitions) {
  auto clerk = OrdinaryClient(RT("report_clerk"), RT("Clerk#2026"));
  auto stranger = ClientNotLoggedIn();
  // Covers the functions that read, those that write, and two direct changes to the tables, so
  // that neither route is open without the administrator's rights. A new function for this page
  // belongs in this list as well.
  const QString statements[] = {
      RT("SELECT * FROM \"SysAdmin_Report_ReportList_Search\"('', NULL, NULL)"),
      RT("SELECT * FROM \"SysAdmin_Report_ReportList\"()"),
      RT("SELECT * FROM \"SysAdmin_Report_CategoryList\"()"),
      RT("SELECT * FROM \"SysAdmin_Report_FormList\"()"),
      RT("SELECT * FROM \"SysAdmin_Report_ReportProcList\"()"),
      RT("SELECT * FROM \"SysAdmin_Report_ProcParams\"('[\"Report_CompanyList\"]')"),
      RT("SELECT * FROM \"SysAdmin_Report_ReportDetail_ByReportID\"(9101)"),
      RT("SELECT * FROM \"SysAdmin_Report_ReportProcs_ByReportID\"(9101)"),
      RT("SELECT * FROM \"SysAdmin_Report_ReportForm_ByReportID\"(9101)"),
      RT("SELECT * FROM \"SysAdmin_Report_ReportParams_ByReportID\"(9101)"),
      RT("SELECT * FROM \"SysAdmin_Report_HistoryList_ByReportID\"(9101)"),
      RT("SELECT * FROM \"SysAdmin_Report_CheckDuplicateName_ByReportID\"(9101, 'x')"),
      RT("SELECT * FROM \"SysAdmin_Report_CheckDuplicateProc_ByReportID\"(9101, '[]')"),
      RT("SELECT \"SysAdmin_Report_Save\"(9101, '{}', NULL, true)"),
      RT("SELECT \"SysAdmin_Report_Write\"(9101, '{}')"),
      RT("SELECT \"SysAdmin_Report_SaveHistory\"(9101)"),
      RT("SELECT \"SysAdmin_Report_DeleteReport_ByReportID\"(9101)"),
      RT("SELECT * FROM \"SysAdmin_Report_CopyReport_ByReportID\"(9101)"),
      RT("SELECT \"SysAdmin_Report_RestoreHistory_ByReportHistoryID\"(1)"),
      RT("SELECT * FROM \"SysAdmin_Report_ExportReport_ByReportID\"(9101)"),
      RT("SELECT * FROM \"SysAdmin_Report_Import\"('{}')"),
      RT("INSERT INTO \"sa_ReportHistory\" (\"ReportID\", \"ChangeNumber\") VALUES (9101, 1)"),
      RT("DELETE FROM \"sa_ReportProc\""),
  };
  for (const QString &sql : statements) {
    // 42501 is PostgreSQL's code for insufficient privilege, so the clerk is turned away for lack
    // of rights and not because of a bad argument. For the session without login any failure will
    // do.
    EXPECT_EQ(FailureState(*clerk, sql), RT("42501")) << sql.toStdString();
    EXPECT_FALSE(FailureState(*stranger, sql).isEmpty()) << sql.toStdString();
  }
  // The two seeded rows are still there, although the last statement tried to delete them for both
  // clients.
  EXPECT_EQ(Scalar(RT("SELECT count(*) FROM \"sa_ReportProc\"")), RT("2"));
}

} // namespace
