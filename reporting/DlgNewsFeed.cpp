/*
 * Shows the user's news items in a grid, opens their links and removes them from the list.
 * RefreshList() copies the stored procedure's rows into an item model, and the other methods work
 * from that copy, finding the key, the link and the read flag in the first column. Moving to an
 * unread row marks it read on the server and then in the model. Removing an item calls the server
 * and loads the whole list again.
 */
#include "DlgNewsFeed.h"

#include "ADODataSet.h"
#include "DesktopOpen.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "FormActions.h"
#include "MessageService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Extra data kept on the item in column 0 of each row; the items in the other two columns do not
// carry it.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kLinkRole = Qt::UserRole + 2;
constexpr int kReadRole = Qt::UserRole + 3;

} // namespace

TNewsFeedDlg::TNewsFeedDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("NewsFeedDlg"));
  setWindowTitle(QStringLiteral("News Feed"));
  // Marking and removing are sent as they happen, so there is nothing for Cancel to take back and
  // one Close button is enough.
  TemplateCancelBtn->hide();
  TemplateOkBtn->setText(QStringLiteral("&Close"));
  NewsSP = NewStoredProc(this, "NewsSP", "NewsFeed_GetArticle_ByUserID", MainDM->ADOConnection);
  m_model = new QStandardItemModel(0, 3, this);
  m_model->setHorizontalHeaderLabels({QStringLiteral("Title"), QStringLiteral("Date"), QStringLiteral("Description")});
  NewsGrid = new QTableView(Body());
  NewsGrid->setObjectName(QStringLiteral("NewsGrid"));
  NewsGrid->setModel(m_model);
  NewsGrid->setShowGrid(false);
  NewsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  NewsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  NewsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  NewsGrid->verticalHeader()->hide();
  NewsGrid->horizontalHeader()->setStretchLastSection(true);
  ViewArticleBtn = new QPushButton(QStringLiteral("View Article"), Body());
  ViewArticleBtn->setObjectName(QStringLiteral("ViewArticleBtn"));
  RemoveNewsBtn = new QPushButton(QStringLiteral("Remove"), Body());
  RemoveNewsBtn->setObjectName(QStringLiteral("RemoveNewsBtn"));
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(ViewArticleBtn);
  buttons->addWidget(RemoveNewsBtn);
  buttons->addStretch(1);
  auto *layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(NewsGrid, 1);
  layout->addLayout(buttons);
  // Connected after setModel(), because that call gives the view its selection model; before it
  // there would be none to connect to.
  connect(NewsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) { currentChanged(current.row()); });
  connect(ViewArticleBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { ViewArticle(); }); });
  connect(RemoveNewsBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { RemoveCurrent(); }); });
  // Removing an item from the list is the right of the main window's command.
  DeclareEnabling(this, QStringLiteral("TMainFrm"),
                  {{.Target = RemoveNewsBtn, .Rights = {QStringLiteral("OpenNewsFeedAction")}}});
  resize(640, 400);
  RunGuarded(this, [this] { RefreshList(); });
}

void TNewsFeedDlg::RefreshList() {
  // Read before the model is emptied, so a failing query leaves the rows already on screen.
  OpenWith(*NewsSP, {{"UserID", MainDM->UserID}});
  // Emptying the model changes the current row, which would call currentChanged() in the middle of
  // the reload. The signals stay blocked until this method returns.
  const QSignalBlocker quiet(NewsGrid->selectionModel());
  m_model->removeRows(0, m_model->rowCount());
  for (NewsSP->First(); !NewsSP->Eof(); NewsSP->Next()) {
    QList<QStandardItem *> row{new QStandardItem(NewsSP->FieldByName(u"Title").AsString()),
                               new QStandardItem(NewsSP->FieldByName(u"PublishDate").DisplayText()),
                               new QStandardItem(NewsSP->FieldByName(u"Description").AsString())};
    const bool read = NewsSP->FieldByName(u"Read").AsBoolean();
    for (QStandardItem *item : row) {
      QFont font = item->font();
      font.setBold(!read);
      item->setFont(font);
    }
    // The key is stored as a 64-bit number and has to be read back with toLongLong(), as
    // currentChanged() and RemoveCurrent() do.
    row[0]->setData(NewsSP->FieldByName(u"NewsFeedUserID").AsLargeInt(), kIdRole);
    row[0]->setData(NewsSP->FieldByName(u"Link").AsString(), kLinkRole);
    row[0]->setData(read, kReadRole);
    m_model->appendRow(row);
  }
}

// When no row is current the index is invalid and row is -1; item() then gives null and nothing
// happens. Items already read return here too, so going back to one makes no second call.
void TNewsFeedDlg::currentChanged(int row) {
  QStandardItem *item = m_model->item(row, 0);
  if (!item || item->data(kReadRole).toBool())
    return;
  RunGuarded(this, [&] {
    // The server is told first. If the call throws, the flag and the bold font stay as they are,
    // and the item is tried again the next time the user moves onto it.
    CommittedCall("NewsFeed_MarkRead", {{"NewsFeedUserID", item->data(kIdRole).toLongLong()}});
    item->setData(true, kReadRole);
    for (int c = 0; c < m_model->columnCount(); ++c) {
      QFont font = m_model->item(row, c)->font();
      font.setBold(false);
      m_model->item(row, c)->setFont(font);
    }
  });
}

bool TNewsFeedDlg::ViewArticle() {
  const QStandardItem *item = m_model->item(NewsGrid->currentIndex().row(), 0);
  if (!item)
    return false;
  // Strict parsing makes a malformed link invalid, where the default mode would try to repair it.
  const QUrl url(item->data(kLinkRole).toString(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // The host is tested as well as the scheme, since "http:page" parses but names no server. A
  // "file:" or "mailto:" link is refused with False.
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return false;
  // A handler set in MainDM->OpenUrl takes the place of the desktop's own way of opening links.
  return MainDM->OpenUrl ? MainDM->OpenUrl(url) : OpenOnDesktop(url);
}

void TNewsFeedDlg::RemoveCurrent() {
  const QStandardItem *item = m_model->item(NewsGrid->currentIndex().row(), 0);
  if (!item)
    return;
  // The key is read from the item here, before RefreshList() deletes the items; the pointer must
  // not be used after that call.
  CommittedCall("NewsFeed_DeleteUserNewsFeed", {{"NewsFeedUserID", item->data(kIdRole).toLongLong()}});
  RefreshList();
}
