/*
 * Computes a CRC-32 one byte at a time from a table built at compile time. The running value goes
 * in and comes out unaltered, so data may be fed in pieces.
 */
#include "Crc32.h"

#include <QIODevice>
#include <array>

namespace {

constexpr std::array<quint32, 256> makeTable() {
  std::array<quint32, 256> table{};
  for (quint32 n = 0; n < 256; ++n) {
    quint32 c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr auto kTable = makeTable();

} // namespace

quint32 BufferCrc32(const char *data, qsizetype size, quint32 value) {
  for (qsizetype i = 0; i < size; ++i)
    value = kTable[(value ^ quint8(data[i])) & 0xFF] ^ (value >> 8);
  return value;
}

quint32 StreamCrc32(QIODevice &stream, quint32 value) {
  char block[2048];
  for (;;) {
    const qint64 read = stream.read(block, sizeof block);
    if (read > 0)
      value = BufferCrc32(block, read, value);
    // End of data and a read error (-1) both count as short.
    if (read < qint64(sizeof block))
      return value;
  }
}
