#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <functional>
#include <vector>

class TDataSet;
class TField;

// One column of a grid layout as record forms keep it per user.
struct TGridColumn {
  QString FieldName;
  int Width = 0;    // pixels; 0 leaves the view's default
  QString Caption;  // empty: the field's DisplayLabel
  bool Visible = true;
  // A key shown as the LookupText of the list row whose LookupKey holds it,
  // and edited by choosing such a row; no list: the value itself.
  TDataSet *LookupList = nullptr;
  QString LookupKey{};
  QString LookupText{};
  // The rows offered when the cell is edited, when they are fewer than the
  // list's (the sites of the row's entity); none: the list's. Its key and
  // text fields are named as the list's.
  TDataSet *ChoiceList = nullptr;
  // A picture mask (PictureMask.h) the cell's text is typed to, and whether
  // it is typed in upper case.
  QString PictureMask{};
  bool UpperCase = false;
  // Further fields of the list row joined to the text with " - " (a code
  // and its description), in the cell and on the editor's face.
  QStringList LookupMore{};
  // The editor's drop-down reads the list again each time it opens.
  bool LookupRefresh = false;
  // Rows the drop-down offers besides being active (a filter of the
  // dataset's kind: "Expense = 1"); rows it leaves out still show in cells.
  QString LookupFilter{};
  // Whether the drop-down of the cell in a row (of the dataset) offers a
  // key, for choices that depend on the other rows (a year another row
  // holds already); unset: every row the filters pass. Keys it refuses
  // still show in cells.
  std::function<bool(const QVariant &key, int row)> LookupOffers{};
};

// The text a lookup column shows for a key: the text and further fields of
// the list's row with that key joined with " - "; empty when there is none.
// A row the list's own filter hides counts too.
QString LookupCaption(const TGridColumn &lookup, const TDataSet &list, const QVariant &key);

// A table model over the visible rows of a dataset. It reads rows by
// position (ValueAt), never by moving the cursor, and follows the dataset's
// signals row by row.
class TDataSetModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TDataSetModel(TDataSet *dataSet, QObject *parent = nullptr);

  TDataSet *DataSet() const { return m_dataSet; }

  // The columns in order, by field name; columns that are not Visible or
  // name no field are left out. Empty: every visible field.
  void SetColumns(std::vector<TGridColumn> columns);
  const std::vector<TGridColumn> &Columns() const { return m_layout; }
  TField *FieldOf(int column) const;
  // The column's lookup (list, key and text fields); a null list for none.
  const TGridColumn *LookupOf(int column) const;
  // The column as declared; null for a column of every field.
  const TGridColumn *DeclOf(int column) const;
  int ColumnOf(const QString &fieldName) const;
  // Re-reads which fields are visible (done by itself after every reset).
  void UpdateColumns();

  // Cells write through to the dataset; off by default.
  void SetEditable(bool editable);
  bool Editable() const { return m_editable; }
  // Rows for which this answers false are shown disabled.
  void SetRowEnabled(std::function<bool(int row)> rowEnabled);
  // Only rows for which this answers true are shown (asked again whenever
  // a row changes); the dataset keeps the others. Rows of the model and of
  // the dataset then differ: the two below translate.
  void SetRowFilter(std::function<bool(int row)> rowShown);
  // The dataset row of a model row, and the model row of a dataset row
  // (-1 when it is not shown).
  int DataSetRowOf(int row) const { return datasetRow(row); }
  int RowOf(int dataSetRow) const;

  // The column and order of the dataset's first sort key; -1 when unsorted.
  int SortColumn() const;
  Qt::SortOrder SortOrder() const;
  // True while a change of the dataset is passed on to the views.
  bool Notifying() const { return m_notifying; }

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  // "Field" or "Field DESC" on the dataset; column -1 takes the order away.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  // The next page of a dataset read in pages, when the view scrolls to the
  // last row read.
  bool canFetchMore(const QModelIndex &parent) const override;
  void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
  // The cells stopped or started taking edits.
  void editableChanged(bool editable);

private:
  struct Column {
    int field;
    QString fieldName;
    QString caption; // empty: the field's DisplayLabel, read as shown
    TGridColumn lookup{};
  };
  void reset();
  std::vector<int> shownRows() const;
  void rowInserted(int row);
  void rowRemoved(int row);
  void rowChanged(int row);
  void rowsAppended(int first, int last);
  std::vector<Column> resolveColumns() const;
  // The caption of a lookup column's key, kept per key while the list's
  // rows and fields stay as they were: painting asks for it cell by cell.
  QString lookupText(int column, const TGridColumn &lookup, const QVariant &key) const;
  struct LookupCache {
    const TDataSet *list = nullptr;
    quint64 fieldsVersion = 0;
    quint64 rowsVersion = 0;
    QHash<qint64, QString> captions;
  };
  // The field of a column while it is still the one the column was built
  // on; null once the dataset reopened with other fields unannounced.
  TField *liveField(int column) const;
  int datasetRow(int row) const;

  QPointer<TDataSet> m_dataSet;
  std::vector<TGridColumn> m_layout;
  std::vector<Column> m_columns;
  mutable std::vector<LookupCache> m_lookupCaches; // by column
  std::function<bool(int)> m_rowEnabled;
  std::function<bool(int)> m_rowShown;
  // With a row filter: the dataset rows shown, in order.
  std::vector<int> m_shown;
  int m_rows = 0;
  // While views hear of a row the dataset already inserted or removed, rows
  // at and after m_shiftFrom are read m_shiftBy further on.
  int m_shiftFrom = -1;
  int m_shiftBy = 0;
  bool m_notifying = false;
  bool m_editable = false;
  bool m_columnCheckQueued = false;
};
