#include "TemplateFrmMaintenance.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DateEdit.h"
#include "Exceptions.h"
#include "FlowLayout.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "NumberText.h"
#include "ResultOutput.h"
#include "ValidityRules.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <limits>

namespace {

constexpr int kSearchRowHeight = 28;
constexpr int kEditingImage = 10;
constexpr int kRestoreSplitter = 1;

QPushButton *button(QWidget *parent, const QString &name, const QString &text) {
  auto *b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

QAction *action(QWidget *form, const QString &name, const QString &text, bool enabled = true) {
  auto *a = new QAction(text, form);
  a->setObjectName(name);
  a->setEnabled(enabled);
  form->addAction(a);
  return a;
}

// The template buttons run their actions and follow their enabled state:
// states switch actions, never the buttons.
void bindButton(QPushButton *b, QAction *a) {
  b->setEnabled(a->isEnabled());
  QObject::connect(b, &QPushButton::clicked, a, [a] {
    if (a->isEnabled())
      a->trigger();
  });
  QObject::connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
}

// Keeps the details pane at the height the form asked for (and what it
// holds needs) until someone else sizes it: the header's height is known
// only once the form is laid out at its width.
class TDetailsPaneFit : public QObject {
public:
  TDetailsPaneFit(QObject *parent, std::function<void()> fit) : QObject(parent), m_fit(std::move(fit)) {
    setObjectName(QStringLiteral("DetailsPaneFit"));
  }
  // The height the pane was last given here; -1 when it follows the user.
  int Given = -1;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest)
      m_fit();
    return false;
  }

private:
  std::function<void()> m_fit;
};

TDetailsPaneFit *detailsPaneFit(const QWidget *form) {
  return static_cast<TDetailsPaneFit *>(
      form->findChild<QObject *>(QStringLiteral("DetailsPaneFit"), Qt::FindDirectChildrenOnly));
}

// Sizes the panes; the details pane given its height here goes on following
// the window.
void giveDetailsPane(const QWidget *form, QSplitter *splitter, int total, int height) {
  splitter->setSizes({total - height, height});
  if (TDetailsPaneFit *fit = detailsPaneFit(form))
    fit->Given = splitter->sizes().value(1);
}

} // namespace

TTemplateMaintenanceFrm::TTemplateMaintenanceFrm(QWidget *parent) : TTemplateChildFrm(parent) {
  setObjectName(QStringLiteral("TemplateMaintenanceFrm"));
  setWindowTitle(QStringLiteral("TemplateMaintenanceFrm"));
  buildLayout();
}

TTemplateMaintenanceFrm::~TTemplateMaintenanceFrm() = default;

TTemplateMaintenanceFrm *TTemplateMaintenanceFrm::Of(QWidget *widget) {
  for (QWidget *w = widget; w; w = w->parentWidget())
    if (auto *form = qobject_cast<TTemplateMaintenanceFrm *>(w))
      return form;
  return nullptr;
}

void TTemplateMaintenanceFrm::buildLayout() {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // --- the search panel
  TemplateSearchPanel = new QWidget(this);
  TemplateSearchPanel->setObjectName(QStringLiteral("TemplateSearchPanel"));
  // The search buttons beside the search fields, or on a line of their own
  // below them when the window is too narrow for both.
  auto *searchLayout = new TFlowLayout(TemplateSearchPanel);
  m_searchLayout = searchLayout;
  searchLayout->setContentsMargins(4, 3, 4, 3);
  m_clauseRows = new QVBoxLayout;
  m_clauseRows->setSpacing(0);
  searchLayout->addLayout(m_clauseRows, 1);
  for (int i = 0; i < 3; ++i)
    Clauses[i].Row = i + 1;
  // Rows 2 and 3 are built when first shown.
  buildSearchClause(Clauses[0], TemplateSearchPanel);
  m_clauseRows->addWidget(Clauses[0].Panel);
  SearchClausePanel = Clauses[0].Panel;

  GoBtn = button(TemplateSearchPanel, QStringLiteral("GoBtn"), tr("Search"));
  InactiveSearchCB = new QCheckBox(tr("Inactive"), TemplateSearchPanel);
  InactiveSearchCB->setObjectName(QStringLiteral("InactiveSearchCB"));
  InactiveSearchCB->setToolTip(tr("Include Inactive"));
  AdvancedSearchBtn = button(TemplateSearchPanel, QStringLiteral("AdvancedSearchBtn"), QString());
  AdvancedSearchBtn->hide();
  PrintResultsBtn = button(TemplateSearchPanel, QStringLiteral("PrintResultsBtn"), tr("Print"));
  PrintResultsBtn->setToolTip(tr("Print Search Results"));
  PrintResultsBtn->setEnabled(false);
  ExportBtn = button(TemplateSearchPanel, QStringLiteral("ExportBtn"), tr("Export"));
  ExportBtn->setToolTip(tr("Export Search Results"));
  ExportBtn->setEnabled(false);
  auto *side = new QHBoxLayout;
  side->setAlignment(Qt::AlignTop);
  for (QWidget *w : std::initializer_list<QWidget *>{GoBtn, InactiveSearchCB, AdvancedSearchBtn, PrintResultsBtn, ExportBtn})
    side->addWidget(w);
  searchLayout->addLayout(side);
  for (QPushButton *b : {GoBtn, PrintResultsBtn, ExportBtn})
    CompactPushButton(b);
  layout->addWidget(TemplateSearchPanel);
  connect(GoBtn, &QPushButton::clicked, this, &TTemplateMaintenanceFrm::GoBtnClick);

  // --- results, validation and the form's pages
  SplitterPanel = new QSplitter(Qt::Vertical, this);
  SplitterPanel->setObjectName(QStringLiteral("SplitterPanel"));
  SplitterPanel->setHandleWidth(7);
  SearchResultsTS = new QWidget;
  SearchResultsTS->setObjectName(QStringLiteral("SearchResultsTS"));
  auto *resultsLayout = new QVBoxLayout(SearchResultsTS);
  resultsLayout->setContentsMargins(0, 0, 0, 0);
  SearchResultsDBGrid = new QTableView(SearchResultsTS);
  SearchResultsDBGrid->setObjectName(QStringLiteral("SearchResultsDBGrid"));
  SearchResultsDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SearchResultsDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  SearchResultsDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SearchResultsDBGrid->horizontalHeader()->setStretchLastSection(true);
  SearchResultsDBGrid->verticalHeader()->setVisible(false);
  resultsLayout->addWidget(SearchResultsDBGrid);

  Validation = new TValidationPage(this);
  Validation->setObjectName(QStringLiteral("ValidationPage"));
  Validation->InsertResultsPage(SearchResultsTS);
  SearchPageControl = Validation->SearchPageControl;
  ValidationTS = Validation->ValidationTS;
  DuplicationTS = Validation->DuplicationTS;
  SplitterPanel->addWidget(Validation);
  // The pane's height is the form's to give (resultsPaneFloor): its grid and
  // tabs would otherwise hold on to a hundred and more pixels, even empty.
  Validation->setMinimumHeight(1);

  TemplateDetailsPanel = new QWidget(SplitterPanel);
  TemplateDetailsPanel->setObjectName(QStringLiteral("TemplateDetailsPanel"));
  auto *detailsLayout = new QVBoxLayout(TemplateDetailsPanel);
  detailsLayout->setContentsMargins(0, 0, 0, 0);
  SplitterPanel->addWidget(TemplateDetailsPanel);
  // The details pane keeps its height when the window is resized.
  SplitterPanel->setStretchFactor(0, 1);
  SplitterPanel->setStretchFactor(1, 0);
  layout->addWidget(SplitterPanel, 1);
  // On a small screen the record's pages may want the results' room too: a
  // double click on the bar between them hides the results, another (or the
  // next search that finds rows) brings them back.
  QSplitterHandle *bar = SplitterPanel->handle(1);
  bar->setToolTip(tr("Double-click to hide or show the search results"));
  FormBuilder::RunOnDoubleClick(bar, [this] { toggleResultsPane(); });

  // --- buttons
  TemplateBtnPanel = new QWidget(this);
  TemplateBtnPanel->setObjectName(QStringLiteral("TemplateBtnPanel"));
  // The tool row wraps on a small screen; Close stays at its right end.
  auto *buttons = new TFlowLayout(TemplateBtnPanel);
  buttons->setContentsMargins(4, 3, 4, 3);
  NewAction = action(this, QStringLiteral("NewAction"), tr("New"), false);
  EditAction = action(this, QStringLiteral("EditAction"), tr("Edit"), false);
  SaveAction = action(this, QStringLiteral("SaveAction"), tr("Save"), false);
  CancelAction = action(this, QStringLiteral("CancelAction"), tr("Cancel"), false);
  RefreshAction = action(this, QStringLiteral("RefreshAction"), tr("Refresh"), false);
  ExecuteSearch = action(this, QStringLiteral("ExecuteSearch"), QStringLiteral("ExecuteSearch"));
  ExecuteSearch->setShortcut(QKeySequence(Qt::Key_F9));
  ExecuteSearch->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(ExecuteSearch, &QAction::triggered, this, &TTemplateMaintenanceFrm::ExecuteSearchExecute);
  connect(RefreshAction, &QAction::triggered, this, &TTemplateMaintenanceFrm::RefreshActionExecute);

  TemplateNewBtn = button(TemplateBtnPanel, QStringLiteral("TemplateNewBtn"), tr("&New"));
  TemplateEditBtn = button(TemplateBtnPanel, QStringLiteral("TemplateEditBtn"), tr("&Edit"));
  TemplateSaveBtn = button(TemplateBtnPanel, QStringLiteral("TemplateSaveBtn"), tr("&Save"));
  TemplateCancelBtn = button(TemplateBtnPanel, QStringLiteral("TemplateCancelBtn"), tr("&Cancel"));
  TemplateRefreshBtn = button(TemplateBtnPanel, QStringLiteral("TemplateRefreshBtn"), tr("Refresh"));
  TemplateRefreshBtn->setToolTip(tr("Refresh"));
  bindButton(TemplateNewBtn, NewAction);
  bindButton(TemplateEditBtn, EditAction);
  bindButton(TemplateSaveBtn, SaveAction);
  bindButton(TemplateCancelBtn, CancelAction);
  bindButton(TemplateRefreshBtn, RefreshAction);
  for (QPushButton *b : {TemplateNewBtn, TemplateEditBtn, TemplateSaveBtn, TemplateCancelBtn, TemplateRefreshBtn})
    buttons->addWidget(b);
  buttons->addStretch(1);
  TemplateExitBtn = button(TemplateBtnPanel, QStringLiteral("TemplateExitBtn"), tr("C&lose"));
  connect(TemplateExitBtn, &QPushButton::clicked, this, [this] { close(); });
  buttons->addWidget(TemplateExitBtn);
  CompactPushButtons(TemplateBtnPanel);
  ModalPanel->setParent(TemplateBtnPanel);
  ModalPanel->hide();
  layout->addWidget(TemplateBtnPanel);

  // --- status line
  TemplateStatusPanel = new QWidget(this);
  TemplateStatusPanel->setObjectName(QStringLiteral("TemplateStatusPanel"));
  auto *status = new TFlowLayout(TemplateStatusPanel);
  status->setContentsMargins(4, 1, 4, 1);
  PrimaryIDPnl = new QLabel(QStringLiteral("0"), TemplateStatusPanel);
  PrimaryIDPnl->setObjectName(QStringLiteral("PrimaryIDPnl"));
  CountLabel = new QLabel(QStringLiteral("0\nrecords"), TemplateStatusPanel);
  CountLabel->setObjectName(QStringLiteral("CountLabel"));
  CountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  status->addWidget(PrimaryIDPnl);
  status->addStretch(1);
  status->addWidget(CountLabel);
  layout->addWidget(TemplateStatusPanel);

  ScrollTimer = new QTimer(this);
  ScrollTimer->setObjectName(QStringLiteral("ScrollTimer"));
  ScrollTimer->setInterval(200);
  ScrollTimer->setSingleShot(true);
  connect(ScrollTimer, &QTimer::timeout, this, [this] { ScrollTimerTimer(); });

  // The search results: rows of the procedure copied into memory.
  sa_SearchResultsSP = new TADOStoredProc(this);
  sa_SearchResultsSP->setObjectName(QStringLiteral("sa_SearchResultsSP"));
  sa_SearchResults_DS = new TMemTable(this);
  sa_SearchResults_DS->setObjectName(QStringLiteral("sa_SearchResults_DS"));
  SearchResultsLink = new TGridLink(SearchResultsDBGrid, sa_SearchResults_DS);
  connect(sa_SearchResults_DS, &TDataSet::currentChanged, this, [this] { SearchResultsScrolled(); });
}

// --- creation ----------------------------------------------------------------------

void TTemplateMaintenanceFrm::FailCreation(const QString &message, int kind) {
  m_creationFailed = true;
  MessageDlg(message, static_cast<TMsgDlgType>(kind), TMsgDlgBtn::mbOK, this);
  hide();
  setAttribute(Qt::WA_DeleteOnClose);
  // Nothing is open yet that closing could ask about.
  QMetaObject::invokeMethod(this, [this] { deleteLater(); }, Qt::QueuedConnection);
}

void TTemplateMaintenanceFrm::setVisible(bool visible) {
  // A form whose creation failed is on its way out: nobody shows it again.
  TTemplateChildFrm::setVisible(visible && !m_creationFailed);
}

void TTemplateMaintenanceFrm::FormCreate() {
  Initialised = false;
  setWindowTitle(WindowCaption);
  TTemplateChildFrm::FormCreate();
  move(0, 0);
  PrimaryID = -1;
  sa_SearchResultsSP->SetConnection(MainDM ? MainDM->ADOConnection : nullptr);
  for (TSearchClause &c : Clauses)
    if (c.Panel) {
      c.BitSearch->setCurrentIndex(1);
      c.LookupSP->SetConnection(MainDM ? MainDM->ADOConnection : nullptr);
    }

  QString message;
  if (!LoadSearchDefinitions(message)) {
    FailCreation(message, int(TMsgDlgType::mtError));
    return;
  }
  ChooseSearchField(1, SearchFields.front().ProcName);
  SetSwitchButtonImage(SwitchImageIndex);
  ArrangeSearchPanel();
  Validation->BuildControlMap();
  Initialised = true;
}

// --- states ------------------------------------------------------------------------

void TTemplateMaintenanceFrm::NoOpHook(qint64) {}

void TTemplateMaintenanceFrm::SetFormState(int State) {
  const bool wasEditing = FormState == fsInsert || FormState == fsEdit;
  FormState = static_cast<TFormState>(State);
  ScrollTimer->stop();
  Validation->ShowResultsPage();
  const QString formName = QString::fromLatin1(metaObject()->className());
  const auto allowed = [&](QAction *a) {
    return !MainDM || MainDM->HasActionRight(a->objectName(), formName, MainDM->UserID);
  };
  if (State == fsBrowse) {
    // Back from an edit, the results are there to be seen.
    if (wasEditing)
      showResultsPane();
    SetSwitchButtonImage(-1);
    SearchResultsDBGrid->setEnabled(true);
    TemplateSearchPanel->setEnabled(true);
    NewAction->setEnabled(allowed(NewAction));
    EditAction->setEnabled(PrimaryID >= 1 && allowed(EditAction));
    SaveAction->setEnabled(false);
    CancelAction->setEnabled(false);
    RefreshAction->setEnabled(true);
  } else if (State == fsInsert || State == fsEdit) {
    BeginEditDate = QDateTime::currentDateTime();
    restoreDetailsPanel();
    SetSwitchButtonImage(kEditingImage);
    SearchResultsDBGrid->setEnabled(false);
    TemplateSearchPanel->setEnabled(false);
    NewAction->setEnabled(false);
    EditAction->setEnabled(false);
    SaveAction->setEnabled(true);
    CancelAction->setEnabled(true);
    RefreshAction->setEnabled(false);
  }
}

void TTemplateMaintenanceFrm::SetPrimaryID(qint64 Value) { PrimaryIDPnl->setText(QString::number(Value)); }

void TTemplateMaintenanceFrm::RefreshActionExecute() { SetPrimaryID(PrimaryID); }

bool TTemplateMaintenanceFrm::FormCloseQuery() {
  if (FormState == fsInsert || FormState == fsEdit) {
    MessageDlg(tr("Please save or cancel your changes before closing."), TMsgDlgType::mtWarning,
               TMsgDlgBtn::mbOK, this);
    return false;
  }
  return true;
}

void TTemplateMaintenanceFrm::FormClose() {
  try {
    SaveResultLayout();
  } catch (const std::exception &) {
    // A layout that cannot be stored must not keep the window open.
  }
  sa_SearchResults_DS->Close();
  sa_SearchResultsSP->Close();
  TTemplateChildFrm::FormClose();
}

// --- validation --------------------------------------------------------------------

void TTemplateMaintenanceFrm::ClearValidationMessages() { Validation->ClearValidationMessages(); }

bool TTemplateMaintenanceFrm::ValidateDataSet(TDataSet &DataSet, const QString &TableName, bool Silent,
                                              bool CheckTodayRules) {
  return Validation->ValidateDataSet(DataSet, QString(), TableName, Silent, CheckTodayRules);
}

// --- grids and pages ---------------------------------------------------------------

void TTemplateMaintenanceFrm::SaveGridPositions() {
  m_savedRows.clear();
  for (QTableView *grid : findChildren<QTableView *>()) {
    const auto *model = qobject_cast<const TDataSetModel *>(grid->model());
    const TDataSet *ds = model ? model->DataSet() : nullptr;
    m_savedRows.push_back(ds && ds->Active() ? ds->RecNo() : 0);
  }
}

void TTemplateMaintenanceFrm::RestoreGridPositions() {
  const QList<QTableView *> grids = findChildren<QTableView *>();
  for (qsizetype i = 0; i < grids.size() && size_t(i) < m_savedRows.size(); ++i) {
    const auto *model = qobject_cast<const TDataSetModel *>(grids[i]->model());
    TDataSet *ds = model ? model->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds == sa_SearchResults_DS || m_savedRows[size_t(i)] < 1)
      continue;
    try {
      ds->SetRecNo(std::min(m_savedRows[size_t(i)], ds->RecordCount()));
    } catch (const std::exception &) {
    }
  }
  m_savedRows.clear();
}

void TTemplateMaintenanceFrm::SetDetailsPanelHeight(int Height) {
  m_detailsRestoreHeight = Height;
  // Before the form is laid out the splitter is not as high as it will be:
  // the results get their rows and the window's growth.
  const int wanted = std::max(Height, detailsContentHeight());
  const int total = std::max(SplitterPanel->height(), wanted + resultsPaneFloor(std::numeric_limits<int>::max()));
  const int height = detailsPaneTarget(total);
  TDetailsPaneFit *fit = detailsPaneFit(this);
  if (!fit) {
    fit = new TDetailsPaneFit(this, [this] {
      TDetailsPaneFit *self = detailsPaneFit(this);
      const QList<int> sizes = SplitterPanel->sizes();
      if (!self || !isVisible() || sizes.size() != 2 || sizes[1] != self->Given)
        return;
      const int target = detailsPaneTarget(sizes[0] + sizes[1]);
      if (target != sizes[1])
        giveDetailsPane(this, SplitterPanel, sizes[0] + sizes[1], target);
    });
    installEventFilter(fit);
    if (const auto *scroller = TemplateDetailsPanel->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly))
      if (scroller->widget())
        scroller->widget()->installEventFilter(fit);
  }
  giveDetailsPane(this, SplitterPanel, total, height);
}

int TTemplateMaintenanceFrm::detailsContentHeight() const {
  // ScrollWhenSmall put what the pane holds into a scroller of its own.
  const auto *scroller = TemplateDetailsPanel->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
  const int pane = scroller && scroller->widget()
                       ? scroller->widget()->minimumSizeHint().height() + 2 * scroller->frameWidth()
                       : TemplateDetailsPanel->minimumSizeHint().height();
  return pane + pageInFrontShortfall();
}

int TTemplateMaintenanceFrm::pageInFrontShortfall() const {
  // A page that scrolls on its own asks for little height: what it holds
  // needs more, at the page's width.
  const auto *pages = TemplateDetailsPanel->findChild<QTabWidget *>(QStringLiteral("DetailsPageControl"));
  QWidget *page = pages ? pages->currentWidget() : nullptr;
  const auto *pageScroller =
      page ? page->findChild<QScrollArea *>(page->objectName() + QStringLiteral("Scroller"), Qt::FindDirectChildrenOnly)
           : nullptr;
  const auto *stack = page ? page->parentWidget() : nullptr;
  if (!pageScroller || !pageScroller->widget() || !stack)
    return 0;
  const QWidget *content = pageScroller->widget();
  int needed = content->minimumSizeHint().height();
  if (content->hasHeightForWidth() && pageScroller->viewport()->width() > 0)
    needed = std::max(needed, content->heightForWidth(pageScroller->viewport()->width()));
  return std::max(0, needed - stack->minimumSizeHint().height());
}

int TTemplateMaintenanceFrm::resultsPaneHeight(int rows, bool scrollBar) const {
  const QTableView *grid = SearchResultsDBGrid;
  return grid->horizontalHeader()->sizeHint().height() + rows * grid->verticalHeader()->defaultSectionSize() +
         (scrollBar ? grid->horizontalScrollBar()->sizeHint().height() + 2 * grid->frameWidth() : 0);
}

int TTemplateMaintenanceFrm::resultsPaneFloor(int total) const {
  // Before a search, and after one that found nothing, the pane keeps only
  // its header: the room is the details pane's, and a search that finds
  // rows opens the pane again (showResultsPane).
  if (!sa_SearchResults_DS || !sa_SearchResults_DS->Active() || sa_SearchResults_DS->IsEmpty())
    return std::min(resultsPaneHeight(0, false), total / 3);
  return std::min(resultsPaneHeight(3, true), total / 3);
}

int TTemplateMaintenanceFrm::detailsPaneTarget(int total) const {
  const int asked = m_detailsRestoreHeight > 0 ? m_detailsRestoreHeight : total / 3;
  int wanted = std::max(asked, detailsContentHeight());
  // Results of a few rows leave the room they do not fill to the details,
  // whose lists would otherwise show a row or two beside an empty grid.
  const int rows = sa_SearchResults_DS && sa_SearchResults_DS->Active() ? sa_SearchResults_DS->RecordCount() : 0;
  if (rows > 0) {
    const int resultsNeed = std::max(resultsPaneFloor(total), resultsPaneHeight(rows, true));
    wanted = std::max(wanted, total - resultsNeed);
  }
  return std::max(0, std::min(wanted, total - resultsPaneFloor(total)));
}

void TTemplateMaintenanceFrm::restoreDetailsPanel() {
  const QList<int> sizes = SplitterPanel->sizes();
  if (sizes.size() != 2 || sizes[0] + sizes[1] <= 0)
    return;
  const int total = sizes[0] + sizes[1];
  const int height = detailsPaneTarget(total);
  // A collapsed pane always comes back; one the user only made smaller
  // comes back when the RestoreSplitter setting asks for it.
  const bool collapsed = sizes[1] <= 10;
  const bool restore = SettingDM && SettingDM->GetBoolSetting(kRestoreSplitter);
  if (collapsed || (restore && sizes[1] < height))
    giveDetailsPane(this, SplitterPanel, total, height);
}

void TTemplateMaintenanceFrm::toggleResultsPane() {
  const QList<int> sizes = SplitterPanel->sizes();
  if (sizes.size() != 2 || sizes[0] + sizes[1] <= 0)
    return;
  const int total = sizes[0] + sizes[1];
  if (sizes[0] > 0)
    SplitterPanel->setSizes({0, total});
  else
    giveDetailsPane(this, SplitterPanel, total, detailsPaneTarget(total));
}

void TTemplateMaintenanceFrm::showResultsPane() {
  const QList<int> sizes = SplitterPanel->sizes();
  if (sizes.size() != 2 || !sa_SearchResults_DS->Active() || sa_SearchResults_DS->IsEmpty())
    return;
  const int total = sizes[0] + sizes[1];
  // Panes the user has not sized follow the rows found.
  if (const TDetailsPaneFit *fit = detailsPaneFit(this); fit && total > 0 && sizes[1] == fit->Given) {
    giveDetailsPane(this, SplitterPanel, total, detailsPaneTarget(total));
    return;
  }
  if (total <= 0 || sizes[0] >= resultsPaneHeight(1, false))
    return;
  const int floor = resultsPaneFloor(total);
  giveDetailsPane(this, SplitterPanel, total, total - floor);
}

void TTemplateMaintenanceFrm::ShowTabSheet(QWidget *Sheet) {
  QList<QWidget *> chain;
  for (QWidget *w = Sheet; w && w != this; w = w->parentWidget())
    chain.prepend(w);
  for (QWidget *w : chain) {
    // A tab's page sits in the tab widget's stack, whose parent is the tab widget.
    QWidget *stack = w->parentWidget();
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    if (tabs && tabs->indexOf(w) >= 0)
      tabs->setCurrentWidget(w);
  }
}

bool TTemplateMaintenanceFrm::IsSearchControlName(const QString &Name) {
  static const QStringList rowNames = {
      QStringLiteral("SearchFieldsDBCombo"), QStringLiteral("TextMatchTypeCombo"), QStringLiteral("LookupSearch"),
      QStringLiteral("DateSearchStart"),     QStringLiteral("DateSearchEnd"),      QStringLiteral("BitSearch")};
  if (Name == QLatin1String("SearchResultsDBGrid") || Name == QLatin1String("ValidationTV"))
    return true;
  for (const QString &base : rowNames)
    if (Name == base || Name == base + QLatin1Char('2') || Name == base + QLatin1Char('3'))
      return true;
  return false;
}

bool TTemplateMaintenanceFrm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && TemplateSearchPanel->isEnabled()) {
      auto *combo = qobject_cast<QComboBox *>(watched);
      if (!combo || !combo->view()->isVisible()) {
        GoBtn->click();
        return true;
      }
    }
  }
  return TTemplateChildFrm::eventFilter(watched, event);
}
