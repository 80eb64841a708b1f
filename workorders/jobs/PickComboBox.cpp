#include "PickComboBox.h"

#include <QLineEdit>

TPickComboBox::TPickComboBox(QWidget *parent) : QComboBox(parent) {
  setEditable(true);
  // Enter keeps what was typed; it does not become an item of the list.
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
}

void TPickComboBox::SetItems(const QStringList &items) {
  const QString text = currentText();
  const QSignalBlocker block(this);
  clear();
  addItems(items);
  setCurrentIndex(-1);
  setEditText(text);
}

void TPickComboBox::showPopup() {
  if (BeforeDropDown)
    BeforeDropDown();
  QComboBox::showPopup();
}
