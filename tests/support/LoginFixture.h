#pragma once

#include "DataModuleFixture.h"

#include <QHash>
#include <optional>
#include <ostream>

// Readable failures: texts as text, table rows by their label.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
template <class Case>
  requires requires(const Case &c) { c.label; }
void PrintTo(const Case &c, std::ostream *os) {
  *os << c.label;
}

// A user row to log in with.
struct LoginUser {
  QString name;
  std::optional<QString> password = std::nullopt; // none: the account has no password
  int securityLevel = 2;
  bool autoLogin = false;
  bool disabled = false;
  bool lockedOut = false;
  bool mustChangePassword = false;
};

// A database role of the test server, dropped again with the object. A
// session switched to it (SET SESSION AUTHORIZATION) is what a user
// authenticated by the operating system under that name would be.
class ServerRole {
public:
  ServerRole(QString connStr, QString name);
  ~ServerRole();
  ServerRole(const ServerRole &) = delete;
  ServerRole &operator=(const ServerRole &) = delete;
  const QString &Name() const { return m_name; }

private:
  QString m_connStr;
  QString m_name;
};

// Users, roles and direct calls of the login functions on the suite database.
class LoginFixture : public DataModuleTest {
protected:
  ~LoginFixture() override;
  // As the data module tests' own, on one connection kept for the test:
  // opening a connection costs more than most statements here.
  void Sql(const QString &sql, const SqlParams &params = {}) const;
  QString Scalar(const QString &sql, const SqlParams &params = {}) const;
  qint64 AddUser(const LoginUser &user);
  // A column of a user's row as text ("<null>" for null).
  QString UserField(qint64 userId, const QString &column) const;
  // A connection of its own to the suite database, switched to the role
  // when one is given.
  std::unique_ptr<TsaADOConnection> Connect(const ServerRole *role = nullptr) const;
  // The first row of a statement, column name to text (null: "<null>").
  static QHash<QString, QString> Row(TADOConnection &connection, const QString &sql,
                                     const SqlParams &params = {});
  // The SQLSTATE a statement fails with; empty when it succeeds.
  static QString FailureState(TADOConnection &connection, const QString &sql, const SqlParams &params = {});
  static QHash<QString, QString> CheckLogin(TADOConnection &connection, const QString &name,
                                            const QString &password);
  // A role of the client group, as a person's server login is: what a
  // session switched to it may do is what a working client may do.
  std::unique_ptr<ServerRole> ClientRole(const QString &hint) const;
  // A role name unique to this test program, built from a hint.
  static QString RoleName(const QString &hint);
  // The role this test process is authenticated as by the test server.
  QString SessionRole() const { return Scalar(QStringLiteral("SELECT session_user")); }
  void SetOption(const QString &column, const QString &value) const;
  // A client connection to the suite database that has not logged in.
  std::unique_ptr<TADOConnection> ClientNotLoggedIn() const;
  // A client connection logged in as an ordinary user (level 2, made on
  // first use) whose level is denied every action of the forms named.
  std::unique_ptr<TADOConnection> OrdinaryClient(const QString &name, const QString &password,
                                                 const QStringList &deniedForms = {});

private:
  TADOConnection &admin() const;
  mutable std::unique_ptr<TADOConnection> m_admin;
};
