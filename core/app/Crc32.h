#pragma once

#include <QtGlobal>

class QIODevice;

// CRC-32 (the reflected IEEE 802.3 polynomial) of what is left in a stream,
// without the customary inversions: callers start at 0 and compare results
// only with each other.
quint32 StreamCrc32(QIODevice &stream, quint32 start);
quint32 BufferCrc32(const char *data, qsizetype size, quint32 start);
