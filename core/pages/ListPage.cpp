/*
 * Shows one committed list in a grid, with optional row colours and a footer of sums, and ties the
 * page to a tab of a record form. TCommittedList owns the key, the reading and the caption, while
 * the page passes calls down to it and its caption signal up. PlaceListPage finds or adds the tab
 * and connects the events that decide when the list is read.
 */
#include "ListPage.h"

#include "ADODataSet.h"
#include "EditSession.h"
#include "FormActions.h"
#include "RowColours.h"
#include "TemplateFrmMaintenance.h"

#include "Money.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>
#include <QTableView>

TListPage::TListPage(TListPageDecl decl, QWidget *parent) : QWidget(parent) {
  setObjectName(decl.Name);
  Committed = new TCommittedList(decl.List, this);
  connect(Committed, &TCommittedList::CaptionChanged, this, &TListPage::CaptionChanged);
  FormBuilder::TPageParts parts(this, nullptr);
  Grid = parts.Grid({.Name = decl.GridName, .DataSet = List(), .Columns = decl.Columns}, &GridLink);
  if (!decl.BackgroundField.isEmpty() || !decl.TextColourField.isEmpty())
    new TRowColours(Grid, StoredColourRule(List(), decl.BackgroundField, decl.TextColourField));
  // Without totals the grid fills the page alone, and neither the footer nor the signals that keep
  // it up to date are set up.
  m_totals = decl.Totals;
  if (m_totals.empty()) {
    FormBuilder::Column{Grid}.AttachTo(this);
    return;
  }
  auto *footer = new QWidget(this);
  footer->setObjectName(decl.GridName + QStringLiteral("Footer"));
  auto *row = new QHBoxLayout(footer);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch();
  for (const TFooterTotal &total : m_totals) {
    if (!total.Caption.isEmpty())
      row->addWidget(new QLabel(total.Caption, footer));
    auto *label = new QLabel(footer);
    label->setObjectName(total.Field + QStringLiteral("TotalLbl"));
    row->addWidget(label);
    TotalLabels[total.Field] = label;
  }
  FormBuilder::Column{Grid, footer}.AttachTo(this);
  // Both signals are needed: the sums follow the rows when they are replaced, and are cleared when
  // the list closes.
  for (auto signal : {&TDataSet::dataSetReset, &TDataSet::stateChanged})
    connect(List(), signal, this, [this] { sumTotals(); });
  sumTotals();
}

// Money is summed exactly; a list not read shows nothing.
void TListPage::sumTotals() {
  TDataSet *list = List();
  for (const TFooterTotal &total : m_totals) {
    QLabel *label = TotalLabels[total.Field];
    if (!list->Active()) {
      label->clear();
      continue;
    }
    // Nulls are skipped and a value that does not parse counts as zero. Rows of 1.10, null and
    // 2.25 with two decimals show "3.35"; an open list without rows shows "0.00".
    TMoney sum;
    const int field = list->FieldByName(total.Field).Index();
    for (int row = 0; row < list->RecordCount(); ++row)
      if (!list->IsNullAt(row, field))
        sum += TMoney::Parse(list->ValueAt(row, field).toString()).value_or(TMoney());
    label->setText(QString::number(sum.ToDouble(), 'f', total.Decimals));
  }
}

void TListPage::SetKey(const QVariant &key, bool listNow) { Committed->SetKey(key, listNow); }

void TListPage::Refresh() { Committed->Refresh(); }

void PlaceListPage(TProjectTemplateMaintenanceFrm *form, TListPage *page, const TListPagePlace &place) {
  QTabWidget *tabs = form->DetailsPageControl;
  QWidget *tab = page;
  if (place.Into.isEmpty()) {
    form->AddDetailsPage(page, page->Caption());
  } else {
    // The page may carry the name of the tab it fills.
    tab = nullptr;
    for (QWidget *candidate : form->findChildren<QWidget *>(place.Into))
      if (candidate != page) {
        tab = candidate;
        break;
      }
    Q_ASSERT(tab);
    // A tab that already has a layout keeps its content, and the page is added after it.
    QLayout *layout = tab->layout();
    if (!layout) {
      layout = new QVBoxLayout(tab);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(page);
  }
  page->SetTabPage(tab);
  // The tab's index is looked up at each change, not stored, so the caption still reaches the
  // right tab after others are added or removed.
  QObject::connect(page, &TListPage::CaptionChanged, page,
                   [tabs, tab](const QString &caption) { tabs->setTabText(tabs->indexOf(tab), caption); });
  if (place.Reads == TListPagePlace::OncePerRecord) {
    // A negative PrimaryID is passed as zero, so -1 reads the list for key 0. The return below
    // leaves out the reread on coming to the front that the other two modes get.
    form->WhenPageShown(tab, [form, page] { page->SetKey(std::max(form->PrimaryID, qint64(0)), true); });
    return;
  }
  if (place.Reads == TListPagePlace::FollowsRecord)
    ChainEvent(form->MainDataSet->AfterOpen, [form, page, tabs, tab](TDataSet &) {
      RunGuarded(form, [&] { page->SetKey(form->PrimaryID, tabs->currentWidget() == tab); });
    });
  QObject::connect(tabs, &QTabWidget::currentChanged, page, [form, page, tabs, tab] {
    // A key that is null or not above zero has nothing to read, so coming to the front then does
    // nothing.
    if (tabs->currentWidget() == tab && page->Key().toLongLong() > 0)
      RunGuarded(form, [page] { page->Refresh(); });
  });
}

TListPage *DeclareListPage(TProjectTemplateMaintenanceFrm *form, TListPageDecl decl, TListPagePlace place) {
  auto *page = new TListPage(std::move(decl), form);
  PlaceListPage(form, page, place);
  return page;
}
