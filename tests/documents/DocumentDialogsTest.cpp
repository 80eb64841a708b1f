/*
 * Tests the helpers and dialogs around documents: splitting and storing keywords, ticking them in
 * a list, the view dialog's answers, and the tree of document categories. The keyword and category
 * tests work on the fixture's database and compare what a dialog shows with what the tables hold;
 * the view dialog and the splitter need no database. Modal boxes block the caller, so their answer
 * is set up beforehand as a timer that must stay alive until the box has opened. Category edits
 * are followed from the input box through the tree to OK or Cancel, and the table is counted on
 * both sides of that last click.
 */
#include "../core/ModalDriver.h"
#include "ADODataSet.h"
#include "DialogRoads.h"
#include "DlgDocumentCategory.h"
#include "DlgDocumentKeyword.h"
#include "DlgViewDocument.h"
#include "DocumentKeywords.h"
#include "Documents.h"
#include "DocumentsFixture.h"
#include "FormRegistry.h"

#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// --- keywords ---------------------------------------------------------------------

struct SplitCase {
  // Becomes part of the test's name, so it may only hold letters, digits and underscores.
  const char *label;
  const char *text;
  QStringList keywords;
};
// GoogleTest finds this by argument lookup and prints the label for a failing case; otherwise it
// would dump the struct's bytes.
void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.label; }

class SplitKeywordsTest : public ::testing::TestWithParam<SplitCase> {};

// Spaces and line breaks around an item are trimmed and empty items dropped: " a,,b, ," gives a
// and b. A comma inside double quotes does not split, so "north, east" stays one keyword without
// its quotes.
TEST_P(SplitKeywordsTest, SplitsAtCommasOnly) {
  EXPECT_EQ(SplitKeywords(QString::fromUtf8(GetParam().text)), GetParam().keywords);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitKeywordsTest,
    ::testing::Values(SplitCase{"two_words_stay_one", "fire exit, roof", {"fire exit", "roof"}},
                      SplitCase{"empty_items_dropped", " a,,b, ,", {"a", "b"}},
                      SplitCase{"quoted_comma", "\"north, east\", roof", {"north, east", "roof"}},
                      SplitCase{"line_breaks", "lift\r\n, stairs", {"lift", "stairs"}},
                      SplitCase{"empty", "", {}}),
    [](const auto &info) { return std::string(info.param.label); });

class KeywordTest : public DocumentsTest {
protected:
  // Joined with '|' because a keyword may itself hold a comma. string_agg gives null when there
  // are no rows, which coalesce turns into an empty text.
  QString StoredKeywords(int id) {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(\"Keyword\", '|' ORDER BY \"Keyword\"), '') "
                                 "FROM \"DocumentKeyword\" WHERE \"DocumentID\" = $1"),
                  {Int(id)});
  }
  // Reads the rows stored so far into a fresh dataset and lets StoreKeywords bring them into line
  // with the text. A second call for the same document therefore starts from what the first one
  // left.
  void Store(int id, const QString &text) {
    TADOStoredProc rows;
    rows.SetConnection(dm->ADOConnection);
    rows.SetProcedureName(QStringLiteral("Document_GetKeyword_ByDocumentID;1"));
    rows.Parameters().ParamByName(u"@DocumentID").SetValue(id);
    rows.Open();
    StoreKeywords(rows, id, text);
  }
};

TEST_F(KeywordTest, StoringKeepsTwoWordKeywordsAndDropsRepeatsWithoutCase) {
  const int id = AddDocument(QStringLiteral("plan.pdf"), "x");
  Store(id, QStringLiteral("fire exit, roof"));
  EXPECT_EQ(StoredKeywords(id), QStringLiteral("fire exit|roof"));
  // Roof matches the stored roof, which keeps its spelling; fire and FIRE count as one; "fire
  // exit" is no longer named as a whole and goes, although both of its words are there.
  Store(id, QStringLiteral("Roof, fire, FIRE, exit"));
  EXPECT_EQ(StoredKeywords(id), QStringLiteral("exit|fire|roof")) << "roof kept as stored, fire exit removed";
}

TEST_F(KeywordTest, TheDialogTicksKnownKeywordsAndReturnsTheTickedInListOrder) {
  const int a = AddDocument(QStringLiteral("a.pdf"), "x"), b = AddDocument(QStringLiteral("b.pdf"), "x");
  Store(a, QStringLiteral("fire exit, Roof"));
  Store(b, QStringLiteral("roof, asbestos"));
  TDocumentKeywordDlg dialog;
  QStringList listed;
  for (int i = 0; i < dialog.KeywordLB->count(); ++i)
    listed << dialog.KeywordLB->item(i)->text();
  // Roof and roof from the two documents make one entry. The order ignores case too: by character
  // code, Roof would come first.
  EXPECT_EQ(listed, (QStringList{"asbestos", "fire exit", "Roof"}));
  EXPECT_EQ(dialog.GetKeywords(), QString());
  // Matching ignores case, and a keyword that is not in the list is passed over. What comes back
  // has the list's spelling and order, not those of the text given.
  dialog.SetKeywords(QStringLiteral("roof, FIRE EXIT, unknown"));
  EXPECT_EQ(dialog.GetKeywords(), QStringLiteral("fire exit, Roof"));
  dialog.CheckAllAction->trigger();
  EXPECT_EQ(dialog.GetKeywords(), QStringLiteral("asbestos, fire exit, Roof"));
  dialog.UncheckAllAction->trigger();
  EXPECT_EQ(dialog.GetKeywords(), QString());
}

// --- view dialog ------------------------------------------------------------------

TEST(ViewDocumentDlgTest, ShowsTheNameAndTheDesktopsTypeName) {
  TViewDocumentDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("View Document"));
  // The dialog is never shown here, so isVisible would be false for every child; isHidden tells
  // that this button was hidden on purpose.
  EXPECT_TRUE(dialog.TemplateOkBtn->isHidden());
  dialog.SetFileName(QStringLiteral("Annual report.pdf"));
  EXPECT_EQ(dialog.FileNameLbl->text(), QStringLiteral("Annual report.pdf"));
  // The expected name is taken from the same type database, as its wording can differ between
  // machines. Matching by extension means that no such file has to exist.
  const QMimeType pdf = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.pdf"), QMimeDatabase::MatchExtension);
  ASSERT_FALSE(pdf.isDefault()) << "this machine knows no type for .pdf";
  EXPECT_EQ(dialog.FileTypeLbl->text(), pdf.comment());
  // An extension without a known type falls back to the extension itself in capitals, followed by
  // "file".
  dialog.SetFileName(QStringLiteral("data.zqx9"));
  EXPECT_EQ(dialog.FileTypeLbl->text(), QStringLiteral(".ZQX9 file"));
}

TEST(ViewDocumentDlgTest, EachAnswerHasItsResult) {
  const struct {
    // A pointer to member lets one table name the button to press on whichever dialog is open.
    QPushButton *TViewDocumentDlg::*button;
    int result;
  } answers[] = {{&TViewDocumentDlg::OpenBtn, 6}, {&TViewDocumentDlg::SaveBtn, 7}, {&TViewDocumentDlg::PrintBtn, 5}};
  for (const auto &a : answers) {
    TViewDocumentDlg dialog;
    // Has to be set up before exec, which blocks until the dialog closes. The result is kept in a
    // variable because dropping the timer would cancel the click.
    auto press = OnNextModal<TViewDocumentDlg>([&](TViewDocumentDlg &d) { (d.*a.button)->click(); });
    EXPECT_EQ(dialog.exec(), a.result);
  }
}

// --- category dialog ----------------------------------------------------------------

class CategoryDlgTest : public DocumentsTest {
protected:
  // Answers the next input box with a text, or cancels it.
  std::unique_ptr<QTimer> Answer(const QString &text, QString *caption = nullptr, bool ok = true) {
    // The caller must hold the returned timer until the box has opened, and caption must still
    // exist then. The caption is noted before the new text is set, so its last part is the text
    // the box offered.
    return OnNextModal<QInputDialog>([=](QInputDialog &box) {
      if (caption)
        *caption = box.windowTitle() + u'/' + box.labelText() + u'/' + box.textValue();
      box.setTextValue(text);
      ok ? box.accept() : box.reject();
    });
  }
  // Reads one level only: the children of parent, or the top level when none is given. Nodes that
  // the tree has not loaded do not appear.
  static QStringList Captions(QTreeView *tree, const QModelIndex &parent = {}) {
    QStringList out;
    for (int i = 0; i < tree->model()->rowCount(parent); ++i)
      out << tree->model()->index(i, 0, parent).data().toString();
    return out;
  }
  static QModelIndex Top(QTreeView *tree, int row) { return tree->model()->index(row, 0); }
  static QModelIndex Named(QTreeView *tree, const QString &caption) {
    // Searches the top level only. When nothing matches, value(0) gives an invalid index instead
    // of reading past the end of an empty list.
    return tree->model()->match(Top(tree, 0), Qt::DisplayRole, caption, 1, Qt::MatchExactly).value(0);
  }
};

TEST_F(CategoryDlgTest, SetDocumentCategoryIDOpensTheAncestorsAndFocusesTheCategory) {
  AddCategory(QStringLiteral("Archive"));
  const int plans = AddCategory(QStringLiteral("Plans"));
  const int sites = AddCategory(QStringLiteral("Sites"), plans);
  AddCategory(QStringLiteral("Electrical"), sites);
  const int fire = AddCategory(QStringLiteral("Fire"), sites);
  TDocumentCategoryDlg dialog;
  // Only the top level is listed so far, so the category asked for next, two levels further down,
  // is not yet in view.
  EXPECT_EQ(Captions(dialog.DocumentCategoryTV), (QStringList{"Archive", "Plans"}));
  EXPECT_EQ(dialog.GetDocumentCategoryID(), 0) << "nothing focused before";
  dialog.SetDocumentCategoryID(fire);
  EXPECT_EQ(dialog.GetDocumentCategoryID(), fire);
  const QModelIndex current = dialog.DocumentCategoryTV->currentIndex();
  ASSERT_TRUE(current.isValid());
  EXPECT_TRUE(dialog.DocumentCategoryTV->selectionModel()->isSelected(current));
  EXPECT_TRUE(dialog.DocumentCategoryTV->isExpanded(current.parent()));
  EXPECT_TRUE(dialog.DocumentCategoryTV->isExpanded(current.parent().parent()));

  TDocumentCategoryDlg other;
  // No category, a negative number and an unknown one all leave the dialog without a focused
  // category, which reads as 0.
  for (int missing : {0, -4, 999999}) {
    other.SetDocumentCategoryID(missing);
    EXPECT_EQ(other.GetDocumentCategoryID(), 0) << missing;
  }
}

TEST_F(CategoryDlgTest, NewCategoryBesideAFocusedTopLevelNodeIsTopLevel) {
  AddCategory(QStringLiteral("Plans"));
  TDocumentCategoryDlg dialog;
  dialog.DocumentCategoryTV->setCurrentIndex(Top(dialog.DocumentCategoryTV, 0));
  QString asked;
  {
    // The block ends the timer's life with the action it answers, so it cannot answer a later box.
    auto box = Answer(QStringLiteral("Manuals"), &asked);
    dialog.NewCategoryAction->trigger();
  }
  // The text ends in a slash because the box opens with an empty name; the rename box opens with
  // the old one.
  EXPECT_EQ(asked, QStringLiteral("New Document Category/Please enter a name for the new category/"));
  // The new node goes to the end instead of into alphabetical order, and the focus stays on Plans.
  EXPECT_EQ(Captions(dialog.DocumentCategoryTV), (QStringList{"Plans", "Manuals"}));
  EXPECT_EQ(dialog.GetDocumentCategoryID(), dialog.NodeID(Top(dialog.DocumentCategoryTV, 0)))
      << "the new node is not focused";
  {
    auto box = Answer(QStringLiteral("Ignored"), nullptr, false);
    dialog.NewCategoryAction->trigger();
  }
  EXPECT_EQ(dialog.DocumentCategoryTV->model()->rowCount(), 2) << "a cancelled name adds nothing";
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_DocumentCategory\" "
                                  "WHERE \"DocumentCategoryDesc\" = 'Manuals' AND \"ParentDocumentCategoryID\" IS NULL")),
            QStringLiteral("1"));
}

TEST_F(CategoryDlgTest, SubCategoryUnderACollapsedNodeShowsAtOnceAndAgainAfterExpanding) {
  const int plans = AddCategory(QStringLiteral("Plans"));
  AddCategory(QStringLiteral("Existing"), plans);
  TDocumentCategoryDlg dialog;
  const QModelIndex node = Top(dialog.DocumentCategoryTV, 0);
  dialog.DocumentCategoryTV->setCurrentIndex(node);
  QString asked;
  {
    auto box = Answer(QStringLiteral("Drainage"), &asked);
    dialog.NewSubCategoryAction->trigger();
  }
  EXPECT_EQ(asked, QStringLiteral("New Document Sub-Category/Please enter a name for the new category/"));
  // The branch has not been opened yet, so it holds just the new node. Expanding it reads the
  // stored children, and the new one must then appear once, not twice.
  EXPECT_EQ(Captions(dialog.DocumentCategoryTV, node), QStringList{"Drainage"});
  dialog.DocumentCategoryTV->expand(node);
  EXPECT_EQ(Captions(dialog.DocumentCategoryTV, node), (QStringList{"Drainage", "Existing"}));
}

TEST_F(CategoryDlgTest, RenameChangesTheNodeAndTheDatabase) {
  const int plans = AddCategory(QStringLiteral("Plans"));
  TDocumentCategoryDlg dialog;
  dialog.DocumentCategoryTV->setCurrentIndex(Top(dialog.DocumentCategoryTV, 0));
  QString asked;
  {
    auto box = Answer(QStringLiteral("Floor Plans"), &asked);
    dialog.RenameBtn->click();
  }
  EXPECT_EQ(asked, QStringLiteral("Rename Document Category/Please enter the new name/Plans"));
  EXPECT_EQ(Top(dialog.DocumentCategoryTV, 0).data().toString(), QStringLiteral("Floor Plans"));
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DocumentCategoryDesc\" FROM \"LU_DocumentCategory\" "
                                  "WHERE \"DocumentCategoryID\" = $1"),
                   {Int(plans)}),
            QStringLiteral("Floor Plans"));
}

// A category added or renamed in the dialog, then the user moves to another
// category or has a branch read again, then OK or Cancel: another session
// sees the category only after OK, and Cancel takes it back. The dialog has
// one tree and no pages.
struct CategoryEdit {
  const char *label;
  // Each edit opens one input box, so a single queued answer serves them all.
  std::function<void(TDocumentCategoryDlg &)> make; // by the dialog's commands
};

const CategoryEdit kCategoryEdits[] = {
    {"NewCategory", [](TDocumentCategoryDlg &d) { d.NewCategoryAction->trigger(); }},
    {"NewSubCategory", [](TDocumentCategoryDlg &d) { d.NewSubCategoryAction->trigger(); }},
    {"Rename", [](TDocumentCategoryDlg &d) { d.RenameBtn->click(); }},
};

class CategoryNoLossTest : public CategoryDlgTest,
                           public ::testing::WithParamInterface<std::tuple<CategoryEdit, TDialogRoad>> {};

TEST_P(CategoryNoLossTest, ACategoryTypedIsKeptByOkAndTakenBackByCancel) {
  const auto &[edit, road] = GetParam();
  const int plans = AddCategory(QStringLiteral("Plans"));
  AddCategory(QStringLiteral("Existing"), plans);
  AddCategory(QStringLiteral("Manuals"));
  const QString typed = QStringLiteral("SELECT count(*) FROM \"LU_DocumentCategory\" WHERE \"DocumentCategoryDesc\" = 'Typed'");
  const QString all = QStringLiteral("SELECT count(*) FROM \"LU_DocumentCategory\"");
  TDocumentCategoryDlg dialog;
  // Found by caption, so the test does not depend on the order of the top-level rows.
  const QModelIndex node = Named(dialog.DocumentCategoryTV, QStringLiteral("Plans"));
  const QModelIndex other = Named(dialog.DocumentCategoryTV, QStringLiteral("Manuals"));
  ASSERT_TRUE(node.isValid() && other.isValid());
  dialog.DocumentCategoryTV->setCurrentIndex(node);
  {
    auto box = Answer(QStringLiteral("Typed"));
    edit.make(dialog);
  }
  // What the user does between the edit and the final click. ChangePage is filtered out where the
  // cases are made and is named here only to complete the switch.
  switch (road.Step) {
  case TDialogRoad::None:
  case TDialogRoad::ChangePage: break;
  case TDialogRoad::ChangeRow: dialog.DocumentCategoryTV->setCurrentIndex(other); break;
  case TDialogRoad::Reread:
    // Closing and reopening the branch makes it load again, which must not lose the pending edit.
    dialog.DocumentCategoryTV->collapse(node);
    dialog.DocumentCategoryTV->expand(node);
    break;
  }
  EXPECT_EQ(Scalar(typed), QStringLiteral("0")) << "nothing is committed before OK";
  (road.Ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
  EXPECT_EQ(dialog.result(), int(road.Ok ? QDialog::Accepted : QDialog::Rejected));
  EXPECT_EQ(Scalar(typed), road.Ok ? QStringLiteral("1") : QStringLiteral("0"));
  // Adding changes the number of rows, renaming only a name. Starting from three categories, OK
  // after an addition gives 4; every other combination leaves 3.
  const bool added = std::string(edit.label) != "Rename";
  EXPECT_EQ(Scalar(all), road.Ok && added ? QStringLiteral("4") : QStringLiteral("3"));
  // The old name disappears only when a rename is confirmed; an addition or a Cancel leaves it in
  // place.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_DocumentCategory\" WHERE \"DocumentCategoryDesc\" = 'Plans'")),
            road.Ok && !added ? QStringLiteral("0") : QStringLiteral("1"));
  EXPECT_EQ(messages.Texts(), QStringList());
}

// Runs every edit with every remaining road; the name is built from both, so a failure tells which
// pair it was.
INSTANTIATE_TEST_SUITE_P(Edits, CategoryNoLossTest,
                         ::testing::Combine(::testing::ValuesIn(kCategoryEdits),
                                            ::testing::ValuesIn(DialogRoadsWithout({TDialogRoad::ChangePage}))),
                         [](const auto &info) {
                           return DialogRoadName(std::get<0>(info.param).label, std::get<1>(info.param));
                         });

// Shown for upkeep (the main window hides OK and calls Cancel "Close"), the
// dialog's only way out keeps the categories, whether closed by the button
// or by the window.
TEST_F(CategoryDlgTest, ForUpkeepCloseKeepsWhatWasAdded) {
  for (const bool byWindow : {false, true}) {
    SCOPED_TRACE(byWindow ? "window closed" : "Close");
    const QString name = byWindow ? QStringLiteral("ByWindow") : QStringLiteral("ByButton");
    TDocumentCategoryDlg dialog;
    // Sets up the state in which Cancel keeps the changes, the opposite of what it does while OK
    // can be pressed.
    dialog.TemplateOkBtn->hide();
    dialog.TemplateCancelBtn->setText(QStringLiteral("&Close"));
    {
      auto box = Answer(name);
      dialog.NewCategoryAction->trigger();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_DocumentCategory\" WHERE \"DocumentCategoryDesc\" = $1"),
                     {Text(name)}),
              QStringLiteral("0"));
    // Closing a QDialog by its window ends in reject, so calling it stands for the window's close
    // button.
    byWindow ? dialog.reject() : dialog.TemplateCancelBtn->click();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_DocumentCategory\" WHERE \"DocumentCategoryDesc\" = $1"),
                     {Text(name)}),
              QStringLiteral("1"));
  }
  EXPECT_EQ(messages.Texts(), QStringList());
}

TEST_F(CategoryDlgTest, IsRegisteredByClassName) {
  RegisterDocumentForms();
  QWidget *form = CreateRegisteredForm(QStringLiteral("TDocumentCategoryDlg"));
  // Covers two failures in one: qobject_cast gives null both when nothing was created and when the
  // object is of another class.
  ASSERT_NE(qobject_cast<TDocumentCategoryDlg *>(form), nullptr);
  delete form;
}

} // namespace
