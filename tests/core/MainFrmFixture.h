#pragma once

#include "FormRegistry.h"
#include "FrmMain.h"
#include "LoginFixture.h"
#include "TemplateFrmChild.h"

#include <QStringList>
#include <memory>

// A record form that notes what the main window asked of it.
class TProbeRecordFrm : public TTemplateChildFrm, public TRecordFormLink {
  Q_OBJECT
public:
  explicit TProbeRecordFrm(QStringList *calls);
  void RunSearchOnOpen() override;
  void SetPrimaryID(qint64 primaryId) override;
  void SetFormState(int state) override;
  void RunToolbarActionSearch(int toolbarActionId, bool newAfterOpen, bool executeSearch) override;

private:
  QStringList *m_calls;
};

// The main window on a suite database, with MainDM logged in on its
// connection as a user of security level 2 (so rights rows apply to it).
class MainFrmTest : public LoginFixture {
protected:
  void SetUp() override;
  void TearDown() override;

  // Creates and shows the window (its set-up runs at creation).
  TMainFrm &Open();
  // Closes it as the user would; true when it closed.
  bool Close();
  // A right of "TMainFrm" for the test user's level.
  void SetRight(const QString &actionName, int allow);
  // Registers a probe record form under a class name for the test.
  void RegisterProbe(const QString &className);
  int ReadSetting(const QString &section, const QString &key, int fallback) const;
  void StoreSetting(const QString &section, const QString &key, const QString &value);

  int userId = 0;
  QStringList calls;
  std::unique_ptr<TMainFrm> window;

private:
  QStringList m_registered;
};
