#pragma once

// Runs before any dataset starts an edit or an insert. The forms' edit
// sessions set it, to give a dataset edited on a session's connection to the
// session of its window, and to refuse one that no session owns (the test
// kit and debug builds turn the refusal on).

#include <functional>

class TDataSet;

extern std::function<void(TDataSet &)> DataSetEditGuard;
