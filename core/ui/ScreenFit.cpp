#include "ScreenFit.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// Set on a window whose content was put in a scroll area to fit a screen.
constexpr char kScrolls[] = "tavimorScrollsToFit";
// What a drop-down sized to its longest item still shows of its text on a
// window too small for it.
constexpr int kFittedComboCharacters = 16;

bool fitsIn(const QLayout *content, QSize room) {
  const QSize least = content->totalMinimumSize();
  return least.width() <= room.width() && least.height() <= room.height();
}

// Drop-downs that ask for the width of their longest item (a procedure's
// or table's name) ask for a few words instead: they show the rest in
// their list. True when there was one.
bool narrowCombos(QWidget *window) {
  bool narrowed = false;
  for (QComboBox *combo : window->findChildren<QComboBox *>()) {
    const QComboBox::SizeAdjustPolicy policy = combo->sizeAdjustPolicy();
    if (policy != QComboBox::AdjustToContents && policy != QComboBox::AdjustToContentsOnFirstShow)
      continue;
    // One that asks for less than the words it would be given keeps it.
    const int words = kFittedComboCharacters * combo->fontMetrics().horizontalAdvance(QLatin1Char('X'));
    if (combo->minimumSizeHint().width() <= words)
      continue;
    combo->setMinimumContentsLength(std::max(combo->minimumContentsLength(), kFittedComboCharacters));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The combo keeps the least size it measured from its items until its
    // style changes.
    QEvent restyled(QEvent::StyleChange);
    QCoreApplication::sendEvent(combo, &restyled);
    narrowed = true;
  }
  return narrowed;
}

// The row of a dialog's closing buttons, last in its layout: it stays below
// the part that scrolls, in sight.
bool isButtonRow(const QLayoutItem *item) {
  const QWidget *widget = item ? item->widget() : nullptr;
  return widget && (qobject_cast<const QDialogButtonBox *>(widget) ||
                    widget->objectName() == QLatin1String("ButtonsPnl"));
}
} // namespace

void TScreenFit::Install() {
  if (!qApp || qApp->findChild<TScreenFit *>(QString(), Qt::FindDirectChildrenOnly))
    return;
  qApp->installEventFilter(new TScreenFit(qApp));
}

void TScreenFit::Fit(QWidget *window, QRect area) {
  if (!window || !window->isWindow())
    return;
  if (area.isEmpty()) {
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
      return;
    area = screen->availableGeometry();
  }
  // A maximized window takes the screen, whatever it asked for; its
  // controls still scroll where they need more.
  if (window->isMaximized() || window->isFullScreen()) {
    ScrollWhenLarger(window, area.size());
    return;
  }
  // The frame is known once the window manager framed the window; until
  // then a little room is left for it.
  QMargins frame(window->geometry().left() - window->frameGeometry().left(),
                 window->geometry().top() - window->frameGeometry().top(),
                 window->frameGeometry().right() - window->geometry().right(),
                 window->frameGeometry().bottom() - window->geometry().bottom());
  if (frame.isNull())
    frame = QMargins(4, 30, 4, 4);
  const QSize room = area.size().shrunkBy(frame);
  ScrollWhenLarger(window, room);
  if (window->minimumWidth() > room.width() || window->minimumHeight() > room.height())
    window->setMinimumSize(window->minimumSize().boundedTo(room));
  if (window->width() > room.width() || window->height() > room.height())
    window->resize(window->size().boundedTo(room));
  const QSize outer = window->size().grownBy(frame);
  const QPoint at = window->frameGeometry().topLeft();
  const QPoint fitted(std::clamp(at.x(), area.left(), area.left() + area.width() - outer.width()),
                      std::clamp(at.y(), area.top(), area.top() + area.height() - outer.height()));
  if (fitted != at)
    window->move(fitted);
}

bool TScreenFit::ScrollWhenLarger(QWidget *window, QSize room) {
  // A main window lays out its bars itself; a window that scrolls already
  // needs no second scroll bar.
  QLayout *content = window->layout();
  if (!content || qobject_cast<QMainWindow *>(window) || window->property(kScrolls).toBool())
    return false;
  if (fitsIn(content, room))
    return false;
  if (narrowCombos(window)) {
    content->invalidate();
    if (fitsIn(content, room))
      return false;
  }
  // Squeezed below what its layout needs, the window would draw its
  // controls over one another or cut them off: its content scrolls instead,
  // at the size it needs, in a window that fits; its closing buttons stay
  // below it.
  auto *box = qobject_cast<QBoxLayout *>(content);
  QList<QWidget *> below;
  if (box && box->direction() == QBoxLayout::TopToBottom)
    while (box->count() > 1 && isButtonRow(box->itemAt(box->count() - 1))) {
      QLayoutItem *item = box->takeAt(box->count() - 1);
      below.prepend(item->widget());
      delete item;
    }
  ScrollContent(window);
  if (auto *holder = qobject_cast<QBoxLayout *>(window->layout()))
    for (QWidget *buttons : std::as_const(below))
      holder->addWidget(buttons);
  window->setProperty(kScrolls, true);
  window->setMinimumSize(0, 0);
  window->layout()->activate();
  return true;
}

void TScreenFit::ScrollContent(QWidget *widget) {
  QLayout *content = widget->layout();
  if (!content)
    return;
  auto *inner = new QWidget;
  inner->setObjectName(widget->objectName() + QStringLiteral("Content"));
  // Takes the layout off the widget, with the widgets it arranges.
  inner->setLayout(content);
  auto *scroller = new QScrollArea(widget);
  scroller->setObjectName(widget->objectName() + QStringLiteral("Scroller"));
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  scroller->setWidget(inner);
  auto *holder = new QVBoxLayout(widget);
  holder->setContentsMargins(0, 0, 0, 0);
  holder->addWidget(scroller);
}

bool TScreenFit::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto *widget = static_cast<QWidget *>(watched);
    const Qt::WindowType type = widget->windowType();
    if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
      Fit(widget);
  }
  return QObject::eventFilter(watched, event);
}
