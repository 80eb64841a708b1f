/*
 * Finds scanners through SANE and reads one page into a QImage. The SANE functions are looked up
 * at run time in a table shared by the whole process and reached through Sane(). A TScanner
 * initialises SANE and its destructor shuts it down again, so m_loaded must be true before a
 * device is touched. Acquire opens and starts the device, checks the frame's format, gathers the
 * raw bytes until end of file and hands them to ToImage.
 */
#include "Scanner.h"

#include <QByteArray>
#include <QLibrary>
#include <memory>
#include <sane/sane.h>
#include <type_traits>
#include <vector>

namespace {

// SANE, loaded when a scanner is first wanted: the library and the USB and
// XML libraries it pulls in would otherwise be loaded at every start of the
// program, for the few users who scan.
struct TSaneApi {
  // decltype takes the function types from the SANE header without linking to the functions, so
  // the program starts without the library.
  decltype(&::sane_init) init = nullptr;
  decltype(&::sane_exit) exit = nullptr;
  decltype(&::sane_get_devices) get_devices = nullptr;
  decltype(&::sane_open) open = nullptr;
  decltype(&::sane_close) close = nullptr;
  decltype(&::sane_cancel) cancel = nullptr;
  decltype(&::sane_start) start = nullptr;
  decltype(&::sane_get_parameters) get_parameters = nullptr;
  decltype(&::sane_read) read = nullptr;
  decltype(&::sane_strstatus) strstatus = nullptr;
  bool loaded = false;
};

// Null when the library or one of its functions is missing. Loaded once and
// kept for the life of the process.
const TSaneApi *Sane() {
  // A failed load is remembered as well: later calls return null without trying again until the
  // program restarts.
  static const TSaneApi api = [] {
    TSaneApi a;
    // Destroying the QLibrary object does not unload the library, so the resolved pointers stay
    // valid after the lambda returns.
    QLibrary library(QStringLiteral("sane"), 1);
    if (!library.load())
      return a;
    const auto resolve = [&library](auto &function, const char *name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
      return function != nullptr;
    };
    // The chain stops at the first missing name and loaded stays false, so a partly filled table
    // is not handed out.
    a.loaded = resolve(a.init, "sane_init") && resolve(a.exit, "sane_exit") &&
               resolve(a.get_devices, "sane_get_devices") && resolve(a.open, "sane_open") &&
               resolve(a.close, "sane_close") && resolve(a.cancel, "sane_cancel") &&
               resolve(a.start, "sane_start") && resolve(a.get_parameters, "sane_get_parameters") &&
               resolve(a.read, "sane_read") && resolve(a.strstatus, "sane_strstatus");
    return a;
  }();
  return api.loaded ? &api : nullptr;
}

// Runs on every way out of Acquire once the device is open. cancel comes before close because SANE
// wants a started scan ended with it, even one read to its end.
struct CloseDevice {
  void operator()(void *handle) const {
    Sane()->cancel(static_cast<SANE_Handle>(handle));
    Sane()->close(static_cast<SANE_Handle>(handle));
  }
};

QString StatusText(SANE_Status status) { return QString::fromUtf8(Sane()->strstatus(status)); }

// The rows read, as a picture; 16-bit samples keep their high byte.
QImage ToImage(const SANE_Parameters &p, const QByteArray &data, int lines) {
  const int width = p.pixels_per_line;
  const int bpl = p.bytes_per_line;
  if (width <= 0 || lines <= 0)
    return {};
  const bool rgb = p.format == SANE_FRAME_RGB;
  QImage image(width, lines, rgb ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
  for (int y = 0; y < lines; ++y) {
    // Source rows are stepped by bytes_per_line, which may include padding; QImage has a row
    // stride of its own, hence scanLine.
    const auto *row = reinterpret_cast<const uchar *>(data.constData()) + qsizetype(y) * bpl;
    uchar *gray = image.scanLine(y);
    auto *colour = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // Eight pixels share a byte, the leftmost in the highest bit: x = 10 reads byte 1 with the
      // mask 0x80 >> 2 = 0x20.
      if (p.depth == 1) {
        // Bit set means black.
        const bool black = row[x / 8] & (0x80 >> (x % 8));
        if (rgb)
          colour[x] = black ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        else
          gray[x] = black ? 0 : 255;
      } else if (rgb) {
        const int step = p.depth == 16 ? 2 : 1;
        const uchar *px = row + x * 3 * step;
        colour[x] = qRgb(px[0], px[step], px[2 * step]);
      } else {
        // A 16-bit sample comes in the machine's byte order, so on little-endian the high byte is
        // the second one: x = 3 reads row[7].
        gray[x] = p.depth == 16 ? row[x * 2 + (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 0)] : row[x];
      }
    }
  }
  return image;
}

} // namespace

TScanner::TScanner() {
  SANE_Int version = 0;
  m_loaded = Sane() && Sane()->init(&version, nullptr) == SANE_STATUS_GOOD;
}

TScanner::~TScanner() {
  if (m_loaded)
    Sane()->exit();
}

QStringList TScanner::Sources() const {
  QStringList names;
  const SANE_Device **devices = nullptr;
  // SANE_TRUE asks for local devices only. The list belongs to SANE and ends with a null pointer,
  // so the names are copied out.
  if (!m_loaded || Sane()->get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices)
    return names;
  for (int i = 0; devices[i]; ++i)
    names << QString::fromUtf8(devices[i]->name);
  return names;
}

QString TScanner::SourceTitle(const QString &source) const {
  const SANE_Device **devices = nullptr;
  if (m_loaded && Sane()->get_devices(&devices, SANE_TRUE) == SANE_STATUS_GOOD && devices)
    for (int i = 0; devices[i]; ++i)
      if (QString::fromUtf8(devices[i]->name) == source)
        return QStringLiteral("%1 %2 (%3)").arg(QString::fromUtf8(devices[i]->vendor),
                                                QString::fromUtf8(devices[i]->model), source);
  return source;
}

TScanner::TScanResult TScanner::Acquire(const QString &source, QImage &image, QString &error) {
  if (!m_loaded) {
    error = QStringLiteral("The scanner library is not available.");
    return TScanResult::Failed;
  }
  SANE_Handle raw = nullptr;
  SANE_Status status = Sane()->open(source.toUtf8().constData(), &raw);
  if (status != SANE_STATUS_GOOD) {
    error = StatusText(status);
    return TScanResult::Failed;
  }
  std::unique_ptr<void, CloseDevice> device(raw);
  status = Sane()->start(raw);
  if (status == SANE_STATUS_CANCELLED)
    return TScanResult::Cancelled;
  if (status != SANE_STATUS_GOOD) {
    error = StatusText(status);
    return TScanResult::Failed;
  }
  SANE_Parameters p{};
  // Asked after start, when SANE reports the real values of the frame rather than an estimate.
  status = Sane()->get_parameters(raw, &p);
  if (status != SANE_STATUS_GOOD) {
    error = StatusText(status);
    return TScanResult::Failed;
  }
  // ToImage needs the whole picture in one frame, so a scanner that sends red, green and blue as
  // separate frames is refused here.
  if ((p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) || !p.last_frame ||
      (p.depth != 1 && p.depth != 8 && p.depth != 16) || p.bytes_per_line <= 0) {
    error = QStringLiteral("The scanner sends pictures in a form this program cannot read.");
    return TScanResult::Failed;
  }
  QByteArray data;
  if (p.lines > 0)
    data.reserve(qsizetype(p.lines) * p.bytes_per_line);
  std::vector<SANE_Byte> buffer(64 * 1024);
  for (;;) {
    SANE_Int length = 0;
    status = Sane()->read(raw, buffer.data(), SANE_Int(buffer.size()), &length);
    if (status == SANE_STATUS_EOF)
      break;
    if (status == SANE_STATUS_CANCELLED)
      return TScanResult::Cancelled;
    if (status != SANE_STATUS_GOOD) {
      error = StatusText(status);
      return TScanResult::Failed;
    }
    // A read may end in the middle of a row, so the bytes are gathered first and split afterwards;
    // an incomplete last row is dropped. With 100 bytes a row, 1050 bytes give 10 rows.
    data.append(reinterpret_cast<const char *>(buffer.data()), length);
  }
  // A hand scanner tells the number of lines only at the end.
  const int lines = int(data.size() / p.bytes_per_line);
  image = ToImage(p, data, lines);
  if (image.isNull()) {
    error = QStringLiteral("The scanner sent an empty picture.");
    return TScanResult::Failed;
  }
  return TScanResult::Scanned;
}
