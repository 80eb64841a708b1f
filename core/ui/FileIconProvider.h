#pragma once

#include <QFileIconProvider>

// Tells file types by name only. A file dialog restores the folders last
// visited in any program, and one of them may be /proc, whose files never end
// when read to guess their type: the box would hang. Every file dialog of the
// program uses it.
class TNameOnlyIconProvider : public QFileIconProvider {
public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo &info) const override;
  QString type(const QFileInfo &info) const override;
};
