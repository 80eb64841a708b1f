// Bookings at scale: 1,000 resources and 1,000,000 bookings of an hour each
// over a hundred days. The availability search for a week (what "Add
// Resource" reads), and the lists the booking form reads when it opens a
// booking holding 20 resources. Runs as a logged-in member of the client
// group against TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE
// (see BenchServer.h). The goals are under 200 ms and under 150 ms.

#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "DMMain.h"

#include <QApplication>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_booking_bench_%1").arg(QCoreApplication::applicationPid());
const int kResources = BenchSize(1000, 30);
const int kBookings = BenchSize(1000000, 3000);
const int kRuns = BenchSize(7, 1);

// Each booking holds one resource for an hour: booking b holds resource
// 1 + b % resources in slot b / resources, ten slots a day from 8 am on the
// days from 4 January 2027, so that no resource is held twice at once. Booking 1 holds the first 20 resources on the
// measured Monday.
QString Data() {
  return QStringLiteral(R"SQL(
INSERT INTO "LU_ApprovalGroup" ("ApprovalGroupID", "ApprovalGroupDesc") VALUES (1, 'Facilities') ON CONFLICT DO NOTHING;
INSERT INTO "Resource" ("ResourceID", "ResourceName")
SELECT r, 'Room ' || r FROM generate_series(1, %1) r;
INSERT INTO "ResourceSetup" ("ResourceSetupID", "ResourceID", "NumberOfUser", "Default")
SELECT r, r, 10 + r % 50, true FROM generate_series(1, %1) r;
INSERT INTO "ResourceApprovalGroup" ("ResourceApprovalGroupID", "ResourceID", "ApprovalGroupID")
SELECT r, r, 1 FROM generate_series(1, %1) r;
-- Every day open around the clock: the search is timed over the bookings,
-- whatever the calendar's hours.
UPDATE "LU_BookingDay" SET "StartTime" = '00:00', "EndTime" = '23:59:59';
ALTER TABLE "BookingResource" DISABLE TRIGGER "BookingResource_NoClash";
INSERT INTO "Booking" ("BookingID", "StartDate", "EndDate", "NumberOfUser")
SELECT b, timestamp '2027-01-04 08:00' + ((b / %1) / 10) * interval '1 day' + ((b / %1) % 10) * interval '1 hour',
       timestamp '2027-01-04 09:00' + ((b / %1) / 10) * interval '1 day' + ((b / %1) % 10) * interval '1 hour', 5
FROM generate_series(2, %2) b;
INSERT INTO "BookingResource" ("BookingResourceID", "BookingID", "ResourceID", "ResourceSetupID")
SELECT b, b, 1 + b % %1, 1 + b % %1 FROM generate_series(2, %2) b;
INSERT INTO "Booking" ("BookingID", "StartDate", "EndDate", "NumberOfUser")
VALUES (1, '2030-06-03 09:00', '2030-06-03 10:00', 5);
INSERT INTO "BookingResource" ("BookingResourceID", "BookingID", "ResourceID", "ResourceSetupID")
SELECT %2 + r, 1, r, r FROM generate_series(1, 20) r;
INSERT INTO "BookingResourceApproval" ("BookingResourceApprovalID", "BookingResourceID", "ApprovalGroupID", "StatusID")
SELECT r, %2 + r, 1, 1 FROM generate_series(1, 20) r;
ALTER TABLE "BookingResource" ENABLE TRIGGER "BookingResource_NoClash";
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL")
      .arg(kResources)
      .arg(kBookings);
}

void Measure(TADOConnection &, TBenchSession &session) {
  TADOConnection &client = *session.dm.ADOConnection;
  // The search for a period, timed, offering exactly the resources no
  // booking holds over part of it (counted from the bookings themselves).
  const auto search = [&](const QString &when, const char *what) {
    const QString searchSql =
        QStringLiteral("SELECT * FROM \"Web_Booking_GetAvailableResource\"(%1, 5, 0)").arg(when);
    const qint64 expected = BenchNumber(client, QStringLiteral(
        "SELECT count(*) FROM \"Resource\" r WHERE NOT EXISTS (SELECT 1 FROM \"BookingResource\" br "
        "JOIN \"Booking\" b USING (\"BookingID\") WHERE br.\"ResourceID\" = r.\"ResourceID\" "
        "AND tsrange(b.\"StartDate\", b.\"EndDate\") && tsrange(%1))").arg(when));
    std::vector<double> times;
    for (int n = 0; n < kRuns; ++n) {
      qint64 offered = -1;
      times.push_back(BenchTimed([&] { offered = client.Exec(searchSql).Rows(); }));
      BenchExpect(offered == expected, what);
    }
    return times;
  };
  // A week of the bookings' days: some 70,000 bookings fall in it.
  const std::vector<double> searches =
      search(QStringLiteral("'2027-02-01 00:00'::timestamp, '2027-02-08 00:00'::timestamp"),
             "the search offers exactly the resources free that week");
  // An evening hour after the day's bookings: every resource is free.
  const std::vector<double> evenings =
      search(QStringLiteral("'2027-02-01 20:00'::timestamp, '2027-02-01 21:00'::timestamp"),
             "the search offers every resource in the evening");
  // What the booking form reads on opening a booking: the booking, its
  // resources, and the first resource's services and approvals.
  std::vector<double> opens;
  for (int n = 0; n < kRuns; ++n) {
    qint64 resources = 0;
    opens.push_back(BenchTimed([&] {
      client.Exec(QStringLiteral("SELECT * FROM \"Booking_Details_ByBookingID\"(1)"));
      resources = client.Exec(QStringLiteral("SELECT * FROM \"Booking_ResourceDetails_ByBookingID\"(1)")).Rows();
      client.Exec(QStringLiteral("SELECT * FROM \"Booking_Itinerary_ByBooking\"(1)"));
      client.Exec(QStringLiteral("SELECT * FROM \"Booking_GetOccurrence_ByBookingID\"(1)"));
      client.Exec(QStringLiteral("SELECT * FROM \"Booking_JobList_ByBookingID\"(1)"));
      client.Exec(QStringLiteral("SELECT * FROM \"Booking_ServiceDetails_ByBookingResourceID\"(%1)").arg(kBookings + 1));
      client.Exec(QStringLiteral("SELECT * FROM \"Booking_ResourceApproval_BookingResourceID\"(%1)").arg(kBookings + 1));
      client.Exec(QStringLiteral("SELECT * FROM \"JobNotification_Count_ByBookingID\"(1)"));
    }));
    BenchExpect(resources == 20, "the booking holds 20 resources");
  }
  std::printf("%-58s %8s %8s %8s\n", "bookings", "min ms", "median", "max");
  PrintSpread(BenchSmoke() ? "availability search, a week (30 resources)" : "availability search, a week (1,000 resources)",
              searches, 200);
  PrintSpread(BenchSmoke() ? "availability search, an evening hour (30 resources)"
                           : "availability search, an evening hour (1,000 resources)",
              evenings, 200);
  PrintSpread("a booking of 20 resources opened (its lists)", opens, 150);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = Data().toUtf8();
  return RunBench("booking_bench", kDatabase, "filling 1,000 resources and 1,000,000 bookings", data.constData(),
                  Measure);
}
