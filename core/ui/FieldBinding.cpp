/*
 * Keeps one editor and one dataset field in step in both directions. Dataset signals lead through
 * recordChanged to Refresh, which has the subclass's Display fill the editor. User input enters
 * through Changed, which starts an edit if needed and marks the text pending; Commit then writes
 * it, called at once, on focus loss, on Enter or from updateRecord. The flags m_filling, m_writing
 * and m_startingEdit stop the two directions from feeding each other.
 */
#include "FieldBinding.h"

#include <QRegularExpression>

#include "DataSet.h"
#include "DateEdit.h"
#include "ConstraintText.h"
#include "Exceptions.h"
#include "MessageService.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool editing(const TDataSet &dataSet) {
  return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

} // namespace

TFieldBinding::TFieldBinding(TDataSet *dataSet, const QString &fieldName, QWidget *editor)
    : m_dataSet(dataSet), m_fieldName(fieldName), m_editor(editor) {
  if (!dataSet)
    return;
  connect(dataSet, &TDataSet::dataSetReset, this, &TFieldBinding::recordChanged);
  connect(dataSet, &TDataSet::currentChanged, this, &TFieldBinding::recordChanged);
  // Rows count from 0 here and RecNo from 1, so record 5 answers to row 4.
  connect(dataSet, &TDataSet::rowChanged, this, [this](int row) {
    // Another editor writing its field changes the row too; what is typed
    // here and not yet written stays while the row is still being edited.
    if (m_writing || !m_dataSet || row != m_dataSet->RecNo() - 1)
      return;
    if (!m_pending || !editing(*m_dataSet))
      recordChanged();
  });
  connect(dataSet, &TDataSet::fieldChanged, this, [this](int field) {
    const TField *f = Field();
    if (!m_writing && f && f->Index() == field)
      recordChanged();
  });
  connect(dataSet, &TDataSet::stateChanged, this, &TFieldBinding::updateReadOnly);
  connect(dataSet, &TDataSet::updateRecord, this, &TFieldBinding::updateRecord);
}

TFieldBinding::~TFieldBinding() = default;

TField *TFieldBinding::Field() const {
  if (!m_dataSet)
    return nullptr;
  // A failed lookup is cached too: the null stands until FieldsVersion changes, so a missing field
  // is not searched for on each call.
  if (!m_fieldFound || m_fieldsVersion != m_dataSet->FieldsVersion()) {
    m_field = m_dataSet->FindField(m_fieldName);
    m_fieldsVersion = m_dataSet->FieldsVersion();
    m_fieldFound = true;
  }
  return m_field;
}

void TFieldBinding::SetAutoEdit(bool autoEdit) {
  m_autoEdit = autoEdit;
  updateReadOnly();
}

void TFieldBinding::SetReadOnly(bool readOnly) {
  m_readOnly = readOnly;
  updateReadOnly();
}

bool TFieldBinding::Writable() const {
  const TField *field = Field();
  if (!field || field->ReadOnly || m_readOnly || !m_dataSet->Active())
    return false;
  return editing(*m_dataSet) || (m_autoEdit && m_dataSet->State() == TDataSetState::dsBrowse);
}

void TFieldBinding::updateReadOnly() {
  if (m_editor)
    ApplyReadOnly(!Writable());
}

void TFieldBinding::recordChanged() {
  // The Edit this binding started may append a row; what the user typed
  // stays in the editor.
  if (!m_startingEdit)
    Refresh();
}

void TFieldBinding::Refresh() {
  // Cleared first, so the typed text counts as dropped even when the editor is already gone.
  m_pending = false;
  if (!m_editor)
    return;
  const TField *field = Field();
  if (!field && !m_warned && m_dataSet && m_dataSet->Active()) {
    m_warned = true;
    qWarning("%s has no field %s for %s", qPrintable(m_dataSet->objectName()), qPrintable(m_fieldName),
             qPrintable(m_editor->objectName()));
  }
  // Display sets off the editor's own change signals; Changed ignores them while this count is
  // above zero. Being a count, it also survives a nested Refresh.
  ++m_filling;
  Display(m_dataSet && m_dataSet->Active() ? field : nullptr);
  --m_filling;
  SetEditorInvalid(m_editor, false);
  updateReadOnly();
}

void TFieldBinding::Changed(bool commitNow) {
  if (m_filling || !m_dataSet || !m_editor)
    return;
  if (!editing(*m_dataSet)) {
    if (!Writable()) {
      Refresh();
      return;
    }
    m_startingEdit = true;
    try {
      m_dataSet->Edit();
    } catch (const EAbort &) {
      // Every way out of Edit has to clear this flag, or recordChanged would go on ignoring the
      // dataset and the editor would show a stale record.
      m_startingEdit = false;
      Refresh();
      return;
    } catch (const Exception &e) {
      m_startingEdit = false;
      MessageDlg(UserMessage(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, m_editor);
      Refresh();
      return;
    }
    m_startingEdit = false;
  }
  // Set only once the dataset is in edit, since Commit drops pending text when it finds no edit
  // under way.
  m_pending = true;
  if (IsValid())
    SetEditorInvalid(m_editor, false);
  if (commitNow)
    Commit();
}

bool TFieldBinding::Commit() {
  if (!m_pending || !m_editor)
    return true;
  TField *field = Field();
  // With no field or no edit to write into, the text is dropped and this still counts as success,
  // so callers going through several bindings are not stopped.
  if (!field || !m_dataSet || !editing(*m_dataSet)) {
    Refresh();
    return true;
  }
  const std::optional<QVariant> value = Value(*field);
  if (!value) {
    // Text that reads as a number but is none the field holds (too large)
    // is refused in words here; other invalid text is shown as such and told
    // where the record is written.
    SetEditorInvalid(m_editor, true);
    if (IsValid())
      MessageDlg(InvalidMessage(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, m_editor);
    return false;
  }
  // Holds off the fieldChanged and rowChanged handlers during SetValue; the editor is filled again
  // once, after the write.
  m_writing = true;
  try {
    field->SetValue(*value);
  } catch (const EAbort &) {
    m_writing = false;
    Refresh();
    return false;
  } catch (const Exception &e) {
    m_writing = false;
    MessageDlg(UserMessage(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, m_editor);
    Refresh();
    return false;
  }
  m_writing = false;
  // Shown again as the field keeps it (rounded, trimmed, formatted).
  Refresh();
  return true;
}

QString TFieldBinding::NameInWords() const {
  // The caption the form shows beside the editor, when the form gave one.
  QString name = property("Caption").toString();
  // A caption such as "Purchase &Price:" loses its shortcut mark, then its colon, and reads
  // "Purchase Price".
  name.remove(QLatin1Char('&'));
  name = name.trimmed();
  if (name.endsWith(QLatin1Char(':')))
    name.chop(1);
  if (name.isEmpty()) {
    const TField *field = Field();
    name = ColumnNameInWords(field ? field->DisplayLabel : m_fieldName);
  }
  return name;
}

QString ColumnNameInWords(const QString &name) {
  if (name.contains(QLatin1Char(' ')))
    return name;
  // Matches the empty spot between a small and a capital letter: "CompanyContactID" becomes
  // "Company Contact ID", while "VATRate" stays whole because no small letter stands before the R.
  static const QRegularExpression wordStart(QStringLiteral("(?<=[a-z])(?=[A-Z])"));
  QString words = name;
  return words.replace(wordStart, QStringLiteral(" "));
}

QString TFieldBinding::InvalidMessage() const {
  const QString name = NameInWords();
  QString message = QStringLiteral("'%1' is not a valid value for %2").arg(m_editor ? EditorText() : QString(), name);
  if (const QString expected = m_editor ? ExpectedForm() : QString(); !expected.isEmpty())
    message += QStringLiteral("\n\n") + expected;
  return message;
}

void TFieldBinding::updateRecord() {
  if (!m_pending || !m_dataSet || !m_editor)
    return;
  const TField *field = Field();
  if (!field) {
    m_pending = false;
    return;
  }
  // Value is tried before Commit so that text giving no value takes the path below, which tells
  // the user once and moves the focus there. Commit can then fail only because the field refused
  // the value.
  if (IsValid() && Value(*field).has_value()) {
    if (!Commit())
      m_dataSet->RefuseUpdate(); // told and restored by Commit
    return;
  }
  SetEditorInvalid(m_editor, true);
  MessageDlg(InvalidMessage(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, m_editor);
  if (m_editor)
    m_editor->setFocus();
  // The text stays in the editor and stays pending, so the next attempt to write the record checks
  // it again.
  m_dataSet->RefuseUpdate();
}

void TFieldBinding::WatchFocusAndKeys() {
  if (m_editor)
    m_editor->installEventFilter(this);
}

bool TFieldBinding::eventFilter(QObject *watched, QEvent *event) {
  if (watched != m_editor)
    return false;
  switch (event->type()) {
  case QEvent::FocusOut:
    // A popup, such as the editor's context menu, takes the focus only for a while; committing now
    // would refill the editor under it.
    if (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason)
      break;
    if (m_pending)
      Commit();
    else if (ShowsOtherWhileFocused())
      Refresh();
    break;
  case QEvent::FocusIn:
    if (!m_pending && ShowsOtherWhileFocused())
      Refresh();
    break;
  case QEvent::KeyPress: {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && CommitsOnEnter())
      Commit();
    // Escape is swallowed only when it takes back a change. A second Escape finds nothing pending
    // and goes on to the editor and its form, where it may close a dialog.
    if (key == Qt::Key_Escape && m_pending) {
      Refresh();
      return true;
    }
    break;
  }
  default:
    break;
  }
  return false;
}
