#pragma once

#include <QComboBox>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

class TDataSet;
class TDataSetModel;
class TADOConnection;
class TADOStoredProc;
class QTableView;
class QTimer;

// A list too long to read whole (companies, contacts), searched on the
// server: the procedure returns the row of the held key (KeyParam) and,
// when TextParam is not null, at most Limit rows beginning with it.
struct TListSearch {
  TADOConnection *Connection = nullptr;
  QString Procedure;
  QString KeyParam;
  QString TextParam = QStringLiteral("Text");
  QString LimitParam = QStringLiteral("MaxRows");
  int Limit = 50;
  // Further arguments that stay (a company type, a company).
  std::vector<std::pair<QString, QVariant>> Arguments{};
};

// A combo box whose list is a dataset. It holds a key and shows the list
// fields of the row with that key, the first on its face, all of them as
// columns of the list; typing chooses by the first. While the list is
// dropped down it shows only rows whose InActive is 0 or null (when it has
// that field) and that its drop-down filter and offers pass; closed (once
// the event that closed it is handled), every row is there again, so a key
// pointing at an inactive row still shows its text, and the keys cannot
// step onto one. The narrowing is the view's alone: the dataset keeps its
// own filter and every row, so code that reads or searches the list while
// it is down (another field's rate, a total) finds what is there.
class TLookupComboBox : public QComboBox {
  Q_OBJECT
public:
  enum TRefreshMode { rmNone = 0, rmOnDropDown = 1, rmOnF5 = 2 };

  explicit TLookupComboBox(QWidget *parent = nullptr);
  ~TLookupComboBox() override;

  void SetListSource(TDataSet *list, const QString &keyField, const QStringList &listFields);
  TDataSet *ListSource() const { return m_list; }
  // The list that drops down; made when first needed, as most combos of a
  // window are never opened.
  QTableView *ListView() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // Null shows an empty combo.
  QVariant KeyValue() const { return m_key; }
  void SetKeyValue(const QVariant &key);

  // 0 none, 1 requery the list at every drop-down, 2 requery on F5.
  void SetRefreshMode(int mode) { m_refreshMode = mode; }
  int RefreshMode() const { return m_refreshMode; }
  // Runs the list's query again; the key stays.
  void RequeryList();

  // Searches on the server instead of holding a whole list: the combo's
  // own list (ListSource) holds the row of its key, and while dropped down
  // the rows beginning with what the user types (shown as a tip). Call
  // before SetListSource with that list.
  TADOStoredProc *SetServerSearch(const TListSearch &search);
  bool SearchesOnServer() const { return m_search != nullptr; }
  // The rows beginning with text, the held key's row first; the list
  // drops down when it is not yet.
  void Search(const QString &text);
  QString SearchText() const { return m_typed; }
  // Changes an argument of the search (the company whose contacts it
  // lists); the held key's row is read again.
  void SetSearchArgument(const QString &name, const QVariant &value);

  // The face shows these fields of the key's row joined with " - " (a
  // code and its description); empty: the first list field.
  void SetFaceFields(const QStringList &fields) {
    m_faceFields = fields;
    update();
  }
  QString FaceText() const;
  // Rows the drop-down offers besides being active ("Expense = 1").
  void SetDropDownFilter(const QString &filter) { m_dropDownFilter = filter; }
  // Whether the drop-down's narrowing is on (while it is down).
  bool IsNarrowed() const { return m_filterOn; }
  // Keys the drop-down offers besides the filters, asked row by row while
  // it is down (a year another row of a grid holds already is not).
  void SetDropDownOffers(std::function<bool(const QVariant &key)> offers) { m_offers = std::move(offers); }

  // Before the list drops down (the form reads it again for what the
  // record may take), and once it has closed and the choice is made (the
  // form reads it whole again, so every stored key shows its text).
  std::function<void()> BeforeDropDown;
  std::function<void()> AfterCloseUp;

  // A combo that may hold no key (a filter's "any"): Delete empties it,
  // as a choice of the user.
  void SetClearable(bool clearable) { m_clearable = clearable; }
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
  void paintEvent(QPaintEvent *event) override;

private:
  int keyField() const;
  QVariant keyAt(int row) const;
  int rowOfKey(const QVariant &key) const;
  bool rowActive(int row) const;
  void showKey();
  void indexChanged(int row);
  void chosen();
  // Narrows the view to what the drop-down offers, or shows every row.
  void narrow(bool on);
  // The combo's row of a dataset row, and the dataset row of a combo row.
  int viewRow(int dataSetRow) const;
  int dataSetRow(int viewRow) const;
  // The search's rows for text (null: the key's row alone).
  void runSearch(const QVariant &text);
  bool searchKeyPress(QKeyEvent *event);
  bool eventFilter(QObject *watched, QEvent *event) override;

  QPointer<TDataSet> m_list;
  mutable QTableView *m_view = nullptr;
  QString m_keyField;
  QVariant m_key;
  int m_refreshMode = rmNone;
  bool m_readOnly = false;
  bool m_clearable = false;
  bool m_dropped = false;
  bool m_choicePending = false;
  int m_syncing = 0;
  QPointer<TDataSetModel> m_model;
  bool m_filterOn = false;
  QStringList m_faceFields;
  QString m_dropDownFilter;
  std::function<bool(const QVariant &)> m_offers;
  TADOStoredProc *m_search = nullptr;
  TListSearch m_searchDecl;
  QTimer *m_searchTimer = nullptr;
  QString m_typed;
  // The key whose row was last read: one that is gone is not asked again.
  QVariant m_keyRead;
};
