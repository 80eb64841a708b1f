#pragma once

#include "Money.h"

#include <optional>

class TField;

// A money field's value as the line dialogs compute with it: empty when the
// field is null, else its amount (a text read from the server parsed).
std::optional<TMoney> MoneyOf(const TField &field);
