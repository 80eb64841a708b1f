#pragma once

#include "RecordFormFixture.h"

#include <memory>

class TADOConnection;

// Survey schedules on the shard database: client 51 "Ridge Property" (a
// client, with the single tenant 61 "Ridge Cafe") and client 53 "Lakeside
// Trust" (no tenant), service provider 52 "Survey Partners"; site 71 "Ridge
// Tower" of client 51 with building 72 "North Wing" and its level 73 "L2 -
// Second Floor"; surveys 81 "Fire audit" and 82 "Hygiene audit"; job
// status 1 "New". Schedule 91 "Ridge audits" of client 51 starts on Monday
// 6 January 2025 and recurs every two weeks on Monday and Friday; its
// location 92 is the fire audit of the North Wing.
class SurveyScheduleTest : public RecordFormTest {
protected:
  void SetUp() override;

  // A client connection of an ordinary user (level 2) logged in; with
  // denied, the level holds none of the survey schedule form's rights nor
  // the main window's.
  std::unique_ptr<TADOConnection> Surveyor(bool denied);
  // The first column of a statement's rows, joined by ','; "<null>" for null.
  static QString Column(TADOConnection &connection, const QString &sql, const SqlParams &params = {});
  static SqlParam Text(const char *text) { return text ? SqlParam::Text(QByteArray(text)) : SqlParam::Null(); }
};
