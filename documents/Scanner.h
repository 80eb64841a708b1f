#pragma once

#include <QImage>
#include <QStringList>

// Scanners through SANE. The library is set up once per object and let go
// with it; one scan at a time.
class TScanner {
public:
  TScanner();
  ~TScanner();
  TScanner(const TScanner &) = delete;
  TScanner &operator=(const TScanner &) = delete;

  // False when the SANE library could not be set up.
  bool Loaded() const { return m_loaded; }
  // The scanners found (SANE device names); empty when there is none.
  QStringList Sources() const;
  // A human name of a device ("vendor model").
  QString SourceTitle(const QString &source) const;

  enum class TScanResult { Scanned, Cancelled, Failed };
  // Scans one page with the device's current settings. Failed leaves the
  // reason in error.
  TScanResult Acquire(const QString &source, QImage &image, QString &error);

private:
  bool m_loaded = false;
};
