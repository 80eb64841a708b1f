#pragma once

#include "RecordFormFixture.h"

#include <memory>

class TADOConnection;

// Stock on the shard database: store 1 "Main Store" with positions 11 "A1",
// 12 "A2" and 13 "B1"; store 2 "Van" with position 21 "Drawer"; items 31
// "FLT-1" (25 at A1, nothing left at B1) and 32 "LED-T8" (4 at A2).
class StockTest : public RecordFormTest {
protected:
  void SetUp() override;

  // A client connection of an ordinary user (level 2) logged in; with
  // denied, the level holds none of the stock forms' rights.
  std::unique_ptr<TADOConnection> StockClerk(bool denied);
  // A client connection that has not logged in.
  std::unique_ptr<TADOConnection> NotLoggedIn() const;
  // The quantity at a position ("<none>" when the level has no row).
  QString Level(int inventoryId, int positionId) const;
  QString Count(const char *table, const QString &where) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(QLatin1String(table), where));
  }
  static constexpr const char *ClerkPassword = "Stock#2026";
};
