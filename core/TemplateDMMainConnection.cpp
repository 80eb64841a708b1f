/*
 * Answers false to a request to choose a connection, asking nothing.
 */
#include "TemplateDMMain.h"

bool TTemplateMainDM::ChooseConnection() { return false; }
