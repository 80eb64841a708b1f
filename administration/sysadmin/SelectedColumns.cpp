/*
 * Converts a grid's column list between its text form and a vector of TSelectedField.
 * ParseColumnList cuts the text into lines and each line into fields through SplitFields;
 * BuildColumnList writes the same layout back, with a closing "F" that parsing ignores.
 */
#include "SelectedColumns.h"

QStringList SplitFields(const QString &Text, const QString &Delimiters) {
  QStringList fields;
  QString current;
  for (const QChar c : Text) {
    if (Delimiters.contains(c)) {
      fields << current;
      current.clear();
    } else {
      current += c;
    }
  }
  // Text that ends in a delimiter gets no extra empty field: "a\t" gives just "a".
  if (!current.isEmpty())
    fields << current;
  return fields;
}

std::vector<TSelectedField> ParseColumnList(const QString &Text) {
  std::vector<TSelectedField> columns;
  for (QString line : Text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    if (line.isEmpty())
      continue;
    const QStringList parts = SplitFields(line, QStringLiteral("\t"));
    TSelectedField column;
    column.FieldName = parts.value(0);
    if (column.FieldName.isEmpty())
      continue;
    bool ok = false;
    column.Width = parts.value(1).trimmed().toInt(&ok);
    // A negative width falls back too: "Amount" with "-5" gets 6.
    if (!ok || column.Width < 0)
      column.Width = int(column.FieldName.size());
    column.Title = parts.value(2);
    columns.push_back(column);
  }
  return columns;
}

QString BuildColumnList(const std::vector<TSelectedField> &Columns) {
  QStringList lines;
  for (const TSelectedField &column : Columns)
    lines << QStringList{column.FieldName, QString::number(column.Width), column.Title, QStringLiteral("F")}.join(
                 QLatin1Char('\t'));
  return lines.join(QStringLiteral("\r\n"));
}
