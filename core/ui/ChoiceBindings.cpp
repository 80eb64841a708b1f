/*
 * Ties a check box and a lookup combo to a dataset field through TFieldBinding. Each class
 * supplies the same few steps: show the field, give the editor's value, apply read-only and name
 * the editor's text. A user's choice calls Changed(true).
 */
#include "ChoiceBindings.h"

#include "DataSet.h"
#include "LookupComboBox.h"

#include <QCheckBox>
#include <QKeyEvent>

// --- check box ------------------------------------------------------------------

TCheckBinding::TCheckBinding(TDataSet *dataSet, const QString &fieldName, QCheckBox *editor)
    : TFieldBinding(dataSet, fieldName, editor) {
  // clicked comes from the user's action and not from setChecked, so Display does not write back
  // what it shows.
  connect(editor, &QCheckBox::clicked, this, [this] { Changed(true); });
  editor->installEventFilter(this);
  // Called here because virtual calls from the base constructor would not reach this class's
  // overrides.
  Refresh();
}

QCheckBox *TCheckBinding::editor() const { return static_cast<QCheckBox *>(Editor()); }

void TCheckBinding::Display(const TField *field) { editor()->setChecked(field && field->AsBoolean()); }

std::optional<QVariant> TCheckBinding::Value(const TField &) const { return QVariant(editor()->isChecked()); }

// A check box has no read-only state: clicks and the space bar are held
// back instead, so it keeps its look.
void TCheckBinding::ApplyReadOnly(bool readOnly) {
  // eventFilter reads this flag; setChecked is unaffected, so Display still works while the box is
  // blocked.
  m_blocked = readOnly;
  editor()->setProperty("readOnly", readOnly);
}

QString TCheckBinding::EditorText() const { return editor()->text(); }

bool TCheckBinding::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Editor() && m_blocked) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const int key = static_cast<QKeyEvent *>(event)->key();
      // Only the keys that toggle the box are swallowed; Tab and the rest go on to the base
      // filter.
      if (key == Qt::Key_Space || key == Qt::Key_Select)
        return true;
      break;
    }
    default:
      break;
    }
  }
  return TFieldBinding::eventFilter(watched, event);
}

// --- lookup combo -----------------------------------------------------------------

TLookupBinding::TLookupBinding(TDataSet *dataSet, const QString &fieldName, TLookupComboBox *editor,
                               TDataSet *list, const QString &keyField, const QStringList &listFields)
    : TFieldBinding(dataSet, fieldName, editor) {
  // The list is set before the first Refresh, which shows the field's key through it.
  editor->SetListSource(list, keyField, listFields);
  connect(editor, &TLookupComboBox::keyValueChosen, this, [this] { Changed(true); });
  Refresh();
}

TLookupComboBox *TLookupBinding::editor() const { return static_cast<TLookupComboBox *>(Editor()); }

TLookupBinding &TLookupBinding::SetRefreshMode(int mode) {
  if (editor())
    editor()->SetRefreshMode(mode);
  return *this;
}

// Without a field the combo gets an invalid key.
void TLookupBinding::Display(const TField *field) { editor()->SetKeyValue(field ? field->Value() : QVariant()); }

std::optional<QVariant> TLookupBinding::Value(const TField &) const { return editor()->KeyValue(); }

void TLookupBinding::ApplyReadOnly(bool readOnly) { editor()->SetReadOnly(readOnly); }

QString TLookupBinding::EditorText() const { return editor()->currentText(); }
