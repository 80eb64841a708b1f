/*
 * Multiplies two amounts held in ten-thousandths and divides the extra scale back out, in 128 bits
 * so that the product cannot overflow on the way.
 */
#include "TenantIncome.h"

TMoney AnnualIncome(TMoney amount, std::optional<TMoney> periodsAYear) {
  if (!periodsAYear)
    return TMoney();
  const __int128 scale = 10000;
  const __int128 product = __int128(amount.Units()) * periodsAYear->Units();
  __int128 quotient = product / scale;
  const __int128 remainder = product % scale;
  const __int128 twice = remainder < 0 ? -2 * remainder : 2 * remainder;
  // The sign comes from the product because a small negative one, such as -6000, already has
  // quotient 0.
  const int direction = product < 0 ? -1 : 1;
  // Product 25000 is exactly 2.5 and stays at the even 2; 35000 is 3.5 and becomes 4.
  if (twice > scale || (twice == scale && quotient % 2 != 0))
    quotient += direction;
  return TMoney::FromUnits(int64_t(quotient));
}
