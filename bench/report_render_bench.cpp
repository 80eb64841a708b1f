// Rendering reports to PDF: a 10-page report from 1,000 rows and a 500-page
// report from 50,000 rows, from rows in memory (the procedures' cost is the
// data-access benchmarks'), with the peak memory of the process.
#include "BenchServer.h"
#include "DataSet.h"
#include "ReportLayout.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// Five columns per row, 100 rows a page.
const QByteArray kLayout = R"({"title": "Bench", "margins": [10, 10, 10, 10], "font": {"size": 6}, "bands": [
  {"type": "pageHeader", "height": 5, "elements": [
    {"type": "text", "text": "Register", "x": 0, "y": 0, "w": 100, "h": 4, "font": {"bold": true}}]},
  {"type": "detail", "data": "Rows", "height": 2.65, "elements": [
    {"type": "field", "field": "RowNo", "x": 0, "y": 0, "w": 20, "h": 2.6},
    {"type": "field", "field": "Name", "x": 20, "y": 0, "w": 70, "h": 2.6},
    {"type": "field", "field": "Kind", "x": 90, "y": 0, "w": 30, "h": 2.6},
    {"type": "field", "field": "Amount", "format": "money", "x": 120, "y": 0, "w": 30, "h": 2.6, "align": "right"},
    {"type": "field", "field": "Note", "x": 150, "y": 0, "w": 40, "h": 2.6}]},
  {"type": "summary", "data": "Rows", "height": 5, "elements": [
    {"type": "sum", "field": "Amount", "x": 120, "y": 0, "w": 30, "h": 4, "align": "right"}]},
  {"type": "pageFooter", "height": 5, "elements": [
    {"type": "text", "text": "Page {page} of {pages}", "x": 0, "y": 1, "w": 190, "h": 4, "align": "right"}]}]})";

// The returned table owns its rows and has to outlive the raw pointer that a render borrows from
// it. The column names must match the fields named in kLayout. Amount is 12.5 times the row
// number, so 1,000 rows sum to 6,256,250.
std::unique_ptr<TMemTable> rows(int count) {
  auto table = std::make_unique<TMemTable>();
  table->AddField(QStringLiteral("RowNo"), TFieldType::ftInteger);
  table->AddField(QStringLiteral("Name"), TFieldType::ftString);
  table->AddField(QStringLiteral("Kind"), TFieldType::ftString);
  table->AddField(QStringLiteral("Amount"), TFieldType::ftFloat);
  table->AddField(QStringLiteral("Note"), TFieldType::ftString);
  table->Open();
  for (int i = 1; i <= count; ++i) {
    table->Append();
    table->FieldByName(u"RowNo").SetValue(i);
    table->FieldByName(u"Name").SetValue(QStringLiteral("Asset number %1 of the register").arg(i));
    // Every third row is a Building: rows 1 and 2 are Plant, row 3 is Building.
    table->FieldByName(u"Kind").SetValue(i % 3 ? QStringLiteral("Plant") : QStringLiteral("Building"));
    table->FieldByName(u"Amount").SetValue(i * 12.5);
    table->FieldByName(u"Note").SetValue(QStringLiteral("checked"));
    table->Post();
  }
  return table;
}

// The table and the parsed layout are made before the loop, so the time covers RenderReportPdf
// alone. The same rows are rendered again in each iteration.
void render(benchmark::State &state) {
  const int count = int(state.range(0));
  const auto data = rows(count);
  const TReportLayout layout = TReportLayout::Parse(kLayout);
  qsizetype bytes = 0;
  for (auto _ : state) {
    const QByteArray pdf = RenderReportPdf(layout, {{QStringLiteral("Rows"), data.get()}});
    bytes = pdf.size();
    // Using the result keeps the compiler from dropping work whose output nobody reads.
    benchmark::DoNotOptimize(pdf.constData());
  }
  rusage usage{};
  // ru_maxrss is the highest resident size the process has reached so far, in kB on Linux, and it
  // never falls. It therefore includes the table in memory and whatever ran before, which is why
  // the small report is registered ahead of the large one.
  getrusage(RUSAGE_SELF, &usage);
  state.counters["pdf_kB"] = double(bytes) / 1024.0;
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// 1,000 rows at 100 a page make the 10 pages. The library picks the iterations for each
// repetition, and the single repetitions are printed beside their aggregates.
BENCHMARK(render)->Arg(BenchSize(1000, 100))->Unit(benchmark::kMillisecond)->Repetitions(BenchSize(5, 1))
    ->ReportAggregatesOnly(false);
// 50,000 rows make 500 pages. One iteration per repetition is fixed here, so the library does not
// repeat so long a render to fill its minimum time.
BENCHMARK(render)->Arg(BenchSize(50000, 500))->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(BenchSize(3, 1));

} // namespace

int main(int argc, char **argv) {
  // Qt reads the platform when the application object is constructed, so this must come first.
  // With offscreen no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  BenchGoogleArguments(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
