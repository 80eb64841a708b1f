// The wrapping tool row: one plain row where it fits, more lines where it
// does not, what follows a stretch at the right end of its line, and
// controls that shrink to their least width before a line breaks.
#include "FlowLayout.h"
#include "FormBuilder.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A control whose least and wanted widths the case chooses.
class TSizedBox : public QWidget {
public:
  TSizedBox(int least, int wanted, QWidget *parent) : QWidget(parent), m_least(least), m_wanted(wanted) {}
  QSize minimumSizeHint() const override { return QSize(m_least, 30); }
  QSize sizeHint() const override { return QSize(m_wanted, 30); }

private:
  int m_least;
  int m_wanted;
};

struct FlowCase {
  const char *name;
  int width;
  int lines;
  // Where the first, second and last control go.
  QPoint first, second, last;
  int secondWidth;
};

class FlowLayoutTest : public ::testing::TestWithParam<FlowCase> {};

// A row of two controls of 100 (80 at least) and, after a stretch, a Close
// of 60; 10 between them.
TEST_P(FlowLayoutTest, TheRowWrapsAndKeepsCloseAtTheRight) {
  const FlowCase &c = GetParam();
  QWidget row;
  auto *flow = new TFlowLayout(&row);
  flow->setContentsMargins(0, 0, 0, 0);
  flow->setSpacing(10);
  auto *first = new TSizedBox(80, 100, &row);
  auto *second = new TSizedBox(80, 100, &row);
  auto *close = new TSizedBox(60, 60, &row);
  flow->addWidget(first);
  flow->addWidget(second);
  flow->addStretch(1);
  flow->addWidget(close);

  EXPECT_EQ(flow->minimumSize().width(), 80) << "the widest control's least width";
  EXPECT_EQ(flow->sizeHint().width(), 280);
  EXPECT_EQ(flow->LineCount(c.width), c.lines);
  const int height = flow->heightForWidth(c.width);
  EXPECT_EQ(height, c.lines * 30 + (c.lines - 1) * 10);
  row.resize(c.width, height);
  flow->setGeometry(QRect(0, 0, c.width, height));
  EXPECT_EQ(first->pos(), c.first);
  EXPECT_EQ(second->pos(), c.second);
  EXPECT_EQ(second->width(), c.secondWidth);
  EXPECT_EQ(close->pos(), c.last);
  EXPECT_EQ(close->width(), 60);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, FlowLayoutTest,
    ::testing::Values(FlowCase{"wide", 400, 1, {0, 0}, {110, 0}, {340, 0}, 100},
                      FlowCase{"exact", 280, 1, {0, 0}, {110, 0}, {220, 0}, 100},
                      FlowCase{"shrunk", 250, 1, {0, 0}, {95, 0}, {190, 0}, 85},
                      FlowCase{"closeBelow", 200, 2, {0, 0}, {105, 0}, {140, 40}, 95},
                      FlowCase{"oneEach", 120, 3, {0, 0}, {0, 40}, {60, 80}, 100}),
    [](const ::testing::TestParamInfo<FlowCase> &info) { return std::string(info.param.name); });

// Hidden controls take no room; a row whose controls all fit is one line.
TEST(FlowLayoutRowTest, HiddenControlsTakeNoRoom) {
  QWidget row;
  auto *flow = new TFlowLayout(&row);
  flow->setContentsMargins(4, 2, 4, 2);
  flow->setSpacing(6);
  auto *a = new TSizedBox(50, 50, &row);
  auto *hidden = new TSizedBox(500, 500, &row);
  auto *b = new TSizedBox(50, 50, &row);
  hidden->hide();
  for (QWidget *w : {static_cast<QWidget *>(a), static_cast<QWidget *>(hidden), static_cast<QWidget *>(b)})
    flow->addWidget(w);
  EXPECT_EQ(flow->LineCount(114), 1);
  EXPECT_EQ(flow->LineCount(113), 2);
  EXPECT_EQ(flow->heightForWidth(113), 2 + 30 + 6 + 30 + 2);
}

// A button of a tool row may shrink to its text, but no further, and keeps
// its usual width where there is room.
TEST(FlowLayoutRowTest, CompactButtonsShrinkToTheirText) {
  QWidget row;
  auto *button = new QPushButton(QStringLiteral("&New"), &row);
  const int usual = button->sizeHint().width();
  CompactPushButtons(&row);
  EXPECT_LE(button->minimumWidth(), usual);
  EXPECT_GE(button->minimumWidth(), button->fontMetrics().horizontalAdvance(QStringLiteral("New")) + 8);
  EXPECT_EQ(button->sizeHint().width(), usual);
  // One added later is caught when it is polished.
  auto *later = new QPushButton(QStringLiteral("Close"), &row);
  later->ensurePolished();
  EXPECT_GT(later->minimumWidth(), 0);
  EXPECT_LE(later->minimumWidth(), later->sizeHint().width());
}

// A row holding a panel of buttons that wraps them: where the row is short
// of its wanted width the panel gives up its room first, its buttons going
// onto a second line, and the row's other controls keep their wanted width.
TEST(FlowLayoutRowTest, APanelThatWrapsGivesUpItsRoomFirst) {
  QWidget row;
  auto *flow = new TFlowLayout(&row);
  flow->setContentsMargins(0, 0, 0, 0);
  flow->setSpacing(10);
  auto *first = new TSizedBox(80, 100, &row);
  auto *panel = new QWidget(&row);
  auto *inner = new TFlowLayout(panel);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(10);
  auto *one = new TSizedBox(80, 100, panel);
  auto *two = new TSizedBox(80, 100, panel);
  inner->addWidget(one);
  inner->addWidget(two);
  auto *close = new TSizedBox(60, 60, &row);
  flow->addWidget(first);
  flow->addWidget(panel, 1);
  flow->addStretch(1);
  flow->addWidget(close);
  row.show();

  // Wanted: 100 + 10 + 210 + 10 + 60 = 390; at 300 the panel is 120 wide.
  const int height = flow->heightForWidth(300);
  EXPECT_EQ(flow->LineCount(300), 1);
  EXPECT_EQ(height, 70) << "the panel's two lines";
  row.resize(300, height);
  flow->setGeometry(QRect(0, 0, 300, height));
  EXPECT_EQ(first->width(), 100);
  EXPECT_EQ(close->width(), 60);
  EXPECT_EQ(close->x(), 240);
  EXPECT_EQ(panel->width(), 120);
  EXPECT_EQ(one->width(), 100);
  EXPECT_EQ(two->width(), 100);
  EXPECT_EQ(two->mapTo(&row, QPoint(0, 0)), QPoint(110, 40));
}

// A header's form grid: a line of three label and editor pairs over a line
// of two; labels of 40, editors of 100 at least and 150 wanted, 30 high,
// 10 between them.
struct ReflowCase {
  const char *name;
  int width;
  int pairs;
  int height;
  // The line and the pair column of the third pair's label and of the
  // last pair's label.
  QPoint thirdLabel, lastLabel;
};

class ReflowGridTest : public ::testing::TestWithParam<ReflowCase> {};

TEST_P(ReflowGridTest, PairsWrapUnderOneAnotherWhenTheWidthIsShort) {
  const ReflowCase &c = GetParam();
  QWidget pane;
  QWidget plainPane;
  auto *declared = new QGridLayout(&pane);
  auto *plain = new QGridLayout(&plainPane);
  std::vector<QWidget *> labels, editors, plainOnes;
  const int rowPairs[] = {3, 2};
  for (int row = 0; row < 2; ++row)
    for (int pair = 0; pair < rowPairs[row]; ++pair)
      for (int side = 0; side < 2; ++side) {
        auto *box = side == 0 ? new TSizedBox(40, 40, &pane) : new TSizedBox(100, 150, &pane);
        (side == 0 ? labels : editors).push_back(box);
        declared->addWidget(box, row, pair * 2 + side);
        auto *same = side == 0 ? new TSizedBox(40, 40, &plainPane) : new TSizedBox(100, 150, &plainPane);
        plainOnes.push_back(same);
        plain->addWidget(same, row, pair * 2 + side);
      }
  for (QGridLayout *grid : {declared, plain}) {
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
  }
  TReflowGridLayout *reflow = TReflowGridLayout::Replace(&pane);
  ASSERT_NE(reflow, nullptr);
  EXPECT_EQ(pane.layout(), reflow);
  EXPECT_EQ(reflow->DeclaredPairs(), 3);
  EXPECT_EQ(reflow->minimumSize().width(), 150) << "one pair a line";
  EXPECT_EQ(reflow->PairsPerLine(c.width), c.pairs);
  EXPECT_EQ(reflow->HeightAt(c.width), c.height);
  pane.resize(c.width, c.height);
  reflow->setGeometry(QRect(0, 0, c.width, c.height));
  EXPECT_EQ(reflow->CurrentPairs(), c.pairs);
  EXPECT_EQ(reflow->sizeHint().height(), c.height) << "the height of the lines as they are";
  // The first line's labels mark the pair columns.
  for (const auto &[label, at] : {std::pair{labels[2], c.thirdLabel}, std::pair{labels[4], c.lastLabel}}) {
    EXPECT_EQ(label->y(), at.x() * 40);
    EXPECT_EQ(label->x(), labels[size_t(at.y())]->x());
  }
  for (QWidget *w : pane.findChildren<QWidget *>()) {
    if (c.width >= reflow->minimumSize().width()) {
      EXPECT_TRUE(pane.rect().contains(w->geometry())) << w->x() << "," << w->y() << " " << w->width();
    }
  }
  if (c.pairs == 3) {
    // Where the declared grid fits it is that grid, to the pixel.
    plainPane.resize(c.width, c.height);
    plain->setGeometry(QRect(0, 0, c.width, c.height));
    EXPECT_EQ(reflow->sizeHint(), plain->sizeHint());
    const QList<QWidget *> shown = pane.findChildren<QWidget *>();
    for (size_t i = 0; i < plainOnes.size(); ++i)
      EXPECT_EQ(shown[qsizetype(i)]->geometry(), plainOnes[i]->geometry()) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ReflowGridTest,
    ::testing::Values(ReflowCase{"wide", 700, 3, 70, {0, 2}, {1, 1}},
                      ReflowCase{"leastOfThree", 470, 3, 70, {0, 2}, {1, 1}},
                      ReflowCase{"twoALine", 469, 2, 110, {1, 0}, {2, 1}},
                      ReflowCase{"oneALine", 309, 1, 190, {2, 0}, {4, 0}},
                      ReflowCase{"narrowerThanOne", 120, 1, 190, {2, 0}, {4, 0}}),
    [](const ::testing::TestParamInfo<ReflowCase> &info) { return std::string(info.param.name); });

// Going back to a wider pane puts the pairs back on their declared lines.
TEST(ReflowGridRowTest, AWiderPaneRestoresTheDeclaredLines) {
  QWidget pane;
  auto *grid = new QGridLayout(&pane);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(10);
  auto *a = new TSizedBox(40, 40, &pane);
  auto *b = new TSizedBox(100, 100, &pane);
  auto *c = new TSizedBox(40, 40, &pane);
  auto *d = new TSizedBox(100, 100, &pane);
  grid->addWidget(a, 0, 0);
  grid->addWidget(b, 0, 1);
  grid->addWidget(c, 0, 2);
  grid->addWidget(d, 0, 3);
  TReflowGridLayout *reflow = TReflowGridLayout::Replace(&pane);
  reflow->setGeometry(QRect(0, 0, 200, 70));
  EXPECT_EQ(c->pos(), QPoint(0, 40));
  reflow->setGeometry(QRect(0, 0, 400, 30));
  EXPECT_EQ(c->y(), 0);
  EXPECT_EQ(d->y(), 0);
  EXPECT_GT(c->x(), b->geometry().right());
}

// A record form's header pane, as the form builder makes it, is such a
// grid: on a pane too narrow for its line of three pairs they go one under
// another, each whole inside the pane.
TEST(ReflowGridRowTest, TheBuildersHeaderPaneWrapsItsPairs) {
  QWidget owner;
  std::vector<QWidget *> editors;
  for (int i = 0; i < 3; ++i)
    editors.push_back(new TSizedBox(100, 150, &owner));
  QWidget *pane =
      FormBuilder::Header{"First", editors[0], "Second", editors[1], "Third", editors[2]}.Page("HeaderPnl", &owner);
  EXPECT_EQ(pane->objectName(), QStringLiteral("HeaderPnl"));
  auto *reflow = dynamic_cast<TReflowGridLayout *>(pane->layout());
  ASSERT_NE(reflow, nullptr);
  EXPECT_EQ(reflow->DeclaredPairs(), 3);
  const int narrow = reflow->minimumSize().width();
  EXPECT_LT(narrow, pane->sizeHint().width() / 2);
  const int height = reflow->HeightAt(narrow);
  pane->resize(narrow, height);
  reflow->setGeometry(QRect(0, 0, narrow, height));
  EXPECT_EQ(reflow->CurrentPairs(), 1);
  EXPECT_LT(editors[0]->y(), editors[1]->y());
  EXPECT_LT(editors[1]->y(), editors[2]->y());
  for (QWidget *w : pane->findChildren<QWidget *>())
    EXPECT_TRUE(pane->rect().contains(w->geometry())) << w->metaObject()->className();
  const QList<QLabel *> labels = pane->findChildren<QLabel *>();
  ASSERT_EQ(labels.size(), 3);
  EXPECT_EQ(labels[2]->y(), editors[2]->y()) << "each caption beside its editor";
}

} // namespace
