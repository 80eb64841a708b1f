#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// A control that is greyed out says why: pointed at, its tip gives the
// reason; clicked, the reason comes as a message. The reason is asked for
// then, so it is always the one in force; an empty reason says nothing.
// Lives as long as the control.
class TSaysWhyDisabled : public QObject {
  Q_OBJECT
public:
  TSaysWhyDisabled(QWidget *control, std::function<QString()> reason);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QPointer<QWidget> m_control;
  std::function<QString()> m_reason;
};
