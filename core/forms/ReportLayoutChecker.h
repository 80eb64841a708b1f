#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Checks a report layout before it is stored (set by the reporting
// subsystem from its Register function, like the hooks of
// SubsystemHooks.h): answers an empty text for a layout the report engine
// can read, otherwise what is wrong with it, naming the band and element.
namespace SubsystemHooks {
using TReportLayoutChecker = std::function<QString(const QByteArray &layout)>;
void SetReportLayoutChecker(TReportLayoutChecker checker);
const TReportLayoutChecker &ReportLayoutChecker();
} // namespace SubsystemHooks
