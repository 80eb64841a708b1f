#include "ScreenFit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct FitCase {
  const char *label;
  QSize asked, minimum;
  QPoint at;
};

void PrintTo(const FitCase &c, std::ostream *os) { *os << c.label; }

class ScreenFitTest : public ::testing::TestWithParam<FitCase> {};

// An 800x600 screen: a window asked for larger, or placed partly off it,
// ends inside it whole (with room for a frame the window manager has not
// drawn yet).
TEST_P(ScreenFitTest, AWindowEndsWholeOnTheScreen) {
  const FitCase &c = GetParam();
  const QRect screen(0, 0, 800, 600);
  QDialog window;
  window.setMinimumSize(c.minimum);
  window.resize(c.asked);
  window.move(c.at);
  TScreenFit::Fit(&window, screen);
  const QRect outer = window.geometry().marginsAdded(QMargins(4, 30, 4, 4));
  EXPECT_TRUE(screen.contains(QRect(window.pos(), outer.size())))
      << window.x() << "," << window.y() << " " << outer.width() << "x" << outer.height();
  EXPECT_LE(window.minimumWidth(), 792);
  EXPECT_LE(window.minimumHeight(), 566);
  // What fitted already keeps its size.
  if (c.asked.width() <= 792 && c.asked.height() <= 566) {
    EXPECT_EQ(window.size(), c.asked);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ScreenFitTest,
    ::testing::Values(FitCase{"ReportPreview", QSize(800, 900), QSize(0, 0), QPoint(0, 0)},
                      FitCase{"AccountMaintenance", QSize(1000, 750), QSize(0, 0), QPoint(50, 50)},
                      FitCase{"EmailTemplate", QSize(820, 520), QSize(0, 0), QPoint(0, 0)},
                      FitCase{"MinimumLargerThanTheScreen", QSize(900, 700), QSize(900, 700), QPoint(0, 0)},
                      FitCase{"SmallButOffTheEdge", QSize(300, 200), QSize(0, 0), QPoint(700, 500)},
                      FitCase{"SmallAndInside", QSize(300, 200), QSize(0, 0), QPoint(100, 100)}),
    [](const auto &info) { return std::string(info.param.label); });

// A dialog of a grid of captioned editors and an Ok button below them: one
// that fits an 800x600 screen keeps its layout as it is; one whose
// controls need more room than the screen has scrolls them at the size
// they need, so that none is squeezed or cut off, and its Ok button can be
// scrolled to.
struct ContentCase {
  const char *label;
  int rows, columns;
  bool scrolls;
};

void PrintTo(const ContentCase &c, std::ostream *os) { *os << c.label; }

class ScreenFitContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ScreenFitContentTest, ControlsThatNeedMoreThanTheScreenScroll) {
  const ContentCase &c = GetParam();
  const QRect screen(0, 0, 800, 600);
  QDialog window;
  window.setObjectName(QStringLiteral("Sample"));
  auto *grid = new QGridLayout(&window);
  QList<QWidget *> controls;
  for (int row = 0; row < c.rows; ++row)
    for (int column = 0; column < c.columns; ++column) {
      grid->addWidget(new QLabel(QStringLiteral("Caption %1.%2").arg(row).arg(column)), row, 2 * column);
      auto *editor = new QLineEdit;
      editor->setMinimumWidth(120);
      controls << editor;
      grid->addWidget(editor, row, 2 * column + 1);
    }
  auto *ok = new QPushButton(QStringLiteral("Ok"));
  grid->addWidget(ok, c.rows, 0);
  controls << ok;
  window.resize(window.sizeHint());
  window.show();
  TScreenFit::Fit(&window, screen);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

  EXPECT_TRUE(screen.contains(window.frameGeometry())) << window.width() << "x" << window.height();
  auto *scroller = window.findChild<QScrollArea *>(QStringLiteral("SampleScroller"));
  EXPECT_EQ(scroller != nullptr, c.scrolls);
  for (QWidget *control : std::as_const(controls)) {
    EXPECT_GE(control->width(), control->minimumSizeHint().width()) << control->width();
    EXPECT_GE(control->height(), control->minimumSizeHint().height());
  }
  if (!scroller) {
    EXPECT_TRUE(window.rect().contains(QRect(ok->mapTo(&window, QPoint(0, 0)), ok->size())));
    return;
  }
  scroller->ensureWidgetVisible(ok);
  EXPECT_TRUE(scroller->viewport()->rect().contains(QRect(ok->mapTo(scroller->viewport(), QPoint(0, 0)), ok->size())));
  // Fitted once, it is not wrapped again when shown another time.
  TScreenFit::Fit(&window, screen);
  EXPECT_EQ(window.findChildren<QScrollArea *>().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ScreenFitContentTest,
                         ::testing::Values(ContentCase{"Fits", 6, 2, false}, ContentCase{"TooWide", 3, 5, true},
                                           ContentCase{"TooHigh", 30, 1, true}, ContentCase{"TooLarge", 30, 5, true}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
