#pragma once

#include "Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The rules of the chart of accounts that do not need a window.
namespace AccountRules {

// Code and description of an account built from its segment values, each
// given as its combo shows it ("41 - Sales"), in segment order; values not
// chosen are empty and left out. "41 - Sales", "200 - North" give
// "41-200" and "Sales-North".
void BuildCodeAndDescription(const QStringList &shownValues, QString &code, QString &description);

// Months of a financial year that has started by today: 1 in its first
// month, 12 in its last and after it, 0 before it starts.
int MonthsElapsed(QDate yearStart, QDate today);

// The part of a yearly budget that falls due by today.
TMoney YtdBudget(TMoney budget, QDate yearStart, QDate today);

} // namespace AccountRules
