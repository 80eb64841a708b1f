#pragma once

#include "Connection.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "ScriptedMessages.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

// MainDM and SettingDM on the suite database, logged in on the server as
// the administrator (user 1), with the document, postcode, report and
// rights tables emptied before each test, and a scratch folder.
class DocumentsTest : public DatabaseTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Statements on a connection of the test's own.
  void Sql(const QString &sql, const SqlParams &params = {}) const;
  // The first value; "<null>" for null, "<none>" without rows.
  QString Scalar(const QString &sql, const SqlParams &params = {}) const;
  static SqlParam Text(const QString &value) { return SqlParam::Text(value.toUtf8()); }
  static SqlParam Int(qint64 value) { return SqlParam::Text(QByteArray::number(value)); }
  static SqlParam Bytes(const QByteArray &value) { return SqlParam::Binary(value, 17); }

  int AddDocument(const QString &name, const QByteArray &content, const QString &url = QString());
  int AddCategory(const QString &name, int parentId = -1);
  // A user of a security level of their own, logged in on MainDM's session.
  int LogInAsNewUser(int securityLevel);
  // Allow 1 or 2 for a main-window action on a level.
  void SetRight(int securityLevel, const QString &action, int allow);
  QString WriteScratchFile(const QString &name, const QByteArray &content) const;

  ScriptedMessages messages;
  std::unique_ptr<TMainDM> dm;
  std::unique_ptr<TSettingDM> settings;
  QTemporaryDir scratch;

private:
  TADOConnection &admin() const;
  mutable std::unique_ptr<TADOConnection> m_admin;
};
