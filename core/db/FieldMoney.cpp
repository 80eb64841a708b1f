/*
 * Reads a field as an optional amount and writes one back, comparing through the read first, so
 * text and TMoney of the same amount count as equal.
 */
#include "FieldMoney.h"

#include "Field.h"

std::optional<TMoney> MoneyOf(const TField &field) {
  if (field.IsNull())
    return std::nullopt;
  const QVariant value = field.Value();
  if (value.userType() == qMetaTypeId<TMoney>())
    return value.value<TMoney>();
  return TMoney::Parse(value.toString());
}

void SetMoney(TField &field, const std::optional<TMoney> &value) {
  if (MoneyOf(field) == value)
    return;
  if (value)
    field.SetValue(QVariant::fromValue(*value));
  else
    field.Clear();
}
