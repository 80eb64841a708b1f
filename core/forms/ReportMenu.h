#pragma once

#include <QString>
#include <functional>

class QAction;
class QMenu;

// Adds an item to menu for every report the user may run from the form (or
// dialog) named formName, each tagged with its report's key ("Tag") as the
// report runner reads it; run is called with the item chosen. Without the
// reporting subsystem the menu gets none.
void AddReportMenuItems(QMenu &menu, const QString &formName, const std::function<void(QAction *item)> &run);
