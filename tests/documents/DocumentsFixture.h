#pragma once

#include "RecordFormFixture.h"

#include <QTemporaryDir>

// MainDM and SettingDM on the shard database, logged in on the server as
// the administrator (user 1), the database reset before each test, and a
// scratch folder.
class DocumentsTest : public RecordFormTest {
protected:
  void SetUp() override;
  void TearDown() override;

  static SqlParam Bytes(const QByteArray &value) { return SqlParam::Binary(value, 17); }

  qint64 AddDocument(const QString &name, const QByteArray &content, const QString &url = QString());
  qint64 AddCategory(const QString &name, qint64 parentId = -1);
  // The keys of a name go on after last, as they do once the name has
  // handed out that many.
  void KeysAfter(const QString &name, qint64 last);
  // A user of a security level of their own, logged in on MainDM's session.
  int LogInAsNewUser(int securityLevel);
  // Allow 1 or 2 for a main-window action on a level.
  void SetRight(int securityLevel, const QString &action, int allow);
  QString WriteScratchFile(const QString &name, const QByteArray &content) const;

  QTemporaryDir scratch;
};
