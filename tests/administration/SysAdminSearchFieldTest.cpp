// The system administration dialog's search-field page on a real server:
// the column lists, the column property dialog, a filter added and saved
// through the page's widgets and then offered by the form's search, the
// server's refusals of what a search could not use, export and import, and
// an ordinary user or a session without login changing nothing.

#include "LoginFixture.h"

#include "DlgSelectedStringProperty.h"
#include "DlgSysAdmin.h"
#include "ScreenFit.h"
#include "SelectedColumns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

QString SF(const char *text) { return QString::fromUtf8(text); }

// --- column lists ------------------------------------------------------------------------

struct ColumnListCase {
  const char *label;
  const char *text;
  std::vector<TSelectedField> columns;
  const char *rebuilt; // the list written back from the columns
};

class ColumnListTest : public ::testing::TestWithParam<ColumnListCase> {};

TEST_P(ColumnListTest, ReadsAndWritesTheGridColumns) {
  const ColumnListCase &c = GetParam();
  EXPECT_EQ(ParseColumnList(SF(c.text)), c.columns);
  EXPECT_EQ(BuildColumnList(c.columns), SF(c.rebuilt));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ColumnListTest,
    ::testing::Values(
        ColumnListCase{"EmptyTitle", "UserName\t12\t\tF", {{SF("UserName"), 12, QString()}}, "UserName\t12\t\tF"},
        ColumnListCase{"TwoLines", "UserName\t12\tUser\tF\r\nLockedOut\t5\tLocked Out\tF",
                       {{SF("UserName"), 12, SF("User")}, {SF("LockedOut"), 5, SF("Locked Out")}},
                       "UserName\t12\tUser\tF\r\nLockedOut\t5\tLocked Out\tF"},
        ColumnListCase{"BareLineFeedsAndBlankLines", "A\t3\tx\tF\n\nB\t4\ty\tF\n",
                       {{SF("A"), 3, SF("x")}, {SF("B"), 4, SF("y")}}, "A\t3\tx\tF\r\nB\t4\ty\tF"},
        ColumnListCase{"WidthNotANumberFallsBackToTheNameLength", "UserName\twide\tUser\tF",
                       {{SF("UserName"), 8, SF("User")}}, "UserName\t8\tUser\tF"},
        ColumnListCase{"NoTitleField", "UserName\t7", {{SF("UserName"), 7, QString()}}, "UserName\t7\t\tF"},
        ColumnListCase{"Empty", "", {}, ""}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(SplitFieldsTest, EveryDelimiterEndsAFieldEmptyOnesIncluded) {
  EXPECT_EQ(SplitFields(SF("a\t\tb"), SF("\t")), (QStringList{SF("a"), QString(), SF("b")}));
  EXPECT_EQ(SplitFields(SF("a\t12\t\tF"), SF("\t")), (QStringList{SF("a"), SF("12"), QString(), SF("F")}));
}

// --- the column property dialog ------------------------------------------------------------

TEST(SelectedStringPropertyDlgTest, AddsRemovesAndKeepsTypedValues) {
  TSelectedStringPropertyDlg dlg;
  dlg.SetAvailable({SF("UserName"), SF("LockedOut"), SF("Disabled")});
  dlg.SetSelected({{SF("Disabled"), 3, SF("Off")}});
  EXPECT_EQ(dlg.CurrentIndex(), -1);
  EXPECT_EQ(dlg.AvailableList->count(), 2); // the selected one is not offered again
  dlg.show();
  EXPECT_EQ(dlg.CurrentIndex(), 0);
  EXPECT_EQ(dlg.WidthEdit->value(), 3);
  EXPECT_EQ(dlg.TitleEdit->text(), SF("Off"));

  // "UserName" (8 characters) is added as a column 8 wide, titled by its name.
  dlg.AvailableList->setCurrentItem(dlg.AvailableList->findItems(SF("UserName"), Qt::MatchExactly).first());
  dlg.AddBtn->click();
  ASSERT_EQ(dlg.Fields().size(), 2u);
  EXPECT_EQ(dlg.Fields()[1], (TSelectedField{SF("UserName"), 8, SF("UserName")}));
  EXPECT_EQ(dlg.AvailableList->count(), 1);
  EXPECT_EQ(dlg.AvailableList->currentRow(), 0); // the removed one was last: the new last

  // A width and title typed just before OK count.
  dlg.WidthEdit->selectAll();
  QTest::keyClicks(dlg.WidthEdit, SF("20"));
  dlg.TitleEdit->selectAll();
  QTest::keyClicks(dlg.TitleEdit, SF("Login"));
  dlg.OKBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Fields()[1], (TSelectedField{SF("UserName"), 20, SF("Login")}));

  // Removing the first column moves the later one up and shows it.
  dlg.SelectedList->setCurrentRow(0);
  dlg.RemoveBtn->click();
  ASSERT_EQ(dlg.Fields().size(), 1u);
  EXPECT_EQ(dlg.Fields()[0].FieldName, SF("UserName"));
  EXPECT_EQ(dlg.CurrentIndex(), 0);
  EXPECT_EQ(dlg.TitleEdit->text(), SF("Login"));
  dlg.RemoveBtn->click();
  EXPECT_TRUE(dlg.Fields().empty());
  EXPECT_EQ(dlg.CurrentIndex(), -1);
  EXPECT_EQ(dlg.WidthEdit->value(), 0);
  EXPECT_EQ(dlg.AvailableList->count(), 3);
}

// --- the page on the server --------------------------------------------------------------

class SysAdminSearchFieldTest : public LoginFixture {
protected:
  void SetUp() override {
    LoginFixture::SetUp();
    // The users form's four filters and a fifth.
    Sql(SF(R"SQL(
INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
VALUES (912505, 1250, 'Function', 'FunctionDesc', 'string', 5)
)SQL"));
  }
  QString Filters() const {
    return Scalar(SF("SELECT string_agg(\"DisplayName\" || ':' || \"ProcName\" || ':' || \"SortOrder\" "
                    "|| CASE WHEN \"InActive\" THEN ':off' ELSE '' END, ',' ORDER BY \"SortOrder\") "
                    "FROM \"sa_SearchField\" WHERE \"FormID\" = 1250"));
  }
  static void Press(QAbstractButton *button) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    button->click();
  }
  static void Choose(QComboBox *combo, const QString &text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
  }
};

// A new filter after five gets order 6; typed, chosen and saved through the
// page's buttons, it is what the users form's search then offers.
TEST_F(SysAdminSearchFieldTest, ANewFilterIsSavedAndOfferedByTheFormsSearch) {
  TSysAdminDlg dlg;
  ASSERT_TRUE(dlg.SelectForm(SF("User Details")));
  ASSERT_EQ(dlg.Filters().size(), 5u);
  EXPECT_FALSE(dlg.SaveSearchFieldBtn->isEnabled());
  Press(dlg.NewSearchFieldBtn);
  ASSERT_EQ(dlg.Filters().size(), 6u);
  EXPECT_EQ(dlg.Filters().back().FieldOrderID, 6);
  EXPECT_FALSE(dlg.Filters().back().InActive);
  EXPECT_FALSE(dlg.FormListGrid->isEnabled());
  QTest::keyClicks(dlg.DisplayNameEdit, SF("Auto Login"));
  Choose(dlg.ProcNameLUCmb, SF("AutoLogin"));
  Choose(dlg.FieldTypeCmb, SF("bit"));
  EXPECT_EQ(dlg.SearchFieldGrid->item(5, 0)->text(), SF("Auto Login"));
  Press(dlg.SaveSearchFieldBtn);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(SF(" | ")).toStdString();
  EXPECT_FALSE(dlg.SearchEditing());
  EXPECT_EQ(Filters(), SF("User Name:UserName:1,Security Level:SecurityLevel:2,Locked Out:LockedOut:3,"
                         "Disabled:Disabled:4,Function:FunctionDesc:5,Auto Login:AutoLogin:6"));
  EXPECT_EQ(Scalar(SF("SELECT string_agg(\"DisplayName\", ',') FROM "
                     "\"sa_Search_GetSearchFields_ByFormCaption\"('User Details') WHERE \"ProcName\" = 'AutoLogin'")),
            SF("Auto Login"));
}

// Edit, move a filter down, mark one inactive: one save writes it all; the
// search stops offering the inactive one. Cancel drops an edit.
TEST_F(SysAdminSearchFieldTest, EditMovesAndInactivatesInOneSaveAndCancelDropsAnEdit) {
  // The lookup filter keeps its procedure, linked field and columns through
  // edits of the others.
  const QString lookup = SF("SELECT \"LookupProcName\" || '|' || \"LookupField\" || '|' || \"LookupSelected\" "
                            "FROM \"sa_SearchField\" WHERE \"SearchID\" = 12502");
  const QString lookupBefore = Scalar(lookup);
  TSysAdminDlg dlg;
  ASSERT_TRUE(dlg.SelectForm(SF("User Details")));
  Press(dlg.EditSearchFieldBtn);
  dlg.SelectFilter(1);
  QTest::keyClicks(dlg.DisplayNameEdit, SF(" "));
  dlg.SelectFilter(0);
  Press(dlg.SearchFilterDownBtn);
  EXPECT_EQ(dlg.SearchFieldGrid->item(1, 0)->text(), SF("User Name"));
  dlg.SelectFilter(4);
  dlg.InActiveChk->click();
  Press(dlg.SearchFilterDownBtn); // the last row keeps its place
  EXPECT_EQ(Filters(), SF("User Name:UserName:1,Security Level:SecurityLevel:2,Locked Out:LockedOut:3,"
                         "Disabled:Disabled:4,Function:FunctionDesc:5")); // nothing sent yet
  Press(dlg.SaveSearchFieldBtn);
  EXPECT_EQ(Filters(), SF("Security Level:SecurityLevel:1,User Name:UserName:2,Locked Out:LockedOut:3,"
                         "Disabled:Disabled:4,Function:FunctionDesc:5:off"));
  EXPECT_EQ(Scalar(SF("SELECT count(*) FROM \"sa_Search_GetSearchFields_ByFormCaption\"('User Details')")), SF("4"));
  EXPECT_EQ(Scalar(lookup), lookupBefore);

  Press(dlg.EditSearchFieldBtn);
  dlg.SelectFilter(0);
  dlg.DisplayNameEdit->selectAll();
  QTest::keyClicks(dlg.DisplayNameEdit, SF("Level"));
  Press(dlg.CancelSearchFieldBtn);
  EXPECT_EQ(dlg.Filters()[0].DisplayName, SF("Security Level"));
  EXPECT_EQ(Scalar(SF("SELECT \"DisplayName\" FROM \"sa_SearchField\" WHERE \"SearchID\" = 12502")),
            SF("Security Level"));
}

// The page holds the dialog while it edits; the page's lists stay usable.
TEST_F(SysAdminSearchFieldTest, EditingHoldsTheDialogAndThePage) {
  TSysAdminDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), SF("System Administration"));
  EXPECT_EQ(dlg.PageControl->tabText(0), SF("Search Field Management"));
  Press(dlg.EditSearchFieldBtn);
  messages.Expect(TMsgDlgType::mtError, SF("Please Save or Cancel changes before changing tabs."));
  EXPECT_FALSE(dlg.PageControlChanging(1));
  EXPECT_EQ(dlg.PageControl->currentIndex(), 0);
  messages.Expect(TMsgDlgType::mtError, SF("Please Save or Cancel changes before closing form."));
  dlg.ExitBtnClick();
  EXPECT_FALSE(dlg.isHidden() && dlg.result() == QDialog::Accepted);
  EXPECT_TRUE(dlg.SearchEditing());
  Press(dlg.CancelSearchFieldBtn);
  // In browse the column properties do nothing.
  dlg.SelectedStringPropertyBtnClick();
  EXPECT_EQ(messages.Texts().size(), 2);
}

// New default result columns: saved with the filters, and every user's
// layout of the form goes with that save, not before; Cancel keeps them.
TEST_F(SysAdminSearchFieldTest, DefaultColumnsReplaceUsersLayoutsOnlyWhenSaved) {
  Sql(SF("INSERT INTO \"sa_SearchSelectedString\" (\"UserID\", \"FormID\", \"SelectedString\") "
        "VALUES (1, 1250, E'UserName\\t100\\tUser\\tTrue')"));
  const QString layouts = SF("SELECT count(*) FROM \"sa_SearchSelectedString\" WHERE \"FormID\" = 1250");
  const QString defaults = SF("SELECT coalesce(\"SelectedString\", '-') FROM \"sa_SearchForm\" WHERE \"FormID\" = 1250");
  TSysAdminDlg dlg;
  ASSERT_TRUE(dlg.SelectForm(SF("User Details")));
  for (const bool save : {false, true}) {
    Press(dlg.EditSearchFieldBtn);
    // The property dialog is run as the page runs it; its answer is OK
    // with UserName added.
    QTimer::singleShot(0, &dlg, [] {
      auto *property = qobject_cast<TSelectedStringPropertyDlg *>(QApplication::activeModalWidget());
      ASSERT_NE(property, nullptr);
      property->AvailableList->setCurrentItem(
          property->AvailableList->findItems(SF("UserName"), Qt::MatchExactly).first());
      property->AddBtn->click();
      property->OKBtn->click();
    });
    Press(dlg.SelectedStringPropertyBtn);
    ASSERT_EQ(dlg.ResultColumns().size(), 1u);
    EXPECT_EQ(dlg.SelectedGrid->horizontalHeaderItem(0)->text(), SF("UserName"));
    EXPECT_EQ(Scalar(layouts), SF("1")); // nothing gone before the save
    Press(save ? dlg.SaveSearchFieldBtn : dlg.CancelSearchFieldBtn);
    EXPECT_EQ(Scalar(layouts), save ? SF("0") : SF("1"));
    EXPECT_EQ(Scalar(defaults), save ? SF("UserName\t8\tUserName\tF") : SF("-"));
  }
  EXPECT_EQ(Scalar(SF("SELECT \"SelectedString\" FROM \"sa_Search_DefaultSelectedString_ByFormID\"(1250)")),
            SF("UserName\t8\tUserName\tF"));
}

// What a search could not use is refused by the server whole: nothing of
// the save is kept, no name reaches a statement.
struct RefusedFilterCase {
  const char *label;
  const char *filters; // JSON as the page sends it
  const char *refusal; // part of the server's message
};

class SysAdminRefusedFilterTest : public SysAdminSearchFieldTest,
                                  public ::testing::WithParamInterface<RefusedFilterCase> {};

TEST_P(SysAdminRefusedFilterTest, IsRefusedAndNothingIsSaved) {
  const RefusedFilterCase &c = GetParam();
  TSysAdminDlg dlg;
  ASSERT_TRUE(dlg.SelectForm(SF("User Details")));
  Press(dlg.EditSearchFieldBtn);
  // The page's own editors refuse such names; the server is asked directly.
  try {
    dm->ADOConnection->Exec(SF("SELECT \"SysAdmin_SearchField_Save\"(1250, 'X\t1\tX\tF', $1)"), {Text(SF(c.filters))});
    ADD_FAILURE() << "accepted";
  } catch (const std::exception &e) {
    EXPECT_NE(QString::fromUtf8(e.what()).indexOf(SF(c.refusal)), -1) << e.what();
  }
  Press(dlg.CancelSearchFieldBtn);
  EXPECT_EQ(Filters(), SF("User Name:UserName:1,Security Level:SecurityLevel:2,Locked Out:LockedOut:3,"
                         "Disabled:Disabled:4,Function:FunctionDesc:5"));
  EXPECT_EQ(Scalar(SF("SELECT coalesce(\"SelectedString\", '-') FROM \"sa_SearchForm\" WHERE \"FormID\" = 1250")),
            SF("-"));
  EXPECT_EQ(Scalar(SF("SELECT to_regclass('public.\"sa_User\"') IS NOT NULL")), SF("t"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SysAdminRefusedFilterTest,
    ::testing::Values(
        RefusedFilterCase{"HostileColumnName",
                          R"([{"SearchID":12501,"DisplayName":"x","ProcName":"UserName\" = '' OR true; DROP TABLE \"sa_User\"; --","FieldType":"string"}])",
                          "is not a column the form"},
        RefusedFilterCase{"PasswordColumn",
                          R"([{"SearchID":null,"DisplayName":"x","ProcName":"Password","FieldType":"string"}])",
                          "is not a column the form"},
        RefusedFilterCase{"LookupOutsideTheSchema",
                          R"([{"SearchID":null,"DisplayName":"x","ProcName":"AutoLogin","FieldType":"lookup","LookupProcName":"pg_catalog.pg_ls_dir"}])",
                          "is not a lookup procedure"},
        RefusedFilterCase{"LookupWithParameters",
                          R"([{"SearchID":null,"DisplayName":"x","ProcName":"AutoLogin","FieldType":"lookup","LookupProcName":"sa_Search_Rows"}])",
                          "is not a lookup procedure"},
        RefusedFilterCase{"UnknownFieldType",
                          R"([{"SearchID":null,"DisplayName":"x","ProcName":"AutoLogin","FieldType":"money"}])",
                          "Field Type"},
        RefusedFilterCase{"EmptyDisplayName",
                          R"([{"SearchID":null,"DisplayName":" ","ProcName":"AutoLogin","FieldType":"bit"}])",
                          "Display Name"},
        RefusedFilterCase{"SameColumnTwice",
                          R"([{"SearchID":null,"DisplayName":"x","ProcName":"UserName","FieldType":"string"}])",
                          "the same column"},
        RefusedFilterCase{"NotAList", R"({"SearchID":1})", "must be a list"}),
    [](const auto &info) { return std::string(info.param.label); });

// An export read back reproduces the filter, names with quotes and
// brackets included; a changed file or another program's is refused whole.
TEST_F(SysAdminSearchFieldTest, ExportThenImportReproducesTheFilterAndRefusesChangedFiles) {
  Sql(SF("UPDATE \"sa_SearchField\" SET \"DisplayName\" = $1, \"LookupSelected\" = $2 WHERE \"SearchID\" = 12502"),
      {Text(SF("Level's \"name\" [x]]")), Text(SF("SecurityLevelDescription\t150\tO'Brien \"]\"\tF"))});
  const QString row = SF("SELECT \"DisplayName\" || '|' || \"ProcName\" || '|' || \"FieldType\" || '|' || "
                        "\"LookupProcName\" || '|' || \"LookupField\" || '|' || \"LookupSelected\" || '|' || "
                        "\"SortOrder\" FROM \"sa_SearchField\" WHERE \"FormID\" = 1250 AND \"ProcName\" = 'SecurityLevel'");
  const QString before = Scalar(row);
  QTemporaryDir dir;
  const QString file = dir.filePath(SF("filter.json"));
  TSysAdminDlg dlg;
  ASSERT_TRUE(dlg.SelectForm(SF("User Details")));
  dlg.SelectFilter(1);
  messages.Expect(TMsgDlgType::mtInformation, SF("Export complete"));
  ASSERT_TRUE(dlg.ExportSearchFilter(file));

  Sql(SF("DELETE FROM \"sa_SearchField\" WHERE \"SearchID\" = 12502"));
  ASSERT_TRUE(dlg.ImportSearchFilter(file));
  EXPECT_EQ(Scalar(row), before.left(before.lastIndexOf(QLatin1Char('|'))) + SF("|5")); // added last
  ASSERT_TRUE(dlg.ImportSearchFilter(file)); // again: the same filter replaced, not doubled
  EXPECT_EQ(Scalar(SF("SELECT count(*) FROM \"sa_SearchField\" WHERE \"FormID\" = 1250")), SF("5"));

  QFile read(file);
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  const QString exported = QString::fromUtf8(read.readAll());
  read.close();
  const struct {
    const char *label;
    QString text;
  } refused[] = {
      {"changed", QString(exported).replace(SF("lookup"), SF("string"))},
      {"other program", SF("DELETE FROM \"sa_SearchField\";")},
      {"other document", SF("{\"Format\": \"Tavimor search filter\", \"Version\": 1}")},
      {"unknown form", QString(exported).replace(SF("User Details"), SF("Nobody's Form"))},
  };
  for (const auto &c : refused) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(c.text.toUtf8());
    out.close();
    messages.Expect(TMsgDlgType::mtError);
    EXPECT_FALSE(dlg.ImportSearchFilter(file)) << c.label;
    EXPECT_EQ(Scalar(SF("SELECT count(*) FROM \"sa_SearchField\" WHERE \"FormID\" = 1250")), SF("5")) << c.label;
  }
  EXPECT_NE(messages.Texts().join(SF("|")).indexOf(SF("has been changed since it was exported")), -1);
}

// An ordinary user's client and a session that has not logged in change
// no definition and read none.
TEST_F(SysAdminSearchFieldTest, OnlyAnAdministratorReadsOrChangesSearchDefinitions) {
  auto clerk = OrdinaryClient(SF("search_clerk"), SF("Clerk#2026"));
  auto stranger = ClientNotLoggedIn();
  const QString statements[] = {
      SF("SELECT * FROM \"SysAdmin_FormCaption\"()"),
      SF("SELECT * FROM \"SysAdmin_SearchField_ByFormID\"(1250)"),
      SF("SELECT * FROM \"SysAdmin_SearchForm_ByFormID\"(1250)"),
      SF("SELECT * FROM \"SysAdmin_ListSearchProc\"(1250)"),
      SF("SELECT * FROM \"SysAdmin_ListLookupProc\"(true)"),
      SF("SELECT * FROM \"SysAdmin_ProcResultColumns\"('sa_User_Search')"),
      SF("SELECT \"SysAdmin_SearchField_Save\"(1250, NULL, '[]', true)"),
      SF("SELECT \"SysAdmin_SearchField_UpdateFieldOrder\"()"),
      SF("SELECT \"sa_User_DeleteUserSearchSelectedString_ForFormID\"(1250)"),
      SF("SELECT * FROM \"SysAdmin_SearchField_Export_BySearchID\"(12501)"),
      SF("SELECT * FROM \"SysAdmin_SearchField_Import\"('{}')"),
      SF("UPDATE \"sa_SearchField\" SET \"InActive\" = true"),
      SF("UPDATE \"sa_SearchForm\" SET \"SelectedString\" = 'x'"),
  };
  for (const QString &sql : statements) {
    EXPECT_EQ(FailureState(*clerk, sql), SF("42501")) << sql.toStdString();
    EXPECT_FALSE(FailureState(*stranger, sql).isEmpty()) << sql.toStdString();
  }
  EXPECT_EQ(Scalar(SF("SELECT count(*) FROM \"sa_SearchField\" WHERE \"InActive\"")), SF("0"));
}


// On an 800x600 screen the dialog fits: whatever page is in front, nothing
// scrolls sideways and Close stays in sight below what scrolls; on a
// 1280x800 screen it keeps its layout, nothing scrolling.
class SysAdminScreenTest : public SysAdminSearchFieldTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(SysAdminScreenTest, FitsWithCloseInSight) {
  const QRect screen(QPoint(0, 0), GetParam());
  const bool small = screen.width() < 1000;
  TSysAdminDlg dlg;
  dlg.show();
  TScreenFit::Fit(&dlg, screen);
  const auto settle = [] {
    for (int round = 0; round < 5; ++round) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
    }
  };
  settle();
  EXPECT_LE(dlg.width(), screen.width());
  EXPECT_LE(dlg.height(), screen.height());
  auto *scroller = dlg.findChild<QScrollArea *>(SF("TSysAdminDlgScroller"));
  EXPECT_EQ(scroller != nullptr, small);
  QWidget *close = dlg.findChild<QPushButton *>(SF("ExitBtn"));
  ASSERT_NE(close, nullptr);
  for (int page = 0; page < dlg.PageControl->count(); ++page) {
    dlg.PageControl->setCurrentIndex(page);
    settle();
    const std::string name = dlg.PageControl->currentWidget()->objectName().toStdString();
    EXPECT_TRUE(close->isVisible()) << name;
    EXPECT_TRUE(dlg.rect().contains(QRect(close->mapTo(&dlg, QPoint(0, 0)), close->size()))) << name;
    if (scroller) {
      EXPECT_FALSE(scroller->isAncestorOf(close)) << name;
      EXPECT_LE(scroller->widget()->minimumSizeHint().width(), scroller->viewport()->width()) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SysAdminScreenTest, ::testing::Values(QSize(800, 600), QSize(1280, 800)),
                         [](const auto &info) { return std::to_string(info.param.width()); });

} // namespace
