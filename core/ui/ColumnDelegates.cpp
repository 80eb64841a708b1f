/*
 * Sets a delegate on columns found by field name, now and after each reset or column insertion of
 * the grid's present model.
 */
#include "ColumnDelegates.h"

#include "DataSetModel.h"

#include <QAbstractItemDelegate>
#include <QPointer>
#include <QTableView>

void PlaceColumnDelegate(QTableView *grid, QAbstractItemDelegate *delegate, const QStringList &fields) {
  // The grid may be destroyed before the delegate.
  const QPointer<QTableView> view(grid);
  const auto place = [view, delegate, fields] {
    const auto *model = view ? qobject_cast<const TDataSetModel *>(view->model()) : nullptr;
    if (!model)
      return;
    for (const QString &field : fields)
      if (const int column = model->ColumnOf(field); column >= 0)
        view->setItemDelegateForColumn(column, delegate);
  };
  place();
  QAbstractItemModel *model = grid->model();
  // With the delegate as context, its destruction ends the connection.
  QObject::connect(model, &QAbstractItemModel::modelReset, delegate, place);
  QObject::connect(model, &QAbstractItemModel::columnsInserted, delegate, place);
}
