#pragma once

#include <QDate>
#include <QString>

// A tenant's age as the tenant form shows it beside the date of birth:
// "84 Yr - 2 Mth"; empty without a date of birth.
QString TenantAgeText(QDate dateOfBirth, QDate today);
