#pragma once

#include <QString>

// What the tool tells its user: progress on standard output, refusals and
// warnings on standard error, always UTF-8 whatever the locale.
void Say(const QString &line);
void Warn(const QString &line);
