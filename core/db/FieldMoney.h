#pragma once

#include "Money.h"

#include <optional>

class TField;

// A money field's value as the line dialogs compute with it: empty when the
// field is null, else its amount (a text read from the server parsed).
std::optional<TMoney> MoneyOf(const TField &field);
// Sets a money field to value (empty: null), leaving a field that already
// holds it untouched, so no change is signalled for nothing.
void SetMoney(TField &field, const std::optional<TMoney> &value);
