#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

void TScreenFit::Install() {
  if (!qApp || qApp->findChild<TScreenFit *>(QString(), Qt::FindDirectChildrenOnly))
    return;
  qApp->installEventFilter(new TScreenFit(qApp));
}

void TScreenFit::Fit(QWidget *window, QRect area) {
  if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen())
    return;
  if (area.isEmpty()) {
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
      return;
    area = screen->availableGeometry();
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

bool TScreenFit::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto *widget = static_cast<QWidget *>(watched);
    const Qt::WindowType type = widget->windowType();
    if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
      Fit(widget);
  }
  return QObject::eventFilter(watched, event);
}
