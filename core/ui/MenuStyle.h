#pragma once

#include <QColor>
#include <QProxyStyle>

class QWidget;

// The colours of the menu look, taken from the highlight colour. Displays of
// fewer than 16 bits per pixel cannot show the tints and get the plain
// highlight with white text.
struct TMenuColors {
  QColor Tint2;    // checked and selected glyph column
  QColor Tint125;  // checked glyph column
  QColor Tint15;   // selected item
  QColor SelectedText;
};
TMenuColors MenuColors(const QColor &highlight, int bitsPerPixel);
// c + Trunc((255 - c) / divisor) per channel; divisor is a fraction so that
// the truncation matches the formula exactly.
QColor TintColor(const QColor &color, int numerator, int denominator);
// Bits per pixel of the screen a widget is on (of the primary screen
// without one).
int ScreenDepth(const QWidget *widget);
// 0..5 from bits per pixel: displays of class 4 and 5 show tints.
int ColorDepthClass(int bitsPerPixel);
// A highlight made lighter; only displays of class 4 and 5 show it.
QColor LightenColor(const QColor &color, int colorDepthClass);

// The program's menu look: a 20-pixel glyph column in the menu colour, a
// white text area, selected items in a tint of the highlight with a frame,
// light grey separators and a bold default item.
class TMenuStyle : public QProxyStyle {
  Q_OBJECT
public:
  static constexpr int GlyphWidth = 20;
  static inline const QColor SeparatorColor{209, 209, 209};

  TMenuStyle();

  void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                   const QWidget *widget = nullptr) const override;

private:
  void drawMenuItem(const class QStyleOptionMenuItem &item, QPainter *painter, const QWidget *widget) const;
  void drawMenuBarItem(const QStyleOptionMenuItem &item, QPainter *painter, const QWidget *widget) const;
};

// The one instance, owned by the application.
TMenuStyle *MenuStyle();
// Gives a menu or menu bar the program's look; menus that forms build at run
// time call it too.
void ApplyMenuStyle(QWidget *menuOrMenuBar);
