#pragma once

#include <QStyledItemDelegate>
#include <QPointer>
#include <functional>

class TDataSet;

// A grid column holding a key of a list: the cell shows the list row's
// text and edits with a drop-down of the list's active rows (InActive 0 or
// null, when the list has that field) plus an empty choice.
class TLookupDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  // text: the shown text of a row of the list (by position, read with
  // ValueAt, the list's cursor left alone).
  using TRowText = std::function<QString(const TDataSet &list, int row)>;
  TLookupDelegate(TDataSet *list, QString keyField, TRowText text,
                  QObject *parent = nullptr);

  // The shown text of a key; empty when it is not in the list.
  QString TextOf(const QVariant &key) const;
  // Runs before the drop-down is filled (a requery, a filter), and after
  // it is (the filter off again, so stored keys of inactive rows still show).
  std::function<void()> BeforeDropDown;
  std::function<void()> AfterDropDown;
  // Whether a key may be chosen in the cell (a year another row of the
  // grid already has may not); unset: every active row.
  std::function<bool(const QVariant &key, const QModelIndex &cell)> Offers;

  QString displayText(const QVariant &value, const QLocale &locale) const override;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
  QPointer<TDataSet> m_list;
  QString m_keyField;
  TRowText m_text;
};
