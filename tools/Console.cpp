#include "Console.h"

#include <cstdio>

namespace {

void writeLine(FILE *stream, const QString &line) {
  const QByteArray utf8 = line.toUtf8() + '\n';
  std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stream);
  std::fflush(stream);
}

} // namespace

void Say(const QString &line) { writeLine(stdout, line); }

void Warn(const QString &line) {
  std::fflush(stdout); // keeps the two streams in order on one terminal
  writeLine(stderr, QStringLiteral("tavimor-db: ") + line);
}
