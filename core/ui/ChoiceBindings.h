#pragma once

#include "FieldBinding.h"

class QCheckBox;
class TLookupComboBox;

// A boolean field in a check box; null shows unchecked. A click writes at
// once.
class TCheckBinding : public TFieldBinding {
  Q_OBJECT
public:
  TCheckBinding(TDataSet *dataSet, const QString &fieldName, QCheckBox *editor);

protected:
  void Display(const TField *field) override;
  std::optional<QVariant> Value(const TField &field) const override;
  void ApplyReadOnly(bool readOnly) override;
  QString EditorText() const override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QCheckBox *editor() const;
  bool m_blocked = false;
};

// A key field chosen from a lookup dataset: the combo shows the list
// fields of the row with the field's key; a choice writes at once.
class TLookupBinding : public TFieldBinding {
  Q_OBJECT
public:
  TLookupBinding(TDataSet *dataSet, const QString &fieldName, TLookupComboBox *editor, TDataSet *list,
                 const QString &keyField, const QStringList &listFields);
  // 0 none, 1 requery the list at every drop-down, 2 on F5 in the combo.
  TLookupBinding &SetRefreshMode(int mode);

protected:
  void Display(const TField *field) override;
  std::optional<QVariant> Value(const TField &field) const override;
  void ApplyReadOnly(bool readOnly) override;
  QString EditorText() const override;

private:
  TLookupComboBox *editor() const;
};
