/*
 * Filters a control's events and, while the control is disabled, answers tooltip requests and left
 * clicks with the text the callback returns at that moment; while it is enabled, events go to the
 * base filter.
 */
#include "DisabledReason.h"

#include "MessageService.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

TSaysWhyDisabled::TSaysWhyDisabled(QWidget *control, std::function<QString()> reason)
    : QObject(control), m_control(control), m_reason(std::move(reason)) {
  control->installEventFilter(this);
}

bool TSaysWhyDisabled::eventFilter(QObject *watched, QEvent *event) {
  if (watched != m_control || m_control->isEnabled())
    return QObject::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::ToolTip: {
    const QString why = m_reason();
    m_control->setToolTip(why);
    // The tip has just been set to empty, so the event can go on without showing an earlier
    // reason.
    if (why.isEmpty())
      return false;
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), why, m_control);
    return true;
  }
  case QEvent::MouseButtonRelease:
    // A button let go outside the control, after dragging off it, does not count as a click.
    if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        m_control->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
      const QString why = m_reason();
      if (!why.isEmpty()) {
        MessageDlg(why, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, m_control->window());
        return true;
      }
    }
    return false;
  default: return false;
  }
}
