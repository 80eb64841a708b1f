/*
 * Places a notifications view on the site form's tab and keeps it in step with the form. Opening a
 * site record hands the view a new key, bringing the tab to the front refreshes it, and the view's
 * caption signal comes back as the tab's text.
 */
#include "SiteNotificationPage.h"

#include "ADODataSet.h"
#include "EditSession.h"
#include "FormActions.h"
#include "FrmSiteDetails.h"

#include <QBoxLayout>
#include <QTabWidget>

namespace {
QString S(const char *text) { return QString::fromUtf8(text); }
} // namespace

TSiteNotificationPage::TSiteNotificationPage(TSiteDetailsFrm *form)
    : TNotificationsView({.Name = S("SiteNotificationPage"),
                          .ListProcedure = S("JobNotification_List_BySiteID"),
                          .CountProcedure = S("JobNotification_Count_BySiteID"),
                          .KeyParam = S("SiteID")},
                         form),
      m_form(form) {
  NotificationTS = form->findChild<QWidget *>(S("NotificationTS"));
  auto *box = new QVBoxLayout(NotificationTS);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(this);
  connect(this, &TNotificationsView::CaptionChanged, this, [this](const QString &caption) {
    // The index is looked up each time by the page widget, so the caption lands on the right tab
    // even if tabs have been moved or removed.
    m_form->DetailsPageControl->setTabText(m_form->DetailsPageControl->indexOf(NotificationTS), caption);
  });
  ChainEvent(form->SiteDetailsSP->AfterOpen, [this](TDataSet &) { RunGuarded(m_form, [this] { LoadNotifications(); }); });
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this, [this] {
    if (m_form->DetailsPageControl->currentWidget() == NotificationTS)
      RunGuarded(m_form, [this] { RefreshNotifications(); });
  });
}

void TSiteNotificationPage::LoadNotifications() {
  // The second argument tells the view whether its page is in front at the moment the key changes.
  SetKey(m_form->PrimaryID, m_form->DetailsPageControl->currentWidget() == NotificationTS);
}
