#pragma once

#include "Money.h"

#include <QLocale>
#include <QString>
#include <QValidator>
#include <optional>

// Numbers as the user types and reads them in the locale. The plain form
// is the database's ("-1234.5"); amounts never pass through floating point.
namespace NumberText {
// "-1.234,5" in German gives "-1234.5"; empty when the text is no whole
// number or has more than maxDecimals decimals (-1: any).
std::optional<QString> ToPlain(QStringView text, const QLocale &locale, int maxDecimals);
// "-1234.5" as the locale writes it, grouped or not.
QString FromPlain(QStringView plain, const QLocale &locale, bool grouped);
// With two decimals, rounded half away from zero, grouped as the locale does.
QString MoneyDisplay(TMoney amount, const QLocale &locale);
// Every decimal that is not zero, at least two, ungrouped: 12.3456, 12.30.
QString MoneyEdit(TMoney amount, const QLocale &locale);
} // namespace NumberText

// Accepts what may become a number in the locale while it is typed: a
// sign, digits, group separators and at most maxDecimals decimals (0: a
// whole number, -1: any). Empty text is acceptable: no value.
class TNumberValidator : public QValidator {
  Q_OBJECT
public:
  TNumberValidator(int maxDecimals, QObject *parent = nullptr);
  int MaxDecimals() const { return m_maxDecimals; }
  State validate(QString &input, int &pos) const override;

private:
  int m_maxDecimals;
};
