#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// Orders two field values: nulls first, numbers by value, text without case.
int CompareValues(const QVariant &a, const QVariant &b);

// A compiled dataset filter: comparisons of a field with a literal joined by
// and, or, not and parentheses; "= null" and "<> null" test for null.
class FilterExpression {
public:
  using Resolver = std::function<int(const QString &fieldName)>;
  using Getter = std::function<QVariant(int field)>;

  // Throws EDatabaseError naming the fault; the resolver throws for an
  // unknown field.
  static std::unique_ptr<FilterExpression> Compile(const QString &text, const Resolver &resolve);
  virtual ~FilterExpression() = default;
  virtual bool Matches(const Getter &value) const = 0;
};
