#include "StoredColour.h"

QColor StoredColour(const QVariant &value) {
  if (value.isNull() || !value.isValid())
    return {};
  bool ok = false;
  const qint64 c = value.toLongLong(&ok);
  if (!ok || c < 0)
    return {};
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int StoredColourValue(const QColor &colour) {
  if (!colour.isValid())
    return 0;
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}
