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
