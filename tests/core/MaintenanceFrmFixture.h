#pragma once

#include "ADODataSet.h"
#include "Exceptions.h"
#include "GridLink.h"
#include "RecordFormFixture.h"
#include "TemplateFrmMaintenance.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <memory>

// A small record form over a table of the tests' own ("Widget"), declared
// the way the program's record forms are.
class TWidgetDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  // declare: what a test's form states of its own before FormCreate.
  explicit TWidgetDetailsFrm(const QString &formCaption = QStringLiteral("Widget Details"),
                             const std::function<void(TWidgetDetailsFrm &)> &declare = {});
  TADOStoredProc *CategoriesSP = nullptr;
};

// Record forms on the shard database with the Widget table, its procedures
// and search definition; the main connection logged in as "alice".
class MaintenanceFrmTest : public RecordFormTest {
public:
  static void SetUpTestSuite();

protected:
  void SetUp() override;

  // Inserts a widget through a connection of its own; returns its key.
  qint64 AddWidget(const QString &name, const QString &code = {}, const QString &qty = {});
  // Creates the form with dataModule as the current MainDM.
  TWidgetDetailsFrm *OpenForm(TMainDM *dataModule = nullptr,
                              const std::function<void(TWidgetDetailsFrm &)> &declare = {});
  // Waits until the result grid's pause has loaded a record.
  static void WaitForScroll(TWidgetDetailsFrm &form);
  // A column of the Widget row as text; "<none>" when the row is gone.
  QString WidgetField(qint64 id, const QString &column) const;

  int aliceID = 0;
};
