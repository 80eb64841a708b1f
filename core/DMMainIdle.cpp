/*
 * Gives the idle timer's handler an empty body, so a tick does nothing.
 */
#include "DMMain.h"

void TMainDM::IdleTimerTimer() {}
