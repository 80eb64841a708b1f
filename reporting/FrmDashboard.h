#pragma once

#include "TemplateFrmChild.h"

class QCheckBox;
class QLabel;

// The web front end's page for the logged-in user, opened in the desktop's
// browser: only an http or https address configured as DashboardURL.
class TDashboardFrm : public TProjectTemplateChildFrm {
  Q_OBJECT
public:
  explicit TDashboardFrm(QWidget *parent = nullptr);
  // The page's address for the user; invalid when none is configured.
  static QUrl DashboardUrl(const QString &configured, qint64 userId);
  // Opens the page; False after saying why it will not: on the form, and
  // in a box too when the user asked (the Open button).
  bool OpenDashboard(bool asked = false);

  QCheckBox *ShowOnStartupCheck = nullptr;
  QLabel *AddressLbl = nullptr;

protected:
  void FormClose() override;
};
