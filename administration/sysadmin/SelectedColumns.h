#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One grid column of a column list: the result field, its width in
// characters and its title.
struct TSelectedField {
  QString FieldName;
  int Width = 0;
  QString Title;
  bool operator==(const TSelectedField &) const = default;
};

// A text cut at every delimiter character; each delimiter ends a field, so
// empty fields are kept ("a\t\tb" gives "a", "", "b").
QStringList SplitFields(const QString &Text, const QString &Delimiters);

// A column list (lines of name TAB width TAB title TAB "F", separated by
// CR LF) read into columns. A width that is not a number falls back to the
// name's length; an empty line is skipped.
std::vector<TSelectedField> ParseColumnList(const QString &Text);

// Columns written back as a column list.
QString BuildColumnList(const std::vector<TSelectedField> &Columns);
