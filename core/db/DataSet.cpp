/*
 * Keeps the rows of a result in memory, column by column, and offers them through a cursor that
 * can be moved, filtered, sorted, searched and edited. A store row is a fixed place in the
 * columns; m_index lists the store rows now shown, in order, and m_cursor is a position in that
 * list. Opening fills the store, then builds m_index. An edit works on a copy in m_edit, which
 * Post hands to ApplyInsert or ApplyUpdate before the store takes the values. Changes of values
 * end in rowsChanged, since the key indexes trust the version it renews.
 */
#include "DataSet.h"
#include "DataSetGuard.h"

#include "Exceptions.h"
#include "Filter.h"
#include "PgResult.h"
#include "RowForm.h"

#include <QHash>
#include <QLocale>
#include <limits>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>
#include <utility>

namespace {

constexpr int64_t kUsecPerDay = 86400LL * 1000 * 1000;

// Columns of these types keep their values in the arena, so Column::fixed holds an offset there
// instead of the value itself.
bool isBytesType(TFieldType t) {
  return t == TFieldType::ftString || t == TFieldType::ftFMTBcd || t == TFieldType::ftBlob ||
         t == TFieldType::ftUnknown;
}

// Reads up to count digits and leaves p on the first character not taken. It reports no error:
// without a digit it returns 0, so callers check the separators and ranges themselves.
int64_t digits(const char *&p, const char *end, int count) {
  int64_t v = 0;
  for (int i = 0; i < count && p < end && *p >= '0' && *p <= '9'; ++i, ++p)
    v = v * 10 + (*p - '0');
  return v;
}

// "2024-03-01" (ISO date style; a BC suffix or infinity gives no date).
bool parseDateText(const char *p, const char *end, int64_t &julianDay) {
  // A year above 9999 fails here, as its fifth character is a digit and not the dash. The same
  // test turns away words such as infinity.
  if (end - p < 10 || p[4] != '-' || p[7] != '-')
    return false;
  const char *q = p;
  const int y = int(digits(q, end, 4));
  ++q;
  const int m = int(digits(q, end, 2));
  ++q;
  const int d = int(digits(q, end, 2));
  if (m < 1 || m > 12 || d < 1 || d > 31 || (q < end && *q == ' ' && end - q >= 3 && q[1] == 'B'))
    return false;
  // Days from the civil date (proleptic Gregorian), then the Julian day.
  const int yy = m <= 2 ? y - 1 : y;
  // Years are counted from March, so that a leap day is the last day of its year. 2024-03-01 gives
  // era 5, yoe 24, doy 0 and doe 8766; 730485 + 8766 - 719468 + 2440588 is Julian day 2460371.
  const int era = (yy >= 0 ? yy : yy - 399) / 400;
  const int yoe = yy - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  julianDay = int64_t(era) * 146097 + doe - 719468 + 2440588;
  return true;
}

// "13:45:10.123456" in microseconds since midnight.
bool parseTimeText(const char *p, const char *end, int64_t &usec) {
  if (end - p < 8 || p[2] != ':' || p[5] != ':')
    return false;
  const char *q = p;
  const int64_t h = digits(q, end, 2);
  ++q;
  const int64_t m = digits(q, end, 2);
  ++q;
  const int64_t s = digits(q, end, 2);
  int64_t frac = 0;
  if (q < end && *q == '.') {
    ++q;
    int n = 0;
    // The fraction is brought to six digits: ".5" becomes 500000, and digits after the sixth are
    // skipped without rounding. For 13:45:10.123456 the result is 49510 seconds and the fraction,
    // 49510123456. What follows the fraction is not read.
    while (q < end && *q >= '0' && *q <= '9') {
      if (n < 6) {
        frac = frac * 10 + (*q - '0');
        ++n;
      }
      ++q;
    }
    for (; n < 6; ++n)
      frac *= 10;
  }
  usec = ((h * 60 + m) * 60 + s) * 1000000 + frac;
  return true;
}

// The server's binary dates count from 2000-01-01; the store keeps Julian
// days. Years 1 to 9999 only, as the text form is read.
constexpr int64_t kJulianDay2000 = 2451545;
// The limits are the Julian days of 0001-01-01 and 9999-12-31. The server's infinite dates and
// time stamps lie far outside them, so they are refused here and the value stays null.
bool storedJulianDay(int64_t daysFrom2000, int64_t &julianDay) {
  julianDay = kJulianDay2000 + daysFrom2000;
  return julianDay >= 1721426 && julianDay <= 5373484;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace

bool ReadsBinary(Oid type) {
  switch (type) {
  case 16:   // boolean
  case 17:   // bytea
  case 19:   // name
  case 20:   // bigint
  case 21:   // smallint
  case 23:   // integer
  case 25:   // text
  case 701:  // double precision
  case 1042: // character
  case 1043: // character varying
  case 1082: // date
  case 1083: // time
  case 1114: // timestamp
    return true;
  default:
    // Amounts, time stamps with a zone and the rest need the server's
    // spelling (scale, the session's time zone) to be read as they always were.
    return false;
  }
}

// A bytea value in text form takes two hex digits for each byte, which is what the binary form
// saves. Every column has to be readable in binary, because readRows throws on a binary column of
// another type.
bool BinaryPays(const std::vector<Oid> &types) {
  return std::find(types.begin(), types.end(), Oid(17)) != types.end() &&
         std::all_of(types.begin(), types.end(), ReadsBinary);
}

// ---------------------------------------------------------------------------
// The store: one column of values per field, text and bytes in one arena.

struct TDataSet::Column {
  // The vectors run in step, with one entry for each store row, deleted rows included; lengths and
  // arena are used only when bytes() holds. A value replaced in a text or blob column is appended
  // to the arena anew, and its old bytes stay there until the store is reset.
  TFieldType type = TFieldType::ftString;
  std::vector<int64_t> fixed;     // numbers, flags, dates; offsets for bytes
  std::vector<uint32_t> lengths;  // byte lengths of text and blobs
  std::vector<uint8_t> nulls;
  std::string arena;

  bool bytes() const { return isBytesType(type); }

  void reserve(size_t rows, size_t arenaBytes) {
    fixed.reserve(rows);
    nulls.reserve(rows);
    if (bytes()) {
      lengths.reserve(rows);
      arena.reserve(arenaBytes);
    }
  }

  void appendNull() {
    fixed.push_back(0);
    nulls.push_back(1);
    if (bytes())
      lengths.push_back(0);
  }

  // Rows enter as nulls, and the setters clear the flag only once a value was read. A setter that
  // returns early therefore leaves null behind.
  void appendNulls(size_t count) {
    fixed.resize(fixed.size() + count, 0);
    nulls.resize(nulls.size() + count, 1);
    if (bytes())
      lengths.resize(lengths.size() + count, 0);
  }

  // The offset is taken before the append, so it points at the first of the new bytes.
  void setBytes(size_t row, const char *data, size_t size) {
    fixed[row] = int64_t(arena.size());
    lengths[row] = uint32_t(size);
    arena.append(data, size);
    nulls[row] = 0;
  }

  // Decodes the server's text form into the row (already appended as null).
  void setText(size_t row, const char *p, int len) {
    const char *end = p + len;
    int64_t v = 0;
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
      // Text that is no number, or one too large for 64 bits, leaves the row null.
      if (std::from_chars(p, end, v).ec != std::errc())
        return;
      break;
    case TFieldType::ftBoolean:
      v = len > 0 && p[0] == 't';
      break;
    case TFieldType::ftFloat: {
      double d = 0;
      if (std::from_chars(p, end, d).ec != std::errc())
        return;
      // The bits of the double are kept in the integer column unchanged; get turns them back with
      // the same cast, so no precision is lost.
      v = std::bit_cast<int64_t>(d);
      break;
    }
    case TFieldType::ftCurrency: {
      // An amount beyond the range throws: never a wrapped, wrong amount.
      const auto amount = TMoney::FromServerText(p, end);
      if (!amount)
        return;
      v = amount->Units();
      break;
    }
    case TFieldType::ftDate:
      if (!parseDateText(p, end, v))
        return;
      break;
    case TFieldType::ftTime:
      if (!parseTimeText(p, end, v))
        return;
      break;
    case TFieldType::ftDateTime: {
      int64_t day = 0, usec = 0;
      // The time starts at character 11, after the ten of the date and the blank. The shortest
      // full form, "2024-03-01 13:45:10", has 19 characters.
      if (!parseDateText(p, end, day) || len < 19 || !parseTimeText(p + 11, end, usec))
        return;
      v = day * kUsecPerDay + usec;
      break;
    }
    case TFieldType::ftBlob: {
      if (len < 2 || p[0] != '\\' || p[1] != 'x')
        return;
      fixed[row] = int64_t(arena.size());
      // After the leading \x each pair of hex digits makes one byte: \x4142 has length 6 and gives
      // the 2 bytes "AB".
      const size_t n = size_t(len - 2) / 2;
      const size_t at = arena.size();
      arena.resize(at + n);
      char *out = arena.data() + at;
      for (size_t i = 0; i < n; ++i)
        out[i] = char(hexValue(p[2 + 2 * i]) << 4 | hexValue(p[3 + 2 * i]));
      lengths[row] = uint32_t(n);
      nulls[row] = 0;
      return;
    }
    default:
      setBytes(row, p, size_t(len));
      return;
    }
    fixed[row] = v;
    nulls[row] = 0;
  }

  // Decodes the server's binary form of a type ReadsBinary accepts into the
  // row (already appended as null), to the value its text form gives.
  void setBinary(size_t row, const char *p, int len, Oid pgType) {
    const auto *u = reinterpret_cast<const uchar *>(p);
    int64_t v = 0;
    switch (pgType) {
    case 16: v = len > 0 && p[0] != 0; break;                              // boolean
    case 21: if (len != 2) return; v = qFromBigEndian<qint16>(u); break;  // smallint
    case 23: if (len != 4) return; v = qFromBigEndian<qint32>(u); break;  // integer
    case 20: if (len != 8) return; v = qFromBigEndian<qint64>(u); break;  // bigint
    case 701:                                                              // double
      if (len != 8) return;
      // The eight bytes are read as an integer with the double's own bits, the same form that
      // setText stores.
      v = qFromBigEndian<qint64>(u);
      break;
    case 1082:                                                             // date
      if (len != 4 || !storedJulianDay(qFromBigEndian<qint32>(u), v)) return;
      break;
    case 1083:                                                             // time
      if (len != 8) return;
      v = qFromBigEndian<qint64>(u);
      break;
    case 1114: {                                                           // timestamp
      if (len != 8) return;
      const int64_t usec = qFromBigEndian<qint64>(u);
      int64_t days = usec / kUsecPerDay, rest = usec % kUsecPerDay;
      // C++ division rounds towards zero, so a moment before 2000 has to be moved to the day it
      // belongs to. One microsecond before midnight of 2000-01-01 gives days 0 and rest -1, which
      // become -1 and 86399999999: the last microsecond of 1999-12-31.
      if (rest < 0) {
        --days;
        rest += kUsecPerDay;
      }
      int64_t julianDay = 0;
      if (!storedJulianDay(days, julianDay)) return;
      v = julianDay * kUsecPerDay + rest;
      break;
    }
    default: // bytea and text: the bytes themselves
      setBytes(row, p, size_t(len));
      return;
    }
    fixed[row] = v;
    nulls[row] = 0;
  }

  // Null comes back as an invalid QVariant. Times are cut to milliseconds here, as QTime holds no
  // finer part; StoreSqlText and the direct copy in CopyRows keep the microseconds.
  QVariant get(size_t row) const {
    if (nulls[row])
      return {};
    const int64_t v = fixed[row];
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: return int(v);
    case TFieldType::ftLargeint: return qint64(v);
    case TFieldType::ftBoolean: return v != 0;
    case TFieldType::ftFloat: return std::bit_cast<double>(v);
    case TFieldType::ftCurrency: return QVariant::fromValue(TMoney::FromUnits(v));
    case TFieldType::ftDate: return QDate::fromJulianDay(v);
    case TFieldType::ftTime: return QTime::fromMSecsSinceStartOfDay(int(v / 1000));
    case TFieldType::ftDateTime:
      return QDateTime(QDate::fromJulianDay(v / kUsecPerDay),
                       QTime::fromMSecsSinceStartOfDay(int((v % kUsecPerDay) / 1000)));
    case TFieldType::ftBlob: return QByteArray(arena.data() + v, qsizetype(lengths[row]));
    default: return QString::fromUtf8(arena.data() + v, qsizetype(lengths[row]));
    }
  }

  // value is already converted for the type (ConvertForField).
  void set(size_t row, const QVariant &value) {
    if (value.isNull()) {
      // Only the flag changes. The old number or offset stays in fixed, so readers must look at
      // nulls first.
      nulls[row] = 1;
      return;
    }
    int64_t v = 0;
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: v = value.toLongLong(); break;
    case TFieldType::ftBoolean: v = value.toBool(); break;
    case TFieldType::ftFloat: v = std::bit_cast<int64_t>(value.toDouble()); break;
    case TFieldType::ftCurrency: v = value.value<TMoney>().Units(); break;
    case TFieldType::ftDate: v = value.toDate().toJulianDay(); break;
    case TFieldType::ftTime: v = int64_t(value.toTime().msecsSinceStartOfDay()) * 1000; break;
    case TFieldType::ftDateTime: {
      // Stored as the local wall clock, the form in which get builds its QDateTime.
      const QDateTime dt = value.toDateTime().toLocalTime();
      v = dt.date().toJulianDay() * kUsecPerDay + int64_t(dt.time().msecsSinceStartOfDay()) * 1000;
      break;
    }
    case TFieldType::ftBlob: {
      const QByteArray b = value.toByteArray();
      setBytes(row, b.constData(), size_t(b.size()));
      return;
    }
    default: {
      const QByteArray b = value.toString().toUtf8();
      setBytes(row, b.constData(), size_t(b.size()));
      return;
    }
    }
    fixed[row] = v;
    nulls[row] = 0;
  }
};

struct TDataSet::EditBuffer {
  // The working copy of one record, by field index. The store keeps the old values meanwhile, so
  // dropping the buffer is enough to undo an edit. modified tells which fields were set since the
  // edit began.
  int storeRow = -1;
  bool inserting = false;
  std::vector<QVariant> values;
  std::vector<bool> modified;
};

struct TDataSet::KeyIndex {
  // Usable only while built is set and rowsVersion equals the dataset's m_rowsVersion.
  // Whole-number columns fill numbers, the others texts; each maps a key to the first store row
  // holding it.
  quint64 rowsVersion = 0;
  bool built = false;
  QHash<qint64, int> numbers;
  QHash<QString, int> texts;
};

// ---------------------------------------------------------------------------

namespace {

// Versions are drawn from one count, so that no two datasets ever show the
// same one: what was kept for a dataset since gone never passes for
// another's.
quint64 nextVersion() {
  static std::atomic<quint64> count{0};
  return ++count;
}

} // namespace

TDataSet::TDataSet(QObject *parent)
    : QObject(parent), m_fieldsVersion(nextVersion()), m_rowsVersion(nextVersion()) {}

// To be called after a change to stored or edited values. Without it keyIndex would go on
// answering from an index built on the old ones.
void TDataSet::rowsChanged() { m_rowsVersion = nextVersion(); }
TDataSet::~TDataSet() = default;

void TDataSet::readWaiting() {
  // The function is moved out before it runs, so a use of the dataset during the read finds
  // nothing waiting. The local copy also keeps it alive when the read calls Open, which clears
  // ReadWhenUsed.
  const std::function<void()> read = std::exchange(ReadWhenUsed, nullptr);
  read();
}

// A read put off until the first use is made here, so the dataset may become active in this very
// call.
void TDataSet::checkActive() const {
  readIfWaiting();
  if (!Active())
    throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset (%1)")
                             .arg(objectName()));
}

void TDataSet::setState(TDataSetState state) {
  if (m_state == state)
    return;
  m_state = state;
  if (!ControlsDisabled())
    Q_EMIT stateChanged();
}

void TDataSet::Open() {
  // Opening now replaces a read that was waiting; left in place, it would read once more at the
  // next use.
  ReadWhenUsed = nullptr;
  if (Active())
    return;
  if (BeforeOpen)
    BeforeOpen(*this);
  DoOpen();
  finishOpen();
}

// Cursor, end flags and state are set before signals and handlers run, so these find the dataset
// ready for use. An empty result has cursor -1 and both m_bof and m_eof true, and AfterScroll is
// not called for it.
void TDataSet::finishOpen() {
  m_index.clear();
  rebuildIndex();
  m_cursor = m_index.empty() ? -1 : 0;
  m_bof = true;
  m_eof = m_index.empty();
  setState(TDataSetState::dsBrowse);
  if (!ControlsDisabled()) {
    Q_EMIT dataSetReset();
    Q_EMIT currentChanged(m_cursor);
  }
  if (AfterOpen)
    AfterOpen(*this);
  if (!m_index.empty() && AfterScroll)
    AfterScroll(*this);
}

void TDataSet::DoOpen() { ResetStore(FieldDefs); }

void TDataSet::Close() {
  ReadWhenUsed = nullptr;
  if (!Active())
    return;
  if (BeforeClose)
    BeforeClose(*this);
  // An edit still open at this point is dropped, neither posted nor run through the cancel
  // handlers. The field objects stay, so that resetFields can keep them at the next opening.
  m_edit.reset();
  DoClose();
  m_columns.clear();
  m_removed.clear();
  rowsChanged();
  m_index.clear();
  m_cursor = -1;
  m_bof = m_eof = true;
  setState(TDataSetState::dsInactive);
  if (!ControlsDisabled())
    Q_EMIT dataSetReset();
  if (AfterClose)
    AfterClose(*this);
}

void TDataSet::Requery() {
  Close();
  Open();
}

void TDataSet::Refresh() {
  checkActive();
  CheckBrowseMode();
  // Remember the current record by all of its values' first field (the key
  // in the forms' datasets) and find it again after the new read.
  QVariant key;
  if (m_cursor >= 0 && !m_fields.empty())
    key = currentValue(0);
  // The name is copied before Requery, which may replace the field objects. The controls are
  // disabled around the whole, so that listeners get one reset at the end and not those of Close,
  // Open and Locate.
  const QString keyName = m_fields.empty() ? QString() : m_fields.front()->FieldName();
  DisableControls();
  try {
    Requery();
    // A null key is an invalid QVariant and is not searched; the cursor then stays where the
    // opening put it. A key that is gone leads to the first row.
    if (key.isValid() && !Locate(keyName, key))
      First();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

// --- fields -----------------------------------------------------------------

void TDataSet::resetFields(const std::vector<TFieldDef> &defs) {
  // Field objects persist over reopening when the layout stays, so handlers
  // and labels set on them survive a requery.
  bool same = defs.size() == m_fields.size();
  // Name and data type alone decide whether the layout is the same; the names must agree in case
  // too.
  for (size_t i = 0; same && i < defs.size(); ++i)
    same = m_fields[i]->FieldName() == defs[i].Name && m_fields[i]->DataType() == defs[i].DataType;
  if (same)
    return;
  m_fieldsVersion = nextVersion();
  m_keyIndexes.clear();
  // The old fields live on until the end of the function, so that their settings can be copied to
  // new fields of the same name in any case. After that, pointers and references to the old fields
  // are no longer valid.
  std::vector<std::unique_ptr<TField>> old;
  old.swap(m_fields);
  for (size_t i = 0; i < defs.size(); ++i) {
    auto field = std::make_unique<TField>(*this, int(i), defs[i]);
    for (const auto &o : old)
      if (o->FieldName().compare(defs[i].Name, Qt::CaseInsensitive) == 0) {
        field->DisplayLabel = o->DisplayLabel;
        field->Visible = o->Visible;
        field->ReadOnly = o->ReadOnly;
        field->Required = o->Required;
        field->WrittenByServer = o->WrittenByServer;
        field->OnChange = o->OnChange;
        field->OnValidate = o->OnValidate;
      }
    m_fields.push_back(std::move(field));
  }
}

// Of several fields with the same name, the first is found. It returns null when there is none,
// where FieldByName throws.
TField *TDataSet::FindField(QStringView name) const {
  for (const auto &f : m_fields)
    if (QStringView(f->FieldName()).compare(name, Qt::CaseInsensitive) == 0)
      return f.get();
  return nullptr;
}

TField &TDataSet::FieldByName(QStringView name) const {
  if (TField *f = FindField(name))
    return *f;
  throw EDatabaseError(QStringLiteral("%1: Field '%2' not found")
                           .arg(objectName().isEmpty() ? QStringLiteral("Dataset") : objectName(),
                                name.toString()));
}

QStringList TDataSet::FieldNames() const {
  QStringList names;
  for (const auto &f : m_fields)
    names << f->FieldName();
  return names;
}

// Names are separated by semicolons, and blanks around them are dropped: "Order; Line" gives the
// indexes of Order and Line. An unknown name throws.
std::vector<int> TDataSet::fieldIndexes(const QString &names) const {
  std::vector<int> result;
  for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    result.push_back(FieldByName(name.trimmed()).Index());
  return result;
}

// --- the store ----------------------------------------------------------------

void TDataSet::ResetStore(std::vector<TFieldDef> defs) {
  // Fields and columns must match one to one, as both are addressed by the same index. Store rows
  // are numbered from 0 again, so earlier bookmarks lose their meaning.
  resetFields(defs);
  m_columns.assign(defs.size(), Column{});
  for (size_t i = 0; i < defs.size(); ++i)
    m_columns[i].type = defs[i].DataType;
  m_removed.clear();
  rowsChanged();
}

namespace {

std::vector<TFieldDef> fieldDefsOf(const PgResult &result) {
  std::vector<TFieldDef> defs;
  defs.reserve(size_t(result.Columns()));
  for (int c = 0; c < result.Columns(); ++c)
    defs.push_back(FieldDefFromPg(QString::fromUtf8(PQfname(result.get(), c)), PQftype(result.get(), c),
                                  PQfmod(result.get(), c)));
  return defs;
}

} // namespace

void TDataSet::LoadResult(const PgResult &result) {
  const std::vector<TFieldDef> defs = fieldDefsOf(result);
  ResetStore(defs);
  try {
    readRows(result, defs);
  } catch (...) {
    // After a failure the new fields remain with an empty store; the rows held before the load do
    // not come back.
    ResetStore(defs); // no half-read rows stay behind
    throw;
  }
}

void TDataSet::AppendResult(const PgResult &result) {
  checkActive();
  const std::vector<TFieldDef> defs = fieldDefsOf(result);
  bool same = defs.size() == m_columns.size();
  for (size_t c = 0; same && c < defs.size(); ++c)
    same = defs[c].DataType == m_columns[c].type;
  if (!same)
    throw EDatabaseError(QStringLiteral("%1: the rows read next have other columns than those read before.")
                             .arg(objectName()));
  // m_removed has one entry per store row, so its size is the number of rows held. readRows
  // lengthens it only at its very end, so after a failure the columns alone may be longer and are
  // cut back to this size.
  const size_t base = m_removed.size();
  try {
    readRows(result, defs);
  } catch (...) {
    for (Column &col : m_columns) { // the rows held stay as they were
      col.fixed.resize(base);
      col.nulls.resize(base);
      if (col.bytes())
        col.lengths.resize(base);
    }
    rowsChanged();
    throw;
  }
  // The new rows go to the end of m_index in the order read, if they pass the filter. No sorting
  // takes place here, so the rows already shown keep their positions.
  const int first = int(m_index.size());
  for (size_t row = base; row < m_removed.size(); ++row)
    if (!m_filtered || passesFilter(int(row)))
      m_index.push_back(int(row));
  const int last = int(m_index.size()) - 1;
  // The dataset had no row to show until now, so the cursor goes to the first one.
  if (m_cursor < 0 && !m_index.empty()) {
    m_cursor = 0;
    m_bof = false;
  }
  if (last >= first) {
    m_eof = false;
    if (!ControlsDisabled())
      Q_EMIT rowsAppended(first, last);
  }
}

void TDataSet::readRows(const PgResult &result, const std::vector<TFieldDef> &defs) {
  const int columns = result.Columns();
  const int rows = result.Rows();
  const size_t base = m_removed.size();
  PGresult *r = result.get();
  rowsChanged();
  for (int c = 0; c < columns; ++c) {
    Column &col = m_columns[size_t(c)];
    const bool binary = PQfformat(r, c) == 1;
    const Oid pgType = PQftype(r, c);
    if (binary && !ReadsBinary(pgType))
      throw EDatabaseError(QStringLiteral("%1: the binary form of its type is not read.").arg(defs[size_t(c)].Name));
    size_t bytes = 0;
    // A first pass adds up the lengths so that the arena is allocated once. Hex text needs at most
    // half its length: \x4142 counts 6, reserves 3 and uses 2.
    if (col.bytes())
      for (int row = 0; row < rows; ++row)
        bytes += size_t(PQgetlength(r, row, c));
    col.reserve(base + size_t(rows),
                col.arena.size() + (col.type == TFieldType::ftBlob && !binary ? bytes / 2 : bytes));
    // The rows come in as nulls, each value then written once.
    col.appendNulls(size_t(rows));
    try {
      for (int row = 0; row < rows; ++row) {
        if (PQgetisnull(r, row, c))
          continue;
        if (binary)
          col.setBinary(base + size_t(row), PQgetvalue(r, row, c), PQgetlength(r, row, c), pgType);
        else
          col.setText(base + size_t(row), PQgetvalue(r, row, c), PQgetlength(r, row, c));
      }
    } catch (const EMoneyRange &e) {
      // Thrown again with the field's name in front, as the amount's own error cannot tell which
      // column it came from.
      throw EMoneyRange(QStringLiteral("%1: %2").arg(defs[size_t(c)].Name, e.Message()));
    }
  }
  // Only now do the rows count as held. Done earlier, a failure halfway would leave AppendResult
  // no way to tell the old rows from the new.
  m_removed.resize(base + size_t(rows), 0);
}

int TDataSet::StoreRows() const { return int(m_removed.size()); }

QVariant TDataSet::StoreValue(int storeRow, int field) const {
  return m_columns[size_t(field)].get(size_t(storeRow));
}

void TDataSet::StoreSetText(int storeRow, int field, const char *text, int length, bool isNull) {
  Column &col = m_columns[size_t(field)];
  // Null comes first, so that text setText cannot read leaves null and not the value held before.
  col.nulls[size_t(storeRow)] = 1;
  if (!isNull)
    col.setText(size_t(storeRow), text, length);
  rowsChanged();
}

// The value as text with its microseconds, which a way through QVariant would cut to milliseconds.
// 49510123456 gives 13:45:10.123456. A blob comes back as its plain bytes, without hex digits.
QByteArray TDataSet::StoreSqlText(int storeRow, int field) const {
  const Column &col = m_columns[size_t(field)];
  const size_t row = size_t(storeRow);
  if (col.nulls[row])
    return {};
  const int64_t v = col.fixed[row];
  auto usecText = [](int64_t usec) {
    const int64_t s = usec / 1000000;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%06lld", (long long)(s / 3600),
                  (long long)(s / 60 % 60), (long long)(s % 60), (long long)(usec % 1000000));
    return QByteArray(text);
  };
  switch (col.type) {
  case TFieldType::ftSmallint:
  case TFieldType::ftInteger:
  case TFieldType::ftLargeint: return QByteArray::number(qlonglong(v));
  case TFieldType::ftTime: return usecText(v);
  case TFieldType::ftDateTime:
    return QDate::fromJulianDay(v / kUsecPerDay).toString(Qt::ISODate).toUtf8() + ' ' +
           usecText(v % kUsecPerDay);
  case TFieldType::ftBlob:
  case TFieldType::ftString:
  case TFieldType::ftFMTBcd:
  case TFieldType::ftUnknown:
    return QByteArray(col.arena.data() + v, qsizetype(col.lengths[row]));
  default: return SqlText(col.get(row), col.type);
  }
}

bool TDataSet::StoreIsNull(int storeRow, int field) const {
  return m_columns[size_t(field)].nulls[size_t(storeRow)] != 0;
}

// A value that does not convert to the column's type is stored as null, with no error.
void TDataSet::StoreSet(int storeRow, int field, const QVariant &value) {
  bool ok = false;
  const QVariant converted = ConvertForField(value, m_columns[size_t(field)].type, &ok);
  m_columns[size_t(field)].set(size_t(storeRow), ok ? converted : QVariant());
  rowsChanged();
}

void TDataSet::CopyRows(const TDataSet &source) {
  // Value by value in the store's own form: no conversion through QVariant
  // or text, except for the row the source is editing.
  const std::vector<int> &rows = source.m_index;
  // With no edit going on this is -1, which equals no store row. An edited row is copied with the
  // values in its buffer, not yet posted.
  const int editedRow = source.m_edit ? source.m_edit->storeRow : -1;
  const size_t first = m_removed.size();
  for (size_t f = 0; f < m_columns.size(); ++f) {
    Column &to = m_columns[f];
    const Column &from = source.m_columns[f];
    const bool same = to.type == from.type;
    to.reserve(first + rows.size(), to.arena.size() + (same && to.bytes() ? from.arena.size() : 0));
    for (const int storeRow : rows) {
      const size_t row = to.nulls.size();
      to.appendNull();
      if (storeRow == editedRow || !same) {
        const QVariant value = storeRow == editedRow ? source.m_edit->values[f] : from.get(size_t(storeRow));
        bool ok = false;
        const QVariant converted = ConvertForField(value, to.type, &ok);
        to.set(row, ok ? converted : QVariant());
      } else if (!from.nulls[size_t(storeRow)]) {
        if (to.bytes())
          to.setBytes(row, from.arena.data() + from.fixed[size_t(storeRow)], from.lengths[size_t(storeRow)]);
        else {
          to.fixed[row] = from.fixed[size_t(storeRow)];
          to.nulls[row] = 0;
        }
      }
    }
  }
  // The copies are added behind the rows already held; then index and cursor start afresh, as
  // after an opening.
  m_removed.resize(first + rows.size(), 0);
  rowsChanged();
  m_index.clear();
  rebuildIndex();
  m_cursor = m_index.empty() ? -1 : 0;
  m_bof = true;
  m_eof = m_index.empty();
  if (!ControlsDisabled()) {
    Q_EMIT dataSetReset();
    Q_EMIT currentChanged(m_cursor);
  }
}

// During an edit the buffer names its own row. Otherwise the cursor is checked against m_index,
// and -1 means there is no current record.
int TDataSet::CurrentStoreRow() const {
  if (m_edit)
    return m_edit->storeRow;
  return m_cursor >= 0 && m_cursor < int(m_index.size()) ? m_index[size_t(m_cursor)] : -1;
}

// Gives -1 for a row that is removed or hidden by the filter. It searches m_index from the start,
// so its cost grows with the rows shown.
int TDataSet::RowOfStoreRow(int storeRow) const {
  const auto it = std::find(m_index.begin(), m_index.end(), storeRow);
  return it == m_index.end() ? -1 : int(it - m_index.begin());
}

int TDataSet::StoreRowOfRow(int row) const {
  return row >= 0 && row < int(m_index.size()) ? m_index[size_t(row)] : -1;
}

QVariant TDataSet::currentValue(int field) const {
  if (m_edit)
    return m_edit->values[size_t(field)];
  const int row = CurrentStoreRow();
  return row < 0 ? QVariant() : StoreValue(row, field);
}

bool TDataSet::currentIsNull(int field) const {
  if (m_edit)
    return m_edit->values[size_t(field)].isNull();
  const int row = CurrentStoreRow();
  return row < 0 || StoreIsNull(row, field);
}

// Lets readers of other rows see what is being typed into the edited one before it is posted.
QVariant TDataSet::storeOrEditValue(int storeRow, int field) const {
  if (m_edit && m_edit->storeRow == storeRow)
    return m_edit->values[size_t(field)];
  return StoreValue(storeRow, field);
}

QVariant TDataSet::ValueAt(int row, int field) const {
  if (row < 0 || row >= int(m_index.size()))
    return {};
  return storeOrEditValue(m_index[size_t(row)], field);
}

bool TDataSet::IsNullAt(int row, int field) const {
  if (row < 0 || row >= int(m_index.size()))
    return true;
  const int storeRow = m_index[size_t(row)];
  if (m_edit && m_edit->storeRow == storeRow)
    return m_edit->values[size_t(field)].isNull();
  return StoreIsNull(storeRow, field);
}

namespace {

bool wholeNumberType(TFieldType type) {
  return type == TFieldType::ftSmallint || type == TFieldType::ftInteger || type == TFieldType::ftLargeint;
}

bool wholeNumberValue(const QVariant &value) {
  switch (value.typeId()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Long:
    return true;
  case QMetaType::ULongLong:
  case QMetaType::ULong:
    // A larger unsigned value would turn negative in toLongLong and could match the wrong key;
    // such values are compared row by row instead.
    return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
  default:
    return false;
  }
}

} // namespace

const TDataSet::KeyIndex &TDataSet::keyIndex(int field) const {
  if (m_keyIndexes.size() != m_fields.size())
    m_keyIndexes.resize(m_fields.size());
  std::unique_ptr<KeyIndex> &index = m_keyIndexes[size_t(field)];
  if (!index)
    index = std::make_unique<KeyIndex>();
  // The index is built at the first search and again only after a change. The version must match
  // because a setter does not mend the index, it only makes it stale.
  if (index->built && index->rowsVersion == m_rowsVersion)
    return *index;
  index->numbers.clear();
  index->texts.clear();
  const bool numbers = wholeNumberType(m_columns[size_t(field)].type);
  for (int storeRow = 0; storeRow < int(m_removed.size()); ++storeRow) {
    if (m_removed[size_t(storeRow)])
      continue;
    // The edited record is indexed by its buffer, which is why setCurrentValue renews the version
    // even though the store has not changed yet.
    const QVariant value = storeOrEditValue(storeRow, field);
    if (value.isNull())
      continue;
    // The first row holding a key is the one found.
    if (numbers) {
      if (const qint64 key = value.toLongLong(); !index->numbers.contains(key))
        index->numbers.insert(key, storeRow);
    } else if (QString key = value.toString(); !index->texts.contains(key)) {
      index->texts.insert(key, storeRow);
    }
  }
  index->rowsVersion = m_rowsVersion;
  index->built = true;
  return *index;
}

// Searches the whole store, so the bookmark found may belong to a row the filter hides;
// BookmarkValid and GotoBookmark refuse such a row. Returns -1 for a null value, a field out of
// range or no match.
TBookmark TDataSet::FindBookmark(int field, const QVariant &value) const {
  if (value.isNull() || field < 0 || field >= FieldCount())
    return -1;
  readIfWaiting();
  if (!Active())
    return -1;
  // Keys of whole numbers and texts are looked up in the field's index
  // (the first row holding each); other kinds are compared row by row.
  const TFieldType type = m_columns[size_t(field)].type;
  if (wholeNumberType(type) && wholeNumberValue(value)) {
    const KeyIndex &index = keyIndex(field);
    return index.numbers.value(value.toLongLong(), -1);
  }
  if (type == TFieldType::ftString && value.typeId() == QMetaType::QString) {
    const KeyIndex &index = keyIndex(field);
    return index.texts.value(value.toString(), -1);
  }
  for (int storeRow = 0; storeRow < int(m_removed.size()); ++storeRow)
    if (!m_removed[size_t(storeRow)] && storeOrEditValue(storeRow, field) == value)
      return storeRow;
  return -1;
}

QString TDataSet::DisplayTextAtBookmark(TBookmark bookmark, int field) const {
  if (bookmark < 0 || bookmark >= int(m_removed.size()) || m_removed[size_t(bookmark)])
    return {};
  return displayText(storeOrEditValue(bookmark, field), field);
}

QVariant TDataSet::ValueAtBookmark(TBookmark bookmark, int field) const {
  if (bookmark < 0 || bookmark >= int(m_removed.size()) || m_removed[size_t(bookmark)] || field < 0 ||
      field >= FieldCount())
    return {};
  return storeOrEditValue(bookmark, field);
}

QString TDataSet::DisplayTextAt(int row, int field) const { return displayText(ValueAt(row, field), field); }

QString TDataSet::displayText(const QVariant &v, int field) const {
  return DisplayTextOf(v, m_columns[size_t(field)].type);
}

// --- filter and order -------------------------------------------------------------

bool TDataSet::passesFilter(int storeRow) {
  if (!m_filtered)
    return true;
  // The filter text is tested first, and a row it rejects never reaches the handler. When both are
  // set, a row must pass both.
  if (m_filter && !m_filter->Matches([this, storeRow](int field) { return StoreValue(storeRow, field); }))
    return false;
  if (OnFilterRecord) {
    // The handler reads fields of the current record: point it at this row.
    const auto savedIndex = m_index;
    const int savedCursor = m_cursor;
    m_index.assign(1, storeRow);
    m_cursor = 0;
    bool accepted = false;
    try {
      accepted = OnFilterRecord(*this);
    } catch (...) {
      m_index = savedIndex;
      m_cursor = savedCursor;
      throw;
    }
    m_index = savedIndex;
    m_cursor = savedCursor;
    return accepted;
  }
  return true;
}

void TDataSet::rebuildIndex() {
  // Built apart and swapped in at the end. passesFilter points m_index at a single row while the
  // handler runs, and an error in a handler or the sort text leaves the old list in place.
  std::vector<int> index;
  index.reserve(m_removed.size());
  const bool needsHandler = m_filtered && OnFilterRecord;
  if (!m_filtered) {
    for (int row = 0; row < int(m_removed.size()); ++row)
      if (!m_removed[size_t(row)])
        index.push_back(row);
  } else {
    std::vector<int> candidates;
    for (int row = 0; row < int(m_removed.size()); ++row)
      if (!m_removed[size_t(row)])
        candidates.push_back(row);
    for (int row : candidates)
      if (needsHandler ? passesFilter(row)
                       : !m_filter || m_filter->Matches([this, row](int f) { return StoreValue(row, f); }))
        index.push_back(row);
  }
  if (!m_sortText.isEmpty() && !SortsOnServer()) {
    struct Key { int field; bool descending; };
    std::vector<Key> keys;
    for (const QString &part : m_sortText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      QStringList words = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (words.isEmpty())
        continue;
      const bool desc = words.size() > 1 && words.last().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
      // The last word is taken off only when it is ASC or DESC and another word stands before it:
      // "Unit price DESC" sorts by the field "Unit price", while a lone "Desc" is a field name.
      if (words.size() > 1 && (desc || words.last().compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0))
        words.removeLast();
      keys.push_back({FieldByName(words.join(QLatin1Char(' '))).Index(), desc});
    }
    // Keys are compared in the order given until one differs. Rows equal in all of them keep their
    // store order, as the sort is stable.
    std::stable_sort(index.begin(), index.end(), [this, &keys](int a, int b) {
      for (const Key &k : keys) {
        const int c = CompareValues(StoreValue(a, k.field), StoreValue(b, k.field));
        if (c != 0)
          return k.descending ? c > 0 : c < 0;
      }
      return false;
    });
  }
  m_index.swap(index);
}

void TDataSet::SetFilter(const QString &filter) {
  // Compiled before anything is stored, so a malformed text or an unknown field throws with the
  // old filter still in force.
  auto compiled = filter.trimmed().isEmpty()
                      ? std::unique_ptr<FilterExpression>()
                      : FilterExpression::Compile(filter, [this](const QString &name) {
                          return FieldByName(name).Index();
                        });
  m_filterText = filter;
  m_filter = std::move(compiled);
  if (m_filtered && Active()) {
    CheckBrowseMode();
    rebuildIndex();
    moveTo(m_index.empty() ? -1 : 0);
    if (!ControlsDisabled())
      Q_EMIT dataSetReset();
  }
}

void TDataSet::SetFiltered(bool filtered) {
  if (m_filtered == filtered)
    return;
  m_filtered = filtered;
  if (!Active())
    return;
  CheckBrowseMode();
  // The bookmark is taken after CheckBrowseMode, which may post or cancel the current record. That
  // record stays current if it is still shown; otherwise the first one is.
  const TBookmark keep = GetBookmark();
  rebuildIndex();
  const int row = RowOfStoreRow(keep);
  if (!ControlsDisabled())
    Q_EMIT dataSetReset();
  moveTo(row >= 0 ? row : (m_index.empty() ? -1 : 0));
}

void TDataSet::SetSort(const QString &sort) {
  if (!Active()) {
    m_sortText = sort.trimmed();
    return;
  }
  // The edited record is posted first; a refused post leaves the old order.
  CheckBrowseMode();
  m_sortText = sort.trimmed();
  const TBookmark keep = GetBookmark();
  rebuildIndex();
  if (!ControlsDisabled())
    Q_EMIT dataSetReset();
  const int row = RowOfStoreRow(keep);
  moveTo(row >= 0 ? row : (m_index.empty() ? -1 : 0));
}

// --- navigation -------------------------------------------------------------------

void TDataSet::moveTo(int position, bool fireScroll) {
  if (fireScroll && BeforeScroll)
    BeforeScroll(*this);
  // An empty list is handled apart, as clamp needs a lower limit no higher than the upper one.
  // m_bof and m_eof are not touched here; each caller sets them as its move requires.
  m_cursor = m_index.empty() ? -1 : std::clamp(position, 0, int(m_index.size()) - 1);
  if (!ControlsDisabled())
    Q_EMIT currentChanged(m_cursor);
  if (fireScroll && AfterScroll)
    AfterScroll(*this);
}

// Records are numbered from 1 here, rows from 0. A number out of range leads to the nearest end.
void TDataSet::SetRecNo(int recNo) {
  checkActive();
  CheckBrowseMode();
  m_bof = m_eof = false;
  moveTo(recNo - 1);
}

void TDataSet::First() {
  checkActive();
  CheckBrowseMode();
  moveTo(0);
  m_bof = true;
  m_eof = m_index.empty();
}

void TDataSet::Last() {
  checkActive();
  CheckBrowseMode();
  // Pages not read yet come first, or the last row read so far would pass for the last of all.
  FetchAll();
  moveTo(int(m_index.size()) - 1);
  m_eof = true;
  m_bof = m_index.empty();
}

int TDataSet::MoveBy(int distance) {
  checkActive();
  CheckBrowseMode();
  if (m_index.empty()) {
    m_bof = m_eof = true;
    return 0;
  }
  const int target = std::clamp(m_cursor + distance, 0, int(m_index.size()) - 1);
  const int moved = target - m_cursor;
  // The flags tell of a step past an end, not of standing on the end row. With 5 rows and the
  // cursor on 3, Next moves to 4 and m_eof stays false; the following Next moves nothing and sets
  // it. A loop on m_eof thus visits the last row too.
  m_bof = distance < 0 && m_cursor + distance < 0;
  m_eof = distance > 0 && m_cursor + distance >= int(m_index.size());
  if (moved != 0)
    moveTo(target);
  return moved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// Compares stored values, so the callers leave edit mode first, and values needs an entry for each
// field. Null matches null alone.
int TDataSet::findRow(const std::vector<int> &fields, const QVariantList &values, TLocateOptions options,
                      int from) const {
  const auto cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (int row = from; row < int(m_index.size()); ++row) {
    bool match = true;
    for (size_t k = 0; match && k < fields.size(); ++k) {
      const QVariant have = StoreValue(m_index[size_t(row)], fields[k]);
      const QVariant &want = values[qsizetype(k)];
      if (want.isNull() || have.isNull()) {
        match = want.isNull() && have.isNull();
      } else if (have.metaType().id() == QMetaType::QString) {
        const QString h = have.toString(), w = want.toString();
        match = (options & loPartialKey) ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
      } else {
        bool ok = false;
        // The wanted value is converted to the column's type, so that a number given as text can
        // match. One that does not convert matches no row. Partial keys apply to text only.
        const QVariant converted = ConvertForField(want, m_columns[size_t(fields[k])].type, &ok);
        match = ok && CompareValues(have, converted) == 0;
      }
    }
    if (match)
      return row;
  }
  return -1;
}

bool TDataSet::Locate(const QString &keyFields, const QVariantList &values, TLocateOptions options) {
  checkActive();
  CheckBrowseMode();
  const std::vector<int> fields = fieldIndexes(keyFields);
  if (fields.size() != size_t(values.size()))
    throw EDatabaseError(QStringLiteral("Locate on %1 needs %2 values").arg(keyFields).arg(fields.size()));
  int row = findRow(fields, values, options, 0);
  // The rows not read yet are searched page by page, up to the first match.
  while (row < 0 && CanFetchMore()) {
    // Rows before this position were already compared, so the next search begins at the new ones.
    // The loop ends only if FetchMore adds a match or CanFetchMore turns false at last.
    const int searched = int(m_index.size());
    FetchMore();
    row = findRow(fields, values, options, searched);
  }
  // Not found: cursor and end flags stay as they were, though the pages read for the search
  // remain.
  if (row < 0)
    return false;
  m_bof = m_eof = false;
  moveTo(row);
  return true;
}

void TDataSet::FetchAll() {
  while (CanFetchMore())
    FetchMore();
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariantList &values, const QString &resultField) {
  checkActive();
  const TBookmark keep = GetBookmark();
  DisableControls();
  const auto before = BeforeScroll, after = AfterScroll;
  // The scroll handlers are taken off so that the search does not run them; both ways out put them
  // back.
  BeforeScroll = AfterScroll = nullptr;
  QVariant result;
  try {
    if (Locate(keyFields, values))
      result = FieldByName(resultField).Value();
    if (BookmarkValid(keep))
      m_cursor = RowOfStoreRow(keep);
  } catch (...) {
    BeforeScroll = before;
    AfterScroll = after;
    EnableControls();
    throw;
  }
  BeforeScroll = before;
  AfterScroll = after;
  m_disableCount--; // no reset: nothing moved for the controls
  return result;
}

// A bookmark is the store row's number. Sorting and filtering leave it good, as store rows do not
// move; closing or reading again ends it.
TBookmark TDataSet::GetBookmark() const { return CurrentStoreRow(); }

bool TDataSet::BookmarkValid(TBookmark bookmark) const {
  return bookmark >= 0 && bookmark < int(m_removed.size()) && !m_removed[size_t(bookmark)] &&
         RowOfStoreRow(bookmark) >= 0;
}

void TDataSet::GotoBookmark(TBookmark bookmark) {
  checkActive();
  CheckBrowseMode();
  const int row = RowOfStoreRow(bookmark);
  if (row < 0)
    throw EDatabaseError(QStringLiteral("Record not found"));
  m_bof = m_eof = false;
  moveTo(row);
}

// --- editing ------------------------------------------------------------------------

void TDataSet::startInsert(int position) {
  checkActive();
  CheckBrowseMode();
  if (DataSetEditGuard)
    DataSetEditGuard(*this);
  if (BeforeInsert)
    BeforeInsert(*this);
  if (BeforeScroll)
    BeforeScroll(*this);
  // The new record is a store row from the start, as nulls at the end of the columns, and it
  // appears in m_index at the position asked for. Cancel later marks it as removed, because taking
  // it out would be a change to the store that Post and readRows do not expect.
  const int storeRow = int(m_removed.size());
  for (Column &c : m_columns)
    c.appendNull();
  m_removed.push_back(0);
  rowsChanged();
  // CheckBrowseMode may have cancelled an earlier insert and shortened the list since the caller
  // worked out the position.
  position = std::clamp(position, 0, int(m_index.size()));
  m_index.insert(m_index.begin() + position, storeRow);
  m_cursor = position;
  m_bof = m_eof = false;
  m_edit = std::make_unique<EditBuffer>();
  m_edit->storeRow = storeRow;
  m_edit->inserting = true;
  m_edit->values.assign(m_fields.size(), QVariant());
  m_edit->modified.assign(m_fields.size(), false);
  setState(TDataSetState::dsInsert);
  if (!ControlsDisabled()) {
    Q_EMIT rowInserted(position);
    Q_EMIT currentChanged(position);
  }
  // The state is already dsInsert, so the handler can set default values. Each one marks its field
  // as modified, so CheckBrowseMode then posts the record instead of cancelling it.
  if (OnNewRecord)
    OnNewRecord(*this);
  if (AfterInsert)
    AfterInsert(*this);
  if (AfterScroll)
    AfterScroll(*this);
}

void TDataSet::Append() { startInsert(Active() ? int(m_index.size()) : 0); }
void TDataSet::Insert() { startInsert(m_cursor < 0 ? 0 : m_cursor); }

// Called before the BeforeInsert and BeforeEdit handlers. An exception from it stops the insert or
// edit before a row or buffer has been made. Delete does not call it.
std::function<void(TDataSet &)> DataSetEditGuard;

void TDataSet::Edit() {
  checkActive();
  if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
    return;
  // With no record to edit, a new one is begun instead.
  if (m_index.empty()) {
    Append();
    return;
  }
  if (DataSetEditGuard)
    DataSetEditGuard(*this);
  if (BeforeEdit)
    BeforeEdit(*this);
  m_edit = std::make_unique<EditBuffer>();
  m_edit->storeRow = m_index[size_t(m_cursor)];
  // The whole record is copied, so that reads during the edit need only the buffer and Post can
  // hand over unchanged values too.
  for (int f = 0; f < int(m_fields.size()); ++f)
    m_edit->values.push_back(StoreValue(m_edit->storeRow, f));
  m_edit->modified.assign(m_fields.size(), false);
  setState(TDataSetState::dsEdit);
  if (AfterEdit)
    AfterEdit(*this);
}

void TDataSet::setCurrentValue(int field, const QVariant &value) {
  if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
    throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode")
                             .arg(objectName().isEmpty() ? QStringLiteral("Dataset") : objectName()));
  TField &f = *m_fields[size_t(field)];
  if (f.ReadOnly)
    throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(f.FieldName()));
  bool ok = false;
  const QVariant converted = ConvertForField(value, f.DataType(), &ok);
  if (!ok)
    throw EDatabaseError(QStringLiteral("'%1' is not a valid value for field '%2'")
                             .arg(value.toString(), f.FieldName()));
  // A size of 0 sets no limit.
  if (f.DataType() == TFieldType::ftString && f.Size() > 0 && converted.toString().size() > f.Size())
    throw EDatabaseError(QStringLiteral("The value for field '%1' is longer than %2 characters")
                             .arg(f.FieldName())
                             .arg(f.Size()));
  QVariant previous = m_edit->values[size_t(field)];
  const bool previouslyModified = m_edit->modified[size_t(field)];
  m_edit->values[size_t(field)] = converted;
  m_edit->modified[size_t(field)] = true;
  rowsChanged();
  // The handler reads the new value through the field, so the value is put in place first and
  // taken back when the handler throws. The flag goes back to what it was, so a refused value does
  // not make the record count as modified.
  if (f.OnValidate) {
    try {
      f.OnValidate(f);
    } catch (...) {
      m_edit->values[size_t(field)] = previous;
      m_edit->modified[size_t(field)] = previouslyModified;
      rowsChanged();
      throw;
    }
  }
  if (!ControlsDisabled()) {
    Q_EMIT fieldChanged(field);
    Q_EMIT rowChanged(m_cursor);
  }
  // Runs last, with the value accepted and announced; an exception from here no longer takes it
  // back.
  if (f.OnChange)
    f.OnChange(f);
}

bool TDataSet::Modified() const {
  return m_edit && std::find(m_edit->modified.begin(), m_edit->modified.end(), true) != m_edit->modified.end();
}

void TDataSet::Post() {
  if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
    return;
  // Editors hand over what is still being typed before BeforePost and the check of required fields
  // look at the record.
  requestUpdate();
  if (BeforePost)
    BeforePost(*this);
  for (const auto &f : m_fields)
    if (f->Required && m_edit->values[size_t(f->Index())].isNull())
      throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel));
  RowChange change{m_edit->storeRow, m_edit->values, m_edit->modified,
                   std::vector<bool>(m_fields.size(), false)};
  std::vector<bool> typedForServer(m_fields.size(), false);
  for (const auto &f : m_fields)
    if (f->WrittenByServer && change.modified[size_t(f->Index())]) {
      // Cleared so that the writer does not take this field for a changed one. The typed value is
      // remembered apart, since the store still has to receive it.
      change.modified[size_t(f->Index())] = false;
      typedForServer[size_t(f->Index())] = true;
    }
  // When the write throws, buffer and state are still as they were, so the user can correct the
  // record and post again or cancel.
  if (m_edit->inserting)
    ApplyInsert(change);
  else
    ApplyUpdate(change);
  // Written: the store takes the values the change ended with, unless the
  // writer already stored what the server holds; what was typed for the
  // server's function stays as typed until the function has written it.
  for (int f = 0; f < int(m_fields.size()); ++f)
    if (typedForServer[size_t(f)])
      m_columns[size_t(f)].set(size_t(change.storeRow), m_edit->values[size_t(f)]);
    else if ((change.modified[size_t(f)] || m_edit->inserting) && !change.stored[size_t(f)])
      m_columns[size_t(f)].set(size_t(change.storeRow), change.values[size_t(f)]);
  // The record keeps its place in m_index, even if its new values would sort it elsewhere or fail
  // the filter, until the index is next rebuilt.
  m_edit.reset();
  rowsChanged();
  setState(TDataSetState::dsBrowse);
  if (!ControlsDisabled())
    Q_EMIT rowChanged(m_cursor);
  if (AfterPost)
    AfterPost(*this);
}

void TDataSet::Cancel() {
  if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
    return;
  if (BeforeCancel)
    BeforeCancel(*this);
  const bool inserting = m_edit->inserting;
  const int storeRow = m_edit->storeRow;
  m_edit.reset();
  // The row stays in the columns, marked as removed: erasing it would shift the numbers of later
  // store rows, which bookmarks and m_index refer to.
  if (inserting)
    m_removed[size_t(storeRow)] = 1;
  rowsChanged();
  setState(TDataSetState::dsBrowse);
  if (inserting) {
    const int row = RowOfStoreRow(storeRow);
    if (row >= 0) {
      m_index.erase(m_index.begin() + row);
      if (!ControlsDisabled())
        Q_EMIT rowRemoved(row);
    }
    // The cursor keeps its number and so lands on the row that followed the cancelled one, or on
    // the last row when there was none after it.
    m_cursor = m_index.empty() ? -1 : std::min(m_cursor, int(m_index.size()) - 1);
    m_eof = m_index.empty();
    if (!ControlsDisabled())
      Q_EMIT currentChanged(m_cursor);
  } else if (!ControlsDisabled()) {
    Q_EMIT rowChanged(m_cursor);
  }
  if (AfterCancel)
    AfterCancel(*this);
}

void TDataSet::Delete() {
  checkActive();
  // A record still being inserted was not written by ApplyInsert yet, so cancelling is all it
  // takes.
  if (m_state == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (m_index.empty())
    throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  if (m_state == TDataSetState::dsEdit)
    Cancel();
  if (BeforeDelete)
    BeforeDelete(*this);
  const int storeRow = m_index[size_t(m_cursor)];
  // First the deletion behind the store, then the store: when this throws, the row is still shown
  // and not marked as removed.
  ApplyDelete(storeRow);
  m_removed[size_t(storeRow)] = 1;
  rowsChanged();
  const int row = m_cursor;
  m_index.erase(m_index.begin() + row);
  if (!ControlsDisabled())
    Q_EMIT rowRemoved(row);
  m_eof = m_index.empty();
  if (AfterDelete)
    AfterDelete(*this);
  // The row after the deleted one becomes current; after the last row, the one before it. With no
  // row left the argument is -1, and moveTo sets the cursor to -1.
  moveTo(std::min(row, int(m_index.size()) - 1));
}

// Called before a move, search or new order. A changed record is posted and an unchanged one
// cancelled; when posting throws, the caller stops with the record still in edit.
void TDataSet::CheckBrowseMode() {
  checkActive();
  if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
    requestUpdate();
    if (Modified())
      Post();
    else
      Cancel();
  }
}

// --- grids and editors -------------------------------------------------------

void TDataSet::requestUpdate() {
  // Cleared before the signal and again on reading, so only a refusal made during this signal
  // counts.
  m_updateRefused = false;
  Q_EMIT updateRecord();
  if (std::exchange(m_updateRefused, false))
    Abort();
}

void TDataSet::DisableControls() { ++m_disableCount; }

void TDataSet::EnableControls() {
  // Calls may be nested; only the last one to end sends the signals, which stand for all that were
  // held back. A call without a matching DisableControls does nothing.
  if (m_disableCount > 0 && --m_disableCount == 0) {
    Q_EMIT dataSetReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged(m_cursor);
  }
}

// --- memory table ------------------------------------------------------------

void TMemTable::DoOpen() { ResetStore(FieldDefs); }

// The source must be another dataset, as Close empties this one before the rows are copied. The
// copy has the source's fields and the rows it shows, in that order.
void TMemTable::LoadFromDataSet(TDataSet &source) {
  Close();
  FieldDefs.clear();
  for (int f = 0; f < source.FieldCount(); ++f)
    FieldDefs.push_back(source.Fields(f).Def());
  DisableControls();
  try {
    Open();
    CopyRows(source);
    First();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

bool TMemTable::SetValueAt(int row, int field, const QVariant &value) {
  const int storeRow = StoreRowOfRow(row);
  if (storeRow < 0 || field < 0 || field >= FieldCount())
    return false;
  // The edited record is refused: its buffer would hide the new value, and Post could overwrite
  // it. Other rows may be set during an edit.
  if (State() != TDataSetState::dsBrowse && storeRow == CurrentStoreRow())
    return false;
  // Goes straight to the store, past the read-only flag and the field's handlers. A value that
  // does not convert becomes null, and the result is still true.
  StoreSet(storeRow, field, value);
  if (!ControlsDisabled())
    Q_EMIT rowChanged(row);
  return true;
}

// Reopening builds an empty store from FieldDefs and runs the open and close handlers. A closed
// table stays closed.
void TMemTable::EmptyTable() {
  if (!Active())
    return;
  Close();
  Open();
}
