#pragma once

#include "Field.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PgResult;
class FilterExpression;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

using TBookmark = int; // a record's place in the store; -1 none

// Rows with typed fields, a cursor, the states browse/insert/edit, a filter
// and events. What Post, Delete and Open do with a database is up to the
// descendants; this class alone is a dataset in memory.
class TDataSet : public QObject {
  Q_OBJECT
public:
  using Event = std::function<void(TDataSet &)>;

  explicit TDataSet(QObject *parent = nullptr);
  ~TDataSet() override;

  // --- opening
  void Open();
  void Close();
  bool Active() const { return m_state != TDataSetState::dsInactive; }
  void SetActive(bool active) { active ? Open() : Close(); }
  // Reads a closed dataset that is waiting to be read (a list kept closed
  // until its page shows) the moment code works on it: navigation, edits,
  // counts. Open and Close clear it; it runs once.
  std::function<void()> ReadWhenUsed;
  // Runs the command again; the cursor goes to the first row.
  virtual void Requery();
  // Runs the command again and keeps the cursor on the same key where it can.
  void Refresh();

  // --- reading in pages
  // A list too long to read at once holds the rows read so far; these
  // read the next page of it and tell whether rows are left. Locate and
  // Last read on until they have what they look for, so that they see
  // every row. A dataset that reads everything at once has no more.
  virtual bool CanFetchMore() const { return false; }
  virtual void FetchMore() {}
  void FetchAll();
  TDataSetState State() const { return m_state; }

  // --- fields
  int FieldCount() const { return int(m_fields.size()); }
  TField &Fields(int index) const { return *m_fields.at(size_t(index)); }
  TField *FindField(QStringView name) const;
  // Grows whenever the fields are made anew (the dataset reopened with
  // other columns): what keeps a field or its index knows it is stale.
  quint64 FieldsVersion() const { return m_fieldsVersion; }
  // Grows with every change of the rows' values, rows added or taken away
  // and the record being edited, so that what is worked out from the rows
  // (captions of keys) can be kept until they change.
  quint64 RowsVersion() const { return m_rowsVersion; }
  // Throws when there is no such field.
  TField &FieldByName(QStringView name) const;
  QStringList FieldNames() const;
  // Memory tables declare their fields before Open.
  std::vector<TFieldDef> FieldDefs;

  // --- navigation over the visible rows
  int RecordCount() const {
    readIfWaiting();
    return int(m_index.size());
  }
  int RecNo() const { return m_cursor + 1; } // 1-based, 0 when empty
  void SetRecNo(int recNo);
  bool IsEmpty() const {
    readIfWaiting();
    return m_index.empty();
  }
  bool Bof() const { return m_bof; }
  bool Eof() const { return m_eof; }
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  bool Locate(const QString &keyFields, const QVariantList &values, TLocateOptions options = 0);
  bool Locate(const QString &keyField, const QVariant &value, TLocateOptions options = 0) {
    return Locate(keyField, QVariantList{value}, options);
  }
  QVariant Lookup(const QString &keyFields, const QVariantList &values, const QString &resultField);
  TBookmark GetBookmark() const;
  bool BookmarkValid(TBookmark bookmark) const;
  void GotoBookmark(TBookmark bookmark);

  // --- editing
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Post when editing; nothing otherwise.
  void CheckBrowseMode();
  bool Modified() const;

  // --- filter and order
  // "InActive = 0 or InActive = null": comparisons (= <> < > <= >= like) of
  // a field with a number, 'text', True/False or null, joined by and, or, not
  // and parentheses. Throws on a malformed filter.
  void SetFilter(const QString &filter);
  QString Filter() const { return m_filterText; }
  void SetFiltered(bool filtered);
  bool Filtered() const { return m_filtered; }
  std::function<bool(TDataSet &)> OnFilterRecord;
  // "Name;Code DESC": a stable order of the visible rows; empty: as read.
  // A dataset read in pages is ordered by the server, over all its rows.
  virtual void SetSort(const QString &sort);
  QString Sort() const { return m_sortText; }
  // Whether the order is the server's: the dataset is read again in it,
  // and the rows held before are gone.
  virtual bool SortsOnServer() const { return false; }

  // --- grids and editors
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return m_disableCount > 0; }
  // Called from an updateRecord handler by an editor that could not write
  // what the user typed, after telling the user why: the Post or
  // CheckBrowseMode that asked stops with EAbort.
  void RefuseUpdate() { m_updateRefused = true; }
  // The value of a field in a visible row without moving the cursor.
  QVariant ValueAt(int row, int field) const;
  bool IsNullAt(int row, int field) const;
  QString DisplayTextAt(int row, int field) const;
  // The record whose field holds value, also when the filter hides it: a
  // grid's lookup column finds the caption of every row's key, whatever
  // the list's own filter. -1 when none.
  TBookmark FindBookmark(int field, const QVariant &value) const;
  QString DisplayTextAtBookmark(TBookmark bookmark, int field) const;
  // A field of that record, null when there is none.
  QVariant ValueAtBookmark(TBookmark bookmark, int field) const;

  Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  Event BeforeInsert, AfterInsert, OnNewRecord;
  Event BeforeEdit, AfterEdit;
  Event BeforePost, AfterPost;
  Event BeforeCancel, AfterCancel;
  Event BeforeDelete, AfterDelete;
  Event BeforeScroll, AfterScroll;

Q_SIGNALS:
  // For models and editors; silent while controls are disabled.
  void dataSetReset();
  void rowInserted(int row);
  void rowRemoved(int row);
  void rowChanged(int row);
  // Rows first..last were added after the others (the next page of a
  // list read in pages); the cursor stays where it was.
  void rowsAppended(int first, int last);
  void currentChanged(int row);
  void stateChanged();
  void fieldChanged(int field);
  // Editors write what the user typed but has not committed yet. Sent,
  // disabled controls or not, before Post and CheckBrowseMode look at the
  // record.
  void updateRecord();

protected:
  // --- what a descendant supplies
  // Fills the store (LoadResult or AddFieldDefs) when the dataset opens.
  virtual void DoOpen();
  virtual void DoClose() {}
  struct RowChange {
    int storeRow = -1;
    std::vector<QVariant> values;   // the record's values after the change
    std::vector<bool> modified;     // which fields the user changed
    std::vector<bool> stored;       // fields the writer put in the store itself
  };
  // Write the change to wherever the rows live; may replace values with
  // what the server stored (defaults, triggers).
  virtual void ApplyInsert(RowChange &) {}
  virtual void ApplyUpdate(RowChange &) {}
  virtual void ApplyDelete(int /*storeRow*/) {}

  // --- the store
  void ResetStore(std::vector<TFieldDef> defs);
  void LoadResult(const PgResult &result);
  // Adds the rows of a result with the store's columns after the rows held,
  // as the last visible rows; the cursor stays.
  void AppendResult(const PgResult &result);
  // Sets the order's text alone, for a descendant that orders on the server.
  void SetSortText(const QString &sort) { m_sortText = sort.trimmed(); }
  int StoreRows() const;
  QVariant StoreValue(int storeRow, int field) const;
  bool StoreIsNull(int storeRow, int field) const;
  void StoreSet(int storeRow, int field, const QVariant &value);
  // From the server's text form, exactly as read.
  void StoreSetText(int storeRow, int field, const char *text, int length, bool isNull);
  // The stored value as the server writes it (exact for every type); a null
  // QByteArray for null.
  QByteArray StoreSqlText(int storeRow, int field) const;
  int CurrentStoreRow() const;
  // Appends the visible rows of source, whose fields are this store's, and
  // puts the cursor on the first row. Fields of another type are converted.
  void CopyRows(const TDataSet &source);
  // The visible row holding a store row, -1 when none.
  int RowOfStoreRow(int storeRow) const;
  // The store row of a visible row, -1 when none.
  int StoreRowOfRow(int row) const;

private:
  friend class TField;
  struct Column;
  struct EditBuffer;

  QVariant currentValue(int field) const;
  QVariant storeOrEditValue(int storeRow, int field) const;
  QString displayText(const QVariant &value, int field) const;
  bool currentIsNull(int field) const;
  void setCurrentValue(int field, const QVariant &value);
  void rebuildIndex();
  bool passesFilter(int storeRow);
  void moveTo(int position, bool fireScroll = true);
  void startInsert(int position);
  void setState(TDataSetState state);
  void checkActive() const;
  void readIfWaiting() const {
    if (ReadWhenUsed && m_state == TDataSetState::dsInactive)
      const_cast<TDataSet *>(this)->readWaiting();
  }
  void readWaiting();
  void requestUpdate();
  void finishOpen();
  void resetFields(const std::vector<TFieldDef> &defs);
  // Decodes rows of a result into the store's columns after its rows.
  void readRows(const PgResult &result, const std::vector<TFieldDef> &defs);
  // The visible row from which the key fields hold values, -1 when none.
  int findRow(const std::vector<int> &fields, const QVariantList &values, TLocateOptions options, int from) const;
  std::vector<int> fieldIndexes(const QString &names) const;
  void rowsChanged();
  // The first store row of each key of a field of whole numbers or text,
  // for FindBookmark; built when asked after the rows changed.
  struct KeyIndex;
  const KeyIndex &keyIndex(int field) const;

  TDataSetState m_state = TDataSetState::dsInactive;
  std::vector<std::unique_ptr<TField>> m_fields;
  std::vector<Column> m_columns;
  std::vector<uint8_t> m_removed;   // per store row: deleted or an insert cancelled
  std::vector<int> m_index;         // visible rows -> store rows
  int m_cursor = -1;
  bool m_bof = true;
  bool m_eof = true;
  std::unique_ptr<EditBuffer> m_edit;
  QString m_filterText;
  std::unique_ptr<FilterExpression> m_filter;
  bool m_filtered = false;
  QString m_sortText;
  int m_disableCount = 0;
  bool m_updateRefused = false;
  quint64 m_fieldsVersion = 0;
  quint64 m_rowsVersion = 0;
  mutable std::vector<std::unique_ptr<KeyIndex>> m_keyIndexes;
};

// The dataset when it has no database behind it.
class TMemTable : public TDataSet {
  Q_OBJECT
public:
  using TDataSet::TDataSet;
  void AddField(const QString &name, TFieldType type, int size = 0) {
    FieldDefs.push_back({name, type, size, 0});
  }
  // Opens with the fields and rows of another open dataset (its visible rows).
  void LoadFromDataSet(TDataSet &source);
  // Removes every row, keeping the fields.
  void EmptyTable();
  // Writes a field of a visible row not being edited, without moving the
  // cursor or firing its events (a value derived from the other rows);
  // false for the row being edited, which takes its values through its
  // fields.
  bool SetValueAt(int row, int field, const QVariant &value);

protected:
  void DoOpen() override;
};
