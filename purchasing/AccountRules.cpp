/*
 * Turns segment choices into an account's code and description, and works out how much of a yearly
 * budget has fallen due.
 */
#include "AccountRules.h"

namespace AccountRules {

void BuildCodeAndDescription(const QStringList &shownValues, QString &code, QString &description) {
  code.clear();
  description.clear();
  for (const QString &shown : shownValues) {
    // Trimming strips the trailing space of "41 - ", which then has no " - " and is skipped.
    const QString text = shown.left(100).trimmed();
    const qsizetype dash = text.indexOf(QStringLiteral(" - "));
    if (text.isEmpty() || dash < 0)
      continue;
    if (!code.isEmpty())
      code += QLatin1Char('-');
    if (!description.isEmpty())
      description += QLatin1Char('-');
    code += text.left(dash);
    description += text.mid(dash + 3);
  }
}

int MonthsElapsed(QDate yearStart, QDate today) {
  if (!yearStart.isValid() || today < yearStart)
    return 0;
  // From 1 July 2024 to 10 February 2025: 12 + 2 - 7 + 1 = 8.
  const int months = (today.year() - yearStart.year()) * 12 + today.month() - yearStart.month() + 1;
  return std::min(months, 12);
}

TMoney YtdBudget(TMoney budget, QDate yearStart, QDate today) {
  return budget * MonthsElapsed(yearStart, today) / 12;
}

} // namespace AccountRules
