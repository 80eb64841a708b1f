/*
 * Logs test users in and clears away the forms and data modules a test leaves. Both logins add the
 * user's row before checking the password on that data module's ADOConnection, then record the key
 * and name there.
 */
#include "RecordFormFixture.h"

#include <QApplication>

void RecordFormTest::TearDown() {
  // MainDM must leave any module in others before those are destroyed, or it would dangle.
  MainDM = dm.get();
  for (const QPointer<QWidget> &form : forms)
    delete form.data();
  forms.clear();
  for (const auto &other : others)
    KeepSessionOf(*other);
  others.clear();
  QApplication::processEvents();
  LoginFixture::TearDown();
}

qint64 RecordFormTest::LogIn(const QString &name, const QString &password, int securityLevel) {
  const qint64 id = AddUser({name, password, securityLevel});
  const auto login = CheckLogin(*dm->ADOConnection, name, password);
  EXPECT_EQ(login.value(QStringLiteral("Success")), QStringLiteral("1")) << name.toStdString();
  dm->SetUserID(id);
  dm->UserName = name;
  return id;
}

TMainDM *RecordFormTest::LoginAs(const QString &name, int securityLevel) {
  const QString password = QStringLiteral("Secret-2");
  const qint64 id = AddUser({name, password, securityLevel});
  auto other = std::make_unique<TMainDM>();
  OpenOnKeptSession(*other, ConnStr());
  const auto login = CheckLogin(*other->ADOConnection, name, password);
  EXPECT_EQ(login.value(QStringLiteral("Success")), QStringLiteral("1")) << name.toStdString();
  other->SetUserID(id);
  other->UserName = name;
  others.push_back(std::move(other));
  // Stays valid as the vector grows, since only the owning pointers move; TearDown ends it.
  return others.back().get();
}
