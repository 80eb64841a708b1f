// Change history: the row each save writes, and the "Change History" tab.
#include "TemplateFrmMaintenance.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "GridLink.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>

namespace {

// Records changes made through a record form and shows them on a tab of that form. Both sides
// depend on the program setting TrackChange: WriteChangeHistory checks it at each call,
// TChangeHistory only when it is constructed. If it is on, the constructor builds a grid of
// changes beside a memo; SetPrimaryID then loads the rows of a record, and showChange copies the
// current row's text into the memo.
constexpr int kThisApplication = 1;

// The tab widget holding a page, and the page's index there; -1 when none.
std::pair<QTabWidget *, int> tabOf(QWidget *sheet) {
  // QTabWidget keeps its pages in an inner stack widget, so the tab widget is two parents above
  // the page.
  QWidget *stack = sheet ? sheet->parentWidget() : nullptr;
  auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
  return {tabs, tabs ? tabs->indexOf(sheet) : -1};
}

} // namespace

// Accepts "True" in any letter case or any number other than zero: " true ", "1" and "-1" are on,
// while "0", "yes" and an empty text are off.
bool ProgramOptionIsOn(const QString &text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  bool number = false;
  const double value = t.toDouble(&number);
  return number && value != 0;
}

void WriteChangeHistory(TProjectTemplateMaintenanceFrm &Form) {
  if (!ProgramOptionIsOn(MainDM->GetProgramSetting(QStringLiteral("TrackChange"))))
    return;
  const QVariant contact = MainDM->GetCompanyContactID();
  // A missing contact and contact 0 are both stored as null. BeginEditDate must have been set on
  // the form before the call.
  CommittedCall("History_Insert",
                {{"Change", QStringLiteral("Record saved")},
                 {"FormName", QString::fromLatin1(Form.metaObject()->className())},
                 {"PrimaryID", Form.PrimaryID},
                 {"CompanyContactID", contact.isNull() || contact.toInt() == 0 ? QVariant() : contact},
                 {"UserID", MainDM->UserID},
                 {"ApplicationID", kThisApplication},
                 {"BeginEditDate", Form.BeginEditDate}});
}

// Builds the tab's contents only if tracking is on. Otherwise it hides the tab, or the sheet
// itself if it is in no tab widget, and returns before m_built is set; the other methods test that
// flag before touching the procedure.
TChangeHistory::TChangeHistory(TProjectTemplateMaintenanceFrm *Form, QWidget *TabSheet)
    : m_form(Form), m_formName(QString::fromLatin1(Form->metaObject()->className())), m_sheet(TabSheet) {
  const bool on = ProgramOptionIsOn(MainDM->GetProgramSetting(QStringLiteral("TrackChange")));
  const auto [tabs, index] = tabOf(m_sheet);
  if (!on) {
    if (tabs)
      tabs->setTabVisible(index, false);
    else
      m_sheet->hide();
    return;
  }
  if (tabs)
    tabs->setTabVisible(index, true);
  m_proc = new TADOStoredProc(Form);
  m_proc->setObjectName(QStringLiteral("HistoryGetDetailSP"));
  m_proc->SetConnection(MainDM->ADOConnection);
  m_proc->SetProcedureName(QStringLiteral("History_GetDetail_ByFormName"));

  // A layout already on the sheet is reused, since a widget can have only one.
  auto *layout = m_sheet->layout() ? static_cast<QBoxLayout *>(m_sheet->layout()) : new QHBoxLayout(m_sheet);
  auto *splitter = new QSplitter(Qt::Horizontal, m_sheet);
  splitter->setObjectName(QStringLiteral("ChangeHistorySplitter"));
  ChangeHistoryGrid = new QTableView(splitter);
  ChangeHistoryGrid->setObjectName(QStringLiteral("ChangeHistoryGrid"));
  ChangeHistoryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ChangeHistoryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ChangeHistoryGrid->horizontalHeader()->setStretchLastSection(true);
  ChangeHistoryGrid->setMinimumWidth(400);
  ChangeMemo = new QPlainTextEdit(splitter);
  ChangeMemo->setObjectName(QStringLiteral("ChangeMemo"));
  ChangeMemo->setReadOnly(true);
  splitter->addWidget(ChangeHistoryGrid);
  splitter->addWidget(ChangeMemo);
  layout->addWidget(splitter);
  // The grid lists when, by whom and from which application; the text of the change itself goes to
  // the memo.
  m_link = new TGridLink(ChangeHistoryGrid, m_proc);
  m_link->SetColumnLayout({{QStringLiteral("ChangeDate"), 250, QStringLiteral("Change Date"), true},
                           {QStringLiteral("ContactName"), 250, QStringLiteral("Changed By Name"), true},
                           {QStringLiteral("ApplicationName"), 0, QStringLiteral("Application"), true}});
  // Moving to another row and reloading the rows are separate signals, and both must refresh the
  // memo. The memo is the context object, so the connections end with it.
  QObject::connect(m_proc, &TDataSet::currentChanged, ChangeMemo, [this] { showChange(); });
  QObject::connect(m_proc, &TDataSet::dataSetReset, ChangeMemo, [this] { showChange(); });
  m_built = true;
}

TChangeHistory::~TChangeHistory() {
  if (m_built && m_proc)
    m_proc->Close();
}

// Closed or empty history, or rows without a Change field, clear the memo, so that no text of an
// earlier record stays visible.
void TChangeHistory::showChange() {
  const TField *change = m_proc->Active() && !m_proc->IsEmpty() ? m_proc->FindField(u"Change") : nullptr;
  ChangeMemo->setPlainText(change ? change->AsString() : QString());
}

// The key is remembered even when the tab was not built; only the loading is left out.
void TChangeHistory::SetPrimaryID(qint64 PrimaryID) {
  m_primaryId = PrimaryID;
  if (!m_built)
    return;
  OpenWith(*m_proc, {{"FormName", m_formName}, {"PrimaryID", PrimaryID}});
  // Fills the memo for the newly opened rows without relying on a signal from the procedure.
  showChange();
}
