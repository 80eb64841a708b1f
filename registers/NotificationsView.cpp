/*
 * Shows one record's job notifications in a grid, with their number in a caption. SetKey starts
 * everything: it stores the key, closes the old list, counts on the server and, if asked, reads
 * the rows through RefreshNotifications. A double click goes to OpenCell, which picks by field
 * name between the text viewer and a popup list of recipients or attachments. Rows are passed
 * around as data set rows and turned into grid rows only to place a popup.
 */
#include "NotificationsView.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "FormActions.h"
#include "ProcCall.h"
#include "TemplateFrmMenuBase.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace FormBuilder;

namespace {
QString S(const char *text) { return QString::fromUtf8(text); }

// Cells shown whole in the text viewer, with its caption.
struct TextCell {
  const char *field;
  const char *caption;
};
// OpenCell compares these names exactly, including case, with the field of the cell clicked. A
// field listed here opens in the viewer under its caption.
constexpr TextCell kTextCells[] = {{"NotificationSubject", "Notification Subject"},
                                   {"NotificationMessage", "Notification Message"},
                                   {"Error", "Notification Error Message"}};

// The viewer's help topic.
constexpr int kNotificationMemoHelpContext = 100170;
} // namespace

// The field names matter beyond the grid: OpenCell looks for the three text fields and the two
// counts by these names, and a column under another name does not react to a double click.
std::vector<TGridColumn> NotificationColumns() {
  return {{S("DateSent"), 130, S("Date Sent")},         {S("NotificationSubject"), 200, S("Subject")},
          {S("NotificationMessage"), 260, S("Message")}, {S("NoOfRecipients"), 80, S("Recipients")},
          {S("NoOfAttachments"), 80, S("Attachments")},  {S("Error"), 200, S("Error")}};
}

TNotificationsView::TNotificationsView(TNotificationsDecl decl, QWidget *parent)
    : QWidget(parent), m_decl(std::move(decl)) {
  // Reads m_decl, because the parameter decl has been moved from by now.
  setObjectName(m_decl.Name);
  // The temporary byte array behind constData() lives until this call ends, so the pointer is good
  // only during the call.
  JobNotificationSP = NewStoredProc(this, "JobNotificationSP", m_decl.ListProcedure.toUtf8().constData(),
                                    MainDM->ADOConnection);
  JobNotificationRecipientSP = NewStoredProc(this, "JobNotificationRecipientSP",
                                             "JobNotificationRecipient_List_ByJobNotificationID", MainDM->ADOConnection);
  JobNotificationAttachmentSP = NewStoredProc(
      this, "JobNotificationAttachmentSP", "JobNotificationAttachment_List_ByJobNotificationID", MainDM->ADOConnection);

  TPageParts parts(this, nullptr);
  NotificationGrid = parts.Grid({.Name = S("NotificationGrid"), .DataSet = JobNotificationSP, .Columns = m_decl.Columns});
  NotificationGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(NotificationGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
    // The clicked index counts grid rows and columns. The model turns them into a data set row and
    // a field, which is what OpenCell expects; a column without a field is ignored.
    const auto *model = qobject_cast<TDataSetModel *>(NotificationGrid->model());
    const TField *field = model ? model->FieldOf(index.column()) : nullptr;
    if (field)
      RunGuarded(this, [&] { OpenCell(model->DataSetRowOf(index.row()), field->FieldName()); });
  });

  // Builds one hidden popup holding a grid. It captures parts by reference, which is fine only
  // because it is called within this constructor.
  const auto popup = [this, &parts](const QString &name, QTableView **grid, const char *gridName, TDataSet *list,
                                    std::vector<TGridColumn> columns) {
    // Qt::Popup makes the frame a window of its own that closes on a click outside it. The view is
    // still its parent and deletes it.
    auto *frame = new QFrame(this, Qt::Popup);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Box);
    *grid = parts.Grid({.Name = S(gridName), .DataSet = list, .Columns = std::move(columns)});
    (*grid)->setParent(frame);
    (*grid)->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(*grid);
    return frame;
  };
  RecipientsPopup = popup(m_decl.RecipientsName, &RecipientGrid, "RecipientGrid", JobNotificationRecipientSP,
                          {{S("ContactName"), 160, S("Contact")},
                           {S("EmailAddress"), 200, S("Email Address")},
                           {S("FaxNo"), 100, S("Fax No")}});
  AttachmentsPopup = popup(m_decl.AttachmentsName, &AttachmentGrid, "AttachmentGrid", JobNotificationAttachmentSP,
                           {{S("DocumentName"), 260, S("Document Name")}});

  // Only the notification grid goes into the page's layout, since the two popups are separate
  // windows.
  Column{NotificationGrid}.AttachTo(this);
  // Gives Caption() a text before the first SetKey; no signal is sent for it.
  m_caption = S("Notifications (0)");
}

void TNotificationsView::SetKey(const QVariant &key, bool listNow) {
  // The key is stored first because both showCount and RefreshNotifications read it.
  m_key = key;
  JobNotificationSP->Close();
  // An open popup belongs to a row of the previous record, so both are hidden.
  RecipientsPopup->hide();
  AttachmentsPopup->hide();
  showCount();
  if (listNow)
    RefreshNotifications();
}

void TNotificationsView::RefreshNotifications() {
  JobNotificationSP->Close();
  // The parameter name is the declared one with "@" in front: KeyParam "CompanyID" becomes
  // "@CompanyID". The list is closed before the value changes, so that Open reads with the new
  // key.
  JobNotificationSP->Parameters().ParamByName(QStringLiteral("@") + m_decl.KeyParam).SetValue(m_key);
  JobNotificationSP->Open();
}

void TNotificationsView::showCount() {
  // Asks the server for the count instead of counting rows, so the caption is right while the list
  // is still closed. A count of 3 gives "Notifications (3)".
  const int count = Call(*MainDM->ADOConnection, m_decl.CountProcedure, {{m_decl.KeyParam, m_key}}).Out<int>(S("Count"));
  m_caption = S("Notifications (%1)").arg(count);
  Q_EMIT CaptionChanged(m_caption);
}

void TNotificationsView::OpenCell(int row, const QString &field) {
  // A closed list or a row outside 0 to RecordCount() - 1 is ignored, so the methods called below
  // can rely on the row.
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
  viewer.TemplateOkBtn->hide();
  viewer.TemplateCancelBtn->setText(S("&Close"));
  // A plain text widget shows any markup in a message literally, as stored.
  auto *text = new QPlainTextEdit(viewer.Body());
  text->setObjectName(S("NotificationMemo"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Reads the value by row number, so the text is that of the cell asked for, whichever row is
  // current.
  text->setPlainText(JobNotificationSP->ValueAt(row, JobNotificationSP->FieldByName(field).Index()).toString());
  Column{text}.AttachTo(viewer.Body());
  viewer.resize(561, 396);
  // Blocks until the viewer is closed, which lets the dialog live on the stack.
  viewer.exec();
}

bool TNotificationsView::unfold(int row, TADOStoredProc *list, QFrame *popup, const QString &field) {
  // The same list serves every notification, so it is closed, given this row's JobNotificationID
  // and opened again each time.
  list->Close();
  list->Parameters()
      .ParamByName(u"@JobNotificationID")
      .SetValue(JobNotificationSP->ValueAt(row, JobNotificationSP->FieldByName(u"JobNotificationID").Index()));
  list->Open();
  // With nothing to show the popup stays down, and false says so.
  if (list->IsEmpty())
    return false;
  // Under the row, its right edge under the cell's.
  const auto *model = qobject_cast<TDataSetModel *>(NotificationGrid->model());
  // visualRect needs a grid index, so the data set row and field name are mapped back through the
  // model.
  const QRect cell = NotificationGrid->visualRect(model->index(model->RowOf(row), model->ColumnOf(field)));
  // The popup ends at the cell's right edge and is at least 240 wide. A right edge at 500 gives a
  // width of 480 starting at 20; one at 130 gives 240 starting at -110, left of the grid's
  // viewport.
  const int width = std::max(cell.right() - 20, 240);
  const QPoint at = NotificationGrid->viewport()->mapToGlobal(QPoint(cell.right() - width, cell.bottom()));
  // Allows 24 pixels a row plus two rows extra: 3 recipients give 24 * 5 = 120.
  popup->setGeometry(at.x(), at.y(), width, 24 * (list->RecordCount() + 2));
  popup->show();
  return true;
}

void TNotificationsView::SendCurrent(const std::function<void(const QVariant &notification)> &send) {
  if (!JobNotificationSP->Active() || JobNotificationSP->IsEmpty())
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor puts the cursor back on every way out, also when send or Refresh throws.
  // Override cursors stack in Qt, so each one set must be restored once.
  struct RestoreCursor {
    ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  // The list is read again only after send returns; if it throws, the refresh is skipped.
  send(JobNotificationSP->FieldByName(u"JobNotificationID").Value());
  JobNotificationSP->Refresh();
}
