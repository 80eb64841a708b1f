// The contract form's side tabs: the sub-contractors, sites, job history,
// assets and invoices of the contract, each a page hosted on its tab.

#include "FrmContractDetail.h"

#include "ContractYearSelector.h"
#include "side/ContractAssetsPage.h"
#include "side/ContractJobHistoryPage.h"
#include "side/ContractListPage.h"
#include "side/ContractPurchaseInvoicesPage.h"
#include "side/ContractSalesInvoicesPage.h"

#include "ADODataSet.h"
#include "EditSession.h"
#include "FormActions.h"
#include "Utf8.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QTabWidget>

namespace {

// A page filling a tab that holds nothing else.
void FillTab(QWidget *tab, QWidget *page) {
  auto *box = new QVBoxLayout(tab);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(page);
}

// An invoice page on the tab of its financial year: the tab's "Financial
// Year" row goes into the page's place for it, above the lists, and the
// page takes the tab's room in what the tab scrolls when the screen is
// small.
void FillYearTab(QWidget *tab, TContractInvoicePage *page) {
  auto *scroller = tab->findChild<QScrollArea *>(tab->objectName() + S("Scroller"), Qt::FindDirectChildrenOnly);
  QWidget *content = scroller && scroller->widget() ? scroller->widget() : tab;
  auto *box = qobject_cast<QBoxLayout *>(content->layout());
  if (!box) {
    FillTab(tab, page);
    return;
  }
  QList<QWidget *> row;
  while (QLayoutItem *item = box->takeAt(0)) {
    if (QLayout *inner = item->layout())
      for (int i = 0; i < inner->count(); ++i)
        if (QWidget *w = inner->itemAt(i)->widget())
          row << w;
    if (QWidget *w = item->widget())
      row << w;
    for (auto it = row.crbegin(); it != row.crend(); ++it)
      page->PlaceYearSelector(*it);
    row.clear();
    delete item;
  }
  box->addWidget(page, 1);
}

// The year a selector shows, as the invoice lists take it: none when it
// shows none.
QVariant YearOf(const TContractYearSelector *selector) {
  const QString year = selector ? selector->Year() : QString();
  return year.isEmpty() ? QVariant() : QVariant(year.toLongLong());
}

} // namespace

void TContractDetailFrm::joinSidePages() {
  SubContractorPage = new TContractListPage(TContractListPage::SubContractors);
  SitePage = new TContractListPage(TContractListPage::Sites);
  JobHistoryPage = new TContractJobHistoryPage;
  AssetsPage = new TContractAssetsPage;
  SalesInvoicesPage = new TContractSalesInvoicesPage;
  PurchaseInvoicesPage = new TContractPurchaseInvoicesPage;
  FillTab(SubContractorTS, SubContractorPage);
  FillTab(SitesTS, SitePage);
  FillTab(JobHistoryTS, JobHistoryPage);
  FillTab(AssetsTS, AssetsPage);
  FillYearTab(SalesInvoicesTS, SalesInvoicesPage);
  FillYearTab(PurchaseInvoicesTS, PurchaseInvoicesPage);

  for (TContractSidePage *page : sidePages())
    page->SetConnection(ContractConnection);
  // Their edits belong to the contract's: Save posts them (the sales
  // invoices' notes, the sub-contractors, then the sites) and Cancel drops
  // them.
  Session->Own(SalesInvoicesPage->SalesInvoiceSP, S("Sales Invoices"));
  Session->Own(SubContractorPage->ContractRowsSP, S("Sub Contractor"));
  Session->Own(SitePage->ContractRowsSP, S("Sites"));

  // The two lists the form counts on loading keep the form's captions;
  // the others are captioned by the rows they read.
  const auto caption = [this](QWidget *tab, TContractSidePage *page) {
    connect(page, &TContractSidePage::captionChanged, this, [this, tab](const QString &text) {
      DetailsPageControl->setTabText(DetailsPageControl->indexOf(tab), text);
    });
  };
  caption(SubContractorTS, SubContractorPage);
  caption(SitesTS, SitePage);
  caption(SalesInvoicesTS, SalesInvoicesPage);
  caption(PurchaseInvoicesTS, PurchaseInvoicesPage);

  connect(this, &TContractDetailFrm::FinancialYearChosen, this, [this](QWidget *page, const QString &) {
    RunGuarded(this, [this, page] {
      if (page == SalesInvoicesTS)
        SalesInvoicesPage->ChooseFinancialYear(YearOf(SalesInvoiceYear));
      else if (page == PurchaseInvoicesTS)
        PurchaseInvoicesPage->ChooseFinancialYear(YearOf(PurchaseInvoiceYear));
    });
  });
  connect(DetailsPageControl, &QTabWidget::currentChanged, this,
          [this] { RunGuarded(this, [this] { sidePageShown(); }); });
  showSidePagesState();
}

QList<TContractSidePage *> TContractDetailFrm::sidePages() const {
  return {SubContractorPage, SitePage, JobHistoryPage, AssetsPage, SalesInvoicesPage, PurchaseInvoicesPage};
}

// The contract, its kind and whether it is being edited, as the pages show
// them.
void TContractDetailFrm::showSidePagesState() {
  if (!SubContractorPage)
    return;
  const bool sales = IsSalesContract();
  for (TContractSidePage *page : sidePages()) {
    page->SetContractID(PrimaryID);
    page->SetSalesContract(sales);
    page->SetEditable(FormState == fsInsert || FormState == fsEdit);
  }
  // A new contract has no invoices yet: those of the contract shown before
  // go.
  if (FormState == fsInsert)
    (sales ? static_cast<TContractSidePage *>(SalesInvoicesPage) : PurchaseInvoicesPage)->Reload();
}

// A contract loaded: its sub-contractors and sites, the invoices of its
// kind for their selectors' years, and the job history or assets when
// their tab is the one shown.
void TContractDetailFrm::loadSidePages() {
  if (!SubContractorPage)
    return;
  showSidePagesState();
  SubContractorPage->Reload();
  SitePage->Reload();
  if (IsSalesContract()) {
    SalesInvoicesPage->SetFinancialYearID(YearOf(SalesInvoiceYear));
    SalesInvoicesPage->Reload();
  } else {
    PurchaseInvoicesPage->SetFinancialYearID(YearOf(PurchaseInvoiceYear));
    PurchaseInvoicesPage->Reload();
  }
  QWidget *shown = DetailsPageControl->currentWidget();
  if (shown == JobHistoryTS)
    JobHistoryPage->Reload();
  else if (shown == AssetsTS)
    AssetsPage->Reload();
}

// The job history and the assets are read when their tab shows.
void TContractDetailFrm::sidePageShown() {
  QWidget *shown = DetailsPageControl->currentWidget();
  if (shown == JobHistoryTS)
    JobHistoryPage->Reload();
  else if (shown == AssetsTS)
    AssetsPage->Reload();
}
