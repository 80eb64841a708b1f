#pragma once

#include <QObject>
#include <QRect>

class QWidget;

// Keeps every window of the program on the screen it opens on: a window
// (form, dialog, preview) asked for at a size larger than the screen's
// free area is made to fit it, and one placed partly off it is moved on.
class TScreenFit : public QObject {
  Q_OBJECT
public:
  explicit TScreenFit(QObject *parent = nullptr) : QObject(parent) {}
  // Watches every window of the application from now on.
  static void Install();
  // Fits one window to the area (its screen's free area when none).
  static void Fit(QWidget *window, QRect area = {});

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};
