#pragma once

#include <functional>

#include "FieldBinding.h"

class QLineEdit;
class QPlainTextEdit;

// Text in a line edit, as long as the field allows. An emptied editor
// writes null. A text typed that does not fill the editor's picture mask
// (PictureMask.h) is no value; a stored text is shown as it is.
class TTextBinding : public TFieldBinding {
  Q_OBJECT
public:
  TTextBinding(TDataSet *dataSet, const QString &fieldName, QLineEdit *editor);
  // Sets the editor's picture mask; upper case turns what is typed so.
  TTextBinding &SetPictureMask(const QString &mask, bool upperCase = false);
  bool IsValid() const override;

protected:
  void Display(const TField *field) override;
  std::optional<QVariant> Value(const TField &field) const override;
  void ApplyReadOnly(bool readOnly) override;
  QString EditorText() const override;
  QString ExpectedForm() const override;

private:
  QLineEdit *editor() const;
  // Tabs and line breaks pasted or dropped become spaces.
  void keepToOneLine();

  // The editor left out what went past the field's length.
  bool m_cut = false;
};

// Lines of text; Enter starts a new line.
class TMemoBinding : public TFieldBinding {
  Q_OBJECT
public:
  TMemoBinding(TDataSet *dataSet, const QString &fieldName, QPlainTextEdit *editor);

protected:
  void Display(const TField *field) override;
  std::optional<QVariant> Value(const TField &field) const override;
  void ApplyReadOnly(bool readOnly) override;
  QString EditorText() const override;
  bool CommitsOnEnter() const override { return false; }

private:
  QPlainTextEdit *editor() const;
  void limitLength();
};

// A number in a line edit, typed and shown in the locale: whole numbers for
// integer fields, up to four decimals for amounts, any for the others. An
// amount bound as money shows two decimals and, while edited, all it has;
// it goes from text to the field without floating point.
class TNumberBinding : public TFieldBinding {
  Q_OBJECT
public:
  TNumberBinding(TDataSet *dataSet, const QString &fieldName, QLineEdit *editor, bool money);
  bool IsValid() const override;
  // An amount kept negative and shown without its sign (a credit note's)
  // while the test says so: shown as its absolute value, and what is typed
  // stored as minus its absolute value.
  void SetSignless(std::function<bool()> when) { m_signless = std::move(when); }

protected:
  void Display(const TField *field) override;
  std::optional<QVariant> Value(const TField &field) const override;
  void ApplyReadOnly(bool readOnly) override;
  QString EditorText() const override;
  QString ExpectedForm() const override;
  bool ShowsOtherWhileFocused() const override { return m_money; }

private:
  QLineEdit *editor() const;
  int decimals() const;
  bool signless() const { return m_signless && m_signless(); }
  bool m_money;
  std::function<bool()> m_signless;
};
