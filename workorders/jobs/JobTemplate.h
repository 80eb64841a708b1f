#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Job description templates: literal text with fields written
//   "<<" [order " "] caption ":" type ["1"] [" (" params ")"] ">>"
// (type one letter of s n d c r l t in any case, or none; "1" mandatory;
// a range's params two whole numbers, a lookup's its quoted items). The
// server splits templates by the same grammar (JobTemplate_Fields) and
// refuses with the same texts.

// One field of a template, as JobType_GetTemplateField_ByJobTypeID returns it.
struct TJobTemplateField {
  int FieldID = 0;    // 1, 2, ... in the order written
  QString FieldType;  // the type letter as written
  QString Caption;
  QString FieldName;  // the whole text between "<<" and ">>"
  QString FieldParam; // the parameter list without its parentheses
  bool Mandatory = false;
  int OrderIndex = 0; // 0: none
};

struct TJobTemplateFields {
  QList<TJobTemplateField> Fields; // in layout order: ordered fields first, by order, then as written
  QString Error;                   // why the template was refused; empty when it was not
};

TJobTemplateFields ParseJobTemplate(const QString &templateText);

// A parameter list split as the fill dialog splits it: commas separate,
// blanks outside double quotes separate too, double quotes group and are
// removed (two inside quotes stand for one); empty items are dropped.
QStringList SplitJobTemplateParams(const QString &params);

// The minimum and maximum of a range field's parameters, each a plain whole
// number ("1,000" and "(5)" are not); none when they are not two of them.
std::optional<std::pair<int, int>> JobTemplateRangeBounds(const QString &params);

// The text the field dialog writes for one field.
struct TJobTemplateFieldSpec {
  QString Caption;
  QString TypeLetter; // "s", "n", "d", "c", "r", "l", "t" or empty
  int Order = 0;
  bool Mandatory = false;
  QString MinValue, MaxValue; // range bounds as typed
  QStringList Items;          // lookup items
};
QString JobTemplateFieldText(const TJobTemplateFieldSpec &spec);
// Why the field dialog cannot write spec (no caption, or a caption or item
// holding "<<" or ">>"); empty when it can. A double quote in an item is
// written twice and read back as one.
QString JobTemplateFieldRefusal(const TJobTemplateFieldSpec &spec);

// The fill dialog's OK: "- " + caption + " can not be blank\r\n" for every
// mandatory field of a tested type (R, D, L, N, S) whose value is empty.
QString JobTemplateBlankFields(const QList<TJobTemplateField> &fields, const QHash<int, QString> &values);

// The template with every "<<" + FieldName + ">>" replaced, ignoring case,
// by its field's value (a label field's by nothing); the first field that
// matches a placeholder wins.
QString FillJobTemplate(const QString &templateText, const QList<TJobTemplateField> &fields,
                        const QHash<int, QString> &values);
