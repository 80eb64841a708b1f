#include "ProgramForms.h"
#include "RecordFormFixture.h"

#include <QAction>
#include <memory>

namespace {

// Every form the program registers, as the program registers them.
class RegisteredFormsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    before = RegisteredFormClasses();
    RegisterProgramForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    for (const QString &className : RegisteredFormClasses())
      if (!before.contains(className))
        UnregisterFormClass(className);
    RecordFormTest::TearDown();
  }
  // Creates each registered record form in turn and hands it to check.
  template <class Check> void ForEachRecordForm(Check check) {
    int seen = 0;
    for (const QString &className : RegisteredFormClasses()) {
      std::unique_ptr<QWidget> widget(CreateRegisteredForm(className));
      auto *form = dynamic_cast<TProjectTemplateMaintenanceFrm *>(widget.get());
      if (!form)
        continue;
      SCOPED_TRACE(className.toStdString());
      ASSERT_FALSE(form->CreationFailed());
      check(className, *form);
      ++seen;
    }
    EXPECT_GE(seen, 2) << "the program's record forms are registered";
  }
  int Count(const QString &sql, const QStringList &values) {
    SqlParams params;
    for (const QString &value : values)
      params.push_back(Text(value));
    return Scalar(sql, params).toInt();
  }

  QStringList before;
};

// Validation, edit locks, history and documents find a record form's rows
// through its table's entry.
TEST_F(RegisteredFormsTest, EveryRecordFormsTableIsListed) {
  ForEachRecordForm([this](const QString &, TProjectTemplateMaintenanceFrm &form) {
    ASSERT_FALSE(form.TableName.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"sa_DataTable\" WHERE \"TableName\" = $1"), {form.TableName}),
              1)
        << form.TableName.toStdString();
  });
  EXPECT_EQ(messages.Texts(), QStringList());
}

// Security Maintenance administers exactly the actions it finds in the
// table; a form's action missing there could only ever be allowed.
TEST_F(RegisteredFormsTest, EveryRecordFormsActionsCanBeAdministered) {
  ForEachRecordForm([this](const QString &className, TProjectTemplateMaintenanceFrm &form) {
    const QStringList names = form.DeclaredActionNames();
    EXPECT_GE(names.size(), 4);
    for (const QString &name : names) {
      EXPECT_NE(form.findChild<QAction *>(name), nullptr) << name.toStdString();
      EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"sa_SecurityAction\" "
                                     "WHERE \"FormName\" = $1 AND \"ActionName\" = $2"),
                      {className, name}),
                1)
          << name.toStdString();
    }
  });
  EXPECT_EQ(messages.Texts(), QStringList());
}

} // namespace
