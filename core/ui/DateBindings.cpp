/*
 * Carries values between a date or time editor and one dataset field. Display turns the field into
 * editor text; an edit is reported through Changed, and Value turns the text back into a field
 * value. In a date-and-time field each binding replaces its own half and keeps the other as the
 * field holds it.
 */
#include "DateBindings.h"

#include "DataSet.h"
#include "DateEdit.h"

// --- date -----------------------------------------------------------------------

TDateBinding::TDateBinding(TDataSet *dataSet, const QString &fieldName, TDateEdit *editor)
    : TFieldBinding(dataSet, fieldName, editor) {
  // textEdited fires for typing but not for setText, so text put in by Display is not taken for an
  // edit.
  connect(editor, &QLineEdit::textEdited, this, [this] { Changed(); });
  // A picked day is set through SetDate, which raises no textEdited, so it needs this signal.
  connect(editor, &TDateEdit::datePicked, this, [this] { Changed(true); });
  WatchFocusAndKeys();
  Refresh();
}

TDateEdit *TDateBinding::editor() const { return static_cast<TDateEdit *>(Editor()); }

void TDateBinding::Display(const TField *field) {
  if (!field || field->IsNull())
    editor()->SetDate({});
  else if (field->DataType() == TFieldType::ftDateTime)
    editor()->SetDate(field->AsDateTime().date());
  else
    editor()->SetDate(field->AsDate());
}

// A null QVariant stands for an emptied field, nullopt for text that is no date and gives no
// value.
std::optional<QVariant> TDateBinding::Value(const TField &field) const {
  if (editor()->IsEmpty())
    return QVariant();
  const QDate date = editor()->Date();
  if (!date.isValid())
    return std::nullopt;
  // With 5 March 14:30 in the field and 1 April typed, this gives 1 April 14:30; a null field
  // gives midnight.
  if (field.DataType() == TFieldType::ftDateTime)
    return QDateTime(date, field.IsNull() ? QTime(0, 0) : field.AsDateTime().time());
  return date;
}

bool TDateBinding::IsValid() const { return !Editor() || editor()->IsValid(); }

// Read-only also keeps the calendar shut, since ShowCalendar checks it.
void TDateBinding::ApplyReadOnly(bool readOnly) { editor()->setReadOnly(readOnly); }

QString TDateBinding::EditorText() const { return editor()->text(); }

QString TDateBinding::ExpectedForm() const { return TDateEdit::ExpectedForm(); }

// --- time -----------------------------------------------------------------------

TTimeBinding::TTimeBinding(TDataSet *dataSet, const QString &fieldName, TTimeEdit *editor)
    : TFieldBinding(dataSet, fieldName, editor) {
  connect(editor, &QLineEdit::textEdited, this, [this] { Changed(); });
  WatchFocusAndKeys();
  Refresh();
}

TTimeEdit *TTimeBinding::editor() const { return static_cast<TTimeEdit *>(Editor()); }

void TTimeBinding::Display(const TField *field) {
  if (!field || field->IsNull())
    editor()->SetTime({});
  else if (field->DataType() == TFieldType::ftDateTime)
    editor()->SetTime(field->AsDateTime().time());
  else
    editor()->SetTime(field->AsTime());
}

std::optional<QVariant> TTimeBinding::Value(const TField &field) const {
  if (editor()->IsEmpty())
    return QVariant();
  const QTime time = editor()->Time();
  if (!time.isValid())
    return std::nullopt;
  if (field.DataType() == TFieldType::ftDateTime) {
    // A time alone in a date-and-time column sits on the day times count from.
    const QDate date = field.IsNull() ? QDate(1899, 12, 30) : field.AsDateTime().date();
    // 09:15 typed over a null field becomes 30 December 1899 09:15.
    return QDateTime(date, time);
  }
  return time;
}

bool TTimeBinding::IsValid() const { return !Editor() || editor()->IsValid(); }

void TTimeBinding::ApplyReadOnly(bool readOnly) { editor()->setReadOnly(readOnly); }

QString TTimeBinding::EditorText() const { return editor()->text(); }
