/*
 * Adds a page to the company form that lists the notifications of the company loaded there and can
 * send one again. The base class does the listing and counting from the procedure names passed to
 * it; this class connects it to the form. Loading a company hands over the new key, and switching
 * to the page refreshes the list.
 */
#include "CompanyNotificationsPage.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "EditSession.h"
#include "FrmCompanyDetails.h"
#include "ProcCall.h"

#include <QAction>
#include <QTabWidget>
#include <QTableView>

namespace {
QString S(const char *text) { return QString::fromUtf8(text); }
} // namespace

TCompanyNotificationsPage::TCompanyNotificationsPage(TCompanyDetailsFrm *form)
    : TNotificationsView({.Name = S("NotificationTS"),
                          .ListProcedure = S("JobNotification_List_ByCompanyID"),
                          .CountProcedure = S("JobNotification_Count_ByCompanyID"),
                          .KeyParam = S("CompanyID"),
                          .RecipientsName = S("RecipientPopup"),
                          .AttachmentsName = S("AttachmentPopup")},
                         form),
      m_form(form) {
  // The page is its own tab widget; the alias lets the tests against currentWidget() and indexOf()
  // below name it.
  NotificationTS = this;
  SendNotificationAction = form->DeclareAction({.Name = S("SendNotificationAction"),
                                                .Text = S("Send Notification"),
                                                .Run = [this] { SendNotificationActionExecute(); },
                                                .Category = S("NotificationGrid")});
  NotificationGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
  NotificationGrid->addAction(SendNotificationAction);
  form->AddDetailsPage(NotificationTS, Caption());
  connect(this, &TNotificationsView::CaptionChanged, this, [this](const QString &caption) {
    // The tab is looked up by its widget each time, so the caption lands on the right tab even if
    // pages are added or moved.
    m_form->DetailsPageControl->setTabText(m_form->DetailsPageControl->indexOf(NotificationTS), caption);
  });
  // Counted on every company load; read while the page shows.
  ChainEvent(form->CompanyDetailsSP->AfterOpen, [this](TDataSet &) {
    RunGuarded(m_form, [this] {
      // The second argument tells whether the page is in front at the moment of the load.
      SetKey(m_form->PrimaryID, m_form->DetailsPageControl->currentWidget() == NotificationTS);
    });
  });
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this, [this](int) {
    // The signal comes for a change to any tab, so other pages must not trigger a read.
    if (m_form->DetailsPageControl->currentWidget() == NotificationTS)
      RunGuarded(m_form, [this] { RefreshNotifications(); });
  });
}

void TCompanyNotificationsPage::SendNotificationActionExecute() {
  // SendCurrent supplies the notification's key; the function passed in only says what to do with
  // it.
  SendCurrent([](const QVariant &notification) {
    Call(*MainDM->ADOConnection, S("JobNotification_Resend"), {{S("JobNotificationID"), notification}});
  });
}
