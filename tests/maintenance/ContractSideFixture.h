#pragma once

#include "RecordFormFixture.h"

#include <memory>

class TADOConnection;

// Two contracts on one schedule, with what hangs off them: the jobs raised
// under them and the invoices of those jobs and of the schedule's months
// (the rows are described in the fixture's source).
class ContractSideFixture : public RecordFormTest {
protected:
  void SetUp() override;
  // A client logged in as an ordinary user whose level is denied the
  // actions of the forms named.
  std::unique_ptr<TADOConnection> Client(const QStringList &deniedForms = {});
};
