// Lists of a record form read when their page shows: most of a form's
// lists belong to pages the user may never look at for this record.
#include "TemplateFrmMaintenance.h"

#include "ADODataSet.h"
#include "CheckList.h"
#include "Connection.h"
#include "DataSetModel.h"
#include "FieldBindings.h"
#include "LookupComboBox.h"
#include "MessageService.h"

#include <QAbstractProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

// Delays reading a record form's lists until a page that shows them comes up. The first OpenRecord
// has findListPages work out which lists may wait and on which pages, so the declarations made
// through ReadAtOnce, ReadWithPage and ShowsList must come before it. OpenRecord then gives each
// list the new key, opens those needed now and leaves the others closed, with their row counts
// fetched for the tabs. Later page changes go to readShownPage, which opens what is still closed.
void TProjectTemplateMaintenanceFrm::ReadAtOnce(TDataSet *list) { m_readAtOnce.insert(list); }

// Adds a page on which the list is also read. It takes effect only for lists that findListPages
// lets wait.
void TProjectTemplateMaintenanceFrm::ReadWithPage(TDataSet *list, QWidget *page) {
  m_declaredPages[list].append(page);
}

// Declares a widget that shows the list, in addition to the grids, combo boxes, bindings and check
// lists findListPages discovers itself.
void TProjectTemplateMaintenanceFrm::ShowsList(TDataSet *list, QWidget *widget) { m_shownBy[list].append(widget); }

// The work runs once per opened record: OpenRecord clears the done mark and readShownPage sets it.
void TProjectTemplateMaintenanceFrm::WhenPageShown(QWidget *page, std::function<void()> work) {
  m_pageWork.push_back({page, std::move(work), false});
}

bool TProjectTemplateMaintenanceFrm::ReadsWhenShown(const TDataSet *list) const { return m_listPages.contains(list); }

// Opens a waiting list by switching to one of its pages: the page change triggers readShownPage.
// The result tells whether the list is open afterwards.
bool TProjectTemplateMaintenanceFrm::ReadNow(TDataSet *list) {
  const auto pages = m_listPages.constFind(list);
  if (!list->Active() && pages != m_listPages.cend() && !pages->isEmpty())
    DetailsPageControl->setCurrentWidget(pages->constFirst());
  return list->Active();
}

// Climbs the parents until it meets a page of the details control. Null means the widget lies
// outside those pages.
QWidget *TProjectTemplateMaintenanceFrm::detailsPageOf(QWidget *widget) const {
  for (QWidget *w = widget; w && w != this; w = w->parentWidget())
    if (DetailsPageControl->indexOf(w) >= 0)
      return w;
  return nullptr;
}

void TProjectTemplateMaintenanceFrm::findListPages() {
  if (m_listPagesFound)
    return;
  // Set before the work, so the page signal is connected only once.
  m_listPagesFound = true;
  connect(DetailsPageControl, &QTabWidget::currentChanged, this, [this] { readShownPage(); });
  // The signal above is needed even without delayed reading. m_listPages then stays empty, which
  // makes shownNow true for every list.
  if (!m_readWhenShown)
    return;
  // Where each list shows; a null page stands for a place outside the pages.
  QHash<const TDataSet *, QSet<QWidget *>> shownOn;
  const auto shows = [&](const TDataSet *list, QWidget *widget) {
    if (list)
      shownOn[list].insert(detailsPageOf(widget));
  };
  for (QTableView *grid : findChildren<QTableView *>()) {
    QAbstractItemModel *model = grid->model();
    // A grid may show its rows through sorting or filtering proxies; the data set is found only at
    // the innermost model.
    while (auto *proxy = qobject_cast<QAbstractProxyModel *>(model))
      model = proxy->sourceModel();
    if (auto *rows = qobject_cast<TDataSetModel *>(model)) {
      shows(rows->DataSet(), grid);
      // A column with a lookup list needs that list for its texts, so the list counts as shown on
      // the grid's page too.
      for (const TGridColumn &column : rows->Columns())
        shows(column.LookupList, grid);
    }
  }
  for (TLookupComboBox *combo : findChildren<TLookupComboBox *>())
    shows(combo->ListSource(), combo);
  for (TFieldBindings *set : Session->Bindings())
    for (const auto &binding : set->Bindings())
      shows(set->DataSet(), binding->Editor());
  for (TCheckList *checks : findChildren<TCheckList *>()) {
    shows(checks->Entries(), checks->Tree);
    shows(checks->Links(), checks->Tree);
  }
  for (auto it = m_shownBy.cbegin(); it != m_shownBy.cend(); ++it)
    for (const QPointer<QWidget> &widget : it.value())
      if (widget)
        shows(it.key(), widget);

  QHash<const TDataSet *, QList<QWidget *>> countedOn;
  for (QWidget *page : findChildren<QWidget *>())
    for (const TDataSet *list : CountedOnTab(page))
      countedOn[list] << page;

  std::vector<const TDataSet *> lists;
  // A lookup that a tab counts is read at once: only lists of the record
  // are counted on the server.
  for (const TADOStoredProc *ds : m_lookups)
    if (!countedOn.contains(ds))
      lists.push_back(ds);
  for (const TADOStoredProc *ds : Session->RecordDataSets())
    if (ds != MainDataSet)
      lists.push_back(ds);
  for (const TDataSet *list : lists) {
    const QSet<QWidget *> pages = shownOn.value(list);
    // A list waits only if all its known places are on pages. One shown both on a page and in the
    // form's header has a null entry and is read at once, as is one with no known place.
    if (m_readAtOnce.contains(list) || pages.isEmpty() || pages.contains(nullptr))
      continue;
    // The set has no fixed order, so which page ReadNow switches to is arbitrary when a list shows
    // on several; declared pages come after the found ones.
    QList<QWidget *> &waits = m_listPages[list];
    waits = pages.values();
    waits += m_declaredPages.value(list);
    for (QWidget *page : countedOn.value(list))
      if (!m_countingPages.contains(page))
        m_countingPages << page;
  }
}

// The list stays closed but carries a hook that opens it. OpenRecord sets the key first, so the
// hook reads the right record.
void TProjectTemplateMaintenanceFrm::waitForPage(TADOStoredProc *list) {
  list->ReadWhenUsed = [list] { list->Open(); };
}

// A list without an entry does not wait for any page and therefore counts as shown.
bool TProjectTemplateMaintenanceFrm::shownNow(const TDataSet *list) const {
  const auto pages = m_listPages.constFind(list);
  return pages == m_listPages.cend() || pages->contains(DetailsPageControl->currentWidget());
}

void TProjectTemplateMaintenanceFrm::readShownPage() {
  QWidget *page = DetailsPageControl->currentWidget();
  RunGuarded(this, [&] {
    // The lookups first: the record's lists show their texts.
    for (TADOStoredProc *list : m_lookups)
      if (!list->Active() && m_listPages.value(list).contains(page))
        list->Open();
    // Before the first record is loaded these lists have no key to be read with.
    if (m_recordLoaded)
      for (TADOStoredProc *list : Session->RecordDataSets())
        if (!list->Active() && m_listPages.value(list).contains(page))
          list->Open();
    for (TPageWork &work : m_pageWork)
      if ((work.Page == page || !m_readWhenShown) && !work.Done && m_recordLoaded) {
        // Marked before the call, so work that itself changes the page is not started a second
        // time.
        work.Done = true;
        work.Work();
      }
  });
}

// Fetches the row counts of closed lists, so the tabs can show them without the rows being read.
void TProjectTemplateMaintenanceFrm::countUnreadLists(const std::vector<TADOStoredProc *> &unread) {
  QStringList counts;
  SqlParams params;
  std::vector<TADOStoredProc *> counted;
  for (TADOStoredProc *list : unread)
    for (QWidget *page : std::as_const(m_countingPages))
      if (CountedOnTab(page).contains(list)) {
        // Counted with the parameters it will be read with.
        if (list->BeforeOpen)
          list->BeforeOpen(*list);
        QVariant value;
        const QString field = CountedField(list, &value);
        counts << QLatin1Char('(') + list->CountQuery(params, field, value) + QLatin1Char(')');
        counted.push_back(list);
        // One query per list is enough, even if several pages count it.
        break;
      }
  // With no list to count, the statement would be a bare SELECT.
  if (!counted.empty()) {
    // One statement for all of them.
    const PgResult r = FormConnection->Exec(QStringLiteral("SELECT ") + counts.join(QStringLiteral(", ")), params);
    // Columns come back in the order the queries were added: column 0 belongs to counted[0],
    // column 1 to counted[1].
    for (size_t i = 0; i < counted.size(); ++i)
      SetUnreadRowCount(counted[i], r.Rows() ? QByteArray(r.Value(0, int(i))).toInt() : 0);
  }
  // Done even if nothing was counted, because lists that were opened also change the tabs.
  for (QWidget *page : std::as_const(m_countingPages))
    UpdateCountOnTab(page);
}

void TProjectTemplateMaintenanceFrm::OpenRecord(qint64 key) {
  findListPages();
  // The lists read for this record are read again (Edit, Save, Cancel);
  // another record's wait for their page.
  const bool sameRecord = m_recordLoaded && key == m_listsKey;
  m_recordLoaded = true;
  m_listsKey = key;
  std::vector<TADOStoredProc *> unread;
  const std::vector<TADOStoredProc *> &lists = Session->RecordDataSets();
  // Goes by index because the key parameter is looked up by the list's position.
  for (size_t i = 0; i < lists.size(); ++i) {
    TADOStoredProc *ds = lists[i];
    const QString &keyParam = Session->KeyParamOf(i);
    // Without a parameter of its own a list takes the form's key field: "OrderID" gives
    // "@OrderID".
    const QString param = keyParam.isEmpty() ? QLatin1Char('@') + FormPrimaryField : keyParam;
    // Must be decided before Close, after which the list no longer counts as active.
    const bool read = shownNow(ds) || (sameRecord && ds->Active());
    ds->Close();
    SetInputs(*ds, {{param, key}});
    if (read) {
      ds->Open();
    } else {
      unread.push_back(ds);
      waitForPage(ds);
    }
  }
  // Comes after the loop, when each unread list has its new key.
  countUnreadLists(unread);
  for (TPageWork &work : m_pageWork)
    work.Done = false;
  // Called directly, since opening a record on the same page causes no page change. It opens
  // lookups still closed and runs the page's work.
  readShownPage();
}
