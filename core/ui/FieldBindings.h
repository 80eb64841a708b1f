#pragma once

#include "ChoiceBindings.h"
#include "DateBindings.h"
#include "TextBindings.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// A form's bindings for one dataset, declared one line each:
//   bindings.Text(UserNameEdit, "UserName");
//   bindings.Lookup(SecurityLevelLuCmb, "SecurityLevel", SecurityLevelsSP,
//                   "SecurityLevel", {"SecurityLevelDescription"});
class TFieldBindings : public QObject {
  Q_OBJECT
public:
  explicit TFieldBindings(TDataSet *dataSet, QObject *parent = nullptr);
  ~TFieldBindings() override;

  TDataSet *DataSet() const { return m_dataSet; }

  TTextBinding &Text(QLineEdit *editor, const QString &field);
  TNumberBinding &Number(QLineEdit *editor, const QString &field);
  TNumberBinding &Money(QLineEdit *editor, const QString &field);
  TMemoBinding &Memo(QPlainTextEdit *editor, const QString &field);
  TCheckBinding &Check(QCheckBox *editor, const QString &field);
  TDateBinding &Date(TDateEdit *editor, const QString &field);
  TTimeBinding &Time(TTimeEdit *editor, const QString &field);
  TLookupBinding &Lookup(TLookupComboBox *editor, const QString &field, TDataSet *list,
                         const QString &keyField, const QStringList &listFields);

  const std::vector<std::unique_ptr<TFieldBinding>> &Bindings() const { return m_bindings; }
  // The first binding of a field; null when there is none.
  TFieldBinding *Find(const QString &field) const;

  // For every binding, now and later.
  void SetAutoEdit(bool autoEdit);
  void SetReadOnly(bool readOnly);
  // Editors take the window colour in insert and edit state and the
  // button face in browse.
  void SetColored(bool colored);
  // The same colours, by the state of the form the editors are on rather
  // than the dataset's: a form in edit shows editable fields before the
  // first keystroke puts its row in edit.
  void ColorForFormState(bool editing);

  // Writes every pending change; false at the first one that fails.
  bool Commit();
  // Tells the user of the first editor whose text is no value and puts the
  // focus there; false then.
  bool CheckValid();

private:
  template <class Binding, class... Args> Binding &add(Args &&...args);
  void colorEditors();

  QPointer<TDataSet> m_dataSet;
  std::vector<std::unique_ptr<TFieldBinding>> m_bindings;
  bool m_autoEdit = false;
  bool m_readOnly = false;
  bool m_colored = false;
  // Set by ColorForFormState; otherwise the dataset's state decides.
  std::optional<bool> m_formEditing;
};
