#pragma once

#include "ADODataSet.h"
#include "Connection.h"
#include "ScriptedMessages.h"
#include "TestDatabase.h"

// A suite database with a small job table and the procedures over it that
// the data-access tests call.
class DataAccessTest : public DatabaseTest {
public:
  static void SetUpTestSuite();

protected:
  void SetUp() override;
  // A second, independent connection: another user.
  void OpenOther(TADOConnection &other) const;
  // A value read back through a connection of its own.
  QString Scalar(const QString &sql, const SqlParams &params = {}) const;

  TsaADOConnection conn;
  ScriptedMessages messages;
};
