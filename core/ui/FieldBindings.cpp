/*
 * Holds the bindings of one form and dataset and treats them as a group. Each declaring method
 * goes through add, which builds the binding, gives it the group's current settings and stores it,
 * so settings may be made before or after the editors are declared. Commit and CheckValid walk the
 * bindings in declaration order and stop at the first failure. Editor colours are worked out again
 * whenever the dataset's state, the form's state or the set of bindings changes.
 */
#include "FieldBindings.h"

#include "DataSet.h"
#include "MessageService.h"

#include <QApplication>
#include <QWidget>

TFieldBindings::TFieldBindings(TDataSet *dataSet, QObject *parent) : QObject(parent), m_dataSet(dataSet) {
  if (dataSet)
    connect(dataSet, &TDataSet::stateChanged, this, &TFieldBindings::colorEditors);
}

TFieldBindings::~TFieldBindings() = default;

template <class Binding, class... Args> Binding &TFieldBindings::add(Args &&...args) {
  auto binding = std::make_unique<Binding>(m_dataSet, std::forward<Args>(args)...);
  Binding &result = *binding;
  // A new binding starts with both settings off, so only a true one needs passing on.
  if (m_autoEdit)
    result.SetAutoEdit(true);
  if (m_readOnly)
    result.SetReadOnly(true);
  m_bindings.push_back(std::move(binding));
  colorEditors();
  return result;
}

TTextBinding &TFieldBindings::Text(QLineEdit *editor, const QString &field) {
  return add<TTextBinding>(field, editor);
}

TNumberBinding &TFieldBindings::Number(QLineEdit *editor, const QString &field) {
  return add<TNumberBinding>(field, editor, false);
}

TNumberBinding &TFieldBindings::Money(QLineEdit *editor, const QString &field) {
  return add<TNumberBinding>(field, editor, true);
}

TMemoBinding &TFieldBindings::Memo(QPlainTextEdit *editor, const QString &field) {
  return add<TMemoBinding>(field, editor);
}

TCheckBinding &TFieldBindings::Check(QCheckBox *editor, const QString &field) {
  return add<TCheckBinding>(field, editor);
}

TDateBinding &TFieldBindings::Date(TDateEdit *editor, const QString &field) {
  return add<TDateBinding>(field, editor);
}

TTimeBinding &TFieldBindings::Time(TTimeEdit *editor, const QString &field) {
  return add<TTimeBinding>(field, editor);
}

TLookupBinding &TFieldBindings::Lookup(TLookupComboBox *editor, const QString &field, TDataSet *list,
                                       const QString &keyField, const QStringList &listFields) {
  return add<TLookupBinding>(field, editor, list, keyField, listFields);
}

TFieldBinding *TFieldBindings::Find(const QString &field) const {
  for (const auto &binding : m_bindings)
    if (binding->FieldName().compare(field, Qt::CaseInsensitive) == 0)
      return binding.get();
  return nullptr;
}

void TFieldBindings::SetAutoEdit(bool autoEdit) {
  m_autoEdit = autoEdit;
  for (const auto &binding : m_bindings)
    binding->SetAutoEdit(autoEdit);
}

void TFieldBindings::SetReadOnly(bool readOnly) {
  m_readOnly = readOnly;
  for (const auto &binding : m_bindings)
    binding->SetReadOnly(readOnly);
}

void TFieldBindings::SetColored(bool colored) {
  m_colored = colored;
  colorEditors();
}

void TFieldBindings::ColorForFormState(bool editing) {
  m_formEditing = editing;
  m_colored = true;
  colorEditors();
}

void TFieldBindings::colorEditors() {
  if (!m_colored || !m_dataSet)
    return;
  // A state given by ColorForFormState outranks the dataset's from then on: after
  // ColorForFormState(true) the editors keep the edit colour even while the dataset is in
  // dsBrowse.
  const bool editing = m_formEditing.value_or(m_dataSet->State() == TDataSetState::dsEdit ||
                                              m_dataSet->State() == TDataSetState::dsInsert);
  for (const auto &binding : m_bindings)
    if (QWidget *editor = binding->Editor()) {
      QPalette palette = editor->palette();
      // The colour comes from the application's palette for this kind of widget, because the
      // editor's own Base was overwritten by the previous colouring and could not give the edit
      // colour back.
      palette.setColor(QPalette::Base, QApplication::palette(editor).color(editing ? QPalette::Base : QPalette::Button));
      editor->setPalette(palette);
    }
}

bool TFieldBindings::Commit() {
  // Not all or nothing: bindings before the failing one have already written to their fields, and
  // those after it keep their changes pending.
  for (const auto &binding : m_bindings)
    if (!binding->Commit())
      return false;
  return true;
}

bool TFieldBindings::CheckValid() {
  // Looks at the text alone and writes nothing, so pending changes are still pending when this
  // returns true.
  for (const auto &binding : m_bindings)
    if (!binding->IsValid()) {
      MessageDlg(binding->InvalidMessage(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, binding->Editor());
      if (QWidget *editor = binding->Editor())
        editor->setFocus();
      return false;
    }
  return true;
}
