#pragma once

#include "DataSet.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <optional>

class TField;
class QWidget;

// Ties one editor to one field of a dataset, found by name without regard
// to case. The editor shows the current record's value whenever the record
// changes; what the user types is written when the editor is left, on
// Enter, or when the dataset posts or moves on (updateRecord). Editors are
// read-only in browse state unless AutoEdit lets the first change start
// Edit. A value the field refuses is reported through the message service
// and the editor shows the field's value again; a text that is no value (a
// half-typed date) is not written and shows as invalid.
class TFieldBinding : public QObject {
  Q_OBJECT
public:
  TFieldBinding(TDataSet *dataSet, const QString &fieldName, QWidget *editor);
  ~TFieldBinding() override;

  TDataSet *DataSet() const { return m_dataSet; }
  const QString &FieldName() const { return m_fieldName; }
  // Null while the dataset has no such field.
  TField *Field() const;
  QWidget *Editor() const { return m_editor; }

  void SetAutoEdit(bool autoEdit);
  bool AutoEdit() const { return m_autoEdit; }
  // Read-only in every state.
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const { return m_readOnly; }
  // Whether the user may change the editor now.
  bool Writable() const;

  // The editor holds a change not yet written.
  bool Pending() const { return m_pending; }
  // False while the editor holds a text that is no value.
  virtual bool IsValid() const { return true; }
  // Writes a pending change; false when it is invalid or was refused.
  bool Commit();
  // Shows the field's value, dropping what was typed.
  void Refresh();
  // "'31/2' is not a valid value for Start Date", and what the editor
  // takes, when it can say.
  QString InvalidMessage() const;
  // The caption the form shows beside the editor, else the field's name in
  // words ("Purchase Price").
  QString NameInWords() const;

protected:
  // Shows the field's value; no field (or an inactive dataset) shows empty.
  virtual void Display(const TField *field) = 0;
  // What to write to the field; nullopt when the editor's text is no value.
  virtual std::optional<QVariant> Value(const TField &field) const = 0;
  virtual void ApplyReadOnly(bool readOnly) = 0;
  virtual QString EditorText() const = 0;
  // The form a value takes ("Type a date as dd/mm/yyyy."), told with a
  // text that is none; empty when there is nothing to say.
  virtual QString ExpectedForm() const { return {}; }
  // Enter commits in one-line editors, not in a memo.
  virtual bool CommitsOnEnter() const { return true; }
  // Editors that show a value otherwise while it is edited (amounts with
  // all their decimals) are filled again on entering and leaving.
  virtual bool ShowsOtherWhileFocused() const { return false; }

  // The user changed the editor: starts Edit where allowed, and writes at
  // once for editors without typing (check box, lookup, calendar).
  void Changed(bool commitNow = false);
  // While the editor is being filled its change signals are not the user's.
  bool Filling() const { return m_filling > 0; }
  // Commit on leaving and Enter, take back on Escape, refill on entering.
  void WatchFocusAndKeys();
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void updateReadOnly();
  void recordChanged();
  void updateRecord();

  QPointer<TDataSet> m_dataSet;
  QString m_fieldName;
  // The field found by name, while the dataset's fields stay the ones it
  // was found among.
  mutable TField *m_field = nullptr;
  mutable quint64 m_fieldsVersion = 0;
  mutable bool m_fieldFound = false;
  QPointer<QWidget> m_editor;
  bool m_autoEdit = false;
  bool m_readOnly = false;
  bool m_pending = false;
  bool m_writing = false;
  bool m_startingEdit = false;
  bool m_warned = false;
  int m_filling = 0;
};

// A column name told as words: "PurchasePrice" is "Purchase Price". A name
// that already has a space is kept as it is.
QString ColumnNameInWords(const QString &name);
