#pragma once

#include "ConnectionString.h"
#include "TemplateFrmMenuBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// Our data-link properties dialog: edits the server, port, database, user
// and SSL mode of a PostgreSQL connection string and can try the connection.
// Other keywords of the string are kept; a password never is. A host name
// typed while the SSL mode is the default one switches it to "require".
class TDataLinkDlg : public TTemplateMenuBaseDlg {
  Q_OBJECT
public:
  // Throws EDatabaseError when the string is malformed.
  explicit TDataLinkDlg(const QString &connectionString, QWidget *parent = nullptr);

  // The string as the fields now describe it.
  QString ConnectionString() const;
  // The string the dialog started on, in the same written form, so the two
  // compare equal when nothing was changed.
  QString StartingString() const { return m_starting; }

  // Opens a connection with the current values and tells whether it worked.
  void TestConnection();

  QLineEdit *HostEdit = nullptr;
  QLineEdit *PortEdit = nullptr;
  QLineEdit *DatabaseEdit = nullptr;
  QLineEdit *UserEdit = nullptr;
  QComboBox *SslModeCombo = nullptr;
  QPushButton *TestConnectionBtn = nullptr;

private:
  void HostChanged();

  class ConnectionString m_base; // the keywords the fields do not cover
  QString m_starting;
  bool m_sslModeChosen = false;    // the user picked a mode: left alone
  bool m_sslModeDefaulted = false; // "require" was set for a typed host name
};
