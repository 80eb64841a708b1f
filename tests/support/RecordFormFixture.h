#pragma once

#include "FormRegistry.h"
#include "LoginFixture.h"
#include "TemplateFrmMaintenance.h"

#include <QPointer>
#include <QPushButton>
#include <memory>
#include <vector>

// A record form of another subsystem, as a test registers it in its place:
// it keeps the key it was opened on.
class TKeyedRecordForm : public QWidget, public TRecordFormLink {
public:
  void RunSearchOnOpen() override {}
  void SetPrimaryID(qint64 primaryId) override { key = primaryId; }
  void SetFormState(int) override {}
  void RunToolbarActionSearch(int, bool, bool) override {}
  qint64 key = 0;
};

// Record forms on the shard database: MainDM's session logged in as a user
// of the test's, forms opened by class name (or made directly) and closed
// after each test, more users on data modules of their own, and the
// buttons a user presses.
class RecordFormTest : public LoginFixture {
protected:
  void TearDown() override;

  // Adds a user and logs MainDM's session in as them; returns the key.
  qint64 LogIn(const QString &name, const QString &password = QStringLiteral("Secret-1"), int securityLevel = 2);
  // Another user, logged in on a data module of their own kept for the test.
  TMainDM *LoginAs(const QString &name, int securityLevel = 2);
  // Runs work with MainDM pointing at dataModule, as its user would.
  template <class F> void As(TMainDM *dataModule, F &&work) {
    TMainDM *before = MainDM;
    MainDM = dataModule;
    work();
    MainDM = before;
  }
  // A form the test made, closed after it.
  template <class Form> Form *Keep(Form *form) {
    forms.emplace_back(form);
    return form;
  }
  // A registered record form opened by class name on a record (search mode
  // without one), closed after the test; null when it is not a Form.
  template <class Form> Form *Open(const QString &className, qint64 primaryId = 0) {
    QWidget *w = primaryId > 0 ? OpenRecordFormOnRecord(className, primaryId) : OpenRecordFormForSearch(className);
    forms.emplace_back(w);
    auto *form = qobject_cast<Form *>(w);
    EXPECT_NE(form, nullptr) << className.toStdString();
    return form;
  }

  // The buttons of the record forms' save road.
  static void New(TTemplateMaintenanceFrm &form) { form.TemplateNewBtn->click(); }
  static void Edit(TTemplateMaintenanceFrm &form) { form.TemplateEditBtn->click(); }
  static void Save(TTemplateMaintenanceFrm &form) { form.TemplateSaveBtn->click(); }
  static void Cancel(TTemplateMaintenanceFrm &form) { form.TemplateCancelBtn->click(); }

  std::vector<QPointer<QWidget>> forms;
  std::vector<std::unique_ptr<TMainDM>> others;
};
