/*
 * Lets the user choose a report from a tree grouped by category, fill in its parameters and run
 * it. A change of the current item leads to reportChanged, which sets ReportID, m_childReportID
 * and m_exportOnly and then refreshes the parameter controls, the buttons and the schedules. The
 * action buttons go through run, which checks the required parameters, blocks the pressed button
 * and passes the parameter string to the work. Saving and printing branch on m_childReportID: a
 * report with a child goes through perChildRow, which runs the child once for each row of the
 * parent's data.
 */
#include "FrmReport.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DMReport.h"
#include "DeclaredEnabling.h"
#include "DlgReportSchedule.h"
#include "GridLink.h"
#include "FormActions.h"
#include "ReportParameter.h"
#include "ReportWidgets.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Holds the report's ID on its tree item. Category headings carry no value here, so they read as
// 0, which counts as no report.
constexpr int kReportIdRole = Qt::UserRole + 1;

} // namespace

TReportFrm::TReportFrm(QWidget *parent) : TProjectTemplateChildFrm(parent) {
  setObjectName(QStringLiteral("ReportFrm"));
  setWindowTitle(QStringLiteral("Reports"));
  resize(550, 500);

  auto *left = new QWidget(this);
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  ReportScrollBox = new QScrollArea(left);
  ReportScrollBox->setObjectName(QStringLiteral("ReportScrollBox"));
  ReportScrollBox->setWidgetResizable(true);
  DescriptionPnl = new QFrame(left);
  DescriptionPnl->setObjectName(QStringLiteral("DescriptionPnl"));
  DescriptionPnl->setFrameShape(QFrame::Box);
  DescriptionLbl = new QLabel(DescriptionPnl);
  DescriptionLbl->setObjectName(QStringLiteral("DescriptionLbl"));
  DescriptionLbl->setWordWrap(true);
  auto *descriptionLayout = new QVBoxLayout(DescriptionPnl);
  descriptionLayout->setContentsMargins(5, 5, 5, 5);
  descriptionLayout->addWidget(DescriptionLbl);
  leftLayout->addWidget(ReportScrollBox, 1);
  leftLayout->addWidget(DescriptionPnl);

  auto *right = new QWidget(this);
  auto *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  ReportListGrid = new QTreeWidget(right);
  ReportListGrid->setObjectName(QStringLiteral("ReportListGrid"));
  ReportListGrid->setHeaderHidden(true);
  ReportListGrid->setColumnCount(1);
  // The context menu consists of the tree's own actions, so adding HideReportMn further down is
  // all it takes to offer the command.
  ReportListGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
  ScheduleGrid = new QTableView(right);
  ScheduleGrid->setObjectName(QStringLiteral("ScheduleGrid"));
  ScheduleGrid->horizontalHeader()->hide();
  ScheduleGrid->horizontalHeader()->setStretchLastSection(true);
  ScheduleGrid->hide();
  rightLayout->addWidget(ReportListGrid, 1);
  rightLayout->addWidget(ScheduleGrid);

  auto *splitter = new QSplitter(this);
  splitter->addWidget(left);
  splitter->addWidget(right);

  auto *buttons = new QHBoxLayout;
  PreviewBtn = NewNamedButton(this, "PreviewBtn", QStringLiteral("Preview"));
  PrintBtn = NewNamedButton(this, "PrintBtn", QStringLiteral("Print"));
  SaveBtn = NewNamedButton(this, "SaveBtn", QStringLiteral("Save"));
  ExportBtn = NewNamedButton(this, "ExportBtn", QStringLiteral("Export"));
  EmailBtn = NewNamedButton(this, "EmailBtn", QStringLiteral("Email"));
  ScheduleBtn = NewNamedButton(this, "ScheduleBtn", QStringLiteral("Schedule"));
  ScheduleBtn->hide();
  CloseBtn = NewNamedButton(this, "CloseBtn", QStringLiteral("Close"));
  for (QPushButton *b : {PreviewBtn, PrintBtn, SaveBtn, ExportBtn, EmailBtn, ScheduleBtn})
    buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(CloseBtn);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttons);

  HideReportMn = new QAction(QStringLiteral("Hide"), this);
  HideReportMn->setObjectName(QStringLiteral("HideReportMn"));
  ReportListSP = NewStoredProc(this, "ReportListSP", "sa_Report_ReportList_ByUserIDFormName", MainDM->ADOConnection);
  ReportSchedulesSP = NewStoredProc(this, "ReportSchedulesSP", "sa_Report_ScheduleDetails", MainDM->ADOConnection);
  auto *schedules = new TGridLink(ScheduleGrid, ReportSchedulesSP);
  schedules->Model()->SetColumns({{.FieldName = QStringLiteral("ScheduleDesc"), .Caption = QStringLiteral("Schedule")}});
  // A double click can also come while there are no schedules, when there is no current row to
  // take an ID from.
  connect(schedules, &TGridLink::doubleClicked, this, [this] {
    if (!ReportSchedulesSP->IsEmpty())
      OpenSchedule(ReportSchedulesSP->FieldByName(u"ReportScheduleID").AsLargeInt());
  });
  connect(ScheduleBtn, &QPushButton::clicked, this, [this] { OpenSchedule(0); });

  connect(ReportListGrid, &QTreeWidget::currentItemChanged, this, [this] { reportChanged(); });
  connect(PreviewBtn, &QPushButton::clicked, this, [this] {
    run(PreviewBtn, [this](const QString &p) { ReportDM->PreviewReport(ReportID, p); });
  });
  connect(PrintBtn, &QPushButton::clicked, this, [this] { run(PrintBtn, [this](const QString &p) { print(p); }); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { run(SaveBtn, [this](const QString &p) { save(p); }); });
  connect(ExportBtn, &QPushButton::clicked, this, [this] {
    run(ExportBtn, [this](const QString &p) { ReportDM->ExportReportCsv(ReportID, p); });
  });
  connect(EmailBtn, &QPushButton::clicked, this, [this] {
    run(EmailBtn, [this](const QString &p) { ReportDM->EmailReport(ReportID, p); });
  });
  connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
  connect(HideReportMn, &QAction::triggered, this, [this] { RunGuarded(this, [this] { hideReport(); }); });
  // A report runs once chosen; an export-only one is only exported or
  // mailed, a report of child reports is printed or saved; a button is not
  // pressed again while its work runs.
  const auto chosen = [this](QPushButton *button) { return ReportID > 0 && m_busy != button; };
  const auto single = [this] { return m_childReportID == 0; };
  // The conditions hold copies of `chosen` and `single`, because they are used long after these
  // locals are gone. With ReportID 12 and m_childReportID 40, only Print and Save can be enabled;
  // with no child and m_exportOnly set, Preview, Print and Save are off.
  Enabling = DeclareEnabling(
      this, {{.Target = PreviewBtn, .Also = [=, this] { return chosen(PreviewBtn) && single() && !m_exportOnly; }},
             {.Target = PrintBtn, .Also = [=, this] { return chosen(PrintBtn) && !m_exportOnly; }},
             {.Target = SaveBtn, .Also = [=, this] { return chosen(SaveBtn) && !m_exportOnly; }},
             {.Target = ExportBtn, .Also = [=] { return chosen(ExportBtn) && single(); }},
             {.Target = EmailBtn, .Also = [=] { return chosen(EmailBtn) && single(); }},
             {.Target = ScheduleBtn, .Also = [=] { return chosen(ScheduleBtn) && single(); }}});

  FormCreate();
  // A child window of the main window; without one (a form opened on its
  // own) it stays a window of its own.
  if (SwitchBar)
    SetModal(false);
  // The list is loaded last because selecting its first report runs reportChanged, which needs the
  // signal connected and Enabling and both stored procedures created.
  RunGuarded(this, [this] {
    if (MainDM->HasActionRight(QStringLiteral("HideReportAction"), QStringLiteral("TReportFrm"), MainDM->UserID))
      ReportListGrid->addAction(HideReportMn);
    openList();
  });
}

// Reads the user's reports again and rebuilds the tree from them, ending with a report selected
// or, if there is none, with the form emptied. The selection waits until the loop is over, because
// reportChanged moves the cursor of the same ReportListSP with Locate.
void TReportFrm::openList() {
  OpenWith(*ReportListSP, {{"FormName", QStringLiteral("TReportFrm")}, {"UserID", MainDM->UserID}});
  ReportListGrid->clear();
  QHash<QString, QTreeWidgetItem *> groups;
  for (ReportListSP->First(); !ReportListSP->Eof(); ReportListSP->Next()) {
    const QString category = ReportListSP->FieldByName(u"ReportCategoryDesc").AsString();
    // The reference points into the hash, where a new category starts as null, so storing the
    // heading through it is enough. Rows need not arrive sorted: categories A, B, A give two
    // headings, with the third row placed under the first.
    QTreeWidgetItem *&group = groups[category];
    if (!group) {
      group = new QTreeWidgetItem(ReportListGrid, {category});
      // A heading can be expanded but not selected. Should it still become the current item, its
      // missing ID makes reportChanged clear the form.
      group->setFlags(Qt::ItemIsEnabled);
      QFont bold = group->font(0);
      bold.setBold(true);
      group->setFont(0, bold);
    }
    auto *item = new QTreeWidgetItem(group, {ReportListSP->FieldByName(u"ReportName").AsString()});
    item->setData(0, kReportIdRole, ReportListSP->FieldByName(u"ReportID").AsLargeInt());
  }
  ReportListGrid->expandAll();
  // Selecting an item brings in reportChanged through the signal. With no report to select it is
  // called directly, so that the description, parameters and buttons of an earlier report do not
  // stay behind.
  if (ReportListGrid->topLevelItemCount() > 0 && ReportListGrid->topLevelItem(0)->childCount() > 0)
    ReportListGrid->setCurrentItem(ReportListGrid->topLevelItem(0)->child(0));
  else
    reportChanged();
}

bool TReportFrm::SelectReport(qint64 reportId) {
  for (int g = 0; g < ReportListGrid->topLevelItemCount(); ++g)
    for (int i = 0; i < ReportListGrid->topLevelItem(g)->childCount(); ++i)
      if (QTreeWidgetItem *item = ReportListGrid->topLevelItem(g)->child(i);
          item->data(0, kReportIdRole).toLongLong() == reportId) {
        // The signal does the rest through reportChanged. If the item is already current no signal
        // comes, and parameters the user has typed are left alone.
        ReportListGrid->setCurrentItem(item);
        return true;
      }
  return false;
}

// Takes over the current tree item as the form's state. ReportID and the two flags must be set
// before rebuildParameters and Apply, which both work from them.
void TReportFrm::reportChanged() {
  RunGuarded(this, [this] {
    const QTreeWidgetItem *item = ReportListGrid->currentItem();
    const qint64 id = item ? item->data(0, kReportIdRole).toLongLong() : 0;
    // Locate also puts ReportListSP on the report's row, and the field reads below rely on that
    // position. An ID without a row is treated like no selection: ReportID becomes 0.
    const bool found = id > 0 && ReportListSP->Locate(QStringLiteral("ReportID"), id);
    ReportID = found ? id : 0;
    const QString description = found ? ReportListSP->FieldByName(u"ReportDesc").AsString() : QString();
    DescriptionLbl->setText(description);
    DescriptionPnl->setVisible(!description.isEmpty());
    m_childReportID = found ? ReportListSP->FieldByName(u"ChildReportID").AsLargeInt() : 0;
    m_exportOnly = found && ReportListSP->FieldByName(u"Export").AsBoolean();
    rebuildParameters();
    Enabling->Apply();
    OpenWith(*ReportSchedulesSP, {{"ReportID", ReportID}});
  });
}

void TReportFrm::OpenSchedule(qint64 reportScheduleId) {
  if (ReportID <= 0)
    return;
  RunGuarded(this, [&] {
    TReportScheduleDlg dialog(this);
    dialog.LoadReport(ReportID);
    // An ID of 0 skips this step and leaves the dialog with just the report loaded, ready for a
    // new schedule.
    if (reportScheduleId > 0)
      dialog.LoadSchedule(reportScheduleId);
    if (dialog.exec() == QDialog::Accepted)
      ReportSchedulesSP->Requery();
  });
}

// Replaces the parameter controls with those of the current report; with ReportID 0 the box is
// left with an empty panel. The controls are put inside m_params, so deleting the old panel
// removes them together with it.
void TReportFrm::rebuildParameters() {
  ReportScrollBox->hide();
  // Both lists point at widgets of the old panel, so they are emptied before it is deleted;
  // otherwise they would hold dangling pointers.
  ParamControls.clear();
  ParamLabels.clear();
  // takeWidget hands ownership back to the caller, hence the delete. On the first call it returns
  // null, which delete accepts.
  delete ReportScrollBox->takeWidget();
  m_params = new QWidget;
  auto *rows = new QVBoxLayout(m_params);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  ReportScrollBox->setWidget(m_params);
  if (ReportID > 0)
    ReportDM->BuildReportParameterControls(this, m_params, ReportID, ParamLabels, ParamControls, false);
  // Added after the controls, the stretch takes up the spare height and keeps them together at the
  // top.
  rows->addStretch(1);
  ReportScrollBox->show();
}

// The common path of the action buttons. Required parameters are checked before anything is marked
// busy, so a refusal leaves the buttons as they were.
void TReportFrm::run(QPushButton *pressed, const std::function<void(const QString &)> &work) {
  if (ReportID <= 0 || !ReportDM->CheckRequiredParameters(ParamControls, ParamLabels))
    return;
  m_busy = pressed;
  Enabling->Apply();
  // The guard releases the button on every way out, an exception included. While Save runs,
  // `chosen` is false for SaveBtn alone; the other buttons keep their own conditions.
  const auto done = qScopeGuard([this] {
    m_busy = nullptr;
    Enabling->Apply();
  });
  RunGuarded(this, [&] { work(ReportDM->BuildParameterString(ParamControls)); });
}

void TReportFrm::save(const QString &params) {
  const QString file = AskSaveFileName(this, QStringLiteral("pdf"), QStringLiteral("PDF (*.pdf)"),
                                       ReportDM->GetReportFileName(ReportID) + QStringLiteral(".pdf"));
  // An empty name means that the user chose no file, so nothing is written.
  if (file.isEmpty())
    return;
  if (m_childReportID == 0) {
    ReportDM->SaveReportToFile(ReportID, params, file);
    return;
  }
  // For a report with children the chosen name is only a pattern: "/tmp/a.b.pdf" leads to
  // "/tmp/a.b_1.pdf", "/tmp/a.b_2.pdf" and so on, and "/tmp/a.b.pdf" itself is not written.
  // completeBaseName drops just the last suffix, so dots inside the name survive.
  const QFileInfo info(file);
  perChildRow(params, [&](int childId, int n, const QString &rowParams) {
    ReportDM->SaveReportToFile(childId, rowParams,
                               info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_%1.pdf").arg(n));
  });
}

void TReportFrm::print(const QString &params) {
  if (m_childReportID == 0) {
    ReportDM->PrintReport(ReportID, params);
    return;
  }
  // Each row becomes a PrintReport call of its own; the row number is not needed here.
  perChildRow(params, [](int childId, int, const QString &rowParams) { ReportDM->PrintReport(childId, rowParams); });
}

// Works in two steps: it looks up the procedure behind the current report, then runs that with the
// user's parameters and turns each row into a parameter string for the child. `work` runs while
// the rows are still being read, and an exception from it ends the loop with the remaining rows
// not done.
void TReportFrm::perChildRow(const QString &params,
                             const std::function<void(int, int, const QString &)> &work) {
  TADOStoredProc childProcsSP;
  childProcsSP.SetConnection(MainDM->ADOConnection);
  childProcsSP.SetProcedureName(QStringLiteral("sa_Report_GetReportProc_ByReportID"));
  OpenWith(childProcsSP, {{"ReportID", ReportID}});
  if (childProcsSP.IsEmpty())
    return;
  const QString procName = childProcsSP.FieldByName(u"ProcName").AsString();
  // The name comes from the database and not from this code, so it is checked before it is used as
  // the procedure to run.
  CheckDefinedProcedure(procName, QStringLiteral("report procedure"));
  TADOStoredProc parentRowsSP;
  parentRowsSP.SetConnection(MainDM->ADOConnection);
  parentRowsSP.SetProcedureName(procName);
  ReportDM->BindProcParameters(parentRowsSP, params);
  parentRowsSP.Open();
  int n = 0;
  for (parentRowsSP.First(); !parentRowsSP.Eof(); parentRowsSP.Next()) {
    // Texts are quoted, so a value holding a comma stays one item.
    QStringList items;
    // Null fields are left out, so the child report gets no item for them. A row with ItemID 7,
    // ItemName "Bolts, M6" and a null Note gives two items, of which only the text is quoted.
    for (int f = 0; f < parentRowsSP.FieldCount(); ++f)
      if (!parentRowsSP.Fields(f).IsNull())
        items << TReportParameter::Item(parentRowsSP.Fields(f).FieldName(),
                                        parentRowsSP.Fields(f).DataType() == TFieldType::ftString
                                            ? TReportParameter::QuoteText(parentRowsSP.Fields(f).AsString())
                                            : parentRowsSP.Fields(f).AsString());
    // The count is raised before use, so the first row is number 1, the number save puts into the
    // file name.
    work(m_childReportID, ++n, items.join(QLatin1Char(',')));
  }
}

void TReportFrm::hideReport() {
  if (ReportID <= 0)
    return;
  CommittedCall("sa_Report_Hide", {{"ReportID", ReportID}});
  // Reading the list again selects its first report, so ReportID changes here as well.
  openList();
}
