/*
 * Shows a record's notifications in a list page, opens their long texts in a viewer and unfolds
 * their recipients and attachments in popups under the cell. A double click goes to OpenCell,
 * which picks viewer or popup by the column's field name; the detail lists are read only at that
 * moment. Sending runs the declaration's Send function for the current notification and then reads
 * the list again. The command for it belongs either to the page, which checks the user's right
 * itself, or to the form, depending on whether SendRightOf is filled.
 */
#include "NotificationsView.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "FormActions.h"
#include "ProcCall.h"
#include "TemplateFrmMaintenance.h"
#include "TemplateFrmMenuBase.h"
#include "Utf8.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace FormBuilder;

namespace {
// Cells shown whole in the text viewer, with its caption.
struct TextCell {
  const char *field;
  const char *caption;
};
constexpr TextCell kTextCells[] = {{"NotificationSubject", "Notification Subject"},
                                   {"NotificationMessage", "Notification Message"},
                                   {"Error", "Notification Error Message"}};

// The viewer's help topic.
constexpr int kNotificationMemoHelpContext = 100170;
} // namespace

// OpenCell goes by these field names: subject, message and error open the text viewer, the two
// counts unfold a popup, and a double click on the date does nothing. Renaming a field here means
// changing it there too.
std::vector<TGridColumn> NotificationColumns() {
  return {{S("DateSent"), 130, S("Date Sent")},         {S("NotificationSubject"), 200, S("Subject")},
          {S("NotificationMessage"), 260, S("Message")}, {S("NoOfRecipients"), 80, S("Recipients")},
          {S("NoOfAttachments"), 80, S("Attachments")},  {S("Error"), 200, S("Error")}};
}

namespace {

TListPageDecl listPageOf(const TNotificationsDecl &decl) {
  return {.Name = decl.Name,
          .List = {.Name = S("JobNotificationSP"),
                   .Procedure = decl.ListProcedure,
                   .CountProcedure = decl.CountProcedure,
                   .KeyParam = decl.KeyParam,
                   .Caption = S("Notifications")},
          .GridName = S("NotificationGrid"),
          .Columns = decl.Columns};
}

} // namespace

// The base is built from decl before decl is moved into m_decl, because bases are initialised
// ahead of members. From here on only m_decl may be used, as decl has been emptied.
TNotificationsView::TNotificationsView(TNotificationsDecl decl, QWidget *parent)
    : TListPage(listPageOf(decl), parent), m_decl(std::move(decl)) {
  JobNotificationSP = List();
  NotificationGrid = Grid;
  JobNotificationRecipientSP = NewStoredProc(this, "JobNotificationRecipientSP",
                                             "JobNotificationRecipient_List_ByJobNotificationID", MainDM->ADOConnection);
  JobNotificationAttachmentSP = NewStoredProc(
      this, "JobNotificationAttachmentSP", "JobNotificationAttachment_List_ByJobNotificationID", MainDM->ADOConnection);

  TPageParts parts(this, nullptr);
  NotificationGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(NotificationGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
    // The view's column and row are translated to a field and a dataset row through the model, as
    // OpenCell works on the dataset's numbering.
    const auto *model = qobject_cast<TDataSetModel *>(NotificationGrid->model());
    const TField *field = model ? model->FieldOf(index.column()) : nullptr;
    if (field)
      RunGuarded(this, [&] { OpenCell(model->DataSetRowOf(index.row()), field->FieldName()); });
  });

  const auto popup = [this, &parts](const QString &name, QTableView **grid, const char *gridName, TDataSet *list,
                                    std::vector<TGridColumn> columns) {
    // A Qt::Popup window closes by itself when the user clicks outside it, so nothing here has to
    // watch for that.
    auto *frame = new QFrame(this, Qt::Popup);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Box);
    *grid = parts.Grid({.Name = S(gridName), .DataSet = list, .Columns = columns});
    (*grid)->setParent(frame);
    (*grid)->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(*grid);
    // Wide enough for every column as declared, whatever the cell it
    // unfolds under.
    int natural = 2 * frame->frameWidth() + 2 * (*grid)->frameWidth() + 4;
    // The recipients' columns add up to 160 + 200 + 100 = 460, to which the frames, a small margin
    // and any visible row header are added. The sum is kept as a property of the frame, from which
    // unfold takes its minimum width.
    for (const TGridColumn &column : columns)
      natural += column.Width;
    if ((*grid)->verticalHeader()->isVisible())
      natural += (*grid)->verticalHeader()->sizeHint().width();
    frame->setProperty("NaturalWidth", natural);
    return frame;
  };
  RecipientsPopup = popup(m_decl.RecipientsName, &RecipientGrid, "RecipientGrid", JobNotificationRecipientSP,
                          {{S("ContactName"), 160, S("Contact")},
                           {S("EmailAddress"), 200, S("Email Address")},
                           {S("FaxNo"), 100, S("Fax No")}});
  AttachmentsPopup = popup(m_decl.AttachmentsName, &AttachmentGrid, "AttachmentGrid", JobNotificationAttachmentSP,
                           {{S("DocumentName"), 260, S("Document Name")}});

  // Only a declaration with both a Send function and a SendRightOf gets the page's own action.
  // With SendRightOf empty, DeclareNotificationsPage has the form declare it instead.
  if (m_decl.Send && !m_decl.SendRightOf.isEmpty()) {
    // The page's own command, offered in every state of the form.
    SendNotificationAction = new QAction(S("Send Notification"), this);
    SendNotificationAction->setObjectName(S("SendNotificationAction"));
    SendNotificationAction->setProperty("Category", S("NotificationGrid"));
    // Disabled until the list has been opened with rows and the user's right has been checked; the
    // open and close handlers below check again each time.
    SendNotificationAction->setEnabled(false);
    connect(SendNotificationAction, &QAction::triggered, this,
            [this] { RunGuarded(this, [this] { SendNotificationActionExecute(); }); });
    NotificationGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(NotificationGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) { gridPopup(at); });
    JobNotificationSP->AfterOpen = [this](TDataSet &) { UpdateSendNotificationAction(); };
    JobNotificationSP->AfterClose = [this](TDataSet &) { UpdateSendNotificationAction(); };
  }
}

// The old record's rows and popups go before the new key is set, so a popup never stays up over
// another record's list. Closing the list also disables the page's own send action through
// AfterClose.
void TNotificationsView::SetKey(const QVariant &key, bool listNow) {
  JobNotificationSP->Close();
  RecipientsPopup->hide();
  AttachmentsPopup->hide();
  TListPage::SetKey(key, listNow);
}

void TNotificationsView::UpdateSendNotificationAction() {
  // An action declared by the form is left alone here, since its SendRightOf is empty.
  if (!SendNotificationAction || m_decl.SendRightOf.isEmpty())
    return;
  // IsEmpty is asked only of an open list, and the right below only when there is a row to send.
  const bool rows = JobNotificationSP->Active() && !JobNotificationSP->IsEmpty();
  SendNotificationAction->setEnabled(
      rows && MainDM->HasActionRight(S("SendNotificationAction"), m_decl.SendRightOf, MainDM->UserID));
}

void TNotificationsView::gridPopup(const QPoint &at) {
  // The right is checked again just before the menu shows, so a change since the list was opened
  // counts. The check is guarded on its own, and the menu still opens if it fails.
  RunGuarded(this, [this] { UpdateSendNotificationAction(); });
  QMenu menu(this);
  menu.addAction(SendNotificationAction);
  menu.exec(NotificationGrid->viewport()->mapToGlobal(at));
}

void TNotificationsView::SendNotificationActionExecute() {
  if (m_decl.Send)
    SendCurrent(m_decl.Send);
}

void TNotificationsView::OpenCell(int row, const QString &field) {
  // Rejects a row outside the list, such as -1 for no row, before any cell is read by its number.
  if (!JobNotificationSP->Active() || row < 0 || row >= JobNotificationSP->RecordCount())
    return;
  for (const TextCell &cell : kTextCells)
    if (field == QLatin1String(cell.field))
      return showText(row, field, S(cell.caption));
  if (field == QLatin1String("NoOfRecipients"))
    unfold(row, JobNotificationRecipientSP, RecipientsPopup, field);
  else if (field == QLatin1String("NoOfAttachments"))
    unfold(row, JobNotificationAttachmentSP, AttachmentsPopup, field);
}

void TNotificationsView::showText(int row, const QString &field, const QString &caption) {
  // View only: the stored text is never changed here.
  TTemplateMenuBaseDlg viewer(this);
  viewer.setObjectName(S("NotificationMemoDlg"));
  viewer.setWindowTitle(caption);
  viewer.setSizeGripEnabled(true);
  viewer.setProperty("HelpContext", kNotificationMemoHelpContext);
  // With OK hidden, the cancel button is the one way out among the two and is named for closing,
  // as there is nothing to accept.
  viewer.TemplateOkBtn->hide();
  viewer.TemplateCancelBtn->setText(S("&Close"));
  auto *text = new QPlainTextEdit(viewer.Body());
  text->setObjectName(S("NotificationMemo"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Read by row number, so the list's current record does not move. Set as plain text, so any
  // markup in a message shows as it is stored.
  text->setPlainText(JobNotificationSP->ValueAt(row, JobNotificationSP->FieldByName(field).Index()).toString());
  Column{text}.AttachTo(viewer.Body());
  viewer.resize(561, 396);
  viewer.exec();
}

bool TNotificationsView::unfold(int row, TADOStoredProc *list, QFrame *popup, const QString &field) {
  // The detail list is read afresh on each unfolding, for the clicked row's notification and not
  // the current one. If it comes back empty, the popup is not shown and the result is false.
  OpenWith(*list, {{S("JobNotificationID"),
                    JobNotificationSP->ValueAt(row, JobNotificationSP->FieldByName(u"JobNotificationID").Index())}});
  if (list->IsEmpty())
    return false;
  // Under the row, its right edge under the cell's, as wide as its columns
  // need, and all of it on the screen (above the row when there is no room
  // below, scrolling when there is none above either).
  const auto *model = qobject_cast<TDataSetModel *>(NotificationGrid->model());
  const QRect cell = NotificationGrid->visualRect(model->index(model->RowOf(row), model->ColumnOf(field)));
  const QTableView *grid = popup == RecipientsPopup ? RecipientGrid : AttachmentGrid;
  const QRect screen = NotificationGrid->screen()->availableGeometry();
  // The width reaches from 20 pixels inside the viewport to the cell's right edge, but is at least
  // the natural width and at most the screen's. With a natural width of 480, a cell ending at 690
  // gives 670, and one ending at 300 gives 480, starting left of the grid.
  const int width = std::min(std::max(cell.right() - 20, popup->property("NaturalWidth").toInt()), screen.width());
  const int rowHeight = std::max(grid->verticalHeader()->defaultSectionSize(), 20);
  const int headerHeight = std::max(grid->horizontalHeader()->sizeHint().height(), 20);
  // Room for a horizontal scroll bar is counted in even if none shows, so that one appearing does
  // not cover the last row. A header of 24, three rows of 30, frames of 4 and a bar of 16 make
  // 134.
  const int wanted = headerHeight + rowHeight * list->RecordCount() + 2 * popup->frameWidth() +
                     2 * grid->frameWidth() + grid->horizontalScrollBar()->sizeHint().height();
  const int height = std::min(wanted, screen.height());
  const QPoint below = NotificationGrid->viewport()->mapToGlobal(QPoint(cell.right() - width, cell.bottom()));
  const QPoint above = NotificationGrid->viewport()->mapToGlobal(QPoint(cell.right() - width, cell.top()));
  int y = below.y();
  // QRect's bottom is the last pixel inside, hence the plus one. On a screen from 0 to 1079, a
  // popup 200 high under a row spanning 920 to 950 would end at 1150, so it goes above, at 720.
  // With too little room there as well, it is set flush with the bottom of the screen.
  if (y + height > screen.bottom() + 1)
    y = above.y() - height >= screen.top() ? above.y() - height : screen.bottom() + 1 - height;
  // The width was capped at the screen's, which keeps the upper limit from falling below the lower
  // one; std::clamp requires that.
  const int x = std::clamp(below.x(), screen.left(), screen.right() + 1 - width);
  popup->setGeometry(x, y, width, height);
  popup->show();
  return true;
}

void TNotificationsView::SendCurrent(const std::function<void(const QVariant &notification)> &send) {
  if (!JobNotificationSP->Active() || JobNotificationSP->IsEmpty())
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor puts the cursor back even when sending or the refresh throws, and the exception
  // goes on to the caller.
  struct RestoreCursor {
    ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  send(JobNotificationSP->FieldByName(u"JobNotificationID").Value());
  // Comes after the send, so the list shows what sending changed; if the send throws, the list is
  // left as it was.
  JobNotificationSP->Refresh();
}

TNotificationsView *DeclareNotificationsPage(TProjectTemplateMaintenanceFrm *form, TNotificationsDecl decl,
                                             TListPagePlace place) {
  auto *page = new TNotificationsView(std::move(decl), form);
  // Without a SendRightOf, the action is declared on the form and stands under the form's rules
  // for its actions. The page still keeps a pointer to it.
  if (page->m_decl.Send && page->m_decl.SendRightOf.isEmpty()) {
    page->SendNotificationAction = form->DeclareAction({.Name = S("SendNotificationAction"),
                                                        .Text = S("Send Notification"),
                                                        .Run = [page] { page->SendNotificationActionExecute(); },
                                                        .Category = S("NotificationGrid")});
    // With this policy Qt builds the context menu from the grid's own actions, so gridPopup is not
    // used in this case.
    page->NotificationGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    page->NotificationGrid->addAction(page->SendNotificationAction);
  }
  PlaceListPage(form, page, place);
  return page;
}
