// How a record form's pages, grids and splitter fit the window: declared
// column widths and captions, the details pane coming back for editing, and
// pages that scroll in a small window.
#include "MaintenanceFrmFixture.h"

#include "DMSetting.h"
#include "FormBuilder.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>

using namespace FormBuilder;

namespace {

constexpr int kRestoreSplitter = 1;

QStringList Captions(const QTableView &grid) {
  QStringList captions;
  for (int c = 0; c < grid.model()->columnCount(); ++c)
    captions << grid.model()->headerData(c, Qt::Horizontal).toString();
  return captions;
}

QList<int> Widths(const QTableView &grid) {
  QList<int> widths;
  for (int c = 0; c < grid.model()->columnCount(); ++c)
    widths << grid.horizontalHeader()->sectionSize(c);
  return widths;
}

} // namespace

TEST_F(MaintenanceFrmTest, PageGridsTakeTheDeclaredWidthsAndCaptionsAndKeepTheUsersOnes) {
  QWidget owner;
  TPageParts parts(&owner, nullptr);
  TADOStoredProc categories;
  categories.SetConnection(dm->ADOConnection);
  categories.SetProcedureName(QStringLiteral("Widget_Category_List"));
  QTableView *grid = parts.Grid({.Name = QStringLiteral("CategoryGrid"),
                                 .DataSet = &categories,
                                 .Columns = {{QStringLiteral("CategoryName"), 170, QStringLiteral("Colour")},
                                             {QStringLiteral("CategoryID"), 45, QStringLiteral("No.")}}});
  categories.Open();
  EXPECT_EQ(Captions(*grid), (QStringList{QStringLiteral("Colour"), QStringLiteral("No.")}));
  EXPECT_EQ(Widths(*grid), (QList<int>{170, 45}));

  // A record loaded again keeps them, and what the user dragged.
  grid->horizontalHeader()->resizeSection(0, 230);
  categories.Close();
  categories.Open();
  EXPECT_EQ(Captions(*grid), (QStringList{QStringLiteral("Colour"), QStringLiteral("No.")}));
  EXPECT_EQ(Widths(*grid), (QList<int>{230, 45}));
}

// The details pane as the user left it, the RestoreSplitter setting, and
// its height once Edit is pressed (300 is the form's restore height).
struct SplitterCase {
  const char *label;
  int detailsHeight;
  bool restoreSetting;
  int expected;
};

class RecordFormSplitterTest : public MaintenanceFrmTest, public ::testing::WithParamInterface<SplitterCase> {};

TEST_P(RecordFormSplitterTest, EditBringsTheDetailsPaneBackAsTheSettingSays) {
  const SplitterCase &c = GetParam();
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" VALUES ('Application', 'RestoreSplitter', 1, $1)"),
      {Text(c.restoreSetting ? QStringLiteral("True") : QStringLiteral("False"))});
  ASSERT_EQ(settings->GetBoolSetting(kRestoreSplitter), c.restoreSetting);
  const int id = AddWidget(QStringLiteral("Pump"));
  TWidgetDetailsFrm *form = OpenForm();
  form->resize(1000, 800);
  form->show();
  QApplication::processEvents();
  form->SetDetailsPanelHeight(300);
  const int total = form->SplitterPanel->sizes().value(0) + form->SplitterPanel->sizes().value(1);
  ASSERT_GT(total, 400);
  form->SplitterPanel->setSizes({total - c.detailsHeight, c.detailsHeight});
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(form->SplitterPanel->sizes().value(1), c.expected);
  EXPECT_EQ(messages.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Panes, RecordFormSplitterTest,
                         ::testing::Values(SplitterCase{"CollapsedSettingOn", 0, true, 300},
                                           SplitterCase{"CollapsedSettingOff", 0, false, 300},
                                           SplitterCase{"SmallerSettingOn", 120, true, 300},
                                           SplitterCase{"SmallerSettingOff", 120, false, 120},
                                           SplitterCase{"LargerStays", 380, true, 380}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(MaintenanceFrmTest, PagesScrollInASmallWindowInsteadOfSqueezingTheirEditors) {
  TWidgetDetailsFrm *form = OpenForm();
  auto *name = form->findChild<QLineEdit *>(QStringLiteral("NameEdit"));
  ASSERT_NE(name, nullptr);
  QWidget *page = form->DetailsPageControl->widget(0);
  QScrollArea *scroller = page->findChild<QScrollArea *>();
  ASSERT_NE(scroller, nullptr);
  EXPECT_TRUE(scroller->isAncestorOf(name));

  form->resize(1000, 800);
  form->show();
  form->SetDetailsPanelHeight(300);
  QApplication::processEvents();
  EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0) << "room enough: nothing to scroll";

  form->SetDetailsPanelHeight(40);
  form->resize(300, 400);
  QApplication::processEvents();
  EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
  EXPECT_GE(name->height(), name->minimumSizeHint().height());
  EXPECT_GE(name->width(), name->minimumSizeHint().width());
}
