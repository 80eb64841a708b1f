#include "DMMain.h"

#include "SelfUpdate.h"

bool TMainDM::CheckVersionAndUpdate(bool &Continue) {
  // The publisher's key is built in: files from the database run only when
  // signed by it, and a build without one refuses every update.
  TSelfUpdate update(*ADOConnection, ProgramFolder(), QStringLiteral(TAVIMOR_VERSION),
                     SelfUpdate::PublicKeyFromHex(QStringLiteral(TAVIMOR_UPDATE_PUBLIC_KEY)));
  update.AutoUpdateSetting = [this] { return GetProgramSetting(QStringLiteral("AutoUpdate")); };
  return update.CheckVersionAndUpdate(Continue);
}
