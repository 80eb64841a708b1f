/*
 * Translates between the key a grid cell stores and the text of the matching list row. Display
 * goes through TextOf, which scans the list; editing builds a combo whose items carry the keys as
 * data, selects the stored key and writes the chosen one back. The list is held by a QPointer, so
 * once it is destroyed texts come back empty and the drop-down offers just the blank entry.
 */
#include "LookupDelegate.h"

#include "DataSet.h"
#include "Field.h"

#include <QComboBox>

TLookupDelegate::TLookupDelegate(TDataSet *list, QString keyField, TRowText text,
                                 QObject *parent)
    : QStyledItemDelegate(parent), m_list(list), m_keyField(std::move(keyField)), m_text(std::move(text)) {}

QString TLookupDelegate::TextOf(const QVariant &key) const {
  if (!m_list || !m_list->Active() || key.isNull())
    return {};
  const TField &keyField = m_list->FieldByName(m_keyField);
  // Inactive rows are searched too, unlike in createEditor, so a key that can no longer be chosen
  // still has its text.
  for (int row = 0; row < m_list->RecordCount(); ++row)
    if (m_list->ValueAt(row, keyField.Index()) == key)
      return m_text(*m_list, row);
  return {};
}

QString TLookupDelegate::displayText(const QVariant &value, const QLocale &) const { return TextOf(value); }

QWidget *TLookupDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &cell) const {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(m_keyField + QStringLiteral("Cmb"));
  if (BeforeDropDown)
    BeforeDropDown();
  // Must stay the first item: setEditorData selects position 0 for a null key.
  combo->addItem(QString(), QVariant());
  if (!m_list || !m_list->Active()) {
    // Both ways out run AfterDropDown, so whatever BeforeDropDown set up is undone even without an
    // active list.
    if (AfterDropDown)
      AfterDropDown();
    return combo;
  }
  const TField &keyField = m_list->FieldByName(m_keyField);
  const TField *inactive = m_list->FindField(u"InActive");
  for (int row = 0; row < m_list->RecordCount(); ++row) {
    if (inactive && m_list->ValueAt(row, inactive->Index()).toBool())
      continue;
    const QVariant key = m_list->ValueAt(row, keyField.Index());
    if (Offers && !Offers(key, cell))
      continue;
    combo->addItem(m_text(*m_list, row), key);
  }
  if (AfterDropDown)
    AfterDropDown();
  return combo;
}

void TLookupDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  auto *combo = static_cast<QComboBox *>(editor);
  const QVariant key = index.data(Qt::EditRole);
  int at = key.isNull() ? 0 : combo->findData(key);
  if (at < 0) {
    // A stored key that has since become inactive still shows.
    combo->addItem(TextOf(key), key);
    at = combo->count() - 1;
  }
  combo->setCurrentIndex(at);
}

void TLookupDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
  // The blank entry's data is an invalid QVariant, so choosing it clears the stored key.
  model->setData(index, static_cast<QComboBox *>(editor)->currentData(), Qt::EditRole);
}
