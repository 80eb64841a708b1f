// Importing a report layout file: only a layout the engine can read is
// stored, and a broken one is reported with what is wrong in it.

#include "../core/ModalDriver.h"
#include "ReportingFixture.h"

#include "DMMain.h"

#include <QFile>
#include <QFileDialog>

namespace {

struct LayoutImportCase {
  const char *label;
  QByteArray layout;
  const char *said;   // the text of the one box shown
  const char *stored; // the reports named "Imported" afterwards
};

class ReportImportTest : public ReportingTest, public ::testing::WithParamInterface<LayoutImportCase> {};

TEST_P(ReportImportTest, StoresOnlyALayoutTheEngineCanRead) {
  const LayoutImportCase &c = GetParam();
  const QString path = scratch.filePath(QStringLiteral("Imported.rav"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.layout);
  }
  messages.Expect(QString::fromUtf8(c.said));
  {
    auto box = OnNextModal<QFileDialog>([path](QFileDialog &dialog) {
      dialog.selectFile(path);
      PressFileDialogButton(dialog);
    });
    dm->ImportReportFile();
  }
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_Report\" WHERE \"ReportName\" = 'Imported'")),
            QString::fromUtf8(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ReportImportTest,
    ::testing::Values(
        LayoutImportCase{"ReadableLayout", ReportingTest::DetailLayout(QStringLiteral("Rows"), {QStringLiteral("Label")}),
                         "Import Complete", "1"},
        LayoutImportCase{"BrokenJson", QByteArray("{\"bands\": [ oops"),
                         "The report was not imported. The report layout is not valid JSON", "0"},
        LayoutImportCase{"NegativeHeight",
                         QByteArray(R"({"bands": [{"type": "detail", "data": "Rows", "height": -1, "elements": []}]})"),
                         "band 1 (detail) has a negative height", "0"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
