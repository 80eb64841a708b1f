#pragma once

#include "AccountsFixture.h"

// The money documents' common ground, beside the chart of accounts: job 12
// (status 1 "New" of view 1), supplier 7 "Harbour Supplies" and customer
// company 8 "Quay Traders" (tax code 1), the invoice and order statuses the
// documents use, security levels 2 to 4, store position 11 of store 1,
// stock item 31 and docket 95 of supplier 8. The contacts, orders and
// documents are each test's.
class MoneyDocumentsTest : public AccountsTest {
protected:
  void SetUp() override;

  // Users log in with this password.
  static const QString Password;
  // Denies a level one action of a form, or every action of it (action
  // null).
  void Deny(int level, const QString &form, const QString &action) const;
  // A client session logged in as the user.
  std::unique_ptr<TADOConnection> LogIn(const QString &name) const;
  // Adds a user who logs in with Password.
  qint64 AddMoneyUser(const QString &name, int level = 2);
};
