/*
 * Moves field values between three forms: the server's types and text, the QVariant a dataset
 * keeps, and the text a user sees. FieldDefFromPg picks a field type for a column, ConvertForField
 * brings a value to that type or refuses it, SqlText writes it for the server and DisplayTextOf
 * for the screen. A TField keeps no value of its own: it asks its owner by index on every read,
 * and hands every write back to it.
 */
#include "Field.h"

#include "DataSet.h"
#include "Exceptions.h"

#include <QLocale>
#include <cmath>

namespace {

// PostgreSQL's fixed numbers for its built-in types, the same in every database.
enum : Oid {
  BOOLOID = 16, BYTEAOID = 17, CHAROID = 18, NAMEOID = 19, INT8OID = 20, INT2OID = 21,
  INT4OID = 23, TEXTOID = 25, OIDOID = 26, FLOAT4OID = 700, FLOAT8OID = 701,
  BPCHAROID = 1042, VARCHAROID = 1043, DATEOID = 1082, TIMEOID = 1083,
  TIMESTAMPOID = 1114, TIMESTAMPTZOID = 1184, NUMERICOID = 1700
};

// Milliseconds appear only when there are some: 08:30:00, but 08:30:00.250.
QString isoTime(QTime t) {
  return t.msec() ? t.toString(QStringLiteral("HH:mm:ss.zzz")) : t.toString(QStringLiteral("HH:mm:ss"));
}

// Nothing is returned for other words and for empty text, so that the caller can tell "not a
// boolean" from false.
std::optional<bool> parseBool(const QString &text) {
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1") ||
      t == QLatin1String("yes") || t == QLatin1String("y"))
    return true;
  if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("0") ||
      t == QLatin1String("no") || t == QLatin1String("n"))
    return false;
  return std::nullopt;
}

QDate parseDate(const QString &text) {
  const QString t = text.trimmed();
  // Day-first forms come before the user's locale, so 3/4/2024 is 3 April everywhere. 12/31/2024
  // fits none of them, having no month 31, and is left to the locale's short format.
  for (const char *format : {"yyyy-MM-dd", "d/M/yyyy", "d.M.yyyy"}) {
    const QDate d = QDate::fromString(t, QLatin1String(format));
    if (d.isValid())
      return d;
  }
  const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
  return dt.isValid() ? dt.date() : QLocale().toDate(t, QLocale::ShortFormat);
}

QTime parseTime(const QString &text) {
  const QString t = text.trimmed();
  // "H:mm" is there for a single-digit hour such as 9:05.
  for (const char *format : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "H:mm"}) {
    const QTime v = QTime::fromString(t, QLatin1String(format));
    if (v.isValid())
      return v;
  }
  return QLocale().toTime(t, QLocale::ShortFormat);
}

QDateTime parseDateTime(const QString &text) {
  const QString t = text.trimmed();
  QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (!dt.isValid())
    dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  if (!dt.isValid())
    dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!dt.isValid()) {
    // Reached by a date alone in a form the ISO parser does not take, such as 5/1/2024; it becomes
    // the first moment of that day.
    const QDate d = parseDate(t);
    if (d.isValid())
      dt = d.startOfDay();
  }
  return dt;
}

} // namespace

TFieldDef FieldDefFromPg(const QString &name, Oid type, int typmod) {
  TFieldDef def{name, TFieldType::ftString, 0, type};
  switch (type) {
  case BOOLOID: def.DataType = TFieldType::ftBoolean; break;
  case BYTEAOID: def.DataType = TFieldType::ftBlob; break;
  case INT2OID: def.DataType = TFieldType::ftSmallint; break;
  case INT4OID: case OIDOID: def.DataType = TFieldType::ftInteger; break;
  case INT8OID: def.DataType = TFieldType::ftLargeint; break;
  case FLOAT4OID: case FLOAT8OID: def.DataType = TFieldType::ftFloat; break;
  case NUMERICOID: {
    // A numeric's typmod is precision times 65536 plus scale, plus 4. For numeric(12,2) that is
    // 786438; less 4, the low 16 bits give scale 2, so the column becomes currency. A plain
    // numeric has typmod -1, gets scale -1 here and is kept as text in ftFMTBcd, as are scales
    // above 4.
    const int scale = typmod >= 4 ? ((typmod - 4) & 0xffff) : -1;
    def.DataType = scale >= 0 && scale <= 4 ? TFieldType::ftCurrency : TFieldType::ftFMTBcd;
    break;
  }
  case DATEOID: def.DataType = TFieldType::ftDate; break;
  case TIMEOID: def.DataType = TFieldType::ftTime; break;
  case TIMESTAMPOID: case TIMESTAMPTZOID: def.DataType = TFieldType::ftDateTime; break;
  case VARCHAROID: case BPCHAROID:
    // The length also arrives with 4 added: varchar(50) comes as 54. Without a length the typmod
    // is -1 and Size is 0.
    def.Size = typmod > 4 ? typmod - 4 : 0;
    break;
  default: break; // text and every other type: kept as text
  }
  return def;
}

// Not the exact reverse of FieldDefFromPg, since several server types share one field type:
// varchar comes back as text, float4 as float8. Date-times go as timestamp without a zone, which
// fits the local time SqlText writes.
Oid PgTypeOf(TFieldType type) {
  switch (type) {
  case TFieldType::ftString: return TEXTOID;
  case TFieldType::ftSmallint: return INT2OID;
  case TFieldType::ftInteger: return INT4OID;
  case TFieldType::ftLargeint: return INT8OID;
  case TFieldType::ftBoolean: return BOOLOID;
  case TFieldType::ftFloat: return FLOAT8OID;
  case TFieldType::ftCurrency: case TFieldType::ftFMTBcd: return NUMERICOID;
  case TFieldType::ftDate: return DATEOID;
  case TFieldType::ftTime: return TIMEOID;
  case TFieldType::ftDateTime: return TIMESTAMPOID;
  case TFieldType::ftBlob: return BYTEAOID;
  case TFieldType::ftUnknown: break;
  }
  return 0;
}

// A null converts to an empty QVariant with ok true, a refused value to an empty QVariant with ok
// false, so callers must look at ok to tell them apart. The pointer is written at once and must
// not be null.
QVariant ConvertForField(const QVariant &value, TFieldType type, bool *ok) {
  *ok = true;
  if (!value.isValid() || value.isNull())
    return {};
  const int id = value.metaType().id();
  const bool isText = id == QMetaType::QString || id == QMetaType::QByteArray;
  const QString text = isText ? value.toString() : QString();
  switch (type) {
  case TFieldType::ftString:
    if (id == qMetaTypeId<TMoney>())
      return value.value<TMoney>().ToString();
    // QVariant's own text would be "true"; this keeps the spelling AsString and DisplayTextOf use.
    if (id == QMetaType::Bool)
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
  case TFieldType::ftSmallint:
  case TFieldType::ftInteger:
  case TFieldType::ftLargeint: {
    qint64 v = 0;
    if (id == qMetaTypeId<TMoney>()) {
      // An amount with a fraction is refused, not rounded: 12.00 becomes 12, 12.50 fails because
      // its units leave a remainder.
      const TMoney m = value.value<TMoney>();
      *ok = m.Units() % TMoney::Scale == 0;
      v = m.Units() / TMoney::Scale;
    } else if (id == QMetaType::Double || id == QMetaType::Float) {
      // Only finite, whole numbers pass, so 2.5 is refused. The bound stays just under the largest
      // qint64, about 9.22e18.
      const double d = value.toDouble();
      *ok = std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18;
      v = qint64(d);
    } else if (id == QMetaType::Bool) {
      v = value.toBool() ? 1 : 0;
    } else {
      v = isText ? text.trimmed().toLongLong(ok) : value.toLongLong(ok);
    }
    // The value is read as 64 bits first and then checked against the narrower type, so 40000 is
    // refused for a smallint and does not wrap round.
    if (*ok && type == TFieldType::ftSmallint)
      *ok = v >= -32768 && v <= 32767;
    if (*ok && type == TFieldType::ftInteger)
      *ok = v >= INT32_MIN && v <= INT32_MAX;
    if (!*ok)
      return {};
    return type == TFieldType::ftLargeint ? QVariant(v) : QVariant(int(v));
  }
  case TFieldType::ftBoolean: {
    if (isText) {
      const auto b = parseBool(text);
      *ok = b.has_value();
      return b ? QVariant(*b) : QVariant();
    }
    return value.toBool();
  }
  case TFieldType::ftFloat: {
    const double d = id == qMetaTypeId<TMoney>() ? value.value<TMoney>().ToDouble()
                     : isText ? text.trimmed().toDouble(ok) : value.toDouble(ok);
    return *ok ? QVariant(d) : QVariant();
  }
  case TFieldType::ftCurrency: {
    if (id == qMetaTypeId<TMoney>())
      return value;
    // TMoney counts in ten-thousandths within 64 bits; 9.2e14 times 10000 is 9.2e18, which still
    // fits.
    if (id == QMetaType::Double || id == QMetaType::Float) {
      *ok = std::isfinite(value.toDouble()) && std::fabs(value.toDouble()) < 9.2e14;
      return *ok ? QVariant::fromValue(TMoney::FromDouble(value.toDouble())) : QVariant();
    }
    if (isText) {
      const auto m = TMoney::Parse(text.trimmed());
      *ok = m.has_value();
      return m ? QVariant::fromValue(*m) : QVariant();
    }
    // The limits are divided by the scale beforehand, so that the multiplication into units can
    // not overflow.
    const qint64 v = value.toLongLong(ok);
    *ok = *ok && v >= INT64_MIN / TMoney::Scale && v <= INT64_MAX / TMoney::Scale;
    return *ok ? QVariant::fromValue(TMoney::FromInt(v)) : QVariant();
  }
  case TFieldType::ftFMTBcd: {
    if (id == qMetaTypeId<TMoney>())
      return value.value<TMoney>().ToString();
    if (isText) {
      // The double serves only to test that this is a number. The text itself is returned, so
      // digits beyond a double's precision are kept.
      text.trimmed().toDouble(ok);
      return *ok ? QVariant(text.trimmed()) : QVariant();
    }
    const double d = value.toDouble(ok);
    // 17 significant digits are enough to read the same double back.
    return *ok ? QVariant(QString::number(d, 'g', 17)) : QVariant();
  }
  case TFieldType::ftDate: {
    const QDate d = id == QMetaType::QDate ? value.toDate()
                    : id == QMetaType::QDateTime ? value.toDateTime().date()
                    : parseDate(value.toString());
    *ok = d.isValid();
    return *ok ? QVariant(d) : QVariant();
  }
  case TFieldType::ftTime: {
    const QTime t = id == QMetaType::QTime ? value.toTime()
                    : id == QMetaType::QDateTime ? value.toDateTime().time()
                    : parseTime(value.toString());
    *ok = t.isValid();
    return *ok ? QVariant(t) : QVariant();
  }
  case TFieldType::ftDateTime: {
    const QDateTime dt = id == QMetaType::QDateTime ? value.toDateTime()
                         : id == QMetaType::QDate ? value.toDate().startOfDay()
                         : parseDateTime(value.toString());
    *ok = dt.isValid();
    return *ok ? QVariant(dt) : QVariant();
  }
  case TFieldType::ftBlob:
    if (id == QMetaType::QByteArray)
      return value;
    return value.toString().toUtf8();
  case TFieldType::ftUnknown:
    break;
  }
  return value;
}

// Expects a value already converted to this type and not null: a null boolean would come out as
// "f" and a null float as "0", so callers must handle null before.
QByteArray SqlText(const QVariant &value, TFieldType type) {
  switch (type) {
  case TFieldType::ftBoolean: return value.toBool() ? "t" : "f";
  case TFieldType::ftCurrency: return value.value<TMoney>().ToString().toUtf8();
  case TFieldType::ftFloat: return QByteArray::number(value.toDouble(), 'g', 17);
  case TFieldType::ftDate: return value.toDate().toString(Qt::ISODate).toUtf8();
  case TFieldType::ftTime: return isoTime(value.toTime()).toUtf8();
  case TFieldType::ftDateTime: {
    // A value in another time zone is brought to local time first, because the text carries no
    // offset.
    const QDateTime dt = value.toDateTime().toLocalTime();
    return (dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + isoTime(dt.time())).toUtf8();
  }
  // The raw bytes, not the escaped text form of bytea.
  case TFieldType::ftBlob: return value.toByteArray();
  default: return value.toString().toUtf8();
  }
}

// ---------------------------------------------------------------------------

TField::TField(TDataSet &owner, int index, TFieldDef def)
    : DisplayLabel(def.Name), m_owner(owner), m_index(index), m_def(std::move(def)) {}

bool TField::IsNull() const { return m_owner.currentIsNull(m_index); }
QVariant TField::Value() const { return m_owner.currentValue(m_index); }

// Reads the store directly and not the record being edited, so during an edit it still gives the
// value before the change. Without a store row the result is null.
QVariant TField::OldValue() const {
  const int row = m_owner.CurrentStoreRow();
  return row < 0 ? QVariant() : m_owner.StoreValue(row, m_index);
}

// Text that does not depend on the locale, unlike DisplayText. Null and empty text both give an
// empty string; IsNull tells them apart.
QString TField::AsString() const {
  const QVariant v = Value();
  if (v.isNull())
    return {};
  switch (m_def.DataType) {
  case TFieldType::ftCurrency: return v.value<TMoney>().ToString();
  case TFieldType::ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  case TFieldType::ftBlob: return QString::fromUtf8(v.toByteArray());
  case TFieldType::ftDate: return v.toDate().toString(Qt::ISODate);
  case TFieldType::ftTime: return isoTime(v.toTime());
  case TFieldType::ftDateTime: return QString::fromUtf8(SqlText(v, m_def.DataType));
  default: return v.toString();
  }
}

int TField::AsInteger() const { return int(AsLargeInt()); }

qint64 TField::AsLargeInt() const {
  const QVariant v = Value();
  if (v.isNull())
    return 0;
  // Integer division cuts toward zero: 12.75 gives 12 and -12.75 gives -12. ConvertForField would
  // refuse the same amounts.
  if (m_def.DataType == TFieldType::ftCurrency)
    return v.value<TMoney>().Units() / TMoney::Scale;
  // An ftFMTBcd value is text such as "12.5", which would fail to parse as an integer, so it goes
  // through a double and loses its fraction.
  if (m_def.DataType == TFieldType::ftFloat || m_def.DataType == TFieldType::ftFMTBcd)
    return qint64(v.toDouble());
  bool ok = false;
  const qint64 n = v.toLongLong(&ok);
  if (!ok)
    throw EDatabaseError(QStringLiteral("\"%1\" is not a valid integer value for field '%2'")
                             .arg(v.toString(), m_def.Name));
  return n;
}

double TField::AsFloat() const {
  const QVariant v = Value();
  if (v.isNull())
    return 0;
  if (m_def.DataType == TFieldType::ftCurrency)
    return v.value<TMoney>().ToDouble();
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok)
    throw EDatabaseError(QStringLiteral("\"%1\" is not a valid floating point value for field '%2'")
                             .arg(v.toString(), m_def.Name));
  return d;
}

// Goes through ConvertForField and so has its limits; a null reads as a zero amount, a value that
// does not convert throws.
TMoney TField::AsCurrency() const {
  const QVariant v = Value();
  if (v.isNull())
    return {};
  bool ok = false;
  const QVariant m = ConvertForField(v, TFieldType::ftCurrency, &ok);
  if (!ok)
    throw EDatabaseError(QStringLiteral("\"%1\" is not a valid currency value for field '%2'")
                             .arg(v.toString(), m_def.Name));
  return m.value<TMoney>();
}

bool TField::AsBoolean() const {
  const QVariant v = Value();
  if (v.isNull())
    return false;
  bool ok = false;
  const QVariant b = ConvertForField(v, TFieldType::ftBoolean, &ok);
  if (!ok)
    throw EDatabaseError(QStringLiteral("\"%1\" is not a valid boolean value for field '%2'")
                             .arg(v.toString(), m_def.Name));
  return b.toBool();
}

// The date and time readers do not throw as the number readers do: a failed conversion yields an
// empty QVariant, and so an invalid QDate, the same as for null.
QDate TField::AsDate() const {
  const QVariant v = Value();
  if (v.isNull())
    return {};
  bool ok = false;
  return ConvertForField(v, TFieldType::ftDate, &ok).toDate();
}

QTime TField::AsTime() const {
  const QVariant v = Value();
  if (v.isNull())
    return {};
  bool ok = false;
  return ConvertForField(v, TFieldType::ftTime, &ok).toTime();
}

QDateTime TField::AsDateTime() const {
  const QVariant v = Value();
  if (v.isNull())
    return {};
  bool ok = false;
  return ConvertForField(v, TFieldType::ftDateTime, &ok).toDateTime();
}

QByteArray TField::AsBytes() const {
  const QVariant v = Value();
  if (v.isNull())
    return {};
  return m_def.DataType == TFieldType::ftBlob ? v.toByteArray() : v.toString().toUtf8();
}

// RecNo counts from 1 and rows from 0; with no current record this asks for row -1.
QString TField::DisplayText() const { return m_owner.DisplayTextAt(m_owner.RecNo() - 1, m_index); }

void TField::SetValue(const QVariant &value) { m_owner.setCurrentValue(m_index, value); }

QString DisplayTextOf(const QVariant &v, TFieldType type) {
  if (v.isNull())
    return {};
  const QLocale locale;
  switch (type) {
  case TFieldType::ftCurrency: {
    // Exact at any size: whole units grouped by the locale, two decimals.
    const int64_t units = RoundCurrencyAmount(v.value<TMoney>(), u"").Units();
    // The lowest 64-bit number has no positive counterpart, so 1 is added before negating and
    // again afterwards as unsigned: -125000 becomes 124999, then 125000.
    const uint64_t magnitude = units < 0 ? uint64_t(-(units + 1)) + 1 : uint64_t(units);
    // The sign is written separately, or -0.50 would lose it, its whole part being 0. For 125000
    // units the whole part is 12 and the remainder 5000 / 100 gives 50; 12.05 leaves 5, padded to
    // "05".
    return (units < 0 ? locale.negativeSign() : QString()) + locale.toString(qulonglong(magnitude / TMoney::Scale)) +
           locale.decimalPoint() +
           QStringLiteral("%1").arg(magnitude % TMoney::Scale / 100, 2, 10, QLatin1Char('0'));
  }
  // 15 digits hide the binary tail that SqlText's 17 keep: 0.1 + 0.2 shows as 0.3.
  case TFieldType::ftFloat: return locale.toString(v.toDouble(), 'g', 15);
  case TFieldType::ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  case TFieldType::ftDate: return locale.toString(v.toDate(), QLocale::ShortFormat);
  case TFieldType::ftTime: return locale.toString(v.toTime(), QLocale::ShortFormat);
  case TFieldType::ftDateTime: return locale.toString(v.toDateTime(), QLocale::ShortFormat);
  case TFieldType::ftBlob: return QStringLiteral("(BLOB)");
  default: return v.toString();
  }
}
