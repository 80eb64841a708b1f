#include "ListPage.h"

#include "ADODataSet.h"
#include "EditSession.h"
#include "FormActions.h"
#include "RowColours.h"
#include "TemplateFrmMaintenance.h"

#include <QBoxLayout>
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
  FormBuilder::Column{Grid}.AttachTo(this);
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
    QLayout *layout = tab->layout();
    if (!layout) {
      layout = new QVBoxLayout(tab);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(page);
  }
  page->SetTabPage(tab);
  QObject::connect(page, &TListPage::CaptionChanged, page,
                   [tabs, tab](const QString &caption) { tabs->setTabText(tabs->indexOf(tab), caption); });
  if (place.Reads == TListPagePlace::OncePerRecord) {
    form->WhenPageShown(tab, [form, page] { page->SetKey(std::max(form->PrimaryID, qint64(0)), true); });
    return;
  }
  if (place.Reads == TListPagePlace::FollowsRecord)
    ChainEvent(form->MainDataSet->AfterOpen, [form, page, tabs, tab](TDataSet &) {
      RunGuarded(form, [&] { page->SetKey(form->PrimaryID, tabs->currentWidget() == tab); });
    });
  QObject::connect(tabs, &QTabWidget::currentChanged, page, [form, page, tabs, tab] {
    if (tabs->currentWidget() == tab && page->Key().toLongLong() > 0)
      RunGuarded(form, [page] { page->Refresh(); });
  });
}

TListPage *DeclareListPage(TProjectTemplateMaintenanceFrm *form, TListPageDecl decl, TListPagePlace place) {
  auto *page = new TListPage(std::move(decl), form);
  PlaceListPage(form, page, place);
  return page;
}
