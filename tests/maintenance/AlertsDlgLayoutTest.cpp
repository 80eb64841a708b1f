// The alerts dialog as it opens: every list's columns, the Create ticks
// last, are in sight without widening it.

#include "ScheduleJobsFixture.h"

#include "DlgAutoSchedulePrompt.h"
#include "Utf8.h"

#include <QApplication>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>

namespace {

class AlertsDlgLayoutTest : public ScheduleJobsFixture {
protected:
  void SetUp() override {
    ScheduleJobsFixture::SetUp();
    SetOption(S("AlertState"), S("0"));
  }
};

} // namespace

TEST_F(AlertsDlgLayoutTest, EveryListsColumnsAreInSightAtTheSizeItOpensAt) {
  TAutoSchedulePromptDlg dialog;
  dialog.show();
  QApplication::processEvents();
  for (int list = 0; list < TAutoSchedulePromptDlg::ListCount; ++list) {
    dialog.AlertPageControl->setCurrentIndex(list);
    QApplication::processEvents();
    const QTableView *grid = dialog.Grids[size_t(list)];
    EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width())
        << dialog.AlertPageControl->tabText(list).toStdString();
  }
}
