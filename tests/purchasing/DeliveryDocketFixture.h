#pragma once

#include "RecordFormFixture.h"

#include <memory>

class TADOConnection;

// Dockets on the shard database: supplier 51 "Coolair Supplies" (contact
// 61) with orders 71 and 72, supplier 52 with order 73; order 71 asks for
// 10 of item 31 "Pleated filter" and 4 of item 32 "LED tube"; store 1 "Main
// Store" with positions 11 "A1" (5 of item 31) and 12 "A2"; tax codes 81
// "GST" (10 %, the default) and 82 "Free" (0 %); docket 91 of supplier 51,
// without lines.
class DeliveryDocketTest : public RecordFormTest {
protected:
  void SetUp() override;

  // A client connection of an ordinary user (level 2) logged in; with
  // denied, the level holds none of the docket form's rights.
  std::unique_ptr<TADOConnection> DocketClerk(bool denied);
  // The quantity at a position as text ("<none>" when the level has no row).
  QString Level(int inventoryId, int positionId) const;
  // Whether every level equals the sum of its position's stock lines.
  bool LevelsAreTheirLines() const;
};
