#pragma once

#include <QComboBox>
#include <QPointer>
#include <QVariant>

class TDataSet;
class QTableView;

// A combo box whose list is a dataset. It holds a key and shows the list
// fields of the row with that key, the first on its face, all of them as
// columns of the list; typing chooses by the first. While the list is
// dropped down the dataset is filtered to rows whose InActive is 0 or null
// (when it has that field); closed (once the event that closed it is
// handled), every row is there again, so a key
// pointing at an inactive row still shows its text, and the keys cannot
// step onto one.
class TLookupComboBox : public QComboBox {
  Q_OBJECT
public:
  enum TRefreshMode { rmNone = 0, rmOnDropDown = 1, rmOnF5 = 2 };

  explicit TLookupComboBox(QWidget *parent = nullptr);
  ~TLookupComboBox() override;

  void SetListSource(TDataSet *list, const QString &keyField, const QStringList &listFields);
  TDataSet *ListSource() const { return m_list; }
  QTableView *ListView() const { return m_view; }

  // Null shows an empty combo.
  QVariant KeyValue() const { return m_key; }
  void SetKeyValue(const QVariant &key);

  // 0 none, 1 requery the list at every drop-down, 2 requery on F5.
  void SetRefreshMode(int mode) { m_refreshMode = mode; }
  int RefreshMode() const { return m_refreshMode; }
  // Runs the list's query again; the key stays.
  void RequeryList();

  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
  bool IsReadOnly() const { return m_readOnly; }
  bool IsDroppedDown() const { return m_dropped; }

  void showPopup() override;
  void hidePopup() override;

Q_SIGNALS:
  // The user chose another row (with the mouse, the keys or by typing).
  void keyValueChosen(const QVariant &key);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

private:
  int keyField() const;
  QVariant keyAt(int row) const;
  int rowOfKey(const QVariant &key) const;
  bool rowActive(int row) const;
  void showKey();
  void indexChanged(int row);
  void chosen();
  void filterInactive(bool on);

  QPointer<TDataSet> m_list;
  QTableView *m_view;
  QString m_keyField;
  QVariant m_key;
  int m_refreshMode = rmNone;
  bool m_readOnly = false;
  bool m_dropped = false;
  bool m_choicePending = false;
  int m_syncing = 0;
  QString m_savedFilter;
  bool m_savedFiltered = false;
  bool m_filterOn = false;
};
