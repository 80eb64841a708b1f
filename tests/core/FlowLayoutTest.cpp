// The wrapping tool row: one plain row where it fits, more lines where it
// does not, what follows a stretch at the right end of its line, and
// controls that shrink to their least width before a line breaks.
#include "FlowLayout.h"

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

} // namespace
