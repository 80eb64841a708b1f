/*
 * Turns yearly percentages into rounded money amounts, carrying the remaining base from one rate
 * to the next.
 */
#include "DeprRates.h"

std::vector<TMoney> DepreciationRateAmounts(TMoney purchasePrice, TMoney initialPercent,
                                            const std::vector<TDeprRate> &rates, QStringView roundingType) {
  const TMoney hundred = TMoney::FromInt(100);
  TMoney base = purchasePrice * initialPercent / hundred;
  std::vector<TMoney> amounts;
  amounts.reserve(rates.size());
  for (const TDeprRate &rate : rates) {
    const TMoney of = rate.Cumulative ? base : purchasePrice;
    const TMoney amount = RoundCurrencyAmount(rate.Percent * of / hundred, roundingType);
    amounts.push_back(amount);
    // For a price of 1000 and 100 percent initially, two cumulative rates of 10 give 100, then 90.
    base -= amount;
  }
  return amounts;
}
