/*
 * Sums a money column over a dataset's rows and keeps labels showing such sums, adding them up
 * afresh whenever the dataset signals a reset, a state change or a row change.
 */
#include "LeaseTotals.h"

#include "DMMain.h"
#include "DataSet.h"

#include <QLabel>

TMoney LeaseColumnSum(const TDataSet &list, const QString &field,
                      const std::function<bool(const TDataSet &, int)> &counts) {
  TMoney total;
  if (!list.Active())
    return total;
  const int f = list.FieldByName(field).Index();
  for (int row = 0; row < list.RecordCount(); ++row) {
    if (counts && !counts(list, row))
      continue;
    const QVariant value = list.ValueAt(row, f);
    // Values not already held as money are parsed from their text; null or unparseable ones add
    // nothing.
    if (value.userType() == qMetaTypeId<TMoney>())
      total += value.value<TMoney>();
    else if (!value.isNull())
      total += TMoney::Parse(value.toString()).value_or(TMoney());
  }
  return total;
}

void FollowLeaseTotals(QObject *context, TDataSet *list, std::vector<TLeaseTotal> totals,
                       std::function<bool(const TDataSet &, int)> counts) {
  // Copies the totals and the filter, as they are used after this call returns; the labels must
  // last as long as the connections, which end with context or the list.
  const auto show = [list, totals, counts] {
    for (const TLeaseTotal &total : totals)
      total.Label->setText(MainDM ? MainDM->FormatCurrency(LeaseColumnSum(*list, total.Field, counts))
                                  : LeaseColumnSum(*list, total.Field, counts).ToString());
  };
  for (auto signal : {&TDataSet::dataSetReset, &TDataSet::stateChanged})
    QObject::connect(list, signal, context, show);
  for (auto signal : {&TDataSet::rowInserted, &TDataSet::rowRemoved, &TDataSet::rowChanged})
    QObject::connect(list, signal, context, show);
  show();
}
