#include "ScreenFit.h"

#include <QDialog>
#include <QLabel>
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

} // namespace
