#pragma once

#include "Money.h"

#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QObject;
class TDataSet;

// A footer total of the lease form's grids: the sum of a money field over
// the rows of a list, shown as currency in its label.
struct TLeaseTotal {
  QString Field;
  QLabel *Label = nullptr;
};

// The sum of a money field over the rows (by position) that counts lets
// through; every row without it. A closed list sums to 0.
TMoney LeaseColumnSum(const TDataSet &list, const QString &field,
                      const std::function<bool(const TDataSet &, int)> &counts = {});

// Shows the totals now and again whenever the list opens, closes, changes
// a row or gains or loses one. The labels are written after any footer
// declared earlier on the same list, so the currency text is what stays.
void FollowLeaseTotals(QObject *context, TDataSet *list, std::vector<TLeaseTotal> totals,
                       std::function<bool(const TDataSet &, int)> counts = {});
