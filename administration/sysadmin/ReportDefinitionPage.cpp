/*
 * Lets an administrator browse, edit, copy, delete, import, export and restore report definitions
 * kept on the server. LoadReport() reads one report into m_report, the show methods draw it, the
 * take methods copy the controls back, and Save sends it whole by one server call. m_editing
 * decides whether the take methods and the change commands act, and m_showing marks a redraw so
 * that the signals it causes are not taken for the user's input. Grid rows match m_report by
 * index, so a change to its rows goes take, change, show. A small modal dialog edits the report's
 * layout as plain text.
 */
#include "ReportDefinitionPage.h"
#include "DeclaredEnabling.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FlowLayout.h"
#include "FormActions.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "ReportLayoutChecker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString RS(const char *text) { return QString::fromUtf8(text); }

// An export larger than this is not one of ours.
constexpr qint64 kMaxReportImportBytes = 24'000'000;

// The order here is the order in the type combo of showParams(). The type stored for a parameter
// must equal one of these exactly, case included, for that combo to select it.
const QStringList kParamTypes{RS("bit"), RS("datetime"), RS("varchar"), RS("int"), RS("numeric")};

// The values are column numbers of ReportParamGrid, so their order must stay that of the titles
// given to the grid in build().
enum ParamColumn { ParamNameCol, ParamCaptionCol, ParamTypeCol, ParamRequiredCol, ParamProcCol, ParamLinkedCol,
                   ParamDisplayCol };

QToolButton *ReportToolButton(QWidget *parent, const char *name, const char *hint, const char *text) {
  auto *button = new QToolButton(parent);
  button->setObjectName(RS(name));
  button->setToolTip(RS(hint));
  button->setText(RS(text));
  button->setAutoRaise(true);
  return button;
}

// Only prepares the procedure: the caller still opens it, with Open() when it has no parameters to
// pass or with OpenWith() when it has.
void Use(TADOStoredProc &list, const char *procedure) {
  list.SetConnection(MainDM->ADOConnection);
  list.SetProcedureName(RS(procedure));
}

// Rewinds before reading, so one open result can give several columns one after another. Value i
// of each list then comes from the same row, which is what OpenPage() relies on for the full and
// the short procedure names.
QStringList ReportColumn(TDataSet &rows, const char16_t *field) {
  QStringList values;
  for (rows.First(); !rows.Eof(); rows.Next())
    values << rows.FieldByName(field).AsString();
  return values;
}

// The two looks of an editable area: with window true the Base role without its own fill,
// otherwise the Button colour filled in, which gives the read-only look outside an edit.
void ReportPalette(QWidget *widget, bool window) {
  widget->setBackgroundRole(window ? QPalette::Base : QPalette::Button);
  widget->setAutoFillBackground(!window);
}

// findData() gives -1 for a value that is not in the list, and the max turns that into 0, the
// blank item the callers' combos start with.
void SelectData(QComboBox *combo, const QVariant &data) {
  const QSignalBlocker quiet(combo);
  combo->setCurrentIndex(std::max(0, combo->findData(data)));
}

// A new item is editable by default, so only the read-only case has to change its flags. The grid
// that gets the item by setItem() owns it.
QTableWidgetItem *Item(const QString &text, bool editable) {
  auto *item = new QTableWidgetItem(text);
  if (!editable)
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// Ends an open cell editor, so that what was typed reaches the cell.
void CommitGrid(QTableWidget *grid) {
  const QModelIndex current = grid->currentIndex();
  // Leaving the cell makes the view commit its editor. The current row is -1 for a moment and the
  // grid signals both moves, so takeGrids() raises m_showing before calling this; otherwise the
  // parameter grid's handler would treat them as selections.
  grid->setCurrentIndex(QModelIndex());
  grid->setCurrentIndex(current);
}

} // namespace

// Fits the parameters to what the procedures now take without losing what was set up by hand. With
// kept @From, @Old and taken @From, @To the result is @From with its caption, type and lookup
// untouched, then a new @To; @Old is dropped. Kept rows stay in their order and new ones follow in
// the order of taken. Names are compared with case.
std::vector<TReportParamRow> MergeReportParams(const std::vector<TReportParamRow> &kept,
                                               const std::vector<std::pair<QString, QString>> &taken) {
  std::vector<TReportParamRow> merged;
  for (const TReportParamRow &row : kept)
    if (std::any_of(taken.begin(), taken.end(), [&](const auto &t) { return t.first == row.ParamName; }))
      merged.push_back(row);
  for (const auto &pair : taken) {
    const QString &name = pair.first;
    // The search is in merged, not in kept, so a name that two procedures share is added once,
    // with the type of its first appearance.
    if (std::any_of(merged.begin(), merged.end(), [&](const TReportParamRow &r) { return r.ParamName == name; }))
      continue;
    TReportParamRow row;
    row.ParamName = name;
    // The default caption is the name without its leading @, so @StartDate becomes StartDate; a
    // name without @ is used as it is.
    row.ParamCaption = name.startsWith(QLatin1Char('@')) ? name.mid(1) : name;
    row.ParamType = pair.second;
    merged.push_back(row);
  }
  return merged;
}

// --- the layout editor ---------------------------------------------------------------

TReportLayoutDlg::TReportLayoutDlg(const QByteArray &layout, QWidget *parent) : QDialog(parent) {
  setObjectName(RS("TReportLayoutDlg"));
  setWindowTitle(RS("Design Report"));
  resize(760, 560);
  LayoutEdit = new QPlainTextEdit(this);
  LayoutEdit->setObjectName(RS("LayoutEdit"));
  // Without wrapping, each line on the screen is one line of the layout.
  LayoutEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  LayoutEdit->setFont(QFont(RS("DejaVu Sans Mono")));
  LayoutEdit->setPlainText(QString::fromUtf8(layout));
  OKBtn = new QPushButton(RS("OK"), this);
  OKBtn->setObjectName(RS("OKBtn"));
  // With both flags off the dialog does not pick OK as the button that Enter presses, so a layout
  // is not accepted by a stray key.
  OKBtn->setDefault(false);
  OKBtn->setAutoDefault(false);
  CancelBtn = new QPushButton(RS("Cancel"), this);
  CancelBtn->setObjectName(RS("CancelBtn"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto *layoutBox = new QVBoxLayout(this);
  layoutBox->addWidget(LayoutEdit);
  layoutBox->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Turns the text back into UTF-8 bytes, the reverse of the constructor's fromUtf8().
// ReportDesignBtnClick() compares the result with the stored bytes to see whether the layout
// changed.
QByteArray TReportLayoutDlg::Layout() const { return LayoutEdit->toPlainText().toUtf8(); }

// A layout the report engine cannot read is not taken back: it would only
// fail later, when someone runs the report.
void TReportLayoutDlg::OKBtnClick() {
  // The checker is a hook that may not be set, and then the text is accepted unchecked. An empty
  // answer means no problem; any other text is shown and the dialog stays open with what was
  // typed.
  if (const auto &check = SubsystemHooks::ReportLayoutChecker()) {
    const QString problem = check(Layout());
    if (!problem.isEmpty()) {
      MessageDlg(problem, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
      return;
    }
  }
  accept();
}

// --- building ------------------------------------------------------------------------

TReportDefinitionPage::TReportDefinitionPage(QWidget *parent) : QWidget(parent) {
  setObjectName(RS("ReportTab"));
  // The order matters: declareEnabling() registers the widgets that build() makes, and
  // SetReportEditState() works through the Enabling object that declareEnabling() creates.
  build();
  declareEnabling();
  SetReportEditState(false);
}

// Creates the controls, lays them out and connects them. The widgets get a Qt parent and are
// deleted with it. A handler that goes to the server runs under RunGuarded(), either in its
// connect here or inside the method it calls; keep that when adding one, so that no exception
// escapes into Qt's event loop.
void TReportDefinitionPage::build() {
  auto *filter = new QGroupBox(RS("Filter"), this);
  filter->setObjectName(RS("FilterReportPnl"));
  FilterReportNameEdit = new QLineEdit(filter);
  FilterReportNameEdit->setObjectName(RS("FilterReportNameEdit"));
  FilterReportNameEdit->setMaxLength(50);
  FilterReportCategoryLuCmb = new QComboBox(filter);
  FilterReportCategoryLuCmb->setObjectName(RS("FilterReportCategoryLuCmb"));
  FilterReportFormLuCmb = new QComboBox(filter);
  FilterReportFormLuCmb->setObjectName(RS("FilterReportFormLuCmb"));
  FilterReportBtn = new QPushButton(RS("Apply"), filter);
  FilterReportBtn->setObjectName(RS("FilterReportBtn"));
  auto *filterForm = new QFormLayout(filter);
  filterForm->addRow(RS("Name"), FilterReportNameEdit);
  filterForm->addRow(RS("Group"), FilterReportCategoryLuCmb);
  filterForm->addRow(RS("Form"), FilterReportFormLuCmb);
  filterForm->addRow(QString(), FilterReportBtn);

  ReportListGrid = new QListWidget(this);
  ReportListGrid->setObjectName(RS("ReportListGrid"));
  auto *left = new QVBoxLayout;
  left->addWidget(filter);
  left->addWidget(ReportListGrid, 1);
  auto *leftBox = new QWidget(this);
  leftBox->setLayout(left);
  leftBox->setMaximumWidth(230);
  leftBox->setMinimumWidth(160);
  left->setContentsMargins(0, 0, 0, 0);

  RzToolbarButton1 = ReportToolButton(this, "RzToolbarButton1", "Edit Report", "Edit");
  RzToolbarButton2 = ReportToolButton(this, "RzToolbarButton2", "Save Report", "Save");
  RzToolbarButton4 = ReportToolButton(this, "RzToolbarButton4", "Cancel Changes", "Cancel");
  RzToolbarButton5 = ReportToolButton(this, "RzToolbarButton5", "Delete Report", "Delete");
  ReportCopyBtn = ReportToolButton(this, "ReportCopyBtn", "Copy Report", "Copy");
  ReportExportBtn = ReportToolButton(this, "ReportExportBtn", "Export Report", "Export");
  ReportImportBtn = ReportToolButton(this, "ReportImportBtn", "Import Report", "Import");
  ReportDesignBtn = ReportToolButton(this, "ReportDesignBtn", "Design Report", "Design");
  ReportRestoreHistoryBtn = ReportToolButton(this, "ReportRestoreHistoryBtn", "Restore Report", "History");
  // The tool buttons, and the report's details beside its procedures and
  // forms, wrap onto more lines on a small screen rather than widen the
  // window past it.
  auto *tools = new TFlowLayout;
  for (QToolButton *button : {RzToolbarButton1, RzToolbarButton2, RzToolbarButton4, RzToolbarButton5, ReportCopyBtn,
                              ReportExportBtn, ReportImportBtn, ReportDesignBtn, ReportRestoreHistoryBtn})
    tools->addWidget(button);
  tools->addStretch();

  ReportDetailPnl = new QGroupBox(RS("Report"), this);
  ReportDetailPnl->setObjectName(RS("ReportDetailPnl"));
  ReportNameEdit = new QLineEdit(ReportDetailPnl);
  ReportNameEdit->setObjectName(RS("ReportNameEdit"));
  ReportNameEdit->setMaxLength(50);
  ReportCategoryLuCmb = new QComboBox(ReportDetailPnl);
  ReportCategoryLuCmb->setObjectName(RS("ReportCategoryLuCmb"));
  ChildReportLuCmb = new QComboBox(ReportDetailPnl);
  ChildReportLuCmb->setObjectName(RS("ChildReportLuCmb"));
  ReportDescMemo = new QPlainTextEdit(ReportDetailPnl);
  ReportDescMemo->setObjectName(RS("ReportDescMemoCmb"));
  ReportDescMemo->setMaximumHeight(48);
  ExportChk = new QCheckBox(RS("Export"), ReportDetailPnl);
  ExportChk->setObjectName(RS("ExportChk"));
  InActiveChk = new QCheckBox(RS("InActive"), ReportDetailPnl);
  InActiveChk->setObjectName(RS("ReportInActiveChk"));
  auto *flags = new QHBoxLayout;
  flags->addWidget(ExportChk);
  flags->addWidget(InActiveChk);
  flags->addStretch();
  auto *detail = new QFormLayout(ReportDetailPnl);
  detail->addRow(RS("Name"), ReportNameEdit);
  detail->addRow(RS("Group"), ReportCategoryLuCmb);
  detail->addRow(RS("Child Report"), ChildReportLuCmb);
  detail->addRow(RS("Description"), ReportDescMemo);
  detail->addRow(QString(), flags);

  // Makes an empty grid with one column per title. Selection is by single whole rows, since the
  // delete buttons act on one current row.
  auto grid = [this](const char *name, const QStringList &titles) {
    auto *table = new QTableWidget(0, int(titles.size()), this);
    table->setObjectName(RS(name));
    table->setHorizontalHeaderLabels(titles);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    return table;
  };
  ReportProcGrid = grid("ReportProcGrid", {RS("Procedure"), RS("RPDS")});
  ReportProcGrid->setColumnWidth(0, 150);
  ReportAddProcBtn = ReportToolButton(this, "ReportAddProcBtn", "Add", "Add");
  ReportDelProcBtn = ReportToolButton(this, "ReportDelProcBtn", "Delete", "Delete");
  ReportFormGrid = grid("ReportFormGrid", {RS("Form")});
  ReportAddFormBtn = ReportToolButton(this, "ReportAddFormBtn", "Add", "Add");
  ReportDelFormBtn = ReportToolButton(this, "ReportDelFormBtn", "Delete", "Delete");
  ReportParamGrid = grid("ReportParamGrid", {RS("Name"), RS("Caption"), RS("Type"), RS("Req"), RS("Proc"),
                                             RS("Linked Field"), RS("Display")});
  ReportParamUpbtn = ReportToolButton(this, "ReportParamUpbtn", "Up", "Up");
  ReportParamDownBtn = ReportToolButton(this, "ReportParamDownBtn", "Down", "Down");
  ReportDeleteParamBtn = ReportToolButton(this, "ReportDeleteParamBtn", "Delete", "Delete");
  ReportRefreshParamBtn = new QPushButton(RS("Refresh"), this);
  ReportRefreshParamBtn->setObjectName(RS("ReportRefreshParamBtn"));

  ReportParamLookupPnl = new QGroupBox(RS("Lookup"), this);
  ReportParamLookupPnl->setObjectName(RS("ReportParamLookupPnl"));
  ReportLookupProcEdit = new QComboBox(ReportParamLookupPnl);
  ReportLookupProcEdit->setObjectName(RS("ReportLookupProcEdit"));
  ReportLookupFieldCmb = new QComboBox(ReportParamLookupPnl);
  ReportLookupFieldCmb->setObjectName(RS("ReportLookupFieldCmb"));
  ReportLookupSelectedCmb = new QComboBox(ReportParamLookupPnl);
  ReportLookupSelectedCmb->setObjectName(RS("ReportLookupSelectedCmb"));
  ReportClearLookupBtn = new QPushButton(RS("Clear"), ReportParamLookupPnl);
  ReportClearLookupBtn->setObjectName(RS("ReportClearLookupBtn"));
  auto *lookup = new QHBoxLayout(ReportParamLookupPnl);
  lookup->addWidget(new QLabel(RS("Proc"), ReportParamLookupPnl));
  lookup->addWidget(ReportLookupProcEdit, 2);
  lookup->addWidget(new QLabel(RS("Linked Field"), ReportParamLookupPnl));
  lookup->addWidget(ReportLookupFieldCmb, 1);
  lookup->addWidget(new QLabel(RS("Display"), ReportParamLookupPnl));
  lookup->addWidget(ReportLookupSelectedCmb, 1);
  lookup->addWidget(ReportClearLookupBtn);

  // Builds the line above a grid: the title at the left, the given buttons at the right. The
  // layout has no parent until the caller adds it to another one.
  auto rowTools = [](std::initializer_list<QWidget *> widgets, const char *title, QWidget *parent) {
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(RS(title), parent));
    row->addStretch();
    for (QWidget *widget : widgets)
      row->addWidget(widget);
    return row;
  };
  auto *procs = new QVBoxLayout;
  procs->addLayout(rowTools({ReportAddProcBtn, ReportDelProcBtn}, "Procedures", this));
  procs->addWidget(ReportProcGrid);
  auto *forms = new QVBoxLayout;
  forms->addLayout(rowTools({ReportAddFormBtn, ReportDelFormBtn}, "Forms", this));
  forms->addWidget(ReportFormGrid);
  auto *top = new TFlowLayout;
  top->addWidget(ReportDetailPnl, 3);
  top->addLayout(procs, 3);
  top->addLayout(forms, 2);

  auto *right = new QVBoxLayout;
  right->addLayout(tools);
  right->addLayout(top);
  right->addLayout(rowTools({ReportParamUpbtn, ReportParamDownBtn, ReportDeleteParamBtn, ReportRefreshParamBtn},
                            "Parameters", this));
  right->addWidget(ReportParamGrid, 1);
  right->addWidget(ReportParamLookupPnl);
  auto *page = new QHBoxLayout(this);
  page->addWidget(leftBox);
  page->addLayout(right, 1);

  connect(FilterReportBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { FilterReports(); }); });
  connect(FilterReportNameEdit, &QLineEdit::returnPressed, this,
          [this] { RunGuarded(this, [this] { FilterReports(); }); });
  // The activated signal comes only from a choice by the user, so OpenPage() can refill these
  // combos without starting a search for each change.
  for (QComboBox *combo : {FilterReportCategoryLuCmb, FilterReportFormLuCmb})
    connect(combo, &QComboBox::activated, this, [this] { RunGuarded(this, [this] { FilterReports(); }); });
  // Unlike activated, this signal also follows changes made by code. FilterReports() and
  // ClosePage() therefore block the list's signals while they rebuild or clear it.
  connect(ReportListGrid, &QListWidget::currentRowChanged, this, [this] { ReportListSPAfterScroll(); });
  connect(RzToolbarButton1, &QToolButton::clicked, this, [this] { RunGuarded(this, [this] { RzToolbarButton1Click(); }); });
  connect(RzToolbarButton2, &QToolButton::clicked, this, [this] { RzToolbarButton2Click(); });
  connect(RzToolbarButton4, &QToolButton::clicked, this, [this] { RunGuarded(this, [this] { RzToolbarButton4Click(); }); });
  connect(RzToolbarButton5, &QToolButton::clicked, this, [this] { RunGuarded(this, [this] { RzToolbarButton5Click(); }); });
  connect(ReportCopyBtn, &QToolButton::clicked, this, [this] { RunGuarded(this, [this] { ReportCopyBtnClick(); }); });
  connect(ReportDesignBtn, &QToolButton::clicked, this, [this] { ReportDesignBtnClick(); });
  connect(ReportRestoreHistoryBtn, &QToolButton::clicked, this, [this] {
    // The menu is null during an edit, with no report selected or when its entries could not be
    // read. popup() returns at once and the menu deletes itself when it closes, so nothing is kept
    // here.
    QMenu *menu = ReportHistoryMenu();
    if (menu)
      menu->popup(ReportRestoreHistoryBtn->mapToGlobal(QPoint(0, ReportRestoreHistoryBtn->height())));
  });
  connect(ReportExportBtn, &QToolButton::clicked, this, [this] {
    const QString fileName =
        QFileDialog::getSaveFileName(this, QString(), m_report.ReportName + RS(".json"), RS("Report (*.json)"));
    // A cancelled file dialog returns an empty name, and then nothing is written.
    if (!fileName.isEmpty())
      ExportReport(fileName);
  });
  connect(ReportImportBtn, &QToolButton::clicked, this, [this] {
    const QString fileName = QFileDialog::getOpenFileName(this, QString(), QString(), RS("Report (*.json)"));
    if (!fileName.isEmpty())
      ImportReport(fileName);
  });
  connect(ReportAddProcBtn, &QToolButton::clicked, this, [this] { ReportAddProcBtnClick(); });
  connect(ReportDelProcBtn, &QToolButton::clicked, this, [this] { RunGuarded(this, [this] { ReportDelProcBtnClick(); }); });
  connect(ReportAddFormBtn, &QToolButton::clicked, this, [this] { ReportAddFormBtnClick(); });
  connect(ReportDelFormBtn, &QToolButton::clicked, this, [this] { ReportDelFormBtnClick(); });
  connect(ReportDeleteParamBtn, &QToolButton::clicked, this, [this] { ReportDeleteParamBtnClick(); });
  connect(ReportParamUpbtn, &QToolButton::clicked, this, [this] { ReportParamUpbtnClick(); });
  connect(ReportParamDownBtn, &QToolButton::clicked, this, [this] { ReportParamDownBtnClick(); });
  connect(ReportRefreshParamBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { RefreshReportParams(); }); });
  connect(ReportClearLookupBtn, &QPushButton::clicked, this, [this] { ReportClearLookupBtnClick(); });
  // Rebuilding the grid moves its current cell too, so changes made under m_showing are ignored.
  // The comparison with m_param skips a move to another column of the same row, which needs no new
  // lookup query.
  connect(ReportParamGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (!m_showing && row != m_param)
      SelectParam(row);
  });
  // A typed RPDS name, caption or required mark reaches the report's rows at once.
  for (QTableWidget *table : {ReportProcGrid, ReportParamGrid})
    connect(table, &QTableWidget::itemChanged, this, [this] {
      // Filling a cell emits the same signal as typing in it. Without this test a half-filled grid
      // would be read back into the report.
      if (!m_showing)
        takeGrids();
    });
  connect(ReportLookupProcEdit, &QComboBox::activated, this, [this] {
    if (m_showing || m_param < 0 || m_param >= int(m_report.Params.size()))
      return;
    // The row is written directly and not by takeParamLookup(), because the two column combos
    // still show the columns of the previous procedure. Both column names are cleared for the same
    // reason: they named columns of that procedure's result.
    TReportParamRow &param = m_report.Params[size_t(m_param)];
    param.LookupProcName = ReportLookupProcEdit->currentText();
    param.LookupFieldName.clear();
    param.LookupSelected.clear();
    RunGuarded(this, [this] { LoadParamLookupFields(); });
    showParams();
  });
  for (QComboBox *combo : {ReportLookupFieldCmb, ReportLookupSelectedCmb})
    connect(combo, &QComboBox::activated, this, [this] {
      // The Linked Field and Display cells of the grid are read-only copies, so the grid is drawn
      // again for the choice to appear there.
      if (!m_showing) {
        takeParamLookup();
        showParams();
      }
    });
}

// Shows the short names but keeps the full name as each item's data, and it is the full name that
// takeGrids() stores. m_procNames and m_procShort run in parallel, item i of both being the same
// procedure.
QComboBox *TReportDefinitionPage::procCombo(const QString &value) {
  auto *combo = new QComboBox(ReportProcGrid);
  combo->addItem(QString(), QString());
  for (int i = 0; i < m_procNames.size(); ++i)
    combo->addItem(m_procShort.value(i), m_procNames.at(i));
  combo->setCurrentIndex(std::max(0, combo->findData(value)));
  // Set once, when the combo is made. A change of m_editing does not reach combos already in the
  // grid, so the rows must be rebuilt after SetReportEditState().
  combo->setEnabled(m_editing);
  // A procedure chosen is a procedure posted: the parameters follow it.
  connect(combo, &QComboBox::activated, this, [this] {
    // The refresh rebuilds the parameter grid only. The procedure grid stays as it is, and so does
    // this combo, which is still handling its own signal.
    takeGrids();
    RunGuarded(this, [this] { RefreshReportParams(); });
  });
  return combo;
}

// Here the text is the value, so the form's name is found and stored as text, with no item data as
// in procCombo().
QComboBox *TReportDefinitionPage::formCombo(const QString &value) {
  auto *combo = new QComboBox(ReportFormGrid);
  combo->addItem(QString());
  combo->addItems(m_formNames);
  combo->setCurrentIndex(std::max(0, combo->findText(value)));
  combo->setEnabled(m_editing);
  connect(combo, &QComboBox::activated, this, [this] { takeGrids(); });
  return combo;
}

// --- opening and the list ------------------------------------------------------------

void TReportDefinitionPage::OpenPage() {
  // The pick lists below are filled before FilterReports(), which ends by showing a report:
  // showReport() and the row combos can select only what their lists already hold.
  SetReportEditState(false);
  {
    TADOStoredProc categories;
    Use(categories, "SysAdmin_Report_CategoryList");
    categories.Open();
    // One result fills both combos, rewound for each. The blank first item carries a null value:
    // as a filter it is passed on as a null category, and in the report's details it stands for no
    // category.
    for (QComboBox *combo : {FilterReportCategoryLuCmb, ReportCategoryLuCmb}) {
      const QSignalBlocker quiet(combo);
      combo->clear();
      combo->addItem(QString(), QVariant());
      for (categories.First(); !categories.Eof(); categories.Next())
        combo->addItem(categories.FieldByName(u"ReportCategoryDesc").AsString(),
                       categories.FieldByName(u"ReportCategoryID").AsInteger());
    }
  }
  {
    TADOStoredProc procs;
    Use(procs, "SysAdmin_Report_ReportProcList");
    procs.Open();
    // Both lists come from the same open result, which keeps their indexes in step for
    // procCombo().
    m_procNames = ReportColumn(procs, u"ReportProcName");
    m_procShort = ReportColumn(procs, u"ReportProcNameShort");
  }
  {
    TADOStoredProc forms;
    Use(forms, "SysAdmin_Report_FormList");
    forms.Open();
    m_formNames = ReportColumn(forms, u"FormName");
    const QSignalBlocker quiet(FilterReportFormLuCmb);
    FilterReportFormLuCmb->clear();
    FilterReportFormLuCmb->addItem(QString(), QVariant());
    for (const QString &name : m_formNames)
      FilterReportFormLuCmb->addItem(name, name);
  }
  {
    TADOStoredProc lookups;
    Use(lookups, "SysAdmin_ListLookupProc");
    OpenWith(lookups, {{"ShowAll", true}});
    m_lookupProcs = ReportColumn(lookups, u"Name");
    const QSignalBlocker quiet(ReportLookupProcEdit);
    ReportLookupProcEdit->clear();
    ReportLookupProcEdit->addItem(QString());
    ReportLookupProcEdit->addItems(m_lookupProcs);
  }
  reloadChildList();
  FilterReports();
}

void TReportDefinitionPage::ClosePage() {
  // With signals on, clearing the list would run ReportListSPAfterScroll() and load report 0.
  // Blocked, it leaves CurrentReportID alone, so the next OpenPage() returns to the same report if
  // the filter still lists it.
  const QSignalBlocker quiet(ReportListGrid);
  ReportListGrid->clear();
}

// Refills the choice of child reports after anything that adds, renames or removes a report. This
// loses the combo's selection, so callers run FilterReports() next, which loads the current report
// and selects its child again. The blank item has the ID 0, the value that stands for no child.
void TReportDefinitionPage::reloadChildList() {
  TADOStoredProc reports;
  Use(reports, "SysAdmin_Report_ReportList");
  reports.Open();
  const QSignalBlocker quiet(ChildReportLuCmb);
  ChildReportLuCmb->clear();
  ChildReportLuCmb->addItem(QString(), qint64(0));
  for (reports.First(); !reports.Eof(); reports.Next())
    ChildReportLuCmb->addItem(reports.FieldByName(u"ReportName").AsString(),
                              reports.FieldByName(u"ReportID").AsLargeInt());
}

// Runs the search and draws the list, keeping the current report selected when it is still among
// the rows. With report 7 current, rows 3, 7, 9 select 7, while rows 3, 9 fall back to 3. An empty
// result loads report 0, which blanks the details.
void TReportDefinitionPage::FilterReports() {
  TADOStoredProc reports;
  Use(reports, "SysAdmin_Report_ReportList_Search");
  OpenWith(reports, {{"SearchName", FilterReportNameEdit->text()},
                     {"CategoryID", FilterReportCategoryLuCmb->currentData()},
                     {"FormName", FilterReportFormLuCmb->currentData()}});
  const qint64 keep = CurrentReportID;
  {
    // Blocked so that clearing and selecting do not each load a report. The block ends with this
    // scope, and the one call after it loads the final choice.
    const QSignalBlocker quiet(ReportListGrid);
    ReportListGrid->clear();
    for (reports.First(); !reports.Eof(); reports.Next()) {
      auto *item = new QListWidgetItem(reports.FieldByName(u"ReportName").AsString(), ReportListGrid);
      item->setData(Qt::UserRole, reports.FieldByName(u"ReportID").AsLargeInt());
      // An inactive report is drawn in the disabled text colour but can still be selected and
      // edited.
      if (reports.FieldByName(u"InActive").AsBoolean())
        item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
      if (item->data(Qt::UserRole).toLongLong() == keep)
        ReportListGrid->setCurrentItem(item);
    }
    if (!ReportListGrid->currentItem() && ReportListGrid->count() > 0)
      ReportListGrid->setCurrentRow(0);
  }
  ReportListSPAfterScroll();
}

// Finds a report by its whole name, ignoring case. It is false when the filter has left the report
// out, and also while the list is disabled during an edit. Choosing the row that is already
// current emits no signal, so nothing is loaded again.
bool TReportDefinitionPage::SelectReport(const QString &name) {
  for (int i = 0; i < ReportListGrid->count(); ++i)
    if (ReportListGrid->item(i)->text().compare(name, Qt::CaseInsensitive) == 0 && ReportListGrid->isEnabled()) {
      ReportListGrid->setCurrentRow(i);
      return true;
    }
  return false;
}

void TReportDefinitionPage::ReportListSPAfterScroll() {
  // The list is disabled during an edit. Loading then would replace m_report and lose the changes,
  // so code that wants a report loaded through here must first return to browse.
  if (!ReportListGrid->isEnabled())
    return;
  const QListWidgetItem *item = ReportListGrid->currentItem();
  const qint64 reportId = item ? item->data(Qt::UserRole).toLongLong() : 0;
  RunGuarded(this, [this, reportId] { LoadReport(reportId); });
}

// Replaces m_report as a whole, so unsaved changes are gone after this call. ID 0 reads nothing
// and shows an empty report.
void TReportDefinitionPage::LoadReport(qint64 reportId) {
  CurrentReportID = reportId;
  m_report = TReportDefinition();
  m_report.ReportID = reportId;
  if (reportId != 0) {
    TADOStoredProc detail;
    Use(detail, "SysAdmin_Report_ReportDetail_ByReportID");
    OpenWith(detail, {{"ReportID", reportId}});
    // When no row comes back, the header keeps the defaults of a fresh TReportDefinition.
    if (!detail.IsEmpty()) {
      m_report.ReportName = detail.FieldByName(u"ReportName").AsString();
      // Value() keeps a null category null instead of turning it into a number; showReport() and
      // definitionJson() both test for it.
      m_report.ReportCategoryID = detail.FieldByName(u"ReportCategoryID").Value();
      m_report.ChildReportID = detail.FieldByName(u"ChildReportID").AsLargeInt();
      m_report.ReportDesc = detail.FieldByName(u"ReportDesc").AsString();
      m_report.Export = detail.FieldByName(u"Export").AsBoolean();
      m_report.InActive = detail.FieldByName(u"InActive").AsBoolean();
      m_report.Report = detail.FieldByName(u"Report").AsBytes();
    }
    TADOStoredProc procs;
    Use(procs, "SysAdmin_Report_ReportProcs_ByReportID");
    OpenWith(procs, {{"ReportID", reportId}});
    for (procs.First(); !procs.Eof(); procs.Next())
      m_report.Procs.push_back({procs.FieldByName(u"ProcName").AsString(), procs.FieldByName(u"RPDSName").AsString()});
    TADOStoredProc forms;
    Use(forms, "SysAdmin_Report_ReportForm_ByReportID");
    OpenWith(forms, {{"ReportID", reportId}});
    m_report.Forms = ReportColumn(forms, u"FormName");
    TADOStoredProc params;
    Use(params, "SysAdmin_Report_ReportParams_ByReportID");
    OpenWith(params, {{"ReportID", reportId}});
    for (params.First(); !params.Eof(); params.Next()) {
      TReportParamRow row;
      row.ParamName = params.FieldByName(u"ParamName").AsString();
      row.ParamCaption = params.FieldByName(u"ParamCaption").AsString();
      row.ParamType = params.FieldByName(u"ParamType").AsString();
      row.Required = params.FieldByName(u"Required").AsBoolean();
      row.LookupProcName = params.FieldByName(u"LookupProcName").AsString();
      row.LookupFieldName = params.FieldByName(u"LookupFieldName").AsString();
      row.LookupSelected = params.FieldByName(u"LookupSelected").AsString();
      m_report.Params.push_back(row);
    }
  }
  // The first parameter becomes the selected one; -1 means there is none.
  m_param = m_report.Params.empty() ? -1 : 0;
  showReport();
}

// --- showing and taking back ---------------------------------------------------------

void TReportDefinitionPage::showReport() {
  // Held over the whole redraw. The methods called below raise the flag again and restore the
  // value they found, so it stays true until this one ends.
  const QScopedValueRollback<bool> showing(m_showing, true);
  ReportNameEdit->setText(m_report.ReportName);
  SelectData(ReportCategoryLuCmb, m_report.ReportCategoryID.isNull() ? QVariant() : m_report.ReportCategoryID);
  // A null category is the blank first item. Its index is set outright, so the result does not
  // rest on how findData() compares null values.
  if (m_report.ReportCategoryID.isNull()) {
    const QSignalBlocker quiet(ReportCategoryLuCmb);
    ReportCategoryLuCmb->setCurrentIndex(0);
  }
  SelectData(ChildReportLuCmb, m_report.ChildReportID);
  ReportDescMemo->setPlainText(m_report.ReportDesc);
  ExportChk->setChecked(m_report.Export);
  InActiveChk->setChecked(m_report.InActive);
  showProcs();
  showForms();
  showParams();
}

void TReportDefinitionPage::showProcs() {
  const QScopedValueRollback<bool> showing(m_showing, true);
  // Going to zero rows first discards the old combos and items, so each row is made anew with the
  // present m_editing.
  ReportProcGrid->setRowCount(0);
  ReportProcGrid->setRowCount(int(m_report.Procs.size()));
  for (int r = 0; r < int(m_report.Procs.size()); ++r) {
    ReportProcGrid->setCellWidget(r, 0, procCombo(m_report.Procs[size_t(r)].ProcName));
    ReportProcGrid->setItem(r, 1, Item(m_report.Procs[size_t(r)].RPDSName, m_editing));
  }
}

void TReportDefinitionPage::showForms() {
  const QScopedValueRollback<bool> showing(m_showing, true);
  ReportFormGrid->setRowCount(0);
  ReportFormGrid->setRowCount(int(m_report.Forms.size()));
  for (int r = 0; r < int(m_report.Forms.size()); ++r)
    ReportFormGrid->setCellWidget(r, 0, formCombo(m_report.Forms.at(r)));
}

// Redraws the parameter grid from m_report, then the lookup panel for the selected row. Text still
// in an open cell editor is lost here, which is why the commands that add, remove or reorder rows
// call takeGrids() before they change the report.
void TReportDefinitionPage::showParams() {
  {
    const QScopedValueRollback<bool> showing(m_showing, true);
    ReportParamGrid->setRowCount(0);
    ReportParamGrid->setRowCount(int(m_report.Params.size()));
    for (int r = 0; r < int(m_report.Params.size()); ++r) {
      const TReportParamRow &p = m_report.Params[size_t(r)];
      ReportParamGrid->setItem(r, ParamNameCol, Item(p.ParamName, false));
      ReportParamGrid->setItem(r, ParamCaptionCol, Item(p.ParamCaption, m_editing));
      auto *type = new QComboBox(ReportParamGrid);
      type->addItems(kParamTypes);
      type->setCurrentIndex(int(kParamTypes.indexOf(p.ParamType)));
      type->setEnabled(m_editing);
      connect(type, &QComboBox::activated, this, [this] { takeGrids(); });
      ReportParamGrid->setCellWidget(r, ParamTypeCol, type);
      auto *required = Item(QString(), false);
      // The check box is drawn in both states, since it comes from setCheckState(). The flag only
      // decides whether the user can toggle it.
      required->setFlags(m_editing ? (required->flags() | Qt::ItemIsUserCheckable)
                                   : (required->flags() & ~Qt::ItemIsUserCheckable));
      required->setCheckState(p.Required ? Qt::Checked : Qt::Unchecked);
      ReportParamGrid->setItem(r, ParamRequiredCol, required);
      // These three cells only display the lookup; it is changed in the panel below the grid, so
      // takeGrids() does not read them.
      ReportParamGrid->setItem(r, ParamProcCol, Item(p.LookupProcName, false));
      ReportParamGrid->setItem(r, ParamLinkedCol, Item(p.LookupFieldName, false));
      ReportParamGrid->setItem(r, ParamDisplayCol, Item(p.LookupSelected, false));
    }
    // Keeps the selection valid after rows have gone: with m_param 2 and two rows left it becomes
    // 1, and with no rows left -1. A selection of -1 is not moved when rows appear, so then none
    // is selected until the user picks one.
    if (m_param >= int(m_report.Params.size()))
      m_param = int(m_report.Params.size()) - 1;
    if (m_param >= 0)
      ReportParamGrid->setCurrentCell(m_param, ParamCaptionCol);
  }
  RunGuarded(this, [this] { showParamLookup(); });
}

void TReportDefinitionPage::SelectParam(int row) {
  // Keeps what was typed in the row being left before the panel changes to another one.
  takeGrids();
  m_param = row;
  if (row >= 0 && row < ReportParamGrid->rowCount() && ReportParamGrid->currentRow() != row) {
    // When code and not a click chose the row, the grid is moved to match. m_showing stops the
    // grid's handler from calling this method again.
    const QScopedValueRollback<bool> showing(m_showing, true);
    ReportParamGrid->setCurrentCell(row, ParamCaptionCol);
  }
  RunGuarded(this, [this] { showParamLookup(); });
}

void TReportDefinitionPage::showParamLookup() {
  const QScopedValueRollback<bool> showing(m_showing, true);
  // A row outside the list counts as no parameter: the panel then shows a blank procedure and
  // empty column lists.
  const bool has = m_param >= 0 && m_param < int(m_report.Params.size());
  {
    const QSignalBlocker quiet(ReportLookupProcEdit);
    ReportLookupProcEdit->setCurrentIndex(has ? std::max(0, ReportLookupProcEdit->findText(
                                                                m_report.Params[size_t(m_param)].LookupProcName))
                                              : 0);
  }
  LoadParamLookupFields();
}

// The lookup's result columns for "Linked Field" and "Display", read from
// the catalogue: the lookup procedure is not run to learn them.
void TReportDefinitionPage::LoadParamLookupFields() {
  const bool has = m_param >= 0 && m_param < int(m_report.Params.size());
  // The name comes from the report and not from the combo, so the columns belong to the stored
  // procedure even when the combo has no item for it.
  const QString proc = has ? m_report.Params[size_t(m_param)].LookupProcName : QString();
  QStringList columns;
  if (!proc.isEmpty()) {
    TADOStoredProc result;
    Use(result, "SysAdmin_ProcResultColumns");
    OpenWith(result, {{"ProcName", proc}});
    columns = ReportColumn(result, u"Name");
  }
  for (QComboBox *combo : {ReportLookupFieldCmb, ReportLookupSelectedCmb}) {
    const QSignalBlocker quiet(combo);
    combo->clear();
    // Without columns the combos stay without items, not even a blank one, so there is nothing to
    // choose until a lookup procedure is set.
    if (!columns.isEmpty()) {
      combo->addItem(QString());
      combo->addItems(columns);
    }
  }
  if (has) {
    const TReportParamRow &p = m_report.Params[size_t(m_param)];
    const QSignalBlocker a(ReportLookupFieldCmb), b(ReportLookupSelectedCmb);
    // A column that was never chosen is an empty name and finds the blank item. A name that is not
    // among the columns gives -1, which leaves the combo with no selection.
    ReportLookupFieldCmb->setCurrentIndex(ReportLookupFieldCmb->findText(p.LookupFieldName));
    ReportLookupSelectedCmb->setCurrentIndex(ReportLookupSelectedCmb->findText(p.LookupSelected));
  }
}

// Copies the panel into the selected parameter only. Other rows need no copying, because their
// lookups were stored when they were chosen. Save calls this as well, so that the panel and the
// report agree.
void TReportDefinitionPage::takeParamLookup() {
  if (m_param < 0 || m_param >= int(m_report.Params.size()))
    return;
  TReportParamRow &p = m_report.Params[size_t(m_param)];
  p.LookupProcName = ReportLookupProcEdit->currentText();
  p.LookupFieldName = ReportLookupFieldCmb->currentText();
  p.LookupSelected = ReportLookupSelectedCmb->currentText();
}

// The header's controls have no change handlers, so m_report keeps the old values until Save calls
// this. While editing, redraw only the grids: showReport() would put the old name, category and
// description back over what was typed.
void TReportDefinitionPage::takeHeader() {
  m_report.ReportName = ReportNameEdit->text();
  m_report.ReportCategoryID = ReportCategoryLuCmb->currentData();
  m_report.ChildReportID = ChildReportLuCmb->currentData().toLongLong();
  m_report.ReportDesc = ReportDescMemo->toPlainText();
  m_report.Export = ExportChk->isChecked();
  m_report.InActive = InActiveChk->isChecked();
}

// Copies the editable cells of the three grids into m_report by row number. It must run while grid
// and report still have the same rows in the same order, that is, before a row is added, removed
// or swapped. Outside an edit, or during a redraw, it does nothing.
void TReportDefinitionPage::takeGrids() {
  if (m_showing || !m_editing)
    return;
  // Committing an open editor emits itemChanged, whose handler calls this method again. The flag
  // makes that inner call return at once.
  const QScopedValueRollback<bool> showing(m_showing, true);
  // The form grid is left out because its cells are combos, with no text editor to commit.
  for (QTableWidget *table : {ReportProcGrid, ReportParamGrid})
    CommitGrid(table);
  for (int r = 0; r < ReportProcGrid->rowCount() && r < int(m_report.Procs.size()); ++r) {
    if (auto *combo = qobject_cast<QComboBox *>(ReportProcGrid->cellWidget(r, 0)))
      m_report.Procs[size_t(r)].ProcName = combo->currentData().toString();
    if (const QTableWidgetItem *item = ReportProcGrid->item(r, 1))
      m_report.Procs[size_t(r)].RPDSName = item->text();
  }
  for (int r = 0; r < ReportFormGrid->rowCount() && r < m_report.Forms.size(); ++r)
    if (auto *combo = qobject_cast<QComboBox *>(ReportFormGrid->cellWidget(r, 0)))
      m_report.Forms[r] = combo->currentText();
  for (int r = 0; r < ReportParamGrid->rowCount() && r < int(m_report.Params.size()); ++r) {
    TReportParamRow &p = m_report.Params[size_t(r)];
    if (const QTableWidgetItem *item = ReportParamGrid->item(r, ParamCaptionCol))
      p.ParamCaption = item->text();
    if (auto *combo = qobject_cast<QComboBox *>(ReportParamGrid->cellWidget(r, ParamTypeCol)))
      p.ParamType = combo->currentText();
    if (const QTableWidgetItem *item = ReportParamGrid->item(r, ParamRequiredCol))
      p.Required = item->checkState() == Qt::Checked;
  }
}

// Blank rows, such as one just added with no procedure chosen, are left out: rows A, blank, B give
// a list of A and B.
QString TReportDefinitionPage::procNamesJson() const {
  QJsonArray names;
  for (const TReportProcRow &p : m_report.Procs)
    if (!p.ProcName.isEmpty())
      names.append(p.ProcName);
  return QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact));
}

// Everything in the report that Save sends except its ID, the layout and the LayoutChanged mark,
// which go beside this text as parameters of their own. The arrays keep the order of the rows, so
// the order set with Up and Down travels with them.
QString TReportDefinitionPage::definitionJson() const {
  QJsonArray procs, forms, params;
  for (const TReportProcRow &p : m_report.Procs)
    procs.append(QJsonObject{{RS("ProcName"), p.ProcName}, {RS("RPDSName"), p.RPDSName}});
  for (const QString &f : m_report.Forms)
    forms.append(f);
  for (const TReportParamRow &p : m_report.Params)
    params.append(QJsonObject{{RS("ParamName"), p.ParamName},
                              {RS("ParamCaption"), p.ParamCaption},
                              {RS("ParamType"), p.ParamType},
                              {RS("Required"), p.Required},
                              {RS("LookupProcName"), p.LookupProcName},
                              {RS("LookupFieldName"), p.LookupFieldName},
                              {RS("LookupSelected"), p.LookupSelected}});
  const QJsonObject doc{
      {RS("ReportName"), m_report.ReportName},
      {RS("ReportDesc"), m_report.ReportDesc},
      {RS("ReportCategoryID"),
       m_report.ReportCategoryID.isNull() ? QJsonValue() : QJsonValue(m_report.ReportCategoryID.toInt())},
      {RS("ChildReportID"), m_report.ChildReportID},
      {RS("Export"), m_report.Export},
      {RS("InActive"), m_report.InActive},
      {RS("Procs"), procs},
      {RS("Forms"), forms},
      {RS("Params"), params}};
  return QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

// --- states --------------------------------------------------------------------------

void TReportDefinitionPage::declareEnabling() {
  Enabling = DeclareEnabling(this, {});
  // The report's definition is changed in an edit only; the list, its
  // filters and the commands on a whole report in browse only.
  for (QWidget *widget : std::initializer_list<QWidget *>{
           RzToolbarButton2, RzToolbarButton4, ReportDesignBtn, ReportAddProcBtn, ReportDelProcBtn, ReportAddFormBtn,
           ReportDelFormBtn, ReportDeleteParamBtn, ReportParamUpbtn, ReportParamDownBtn, ReportRefreshParamBtn,
           ReportClearLookupBtn, ReportParamLookupPnl, ReportDetailPnl})
    Enabling->Add({.Target = widget, .In = InEditing});
  // Copy, export, delete and history work by ID on the report as the server has it. During an edit
  // they would act on something other than what the screen shows.
  for (QWidget *widget : std::initializer_list<QWidget *>{RzToolbarButton1, RzToolbarButton5, ReportCopyBtn,
                                                          ReportImportBtn, ReportExportBtn, ReportRestoreHistoryBtn,
                                                          ReportListGrid, FilterReportNameEdit,
                                                          FilterReportCategoryLuCmb, FilterReportFormLuCmb,
                                                          FilterReportBtn})
    Enabling->Add({.Target = widget, .In = InBrowse});
}

// Switches the page between browse and edit. It does not reach the combos and items already in the
// grids, which took m_editing when they were made, so callers follow it with a load that rebuilds
// the rows.
void TReportDefinitionPage::SetReportEditState(bool editing) {
  m_editing = editing;
  Enabling->SetState(editing ? 2 : 0);
  for (QTableWidget *table : {ReportProcGrid, ReportFormGrid, ReportParamGrid}) {
    table->setEditTriggers(editing ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // The viewport is the part of a grid on which the cells are painted, so the colour is set
    // there and not on the grid itself.
    ReportPalette(table->viewport(), editing);
  }
  for (QWidget *widget : std::initializer_list<QWidget *>{ReportNameEdit, ReportDescMemo, ReportLookupProcEdit,
                                                          ReportLookupFieldCmb, ReportLookupSelectedCmb})
    ReportPalette(widget, editing);
}

// --- edit, save, cancel --------------------------------------------------------------

void TReportDefinitionPage::RzToolbarButton1Click() {
  if (CurrentReportID == 0)
    return;
  // The state comes first so that the load builds editable rows. Reading the report again makes
  // the edit start from what the server has now. LoadReport() is called directly because the list
  // is disabled by then and ReportListSPAfterScroll() would return without loading.
  SetReportEditState(true);
  LoadReport(CurrentReportID);
}

void TReportDefinitionPage::RzToolbarButton2Click() {
  if (!m_editing)
    return;
  // Until these three calls m_report may lag behind the screen; the checks and the save below read
  // only m_report.
  takeHeader();
  takeGrids();
  takeParamLookup();
  // This counts rows, not chosen procedures, so a blank second row is refused too. A ChildReportID
  // of 0 means no child and sets no limit.
  if (m_report.ChildReportID > 0 && m_report.Procs.size() > 1) {
    MessageDlg(RS("Only 1 proc allowed if using a child report"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  bool duplicateName = false, duplicateProc = false;
  // If either check fails to run, the method returns with the edit still open and nothing saved.
  if (!RunGuarded(this, [&] {
        duplicateName = Call(*MainDM->ADOConnection, RS("SysAdmin_Report_CheckDuplicateName_ByReportID"),
                             {{"ReportID", CurrentReportID}, {"ReportName", m_report.ReportName}})
                            .Out<bool>(RS("Duplicate"));
        duplicateProc = Call(*MainDM->ADOConnection, RS("SysAdmin_Report_CheckDuplicateProc_ByReportID"),
                             {{"ReportID", CurrentReportID}, {"Procs", procNamesJson()}})
                            .Out<bool>(RS("Duplicate"));
      }))
    return;
  if (duplicateName) {
    MessageDlg(RS("A Report with this name already exists"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  // Only a warning: unlike a duplicate name, a shared procedure does not stop the save.
  if (duplicateProc)
    MessageDlg(RS("The procs on this report are used on another report\r\n"
                 "You should ideally ensure procs are unique to each report"),
               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
  try {
    // The layout is passed as bytes beside the definition's text, and the whole report goes in one
    // call, so it is not stored in parts by this page.
    CommittedCall(RS("SysAdmin_Report_Save"), {{"ReportID", CurrentReportID},
                                              {"Definition", definitionJson()},
                                              {"Report", m_report.Report},
                                              {"LayoutChanged", m_report.LayoutChanged}});
  } catch (const std::exception &e) {
    // Nothing was saved; the edit stays, to be mended or cancelled.
    MessageDlg(RS("Record can not be saved. ") + ErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  // Back to browse before the list is refreshed. While the list is disabled
  // ReportListSPAfterScroll() loads nothing and SelectReport() finds nothing.
  SetReportEditState(false);
  // A copy, because FilterReports() loads a report and thereby replaces m_report, name included,
  // before SelectReport() uses it.
  const QString name = m_report.ReportName;
  RunGuarded(this, [this, &name] {
    reloadChildList();
    FilterReports();
    SelectReport(name);
  });
}

void TReportDefinitionPage::RzToolbarButton4Click() {
  // An edit changes only m_report and the controls, so reading the stored report again is all that
  // cancelling needs. The state is set first so that the rows are rebuilt read-only.
  SetReportEditState(false);
  LoadReport(CurrentReportID);
}

void TReportDefinitionPage::RzToolbarButton5Click() {
  if (CurrentReportID == 0 || m_editing)
    return;
  if (MessageDlg(RS("Are you sure you wish to remove this Report?"), TMsgDlgType::mtWarning,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  CommittedCall(RS("SysAdmin_Report_DeleteReport_ByReportID"), {{"ReportID", CurrentReportID}});
  // Reached only when the delete did not throw. With no ID to keep, FilterReports() selects the
  // first report in the list.
  CurrentReportID = 0;
  reloadChildList();
  FilterReports();
}

void TReportDefinitionPage::ReportCopyBtnClick() {
  if (CurrentReportID == 0 || m_editing)
    return;
  const qint64 copy = CommittedCall(RS("SysAdmin_Report_CopyReport_ByReportID"), {{"ReportID", CurrentReportID}})
                          .Out<qint64>(RS("NewReportID"));
  // Making the copy current lets FilterReports() select it. If the filter does not list the copy,
  // the first row is selected instead.
  CurrentReportID = copy;
  reloadChildList();
  FilterReports();
}

// --- procedures, forms and parameters ------------------------------------------------

void TReportDefinitionPage::ReportAddProcBtnClick() {
  if (!m_editing)
    return;
  // Takes typed names before showProcs() throws the old cells away. The parameters are not
  // refreshed here, as a blank row adds none; that follows when a procedure is chosen in its
  // combo.
  takeGrids();
  m_report.Procs.push_back({});
  showProcs();
  ReportProcGrid->setFocus();
  ReportProcGrid->setCurrentCell(int(m_report.Procs.size()) - 1, 0);
}

void TReportDefinitionPage::ReportDelProcBtnClick() {
  const int row = ReportProcGrid->currentRow();
  if (!m_editing || row < 0 || row >= int(m_report.Procs.size()))
    return;
  if (MessageDlg(RS("Remove proc?"), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  takeGrids();
  m_report.Procs.erase(m_report.Procs.begin() + row);
  // The grid must be redrawn before the refresh, which takes the grids again by row number. With
  // A, B, C and A removed, the old grid would write A from its first row over B.
  showProcs();
  // Drops the parameters that only the removed procedure took; those another procedure also takes
  // stay, with their settings.
  RefreshReportParams();
}

void TReportDefinitionPage::ReportAddFormBtnClick() {
  if (!m_editing)
    return;
  // Keeps the forms chosen so far, since showForms() makes each combo again from m_report.
  takeGrids();
  m_report.Forms.append(QString());
  showForms();
  ReportFormGrid->setFocus();
  ReportFormGrid->setCurrentCell(int(m_report.Forms.size()) - 1, 0);
}

void TReportDefinitionPage::ReportDelFormBtnClick() {
  const int row = ReportFormGrid->currentRow();
  if (!m_editing || row < 0 || row >= m_report.Forms.size())
    return;
  if (MessageDlg(RS("Remove form?"), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  takeGrids();
  m_report.Forms.removeAt(row);
  showForms();
}

void TReportDefinitionPage::ReportDeleteParamBtnClick() {
  if (!m_editing || m_param < 0 || m_param >= int(m_report.Params.size()))
    return;
  if (MessageDlg(RS("Remove parameter?"), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) !=
      mrYes)
    return;
  takeGrids();
  // A parameter that one of the procedures still takes comes back with the next refresh, as a new
  // row with the default caption and no lookup. m_param is unchanged, so the following row becomes
  // selected, or the last one when the end was removed.
  m_report.Params.erase(m_report.Params.begin() + m_param);
  showParams();
}

void TReportDefinitionPage::moveParam(int step) {
  if (!m_editing || m_param < 0 || m_param >= int(m_report.Params.size()))
    return;
  // Taken before the swap, so that typed captions and marks move with their row. With m_param 2
  // and step -1, rows 2 and 1 change places and the selection follows to 1.
  takeGrids();
  const int neighbour = m_param + step;
  if (neighbour < 0 || neighbour >= int(m_report.Params.size()))
    return; // the first row up or the last down keeps its order
  std::swap(m_report.Params[size_t(m_param)], m_report.Params[size_t(neighbour)]);
  m_param = neighbour;
  showParams();
}

void TReportDefinitionPage::ReportParamUpbtnClick() { moveParam(-1); }

void TReportDefinitionPage::ReportParamDownBtnClick() { moveParam(1); }

// Asks the server which parameters the chosen procedures take and merges them into the report. It
// runs when a procedure is chosen or removed and from the Refresh button. With no procedures
// chosen the server gets an empty list.
void TReportDefinitionPage::RefreshReportParams() {
  if (!m_editing)
    return;
  takeGrids();
  TADOStoredProc taken;
  Use(taken, "SysAdmin_Report_ProcParams");
  OpenWith(taken, {{"Procs", procNamesJson()}});
  std::vector<std::pair<QString, QString>> names;
  for (taken.First(); !taken.Eof(); taken.Next())
    names.emplace_back(taken.FieldByName(u"ParamName").AsString(), taken.FieldByName(u"ParamType").AsString());
  // Assigned only after all names are read, so a failed call leaves the parameters as they were.
  m_report.Params = MergeReportParams(m_report.Params, names);
  showParams();
}

void TReportDefinitionPage::ReportClearLookupBtnClick() {
  if (!m_editing || m_param < 0 || m_param >= int(m_report.Params.size()))
    return;
  TReportParamRow &p = m_report.Params[size_t(m_param)];
  // The three go together: the linked and display columns mean nothing without the procedure they
  // come from.
  p.LookupProcName.clear();
  p.LookupFieldName.clear();
  p.LookupSelected.clear();
  showParams();
}

// --- design and history --------------------------------------------------------------

void TReportDefinitionPage::ReportDesignBtnClick() {
  // A null layout means there is nothing to design.
  if (!m_editing || m_report.Report.isNull())
    return;
  takeGrids();
  TReportLayoutDlg designer(m_report.Report, this);
  if (designer.exec() != QDialog::Accepted)
    return;
  const QByteArray layout = designer.Layout();
  // Only a changed layout makes a history entry; the designer's output is
  // taken either way.
  if (layout != m_report.Report)
    m_report.LayoutChanged = true;
  // This changes the report in memory only; Save sends it and Cancel drops it. LayoutChanged, once
  // set, stays set through further design sessions until LoadReport() replaces m_report.
  m_report.Report = layout;
}

// Builds a menu with one entry for each stored change of the current report. The caller shows it;
// it may be empty when the report has no history.
QMenu *TReportDefinitionPage::ReportHistoryMenu() {
  if (m_editing || CurrentReportID == 0)
    return nullptr;
  auto *menu = new QMenu(this);
  menu->setObjectName(RS("ReportHistoryMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool ok = RunGuarded(this, [&] {
    TADOStoredProc history;
    Use(history, "SysAdmin_Report_HistoryList_ByReportID");
    OpenWith(history, {{"ReportID", CurrentReportID}});
    for (history.First(); !history.Eof(); history.Next()) {
      const qint64 id = history.FieldByName(u"ReportHistoryID").AsLargeInt();
      // The C locale keeps the month names in English whatever the user's language is.
      const QString caption = history.FieldByName(u"ChangeNumber").AsString() + RS(": ") +
                              QLocale::c().toString(history.FieldByName(u"ChangeDate").AsDateTime(),
                                                    RS("d-MMM-yyyy h:mm:ss ap"));
      // The ID is captured by value because the entry is clicked long after this loop has ended.
      menu->addAction(caption, this, [this, id] { RestoreHistoryItemClick(id); });
    }
  });
  if (!ok) {
    // The menu deletes itself on closing, but this one was never shown and so would not close.
    delete menu;
    return nullptr;
  }
  return menu;
}

void TReportDefinitionPage::RestoreHistoryItemClick(qint64 reportHistoryId) {
  if (MessageDlg(RS("Are you sure you wish to restore this Report?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  RunGuarded(this, [&] {
    CommittedCall(RS("SysAdmin_Report_RestoreHistory_ByReportHistoryID"), {{"ReportHistoryID", reportHistoryId}});
  });
}

// --- export and import ---------------------------------------------------------------

bool TReportDefinitionPage::ExportReport(const QString &fileName) {
  return RunGuarded(this, [&] {
    TADOStoredProc text;
    Use(text, "SysAdmin_Report_ExportReport_ByReportID");
    OpenWith(text, {{"ReportID", CurrentReportID}});
    // No row means the report went away after the list was read. The exception ends the export
    // before the file is opened, so an existing file of that name is not truncated.
    if (text.IsEmpty())
      throw Exception(RS("The report has been deleted."));
    QFile file(fileName);
    // write() may only fill a buffer. The flush makes a full disk show up here, before the success
    // message, and not unnoticed when the file closes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.FieldByName(u"ReportText").AsString().toUtf8()) < 0 || !file.flush())
      throw Exception(RS("The file ") + fileName + RS(" could not be written: ") + file.errorString());
    MessageDlg(RS("Export complete"), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  });
}

bool TReportDefinitionPage::ImportReport(const QString &fileName) {
  qint64 imported = 0;
  const bool done = RunGuarded(this, [&] {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
      throw Exception(RS("The file ") + fileName + RS(" could not be read: ") + file.errorString());
    // Reads one byte past the limit: 24,000,001 bytes prove the file too large without loading the
    // rest, while exactly 24,000,000 still pass. Apart from its size the content is left to the
    // server to judge.
    const QByteArray bytes = file.read(kMaxReportImportBytes + 1);
    if (bytes.size() > kMaxReportImportBytes)
      throw Exception(RS("The file is not a report export."));
    imported = CommittedCall(RS("SysAdmin_Report_Import"), {{"ReportText", QString::fromUtf8(bytes)}})
                   .Out<qint64>(RS("ReportID"));
  });
  // After a failed import CurrentReportID keeps its value, so the refresh below returns to the
  // report that was selected.
  if (done)
    CurrentReportID = imported;
  // The lists are refreshed whether or not the import succeeded. The result tells of the import
  // alone; a failed refresh does not turn it false.
  RunGuarded(this, [this] {
    reloadChildList();
    FilterReports();
  });
  return done;
}
