#pragma once

#include "RecordFormFixture.h"

#include <memory>

class TADOConnection;

// Two asset types on the shard database: 61 "Smoke Detector" with two
// frequencies (Yearly with two checks, one pointing at risk row 71;
// Six Monthly with one), two attributes and a possible value, and two
// assets; 62 "Fire Door", a system type with no lists. Frequencies 1
// Monthly, 2 Six Monthly, 3 Yearly; a two-by-two risk matrix.
class AssetTypesTest : public RecordFormTest {
protected:
  void SetUp() override;

  // Planned maintenance on top: schedules 7 "North sites" (asset 41, done by
  // "Sparks" at "Civic") and 8 "South sites" (asset 42) use type 61 and
  // have its Yearly frequency 51, schedule 7 its Six Monthly 52 too;
  // schedule 9 "Lifts" has no asset of the type.
  void UseInSchedules();
  // Another user's session editing a schedule, inside its transaction.
  std::unique_ptr<TADOConnection> EditingSchedule(qint64 scheduleId);
  // A client connection of an ordinary user (level 2) logged in; with
  // denied, the level holds none of the asset policy form's rights.
  std::unique_ptr<TADOConnection> OrdinaryUser(bool denied);
  // A client connection that has not logged in.
  std::unique_ptr<TADOConnection> NotLoggedIn() const;
  QString Count(const char *table, const QString &where) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(QLatin1String(table), where));
  }
};
