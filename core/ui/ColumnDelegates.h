#pragma once

#include <QStringList>

class QAbstractItemDelegate;
class QTableView;

// Puts the delegate on the grid's columns of the named fields, and again
// each time the grid's model lays its columns out anew (its list is read
// again, columns are added), which drops a view's column delegates. The
// delegate's owner keeps the placing alive.
void PlaceColumnDelegate(QTableView *grid, QAbstractItemDelegate *delegate, const QStringList &fields);
