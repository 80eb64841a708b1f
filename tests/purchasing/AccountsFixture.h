#pragma once

#include "LoginFixture.h"

// The main data module logged in as the administrator on the shard
// database, with a small chart of accounts: segments 1 "Division" (41
// Sales, 51 Maintenance) and 2 "Region" (200 North, 300 South), the
// accounts 41-200, 41-300, 51-200 and the inactive 51-300, tax code 1
// (10 %) and two financial years from July.
class AccountsTest : public LoginFixture {
protected:
  void SetUp() override;

  // The key of a segment value by its code.
  qint64 SegmentValue(const QString &code) const;
  int AccountID(const QString &code) const;
  // A client connection of an ordinary user (level 2) logged in; with
  // denied, the level is refused account maintenance.
  std::unique_ptr<TADOConnection> OrdinaryUser(bool denied);
  // A client connection that has not logged in.
  std::unique_ptr<TADOConnection> NotLoggedIn() const;
  // The SQLSTATE a statement fails with; empty when it succeeds.
  static QString StateOf(TADOConnection &c, const QString &sql);
};
