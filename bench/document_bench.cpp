// Peak memory of storing a large document and opening it again, against a
// server given by TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE
// (default tavimor_template, which ctest leaves on its test server), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" build/bin/document_bench [MiB]
// Prints the growth of the process's peak resident size over the size of
// the file for the upload and for the open; the goal is under 3 times.

#include "BenchServer.h"
#include "Connection.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DocumentStore.h"
#include "Exceptions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <sys/resource.h>

namespace {

const QString kDatabase = QStringLiteral("tavimor_document_bench_%1").arg(QCoreApplication::applicationPid());

// The high-water mark of resident memory, in bytes. Reset between phases
// through /proc/self/clear_refs (5), where the kernel allows it.
qint64 PeakRss() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith("VmHWM:"))
        return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return qint64(usage.ru_maxrss) * 1024;
}

qint64 CurrentRss() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith("VmRSS:"))
        return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

bool ResetPeak() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

void Admin(const QString &sql) {
  TADOConnection admin;
  admin.SetConnectionString(BenchServerFor(QStringLiteral("postgres")));
  admin.Open();
  admin.Execute(sql);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  BenchDropSmokeFlag(argc, argv);
  const int mib = argc > 1 ? std::max(1, atoi(argv[1])) : BenchSize(50, 2);
  const qint64 size = qint64(mib) * 1024 * 1024;
  const QByteArray templ = qgetenv("TAVIMOR_BENCH_TEMPLATE");
  const QString source = templ.isEmpty() ? QStringLiteral("tavimor_template") : QString::fromUtf8(templ);
  const QString db = QString::fromUtf8(QuoteIdent(kDatabase));
  Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  Admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db, QString::fromUtf8(QuoteIdent(source))));

  int result = 0;
  try {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.bin"));
    {
      // Incompressible content, written without holding it whole.
      QFile file(path);
      file.open(QIODevice::WriteOnly);
      QByteArray block(1024 * 1024, Qt::Uninitialized);
      quint32 x = 2463534242u;
      for (int i = 0; i < mib; ++i) {
        for (char &c : block) {
          x ^= x << 13, x ^= x >> 17, x ^= x << 5;
          c = char(x);
        }
        file.write(block);
      }
    }

    TMainDM dm;
    MainDM = &dm;
    {
      TADOConnection owner;
      owner.SetConnectionString(BenchServerFor(kDatabase));
      owner.Open();
      BenchAddUser(owner);
      // Documents of that size are allowed (the program-wide limit is 5 MB
      // unless set).
      owner.Exec(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" (\"SectionName\", \"SettingName\", \"UserID\", "
                                "\"SettingValue\") VALUES ('Application', 'MaxDocumentSize', 1, $1) "
                                "ON CONFLICT (\"SectionName\", \"SettingName\", \"UserID\") "
                                "DO UPDATE SET \"SettingValue\" = excluded.\"SettingValue\""),
                 {SqlParam::Text(QByteArray::number(mib + 1))});
    }
    // As a logged-in member of the client group, as users work.
    dm.ADOConnection->SetConnectionString(BenchClientFor(kDatabase));
    dm.ADOConnection->Open();
    BenchLogIn(*dm.ADOConnection);
    dm.UserID = 900;
    TSettingDM settings;
    SettingDM = &settings;
    QString opened;
    dm.OpenUrl = [&](const QUrl &url) {
      opened = url.toLocalFile();
      return true;
    };

    const bool resettable = ResetPeak();
    const qint64 base = resettable ? PeakRss() : CurrentRss();
    QElapsedTimer timer;
    timer.start();
    int id = 0;
    {
      QFile file(path);
      file.open(QIODevice::ReadOnly);
      const QByteArray content = file.readAll();
      id = StoreNewDocument(*dm.ADOConnection, 0, QStringLiteral("large.bin"), content);
    }
    const qint64 uploadMs = timer.elapsed();
    const qint64 uploadPeak = PeakRss() - base;

    ResetPeak();
    const qint64 base2 = resettable ? PeakRss() : CurrentRss();
    timer.restart();
    dm.OpenDocument(id, false);
    const qint64 openMs = timer.elapsed();
    const qint64 openPeak = PeakRss() - base2;
    if (QFileInfo(opened).size() != size)
      throw Exception(QStringLiteral("The opened file has the wrong size."));

    std::printf("document of %d MiB\n", mib);
    std::printf("upload: %lld ms, peak growth %.2f x the file\n", uploadMs, double(uploadPeak) / double(size));
    std::printf("open:   %lld ms, peak growth %.2f x the file\n", openMs, double(openPeak) / double(size));
    if (!resettable)
      std::printf("(peak could not be reset between phases: figures are upper bounds)\n");
    SettingDM = nullptr;
    MainDM = nullptr;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    result = 1;
  }
  Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  return result;
}
