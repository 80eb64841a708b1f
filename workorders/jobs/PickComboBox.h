#pragma once

#include <QComboBox>
#include <functional>

// A text that may be typed freely or picked from a list read just before it
// drops down (the callers of a client, the phones a caller gave). The list
// never changes the text on its own: only a pick does.
class TPickComboBox : public QComboBox {
public:
  explicit TPickComboBox(QWidget *parent = nullptr);

  // Reads the list for what the record holds now.
  std::function<void()> BeforeDropDown;
  // Replaces the items, keeping the text typed.
  void SetItems(const QStringList &items);
  void showPopup() override;
};
