#pragma once

#include "Money.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <libpq-fe.h>

class TDataSet;

enum class TFieldType {
  ftUnknown,
  ftString,   // text, varchar, char and types kept as their text
  ftSmallint,
  ftInteger,
  ftLargeint,
  ftBoolean,  // the original's bit
  ftFloat,
  ftCurrency, // numeric with at most four decimals: TMoney
  ftFMTBcd,   // other numerics, kept exact as their text
  ftDate,
  ftTime,
  ftDateTime,
  ftBlob      // bytea
};

struct TFieldDef {
  QString Name;
  TFieldType DataType = TFieldType::ftString;
  int Size = 0;     // characters of a varchar; 0 unlimited
  Oid PgType = 0;   // the server's type, 0 for memory tables
};

// The type a server column is read as.
TFieldDef FieldDefFromPg(const QString &name, Oid type, int typmod);
// The server type a field is written as.
Oid PgTypeOf(TFieldType type);

// A column of a dataset. It reads and writes the dataset's current record.
class TField {
public:
  TField(TDataSet &owner, int index, TFieldDef def);

  const QString &FieldName() const { return m_def.Name; }
  TFieldType DataType() const { return m_def.DataType; }
  int Size() const { return m_def.Size; }
  int Index() const { return m_index; }
  const TFieldDef &Def() const { return m_def; }
  TDataSet &DataSet() const { return m_owner; }

  QString DisplayLabel;
  bool Visible = true;
  bool ReadOnly = false;
  bool Required = false;
  // A column of dates: grids write its dates in the program's date format,
  // and a date-time at midnight as its date alone.
  bool DatesOnly = false;
  // Shown and typed like any other, but written by a function of the
  // server: a post keeps what was typed in the record and leaves it out of
  // the row it writes, for the form to hand to that function.
  bool WrittenByServer = false;

  bool IsNull() const;
  QVariant Value() const;
  QVariant OldValue() const;
  QString AsString() const;
  int AsInteger() const;
  qint64 AsLargeInt() const;
  double AsFloat() const;
  TMoney AsCurrency() const;
  bool AsBoolean() const;
  QDate AsDate() const;
  QTime AsTime() const;
  QDateTime AsDateTime() const;
  QByteArray AsBytes() const;
  // As a grid shows it: amounts with two decimals, dates in the locale.
  QString DisplayText() const;

  // Writing needs the dataset in insert or edit state. A value that does not
  // convert to the field's type throws, naming the field.
  void SetValue(const QVariant &value);
  void SetAsString(const QString &value) { SetValue(value); }
  void SetAsInteger(int value) { SetValue(value); }
  void SetAsLargeInt(qint64 value) { SetValue(value); }
  void SetAsFloat(double value) { SetValue(value); }
  void SetAsCurrency(TMoney value) { SetValue(QVariant::fromValue(value)); }
  void SetAsBoolean(bool value) { SetValue(value); }
  void SetAsDate(QDate value) { SetValue(value); }
  void SetAsDateTime(const QDateTime &value) { SetValue(value); }
  void SetAsBytes(const QByteArray &value) { SetValue(value); }
  void Clear() { SetValue(QVariant()); }

  // Runs after a value was written, in the order Delphi forms expect:
  // OnValidate may throw to refuse it, OnChange follows.
  std::function<void(TField &)> OnValidate;
  std::function<void(TField &)> OnChange;

private:
  TDataSet &m_owner;
  int m_index;
  TFieldDef m_def;
};

// Converts a value to what a field of the type holds; an invalid QVariant on
// failure (a null input gives a null QVariant and ok).
QVariant ConvertForField(const QVariant &value, TFieldType type, bool *ok);
// A value of the type as a grid's cell writes it, in the program's locale:
// amounts grouped with two decimals, dates in the locale's short form.
QString DisplayTextOf(const QVariant &value, TFieldType type);
// Plain text of a value as the database reads it.
QByteArray SqlText(const QVariant &value, TFieldType type);
