#pragma once

// The simple code tables of lookup maintenance, declared once each: the
// list that reads (and writes back) the table, its key and the key's name
// for a new row, the columns after the key, the values a new row starts
// with, the field that must not be empty and the column moved by Move Up
// and Move Down. One generic grid page carries them all.

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

class TDataSet;

// A column of a code table's grid. A column with a List shows the list
// row's Text for the key it holds and is edited by choosing a row.
struct TLookupColumn {
  QString Field{};
  QString Caption{};
  int Width = 90;
  // The name of a drop-down list of the dialog (see TLookupList).
  QString List{};
  QString ListKey{};
  QString ListText{};
};

// A drop-down list read on the main connection ("RecordForms", the
// program's record forms, is the dialog's own).
struct TLookupList {
  QString Name{};
  QString Procedure{};
};

struct TLookupTable {
  // The caption in the navigation list.
  QString Caption{};
  // Names the page ("<Name>TS"), its dataset ("<Name>SP") and grid ("<Name>Grid").
  QString Name{};
  QString ListProcedure{};
  QString Key{};
  QString NextIdName{};
  std::vector<TLookupColumn> Columns{};
  std::vector<std::pair<QString, QVariant>> Defaults{};
  // The field that must hold text when a row is posted, and what is said
  // when it does not.
  QString Required{};
  QString RequiredText{};
  // The order column of Move Up / Move Down (a new row gets the row count);
  // empty: the table is not ordered by hand.
  QString OrderField{};
  // Bands of the grid (caption, number of columns, key included in the
  // first); none: a plain grid.
  std::vector<std::pair<QString, int>> Bands{};
};

// The drop-down lists the tables' columns use.
const std::vector<TLookupList> &LookupLists();
// The simple tables, in no particular order (the navigation sorts them).
const std::vector<TLookupTable> &LookupTables();
// The warning lines a form action is refused with, each followed by CR LF;
// empty when it may be posted.
QString FormActionComplaints(const TDataSet &row);
