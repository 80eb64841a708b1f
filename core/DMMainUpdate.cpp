/*
 * Sets Continue to true and returns false without looking at a version.
 */
#include "DMMain.h"

bool TMainDM::CheckVersionAndUpdate(bool &Continue) {
  Continue = true;
  return false;
}
