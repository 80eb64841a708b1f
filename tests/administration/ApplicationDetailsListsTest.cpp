// The settings dialog's lists on a real server: each record form's default
// document category chosen in the Document page's grid, the web portal's
// start page and the mail time zone, stored by OK alone and shown again on
// reopening; and the category stored only by an administrator, for a form
// that has documents.

#include "RecordFormFixture.h"

#include "DataSet.h"
#include "DlgApplicationDetails.h"
#include "LookupComboBox.h"
#include "TestDatabase.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace application_lists {

QString S(const char *text) { return QString::fromLatin1(text); }

// Categories 801 "Plans" and 802 "Photos"; the site form starts at Plans.
const char *const kCategories = R"SQL(
INSERT INTO "LU_DocumentCategory" ("DocumentCategoryID", "DocumentCategoryDesc") VALUES (801, 'Plans'), (802, 'Photos');
INSERT INTO "sa_FormDocumentCategory" ("FormName", "DocumentCategoryID") VALUES ('TSiteDetailsFrm', 801);
)SQL";

class ApplicationListsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(S(kCategories));
    LogIn(S("lists_admin"), S("Secret-1"), 1);
  }
  QString Categories() const {
    return Scalar(S("SELECT coalesce(string_agg(\"FormName\" || '=' || \"DocumentCategoryID\", ',' ORDER BY \"FormName\"), '<null>') "
                    "FROM \"sa_FormDocumentCategory\""));
  }
  // The row of a form in the grid (by its caption), or -1.
  static int RowOf(TApplicationDetailsDlg &dialog, const char *caption) {
    QAbstractItemModel *model = dialog.DocumentFormGrid->model();
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->index(row, 0).data().toString() == S(caption))
        return row;
    return -1;
  }
  // A category chosen in the grid's cell as a user does: the cell's
  // drop-down opened, a row chosen, the cell left.
  static void ChooseCategory(TApplicationDetailsDlg &dialog, const char *form, const char *category) {
    QTableView *grid = dialog.DocumentFormGrid;
    const int row = RowOf(dialog, form);
    ASSERT_GE(row, 0) << form;
    const QModelIndex cell = grid->model()->index(row, 1);
    grid->setCurrentIndex(cell);
    // F2 opens the cell's editor, as a double click does.
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *open = grid->indexWidget(cell);
    auto *combo = qobject_cast<QComboBox *>(open);
    if (!combo && open)
      combo = open->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    const int at = combo->findText(S(category));
    ASSERT_GE(at, 0) << category;
    combo->setCurrentIndex(at);
    Q_EMIT combo->activated(at);
    grid->itemDelegateForIndex(cell)->setModelData(open, grid->model(), cell);
    QMetaObject::invokeMethod(grid, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, open),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
  }
  static void Choose(TLookupComboBox *combo, const char *text) {
    const int row = combo->findText(S(text));
    ASSERT_GE(row, 0) << text;
    combo->setCurrentIndex(row);
    Q_EMIT combo->activated(row);
  }
};

struct ListsCase {
  const char *label;
  bool ok;
  const char *categories;
  const char *startPage;
  const char *timeZone;
};

class ApplicationListsCloseTest : public ApplicationListsTest, public ::testing::WithParamInterface<ListsCase> {};

TEST_P(ApplicationListsCloseTest, ChosenValuesGoWithOkAndShowAgain) {
  const ListsCase &c = GetParam();
  {
    TApplicationDetailsDlg dialog;
    // Every record form with documents, the stored category shown.
    EXPECT_EQ(dialog.DocumentFormGrid->model()->rowCount(), 19);
    const int site = RowOf(dialog, "Site Details");
    ASSERT_GE(site, 0);
    EXPECT_EQ(dialog.DocumentFormGrid->model()->index(site, 1).data().toString(), S("Plans"));
    EXPECT_FALSE(dialog.DocumentFormGrid->model()->flags(dialog.DocumentFormGrid->model()->index(site, 0)) &
                 Qt::ItemIsEditable);
    ChooseCategory(dialog, "Job Details", "Photos");
    ChooseCategory(dialog, "Site Details", "Photos");
    Choose(dialog.WebStartPageCmb, "Job Search");
    Choose(dialog.TimeZoneLuCmb, "Brisbane");
    (c.ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
    EXPECT_EQ(dialog.result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
  }
  EXPECT_EQ(Categories(), S(c.categories));
  EXPECT_EQ(Scalar(S("SELECT coalesce(p.\"PageName\", '<none>') FROM \"Plendrik\" o "
                     "LEFT JOIN \"LU_WebStartPage\" p ON p.\"StartPageID\" = o.\"WebStartPage\"")),
            S(c.startPage));
  EXPECT_EQ(Scalar(S("SELECT coalesce((SELECT z.\"TimeZoneName\" FROM \"sa_EmailSetting\" e "
                     "JOIN \"LU_TimeZone\" z USING (\"TimeZoneID\")), '<none>')")),
            S(c.timeZone));
  // Reopened, the dialog shows what is stored.
  TApplicationDetailsDlg again;
  EXPECT_EQ(again.DocumentFormGrid->model()->index(RowOf(again, "Job Details"), 1).data().toString(),
            c.ok ? S("Photos") : QString());
  EXPECT_EQ(again.WebStartPageCmb->currentText(), c.ok ? S("Job Search") : QString());
  EXPECT_EQ(again.TimeZoneLuCmb->currentText(), c.ok ? S("Brisbane") : QString());
}

INSTANTIATE_TEST_SUITE_P(Close, ApplicationListsCloseTest,
                         ::testing::Values(ListsCase{"ok", true, "TJobDetailsFrm=802,TSiteDetailsFrm=802",
                                                     "Job Search", "Australia/Brisbane"},
                                           ListsCase{"cancel", false, "TSiteDetailsFrm=801", "<none>", "<none>"}),
                         [](const auto &info) { return std::string(info.param.label); });

// A holiday is typed into its grid as a user does: Add, then each cell's
// editor opened from the keyboard, typed into and left; OK stores it.
TEST_F(ApplicationListsTest, AHolidayIsTypedIntoItsGrid) {
  Sql(S("DELETE FROM \"PublicHoliday\""));
  {
    TApplicationDetailsDlg dialog;
    dialog.AddPublicHolidayBtn->click();
    QTableView *grid = dialog.PublicHolidayGrid;
    const int row = grid->model()->rowCount() - 1;
    for (const auto &[column, text] : {std::pair{0, "Show Day"}, {1, "3"}}) {
      const QModelIndex cell = grid->model()->index(row, column);
      grid->setCurrentIndex(cell);
      QTest::keyClick(grid, Qt::Key_F2);
      auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
      ASSERT_NE(editor, nullptr) << column;
      editor->selectAll();
      QTest::keyClicks(editor, S(text));
      grid->itemDelegateForIndex(cell)->setModelData(editor, grid->model(), cell);
      QMetaObject::invokeMethod(grid, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
                                Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    dialog.PublicHolidaySP->FieldByName(u"Month").SetAsInteger(3);
    dialog.TemplateOkBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(Scalar(S("SELECT string_agg(\"PublicHolidayDesc\" || ' ' || \"Day\" || '/' || \"Month\", ',') "
                     "FROM \"PublicHoliday\"")),
            S("Show Day 3/3"));
}

// The server's setter: an administrator sets, replaces and clears a form's
// category; a form without documents, a user without rights and a session
// that has not logged in are refused and change nothing.
struct SetterCase {
  const char *label;
  const char *who; // "admin", "clerk" or "stranger"
  const char *form;
  const char *category; // null: none
  const char *state;    // expected SQLSTATE, empty: success
  const char *stored;
};

class DocumentCategorySetterTest : public ApplicationListsTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(DocumentCategorySetterTest, OnlyAnAdministratorSetsAFormsCategory) {
  const SetterCase &c = GetParam();
  std::unique_ptr<TADOConnection> own;
  TADOConnection *connection = dm->ADOConnection;
  if (S(c.who) == S("clerk"))
    own = OrdinaryClient(S("lists_clerk"), S("Clerk#2026"));
  else if (S(c.who) == S("stranger"))
    own = ClientNotLoggedIn();
  if (own)
    connection = own.get();
  const QString sql = S("SELECT \"sa_SearchForm_SetDocumentCategory\"($1, $2::bigint)");
  const SqlParams params{Text(S(c.form)), c.category ? Text(S(c.category)) : SqlParam::Null()};
  EXPECT_EQ(FailureState(*connection, sql, params), S(c.state));
  EXPECT_EQ(Categories(), S(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Callers, DocumentCategorySetterTest,
    ::testing::Values(SetterCase{"set", "admin", "TJobDetailsFrm", "802", "", "TJobDetailsFrm=802,TSiteDetailsFrm=801"},
                      SetterCase{"replaced", "admin", "TSiteDetailsFrm", "802", "", "TSiteDetailsFrm=802"},
                      SetterCase{"cleared", "admin", "TSiteDetailsFrm", nullptr, "", "<null>"},
                      SetterCase{"formWithoutDocuments", "admin", "TMainFrm", "802", "22023", "TSiteDetailsFrm=801"},
                      SetterCase{"clerk", "clerk", "TJobDetailsFrm", "802", "42501", "TSiteDetailsFrm=801"},
                      SetterCase{"stranger", "stranger", "TJobDetailsFrm", "802", "42501", "TSiteDetailsFrm=801"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace application_lists
