/*
 * Edits a PostgreSQL connection string through a few fields and can try it out. The string is
 * parsed into m_base, the fields are filled from that, and ConnectionString() lays the fields over
 * a copy of m_base again, so both the result and the connection test come from the same
 * composition. Editing the host may also move the SSL mode, guided by two flags that tell a mode
 * the user picked from one set here.
 */
#include "DlgDataLink.h"

#include "Connection.h"
#include "Exceptions.h"
#include "MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The empty first entry means no sslmode keyword at all: its item data is empty, so setOrRemove
// drops the key.
const char *const kSslModes[] = {"", "disable", "allow", "prefer", "require", "verify-ca", "verify-full"};

QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &placeholder) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setPlaceholderText(placeholder);
  return edit;
}

// A host that libpq reaches over the network: a name or an address, not a
// socket folder (absolute path or "@" abstract name); any of a list counts.
bool isNetworkHost(const QString &hosts) {
  // "/tmp,db1" counts as network because of its second entry. An empty text splits into one empty
  // entry and gives false.
  for (const QString &host : hosts.split(QLatin1Char(','))) {
    const QString h = host.trimmed();
    if (!h.isEmpty() && !h.startsWith(QLatin1Char('/')) && !h.startsWith(QLatin1Char('@')))
      return true;
  }
  return false;
}

// Blanks count as empty. The key is then removed instead of being written with an empty value.
void setOrRemove(ConnectionString &cs, const QString &key, const QString &value) {
  if (value.trimmed().isEmpty())
    cs.Remove(key);
  else
    cs.Set(key, value.trimmed());
}

} // namespace

TDataLinkDlg::TDataLinkDlg(const QString &connectionString, QWidget *parent) : TTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("DataLinkDlg"));
  setWindowTitle(QStringLiteral("Data Link Properties"));
  m_base = ConnectionString::Parse(connectionString);
  // Removed before anything is derived from m_base, so neither m_starting nor a connection test
  // carries it.
  m_base.Remove(u"password");

  HostEdit = lineEdit(Body(), "HostEdit", QStringLiteral("local socket"));
  PortEdit = lineEdit(Body(), "PortEdit", QStringLiteral("5432"));
  PortEdit->setValidator(new QIntValidator(1, 65535, PortEdit));
  DatabaseEdit = lineEdit(Body(), "DatabaseEdit", QStringLiteral("same as the user"));
  UserEdit = lineEdit(Body(), "UserEdit", QStringLiteral("your login name"));
  SslModeCombo = new QComboBox(Body());
  SslModeCombo->setObjectName(QStringLiteral("SslModeCombo"));
  for (const char *mode : kSslModes)
    SslModeCombo->addItem(*mode ? QLatin1String(mode) : QStringLiteral("(default)"), QLatin1String(mode));
  TestConnectionBtn = new QPushButton(QStringLiteral("Test Connection"), Body());
  TestConnectionBtn->setObjectName(QStringLiteral("TestConnectionBtn"));
  connect(TestConnectionBtn, &QPushButton::clicked, this, &TDataLinkDlg::TestConnection);

  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("Server (host or socket folder):"), HostEdit);
  form->addRow(QStringLiteral("Port:"), PortEdit);
  form->addRow(QStringLiteral("Database:"), DatabaseEdit);
  form->addRow(QStringLiteral("User name:"), UserEdit);
  form->addRow(QStringLiteral("SSL mode:"), SslModeCombo);
  auto *layout = new QVBoxLayout(Body());
  layout->addLayout(form);
  layout->addWidget(TestConnectionBtn, 0, Qt::AlignRight);
  layout->addStretch(1);

  // The fields are filled before the signals are connected below. Loading a stored host therefore
  // does not run HostChanged, and a string without sslmode opens unchanged.
  HostEdit->setText(m_base.Value(u"host"));
  PortEdit->setText(m_base.Value(u"port"));
  DatabaseEdit->setText(m_base.Value(u"dbname"));
  UserEdit->setText(m_base.Value(u"user"));
  const QString sslMode = m_base.Value(u"sslmode");
  // The search goes by item data, so a missing sslmode finds the "(default)" entry.
  int sslIndex = SslModeCombo->findData(sslMode);
  if (sslIndex < 0) { // a mode this list does not know stays as it was
    SslModeCombo->addItem(sslMode, sslMode);
    sslIndex = SslModeCombo->count() - 1;
  }
  SslModeCombo->setCurrentIndex(sslIndex);
  // Taken from the fields, not from the argument, so that trimming and the removed password do not
  // look like a change by the user.
  m_starting = ConnectionString();
  connect(HostEdit, &QLineEdit::textChanged, this, &TDataLinkDlg::HostChanged);
  // activated is sent for a choice by the user, not for setCurrentIndex, so the switches made in
  // HostChanged do not set this flag.
  connect(SslModeCombo, &QComboBox::activated, this, [this] { m_sslModeChosen = true; });
  resize(420, 260);
}

QString TDataLinkDlg::ConnectionString() const {
  // The word class is needed here: the method of the same name hides the type.
  class ConnectionString cs = m_base;
  setOrRemove(cs, QStringLiteral("host"), HostEdit->text());
  setOrRemove(cs, QStringLiteral("port"), PortEdit->text());
  setOrRemove(cs, QStringLiteral("dbname"), DatabaseEdit->text());
  setOrRemove(cs, QStringLiteral("user"), UserEdit->text());
  setOrRemove(cs, QStringLiteral("sslmode"), SslModeCombo->currentData().toString());
  return cs.ToString();
}

void TDataLinkDlg::HostChanged() {
  // Over the network a password must not travel in the clear: a host name
  // asks for TLS until the user picks a mode of their own.
  if (m_sslModeChosen)
    return;
  const QString mode = SslModeCombo->currentData().toString();
  const bool network = isNetworkHost(HostEdit->text());
  // Only the default mode is replaced. From an empty host, typing "d" already selects "require";
  // changing the text to "/tmp" goes back to the default, because m_sslModeDefaulted remembers who
  // set it.
  if (network && mode.isEmpty()) {
    SslModeCombo->setCurrentIndex(SslModeCombo->findData(QStringLiteral("require")));
    m_sslModeDefaulted = true;
  } else if (!network && m_sslModeDefaulted) {
    SslModeCombo->setCurrentIndex(SslModeCombo->findData(QString()));
    m_sslModeDefaulted = false;
  }
}

void TDataLinkDlg::TestConnection() {
  TADOConnection connection;
  QString failure;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    connection.SetConnectionString(ConnectionString());
    connection.Open();
    connection.Close();
  } catch (const Exception &e) {
    failure = e.Message();
  }
  // Restored on both paths and before the message, which would otherwise appear under the wait
  // cursor.
  QApplication::restoreOverrideCursor();
  if (failure.isEmpty())
    MessageDlg(QStringLiteral("Test connection succeeded."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  else
    MessageDlg(QStringLiteral("Test connection failed:\r\n") + failure, TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               this);
}
