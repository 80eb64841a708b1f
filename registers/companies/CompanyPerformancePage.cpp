/*
 * Draws the Performance page's chart from a stored procedure's monthly rows. The constructor
 * creates the procedure, the chart and the page, then hooks the company's load and the tab change.
 * Both hooks lead to RefreshPerformance, which reopens the procedure for the current company and
 * passes its rows to ShowPerformance. That function clears the chart and draws it anew each time,
 * so nothing of the last company stays on it.
 */
#include "CompanyPerformancePage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FormBuilder.h"
#include "FrmCompanyDetails.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QTabWidget>
#include <QValueAxis>
#include <algorithm>
#include <vector>

using namespace FormBuilder;

void ShowPerformance(QChart *chart, TDataSet &rows) {
  // Series go before axes. The loop walks the list that axes() returned, so removing axes from the
  // chart does not disturb it.
  chart->removeAllSeries();
  for (QAbstractAxis *axis : chart->axes())
    chart->removeAxis(axis);
  struct Month {
    int key;
    QString caption;
    double responded, completed;
  };
  // Stays empty when the rows are not open, and the chart then gets its axes but no bars.
  std::vector<Month> months;
  if (rows.Active()) {
    const auto at = [&](int row, const char16_t *field) { return rows.ValueAt(row, rows.FieldByName(field).Index()); };
    for (int row = 0; row < rows.RecordCount(); ++row)
      months.push_back({at(row, u"JobMonth").toInt(), at(row, u"MonthDesc").toString(),
                        at(row, u"PercentRespondedLate").toDouble(), at(row, u"PercentCompletedLate").toDouble()});
  }
  // Sorts by the number in JobMonth, not by the caption, so keys 3, 1, 2 are drawn as 1, 2, 3.
  // Rows with equal keys keep the order they were read in.
  std::stable_sort(months.begin(), months.end(), [](const Month &a, const Month &b) { return a.key < b.key; });

  auto *responded = new QBarSet(S("Overdue Response"));
  responded->setColor(QColor(207, 231, 231));
  auto *completed = new QBarSet(S("Overdue Completion"));
  completed->setColor(QColor(Qt::red));
  QStringList captions;
  // Bars and captions are matched by position alone, so all three must be filled in the same pass.
  for (const Month &m : months) {
    *responded << m.responded;
    *completed << m.completed;
    captions << m.caption;
  }
  auto *series = new QBarSeries;
  series->append(responded);
  series->append(completed);
  chart->addSeries(series);
  auto *monthsAxis = new QBarCategoryAxis;
  monthsAxis->append(captions);
  chart->addAxis(monthsAxis, Qt::AlignBottom);
  series->attachAxis(monthsAxis);
  // Both sides get the same fixed range, so bar heights stay comparable from one company to the
  // next.
  for (Qt::Alignment side : {Qt::AlignLeft, Qt::AlignRight}) {
    auto *percent = new QValueAxis;
    percent->setRange(0, 100);
    chart->addAxis(percent, side);
    series->attachAxis(percent);
  }
}

TCompanyPerformancePage::TCompanyPerformancePage(TCompanyDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("CompanyPerformancePage"));
  CompanyPerformanceSP =
      NewStoredProc(this, "CompanyPerformanceSP", "Company_Performance_ByCompanyID", MainDM->ADOConnection);
  auto *chart = new QChart;
  chart->setTitle(QString());
  chart->setBackgroundBrush(Qt::white);
  chart->legend()->setAlignment(Qt::AlignTop);
  PerformanceChart = new QChartView(chart, form);
  PerformanceChart->setObjectName(S("PerformanceChart"));
  PerformanceChart->setRenderHint(QPainter::Antialiasing);
  PerformanceTS = Column{PerformanceChart}.Page(S("PerformanceTS"));
  form->AddDetailsPage(PerformanceTS, S("Performance"));
  // Read while the page shows: on a company load, and when the page comes
  // to the front.
  ChainEvent(form->CompanyDetailsSP->AfterOpen, [this](TDataSet &) {
    // A hidden page skips the read; the tab change below catches up when it is shown.
    if (m_form->DetailsPageControl->currentWidget() == PerformanceTS)
      RunGuarded(m_form, [this] { RefreshPerformance(); });
  });
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this, [this](int) {
    if (m_form->DetailsPageControl->currentWidget() == PerformanceTS)
      RunGuarded(m_form, [this] { RefreshPerformance(); });
  });
}

void TCompanyPerformancePage::RefreshPerformance() {
  OpenWith(*CompanyPerformanceSP, {{S("CompanyID"), m_form->PrimaryID}});
  ShowPerformance(PerformanceChart->chart(), *CompanyPerformanceSP);
}
