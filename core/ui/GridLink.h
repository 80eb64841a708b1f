#pragma once

#include "DataSetModel.h"

#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTableView>

class QAbstractItemDelegate;
class QAction;
class QModelIndex;

// The cell editor of a grid that has the focus, written to its row. Buttons
// that take no focus (tool bars, a dialog's action row) leave a cell open
// when they save: what it holds counts as typed.
void CommitFocusedCellEditor();

// Shows a dataset in a table view and keeps the view's current row and the
// dataset's cursor in step both ways. Clicking a column title sorts the
// dataset by that column, a second click the other way round.
class TGridLink : public QObject {
  Q_OBJECT
public:
  // Sets a new model on the view; the link lives as long as the view.
  TGridLink(QTableView *view, TDataSet *dataSet);

  TDataSetModel *Model() const { return m_model; }
  QTableView *View() const { return m_view; }

  // The per-user layout: columns in order, with their widths as the user
  // left them.
  std::vector<TGridColumn> ColumnLayout() const;
  void SetColumnLayout(std::vector<TGridColumn> columns);

  // Cells typed into in place (a cell selected, any edit trigger), or a
  // list of whole rows that is only read.
  void SetEditable(bool on);

  // What adds a row to the list (its New action, which knows the row's
  // defaults and keys, and when it may run). With one, Down on the last
  // row of an editable grid appends a row and puts the user in its first
  // cell; an appended row left empty is not followed by another.
  void SetAppendAction(QAction *action) { m_appendAction = action; }

Q_SIGNALS:
  // On a row, with the dataset's cursor already there.
  void doubleClicked();
  // Enter or Return in the grid; taken from the dialog's default button
  // when something listens.
  void enterPressed();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void showCursor();
  void viewRowChanged(const QModelIndex &current);
  void keepColumns();
  void restoreColumns();
  void fitCaptions();
  // The width the column's caption needs in the header.
  int captionWidth(int column) const;
  // A caption is not given more than this; a longer one is cut.
  static constexpr int kWidestFittedColumn = 300;
  // Lookup columns choose their key from their list; number columns and
  // masked columns get editors of their own.
  void applyLookupEditors();
  // Down on the last row: a new row, its first cell current. False when
  // there is none to add (no action, not editable, an empty new row).
  bool appendPastLast();

  QPointer<QTableView> m_view;
  QPointer<TDataSet> m_dataSet;
  QPointer<QAction> m_appendAction;
  TDataSetModel *m_model;
  QAbstractItemDelegate *m_lookupEditor = nullptr;
  // Numbers in the locale, texts to their picture masks.
  QAbstractItemDelegate *m_cellEditor = nullptr;
  // What the user did to the columns, kept over resets; by lower-case
  // field name.
  QHash<QString, int> m_widths;
  QStringList m_order;
  // The columns the user sized, which keep their width whatever their
  // captions need.
  QSet<QString> m_userSized;
  // Caption widths measured so far, by caption, in the header's font and
  // style as they were measured (both forgotten when either changes), and
  // by column, with the caption measured: every read of the rows fits the
  // captions again, and measuring text is slow.
  mutable QHash<QString, int> m_captionWidths;
  mutable std::vector<std::pair<QString, int>> m_captionWidthOfColumn;
  mutable QFont m_measuredFont;
  mutable const QStyle *m_measuredStyle = nullptr;
  bool m_sizing = false;
  bool m_syncing = false;
  // The dataset is moving to the row the user chose in the view.
  bool m_followingView = false;
  bool m_settingLayout = false;
  // The row being inserted is the one Down added, and nothing was typed.
  bool m_appendedUntouched = false;
};
