#pragma once

#include <QObject>
#include <QRect>

class QWidget;

// Keeps every window of the program on the screen it opens on: a window
// (form, dialog, preview) asked for at a size larger than the screen's
// free area is made to fit it, one whose controls need more room than the
// screen has scrolls them, and one placed partly off it is moved on.
class TScreenFit : public QObject {
  Q_OBJECT
public:
  explicit TScreenFit(QObject *parent = nullptr) : QObject(parent) {}
  // Watches every window of the application from now on.
  static void Install();
  // Fits one window to the area (its screen's free area when none).
  static void Fit(QWidget *window, QRect area = {});
  // Puts the window's content in a scroll area when its layout needs more
  // than room; true when it did.
  static bool ScrollWhenLarger(QWidget *window, QSize room);
  // Moves what the widget's layout arranges into a frameless scroll area
  // that fills the widget: "<name>Content" inside "<name>Scroller".
  static void ScrollContent(QWidget *widget);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};
