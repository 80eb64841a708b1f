#pragma once

#include "ADODataSet.h"
#include "Exceptions.h"
#include "GridLink.h"
#include "LoginFixture.h"
#include "TemplateFrmMaintenance.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

// A small record form over a table of the tests' own ("Widget"), declared
// the way the program's record forms are.
class TWidgetDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TWidgetDetailsFrm(const QString &formCaption = QStringLiteral("Widget Details"));
  TADOStoredProc *CategoriesSP = nullptr;
};

// Record forms on a suite database with the Widget table, its procedures and
// search definition; the main connection logged in as "alice".
class MaintenanceFrmTest : public LoginFixture {
public:
  static void SetUpTestSuite();

protected:
  void SetUp() override;
  void TearDown() override;

  // Inserts a widget through a connection of its own; returns its key.
  int AddWidget(const QString &name, const QString &code = {}, const QString &qty = {});
  // A second data module logged in as another user, for a second form.
  std::unique_ptr<TMainDM> LoginAs(const QString &name);
  // Creates the form with dataModule as the current MainDM.
  TWidgetDetailsFrm *OpenForm(TMainDM *dataModule = nullptr);
  // Runs what the user of dataModule does, with MainDM pointing at it.
  template <class F> void As(TMainDM *dataModule, F &&work) {
    TMainDM *before = MainDM;
    MainDM = dataModule;
    work();
    MainDM = before;
  }
  // Waits until the result grid's pause has loaded a record.
  static void WaitForScroll(TWidgetDetailsFrm &form);
  // A column of the Widget row as text; "<none>" when the row is gone.
  QString WidgetField(int id, const QString &column) const;

  int aliceID = 0;
  std::vector<QPointer<TWidgetDetailsFrm>> forms;
  std::vector<std::unique_ptr<TMainDM>> others;
};
