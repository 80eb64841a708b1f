#pragma once

#include "RecordFormFixture.h"

// A schedule of two chillers at one site, its jobs made month by month.
// The chillers share a quarterly check: the first falls due from March
// (March, June, September, December), the second from May (May, August,
// November, February), so April, July and October plan no work. The
// schedule starts on 15 March 2025.
class ScheduleJobsFixture : public RecordFormTest {
protected:
  static constexpr int kSchedule = 9301;
  static constexpr int kClient = 9101;
  static constexpr int kProvider = 9102;
  static constexpr int kTechnician = 9103;
  static constexpr int kSite = 9101;
  static constexpr int kFirstChiller = 9201;
  static constexpr int kSecondChiller = 9202;

  void SetUp() override;
  // The job of a month, as "<none>" or its key.
  QString MonthJob(int month, int year) const;
  // The assets of a month's job, by key: "9201,9202".
  QString MonthJobAssets(int month, int year) const;
  // A column of a month's job, as text.
  QString MonthJobField(int month, int year, const QString &column) const;
  int JobCount() const;

  qint64 userId = 0;
};
