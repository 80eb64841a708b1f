#pragma once

#include "RecordFormFixture.h"
#include "TemplateFrmMain.h"

#include <QTemporaryDir>
#include <utility>
#include <vector>

// The report data module on the shard database, logged in as the
// administrator, with test procedures: "Test_ReportEcho" returns the values
// it was called with, "Test_ReportRows" a given number of rows.
class ReportingTest : public RecordFormTest {
public:
  static void SetUpTestSuite();
  // A layout with one detail band printing the fields of a data connection.
  static QByteArray DetailLayout(const QString &data, const QStringList &fields, const QString &title = {});

protected:
  void SetUp() override;
  void TearDown() override;

  // A report with its layout (null: none), procedures (name, data
  // connection) and the forms that list it; returns its key.
  int AddReport(const QString &name, const QByteArray &layout,
                const std::vector<std::pair<QString, QString>> &procs, const QStringList &forms = {},
                bool exportOnly = false);
  void AddParam(int reportId, const QString &name, const QString &caption, const QString &type, bool required,
                const QString &lookup = {}, const QString &keyField = {}, const QString &shownField = {});
  // The text of every page of a PDF, pages joined by new lines.
  static QString PdfText(const QByteArray &pdf, int *pages = nullptr, QSizeF *pageSize = nullptr);

  QTemporaryDir scratch;
  // The addresses handed to the desktop's browser, which is not started.
  QStringList openedUrls;
};

// With a main window: child windows put their button on its switch bar.
class ReportingWindowTest : public ReportingTest {
protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<TTemplateMainFrm> main = std::make_unique<TTemplateMainFrm>();
};
