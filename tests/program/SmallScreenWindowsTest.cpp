// The program's windows other than its record forms (dialogs, settings,
// administration), opened on a small screen: each fits it whole, or
// scrolls its controls rather than squeezing them.
#include "ProgramForms.h"
#include "RecordFormFixture.h"
#include "ScreenFit.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>

namespace {

class SmallScreenWindowsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    before = RegisteredFormClasses();
    RegisterProgramForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    for (const QString &className : RegisteredFormClasses())
      if (!before.contains(className))
        UnregisterFormClass(className);
    RecordFormTest::TearDown();
  }
  static void Settle() {
    for (int round = 0; round < 5; ++round) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QApplication::processEvents();
    }
  }

  QStringList before;
};

// The free area of an 800x600 screen.
const QRect kSmallScreen(0, 0, 800, 600);

// What a window shown on the screen gets wrong: reaching past the screen,
// or smaller than its layout needs (its controls squeezed over one another
// or cut off).
QStringList Misfits(const QWidget &window, const QRect &screen) {
  QStringList wrong;
  const QRect outer = window.frameGeometry();
  // A maximized window takes whatever screen it is on; what it holds must
  // fit the small one.
  if (window.isMaximized()) {
    if (const QLayout *layout = window.layout();
        layout && (layout->totalMinimumSize().width() > screen.width() ||
                   layout->totalMinimumSize().height() > screen.height()))
      wrong << QStringLiteral("maximized, its controls need %1x%2")
                   .arg(layout->totalMinimumSize().width())
                   .arg(layout->totalMinimumSize().height());
    return wrong;
  }
  if (!screen.contains(outer))
    wrong << QStringLiteral("%1x%2 at %3,%4 past the screen")
                 .arg(outer.width())
                 .arg(outer.height())
                 .arg(outer.x())
                 .arg(outer.y());
  if (const QLayout *layout = window.layout()) {
    const QSize needs = layout->totalMinimumSize();
    if (window.width() < needs.width() || window.height() < needs.height())
      wrong << QStringLiteral("%1x%2 where its controls need %3x%4")
                   .arg(window.width())
                   .arg(window.height())
                   .arg(needs.width())
                   .arg(needs.height());
  }
  return wrong;
}

TEST_F(SmallScreenWindowsTest, EveryWindowFitsASmallScreenOrScrolls) {
  int seen = 0;
  for (const QString &className : RegisteredFormClasses()) {
    QPointer<QWidget> window(CreateRegisteredForm(className));
    ASSERT_FALSE(window.isNull()) << className.toStdString();
    // Record forms open inside the main window; their own tests fit them.
    if (dynamic_cast<TProjectTemplateMaintenanceFrm *>(window.data())) {
      delete window.data();
      continue;
    }
    SCOPED_TRACE(className.toStdString());
    // As the program fits every window it shows to its screen.
    window->show();
    TScreenFit::Fit(window, kSmallScreen);
    Settle();
    EXPECT_EQ(Misfits(*window, kSmallScreen), QStringList());
    ++seen;
    delete window.data();
  }
  EXPECT_GE(seen, 10) << "the program's dialogs are registered";
  EXPECT_EQ(messages.Texts(), QStringList());
}

} // namespace
