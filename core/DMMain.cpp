/*
 * Defines the program-wide MainDM pointer, which is null until something assigns it.
 */
#include "DMMain.h"

TMainDM *MainDM = nullptr;

TMainDM::TMainDM(QObject *parent) : TTemplateMainDM(parent) {}

TMainDM::~TMainDM() = default;
