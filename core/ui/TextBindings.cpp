/*
 * Ties line edits and plain text edits to dataset fields, for text, memos and numbers. What the
 * user types is checked or shortened first and then reported through Changed; Display carries the
 * field's value into the editor, and Value carries the editor's text back. Value has three
 * outcomes that must stay apart: a value, a null QVariant for an empty editor, and nullopt for
 * text that must not be written. An edit that breaks the picture mask or is no number stays in the
 * editor, marked invalid.
 */
#include "TextBindings.h"

#include "DataSet.h"
#include "DateEdit.h"
#include "MessageService.h"
#include "NumberText.h"
#include "PictureMask.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTimer>

namespace {

bool isWholeNumber(TFieldType type) {
  return type == TFieldType::ftSmallint || type == TFieldType::ftInteger || type == TFieldType::ftLargeint;
}

} // namespace

// --- text -----------------------------------------------------------------------

TTextBinding::TTextBinding(TDataSet *dataSet, const QString &fieldName, QLineEdit *editor)
    : TFieldBinding(dataSet, fieldName, editor) {
  // The editor cuts an insertion at its maximum length without a word; a
  // typed key that does not fit is seen, a pasted tail is not. A cut is
  // followed by the edit it made in the same event; a refused key by none.
  connect(editor, &QLineEdit::inputRejected, this, [this] {
    // A refusal while there is still room has another cause than the maximum length and does not
    // count as a cut.
    m_cut = this->editor()->text().size() >= this->editor()->maxLength();
    // Clears the mark once the current event is done; otherwise a key refused now would make the
    // next ordinary edit, a deletion for one, report a cut.
    QTimer::singleShot(0, this, [this] { m_cut = false; });
  });
  connect(editor, &QLineEdit::textEdited, this, [this] {
    if (m_cut) {
      m_cut = false;
      const QString told = tr("%1 takes at most %2 characters: the pasted text was cut to fit.")
                               .arg(NameInWords())
                               .arg(this->editor()->maxLength());
      // Said once the editor has finished the edit.
      QTimer::singleShot(0, this, [this, told] {
        MessageDlg(told, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, Editor());
      });
    }
    // Comes before the mask check and Changed, so that both deal with the final text. The setText
    // inside it does not emit textEdited, so this handler is not entered again.
    keepToOneLine();
    SetEditorInvalid(this->editor(), !FitsPictureMask(this->editor()));
    Changed();
  });
  // These calls stand in this class's own constructor because a virtual call made during the
  // base's constructor would not reach the overrides here.
  WatchFocusAndKeys();
  Refresh();
}

void TTextBinding::keepToOneLine() {
  // The pair \r\n stands first in the pattern so that it becomes one space; matched singly, its
  // two characters would become two.
  static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\t\\n\\v\\f\\r\\x{2028}\\x{2029}]"));
  QLineEdit *line = editor();
  const QString text = line->text();
  if (!text.contains(breaks))
    return;
  const int cursor = line->cursorPosition();
  // Only a \r\n pair shortens the text, by one character; the other breaks are replaced one for
  // one. With "ab", \r\n, "cd" and the cursor at 6, one pair lies before it, so it lands at 5,
  // still behind the "d" of "ab cd".
  const int before = int(text.left(cursor).count(QStringLiteral("\r\n")));
  QString oneLine = text;
  oneLine.replace(breaks, QStringLiteral(" "));
  line->setText(oneLine);
  line->setCursorPosition(cursor - before);
}

// The constructor takes only a QLineEdit, so the cast holds. A null Editor() stays null, which is
// why IsValid tests it first.
QLineEdit *TTextBinding::editor() const { return static_cast<QLineEdit *>(Editor()); }

TTextBinding &TTextBinding::SetPictureMask(const QString &mask, bool upperCase) {
  ::SetPictureMask(editor(), mask, upperCase);
  return *this;
}

// The mask is held only against a pending edit: a text that came from the field and does not fit
// it does not make the binding invalid.
bool TTextBinding::IsValid() const { return !Editor() || !Pending() || FitsPictureMask(editor()); }

QString TTextBinding::ExpectedForm() const {
  const QString hint = PictureMaskHint(editor());
  return hint.isEmpty() ? hint : hint + QLatin1Char('.');
}

void TTextBinding::Display(const TField *field) {
  // The limit is set before the text, or a longer value would be cut to the limit of the field
  // shown before. 32767 is the line edit's own default, used when the field gives no size.
  editor()->setMaxLength(field && field->Size() > 0 ? field->Size() : 32767);
  // Unchanged text keeps the cursor where the user left it.
  const QString text = field ? field->AsString() : QString();
  if (editor()->text() != text) {
    editor()->setText(text);
    editor()->setCursorPosition(0);
  }
  SetEditorInvalid(editor(), false);
}

std::optional<QVariant> TTextBinding::Value(const TField &) const {
  const QString text = editor()->text();
  // The mask is asked before the test for empty text, so an empty editor gives null only where the
  // mask accepts it.
  if (!FitsPictureMask(editor()))
    return std::nullopt;
  return text.isEmpty() ? QVariant() : QVariant(text);
}

void TTextBinding::ApplyReadOnly(bool readOnly) { editor()->setReadOnly(readOnly); }

QString TTextBinding::EditorText() const { return editor()->text(); }

// --- memo -----------------------------------------------------------------------

TMemoBinding::TMemoBinding(TDataSet *dataSet, const QString &fieldName, QPlainTextEdit *editor)
    : TFieldBinding(dataSet, fieldName, editor) {
  connect(editor, &QPlainTextEdit::textChanged, this, [this] {
    // Unlike textEdited, textChanged is also emitted when the program sets the text, so filling
    // the editor must not count as an edit by the user.
    if (Filling())
      return;
    // A cut emits textChanged again; the nested call finds the text within the limit and cuts
    // nothing, which ends the recursion.
    limitLength();
    Changed();
  });
  WatchFocusAndKeys();
  Refresh();
}

QPlainTextEdit *TMemoBinding::editor() const { return static_cast<QPlainTextEdit *>(Editor()); }

// A plain text edit has no maximum length of its own.
void TMemoBinding::limitLength() {
  // The document counts its closing paragraph mark as a character, hence the 1 taken off. With a
  // size of 10 and 12 characters typed the count is 13, 12 exceeds 10, and the characters from
  // position 10 to the end are removed.
  const TField *field = Field();
  if (!field || field->Size() <= 0 || editor()->document()->characterCount() - 1 <= field->Size())
    return;
  QTextCursor cursor(editor()->document());
  cursor.setPosition(field->Size());
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

void TMemoBinding::Display(const TField *field) {
  const QString text = field ? field->AsString() : QString();
  // Setting the text again would move the cursor to the start and clear the undo history, so equal
  // text is left alone.
  if (editor()->toPlainText() != text)
    editor()->setPlainText(text);
}

std::optional<QVariant> TMemoBinding::Value(const TField &) const {
  const QString text = editor()->toPlainText();
  return text.isEmpty() ? QVariant() : QVariant(text);
}

void TMemoBinding::ApplyReadOnly(bool readOnly) { editor()->setReadOnly(readOnly); }

QString TMemoBinding::EditorText() const { return editor()->toPlainText(); }

// --- numbers and amounts ---------------------------------------------------------------

TNumberBinding::TNumberBinding(TDataSet *dataSet, const QString &fieldName, QLineEdit *editor, bool money)
    : TFieldBinding(dataSet, fieldName, editor), m_money(money) {
  editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // No validator: one would drop the keys it refuses, and "1e5" would
  // become 15 without a word. What is typed stays, shown as wrong until
  // it is an amount, and is never written otherwise.
  connect(editor, &QLineEdit::textEdited, this, [this] {
    SetEditorInvalid(this->editor(), !IsValid());
    Changed();
  });
  WatchFocusAndKeys();
  Refresh();
}

QLineEdit *TNumberBinding::editor() const { return static_cast<QLineEdit *>(Editor()); }

// The decimal places handed to ToPlain: 0 for whole numbers, 4 for currency, and -1 where the
// field's type sets none. Value and IsValid both pass it, so they judge a text by the same limit.
int TNumberBinding::decimals() const {
  const TField *field = Field();
  if (!field)
    return -1;
  if (isWholeNumber(field->DataType()))
    return 0;
  return field->DataType() == TFieldType::ftCurrency ? 4 : -1;
}

QString TNumberBinding::ExpectedForm() const {
  const QLocale locale;
  const int places = decimals();
  const QString example = places == 0 ? NumberText::FromPlain(u"1234", locale, true)
                                      : NumberText::FromPlain(u"1234.56", locale, true);
  return places == 0 ? tr("Type a whole number such as %1.").arg(example)
                     : tr("Type a number such as %1, in figures only.").arg(example);
}

void TNumberBinding::Display(const TField *field) {
  const QLocale locale;
  SetEditorInvalid(editor(), false);
  if (!field || field->IsNull()) {
    editor()->clear();
    return;
  }
  QString text;
  const TFieldType type = field->DataType();
  if (type == TFieldType::ftCurrency) {
    TMoney amount = field->AsCurrency();
    // Shows a negative amount without its minus; Value puts the sign back. A stored -12.50 appears
    // as 12.50 and is read back as -12.50.
    if (signless() && amount < TMoney())
      amount = -amount;
    // The display form is used only while the editor lacks the focus; with the focus in it, the
    // amount appears in the form meant for editing.
    text = m_money && !editor()->hasFocus() ? NumberText::MoneyDisplay(amount, locale)
                                             : NumberText::MoneyEdit(amount, locale);
  } else if (isWholeNumber(type)) {
    text = NumberText::FromPlain(QString::number(field->AsLargeInt()), locale, false);
  } else if (type == TFieldType::ftFloat) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    // Fifteen significant digits are what a double keeps of any decimal number: 0.1 shows as 0.1,
    // where 17 digits would show 0.10000000000000001.
    text = plain.toString(field->AsFloat(), 'g', 15);
  } else if (type == TFieldType::ftFMTBcd) {
    text = NumberText::FromPlain(field->AsString(), locale, false);
  } else {
    text = field->AsString();
  }
  if (editor()->text() != text)
    editor()->setText(text);
}

std::optional<QVariant> TNumberBinding::Value(const TField &field) const {
  const QString text = editor()->text();
  // Spaces alone count as empty and give null, not a wrong number; IsValid treats them the same
  // way.
  if (text.trimmed().isEmpty())
    return QVariant();
  const std::optional<QString> plain = NumberText::ToPlain(text, QLocale(), decimals());
  if (!plain)
    return std::nullopt;
  if (field.DataType() == TFieldType::ftCurrency) {
    std::optional<TMoney> amount = TMoney::Parse(*plain);
    if (!amount)
      return std::nullopt;
    // Only an amount above zero is turned, so a minus the user typed is kept and not reversed.
    if (signless() && *amount > TMoney())
      *amount = -*amount;
    return QVariant::fromValue(*amount);
  }
  return QVariant(*plain); // the field converts, and refuses what is out of its range
}

bool TNumberBinding::IsValid() const {
  if (!Editor())
    return true;
  const QString text = editor()->text();
  return text.trimmed().isEmpty() || NumberText::ToPlain(text, QLocale(), decimals()).has_value();
}

void TNumberBinding::ApplyReadOnly(bool readOnly) { editor()->setReadOnly(readOnly); }

QString TNumberBinding::EditorText() const { return editor()->text(); }
