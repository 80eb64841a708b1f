/*
 * Answers false to a login call without asking for a name.
 */
#include "TemplateDMMain.h"

bool TTemplateMainDM::Login() { return false; }
