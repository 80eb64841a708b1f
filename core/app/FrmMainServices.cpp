/*
 * Gives the main window its database-driven tool bar, its e-mail switch, its help and web links,
 * and its window list and tiling. A tool-bar button keeps only the ID of its row; a click looks
 * that ID up again through a second stored procedure and opens the form it names. Both e-mail
 * commands change the state on the server and then end in UpdateEmailStatus, which sets the status
 * text, image and buttons together. Help files and web addresses share one way out to the desktop,
 * and Help falls back on the website when no file exists.
 */
#include "ADODataSet.h"
#include "DesktopOpen.h"
#include "Exceptions.h"
#include "DMMain.h"
#include "FormRegistry.h"
#include "FrmMain.h"
#include "MessageService.h"
#include "SQLini.h"
#include "TemplateFrmMenuBase.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

// Closes the data set when the scope ends, whether by an early return or an exception. It holds a
// reference, so the data set must outlive it.
struct CloseOnExit {
  TDataSet &dataSet;
  ~CloseOnExit() { dataSet.Close(); }
};

// Defaults of the Help menu's addresses; each can be replaced by the
// program-wide setting of the same name in section "MainFrm".
struct WebDefault {
  const char *key;
  const char *address;
};
constexpr WebDefault kWebDefaults[] = {
    {"WebsiteURL", "https://www.tavimor.com/"},
    {"SupportRequestURL", "https://www.tavimor.com/support/"},
    {"ReleaseNotesURL", "https://www.tavimor.com/release-notes/"},
};

} // namespace

// --- database tool bar ----------------------------------------------------------------

void TMainFrm::LoadToolbarActions() {
  TADOStoredProc &sp = *ToolbarActionListSP;
  sp.Close();
  {
    const CloseOnExit closer{sp};
    sp.Open();
    for (sp.First(); !sp.Eof(); sp.Next()) {
      Toolbar->setUpdatesEnabled(false);
      auto *button = new QAction(sp.FieldByName(u"Caption").AsString(), Toolbar);
      button->setToolTip(sp.FieldByName(u"Hint").AsString());
      button->setData(sp.FieldByName(u"ToolbarActionID").AsInteger());
      // The ID stored in the button is all the click handler gets, so caption and hint can change
      // in the database without affecting what opens.
      connect(button, &QAction::triggered, this, [this, button] { ToolbarActionClick(button); });
      // The separator goes before a button, not after it, so none is left trailing: on an empty
      // bar three rows give button, separator, button, separator, button.
      if (!Toolbar->actions().isEmpty())
        Toolbar->addSeparator();
      Toolbar->addAction(button);
      Toolbar->setUpdatesEnabled(true);
    }
  }
  Toolbar->setVisible(!Toolbar->actions().isEmpty());
}

void TMainFrm::ToolbarActionClick(QAction *button) {
  TADOStoredProc &sp = *ToolbarActionDetailSP;
  try {
    // Declared before the open and inside the try block, so the procedure is closed even when
    // opening it fails, and before the handler below runs.
    const CloseOnExit closer{sp};
    OpenWith(sp, {{"ToolbarActionID", button->data().toInt()}});
    if (sp.IsEmpty())
      return;
    const QString className = sp.FieldByName(u"Form").AsString();
    // The button opens only what the user may open from the menus too.
    const TOpenAction *open = nullptr;
    // Only forms opened as records qualify; a Child or Modal entry with the same class does not
    // match. The matching action's enabled state then stands for the user's right to open the
    // form.
    for (const TOpenAction &candidate : OpenActions())
      if (className == QLatin1String(candidate.FormClass) && candidate.Pattern == TOpenPattern::Record)
        open = &candidate;
    QAction *openAction = open ? Action(QLatin1String(open->Action)) : nullptr;
    if (!openAction || !openAction->isEnabled() || !IsFormClassRegistered(className))
      return;
    QWidget *form = CreateRegisteredForm(className);
    // A form without a record link cannot take the search, so it is deleted here before it was
    // ever shown.
    TRecordFormLink *link = RecordFormLink(form);
    if (!link) {
      delete form;
      return;
    }
    // The search is set up before the form is shown. The three fields are read before the call
    // starts, while the procedure is still open.
    link->RunToolbarActionSearch(sp.FieldByName(u"ToolbarActionID").AsInteger(),
                                 sp.FieldByName(u"NewAfterOpen").AsBoolean(),
                                 sp.FieldByName(u"ExecuteSearch").AsBoolean());
    form->show();
  } catch (const std::exception &) {
    // Tool-bar buttons fail silently; a form already made stays open.
  }
}

// --- e-mail ---------------------------------------------------------------------------

void TMainFrm::UpdateEmailStatus() {
  bool running = false;
  // Sending is on, but mail only goes while a server agent runs.
  bool agent = true;
  try {
    running = !MainDM->GetProgramSetting(QStringLiteral("SMTPServer")).isEmpty();
    if (running)
      agent = CommittedCall("sa_Email_AgentRunning").Out<bool>(QStringLiteral("Running"));
  } catch (const EDatabaseError &) {
    // With the server away the option cannot be read, and nothing says the
    // server sends e-mail: the status says stopped until a read succeeds
    // again (the next timed refresh, or a call once the connection is back).
    // Any other failure is the caller's to report.
    if (MainDM->ADOConnection->IsAlive())
      throw;
  }
  // Three states: switched off, switched on with an agent, and switched on without one. The agent
  // is only asked about when sending is on, so its initial true does not matter in the first case.
  EmailStatusBarBtn->setText(!running ? QStringLiteral("Email Stopped")
                              : agent  ? QStringLiteral("Email Running")
                                       : QStringLiteral("Email Waiting: No Server Agent"));
  EmailStatusBarBtn->setToolTip(running && !agent
                                    ? tr("No server agent (tavimor-agent) is connected to the database: e-mail "
                                         "waits in the queue until one runs.")
                                    : QString());
  // Waiting shares image 12 with stopped; only running with an agent shows image 11. The image
  // list must therefore hold at least 13 entries.
  EmailStatusImage->setPixmap(MainImageList[running && agent ? 11 : 12].pixmap(16, 16));
  // The buttons follow the switch alone, not the agent, so exactly one is enabled and a waiting
  // queue can still be stopped.
  StartEmailAction->setEnabled(!running);
  StopEmailAction->setEnabled(running);
}

void TMainFrm::StartEmailActionExecute() {
  // The order matters: change the state, forget the options held, then read them again. If the
  // call throws, the status and buttons stay as they were.
  CommittedCall("sa_Email_UpdateState", {{"Start", true}});
  MainDM->ForgetProgramOptions(); // the server changed the options row
  UpdateEmailStatus();
}

void TMainFrm::StopEmailActionExecute() {
  CommittedCall("sa_Email_UpdateState", {{"Start", false}});
  MainDM->ForgetProgramOptions(); // the server changed the options row
  UpdateEmailStatus();
}

// --- help and web links ---------------------------------------------------------------

QString TMainFrm::WebAddress(const QString &key) const {
  // A key that is not in the table leaves the fallback empty, which OpenWebAddress reports as no
  // address set.
  QString fallback;
  for (const WebDefault &entry : kWebDefaults)
    if (key == QLatin1String(entry.key))
      fallback = QLatin1String(entry.address);
  return MainDM->ProgramIniFile->ReadString(QStringLiteral("MainFrm"), key, false, fallback);
}

namespace {

// What each address is, for the messages about it.
QString webAddressName(const QString &key) {
  if (key == QLatin1String("SupportRequestURL"))
    return QStringLiteral("support request");
  if (key == QLatin1String("ReleaseNotesURL"))
    return QStringLiteral("release notes");
  return QStringLiteral("website");
}

bool openOnDesktop(const QUrl &url) {
  // A handler set in the data module takes the place of the desktop call; either way the result
  // tells the caller whether to show its message.
  return MainDM && MainDM->OpenUrl ? MainDM->OpenUrl(url) : OpenOnDesktop(url);
}

} // namespace

void TMainFrm::OpenWebAddress(const QString &key) {
  const QString address = WebAddress(key).trimmed();
  if (address.isEmpty()) {
    MessageDlg(QStringLiteral("No address is set for the %1. An administrator sets it as \"%2\" in section "
                              "\"MainFrm\" of the program settings.")
                   .arg(webAddressName(key), key),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    return;
  }
  const QUrl url(address, QUrl::StrictMode);
  // Only a web page: a setting must not make the program run a file.
  if (!url.isValid() || url.host().isEmpty() ||
      (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
    MessageDlg(QStringLiteral("The address \"%1\" is not a web address.").arg(WebAddress(key)), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  if (!openOnDesktop(url))
    MessageDlg(QStringLiteral("No web browser could be started to open %1. Install one (and xdg-utils), or open the "
                              "address yourself.")
                   .arg(url.toDisplayString()),
               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
}

QStringList TMainFrm::HelpFiles() const {
  // The help as a web page or a PDF document beside the program, or where
  // a package installs its documents.
  const QString title = QLatin1String(TTemplateMainDM::ApplicationTitle);
  const QDir program(MainDM->ProgramFolder());
  // The order is the order of preference, and the first entry is the one quoted when nothing is
  // found, so the list must not be empty. For a program in /usr/bin the last entry leads to
  // /usr/share/doc.
  return {program.filePath(title + QStringLiteral(".html")), program.filePath(title + QStringLiteral(".pdf")),
          program.filePath(QStringLiteral("help/index.html")),
          program.filePath(QStringLiteral("../share/doc/%1/index.html").arg(title.toLower()))};
}

void TMainFrm::HelpContentsActionExecute() {
  // The first file that exists decides: if it cannot be opened, a message is shown and neither the
  // later files nor the website are tried.
  for (const QString &file : HelpFiles())
    if (QFileInfo::exists(file)) {
      if (!openOnDesktop(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())))
        MessageDlg(QStringLiteral("No program could be started to show the help file \"%1\". Install a web browser "
                                  "(and xdg-utils).")
                       .arg(QDir::toNativeSeparators(file)),
                   TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
      return;
    }
  if (MessageDlg(QStringLiteral("No help file is installed with this program (it looks for \"%1\").\r\n\r\n"
                                "Open the help on the website instead?")
                     .arg(QDir::toNativeSeparators(HelpFiles().constFirst())),
                 TMsgDlgType::mtInformation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) == mrYes)
    OpenWebAddress(QStringLiteral("WebsiteURL"));
}

void TMainFrm::StyleMemoDialog(TTemplateMenuBaseDlg &dialog) {
  // Only the icon and its size are copied. A dialog may lack either button, but the window's own
  // two must exist.
  auto copyLook = [](QPushButton *from, QPushButton *to) {
    if (!to)
      return;
    to->setIcon(from->icon());
    to->setIconSize(from->iconSize());
  };
  copyLook(OKBitBtn, dialog.TemplateOkBtn);
  copyLook(CancelBitBtn, dialog.TemplateCancelBtn);
  dialog.setProperty("HelpContext", 100130);
  // Changing a window flag hides a widget that is already visible, so this belongs before the
  // dialog is shown.
  dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, true);
}

// --- the Window menu ------------------------------------------------------------------

void TMainFrm::RefreshWindowList() {
  QWidget *active = MdiArea->activeSubWindow() ? MdiArea->activeSubWindow()->widget() : nullptr;
  for (QAction *entry : WindowListItem->actions()) {
    // Entries that carry no window, or whose data is something else, are left untouched.
    auto *window = qobject_cast<QWidget *>(entry->data().value<QObject *>());
    if (!window)
      continue;
    entry->setText(window->windowTitle());
    entry->setCheckable(true);
    entry->setChecked(window == active);
  }
}

void TMainFrm::WindowListItemClick(QAction *entry) {
  auto *window = qobject_cast<QWidget *>(entry->data().value<QObject *>());
  if (!window)
    return;
  QMdiSubWindow *frame = nullptr;
  for (QMdiSubWindow *sub : ChildWindows())
    if (sub->widget() == window)
      frame = sub;
  // A window without a frame among the child windows is raised and activated on its own.
  if (!frame) {
    window->showNormal();
    window->raise();
    window->activateWindow();
    return;
  }
  // Only a minimized frame is restored; calling this on a maximized one would shrink it.
  if (frame->isMinimized())
    frame->showNormal();
  frame->show();
  window->show();
  MdiArea->setActiveSubWindow(frame);
  frame->raise();
}

void TMainFrm::TileChildWindows(Qt::Orientation orientation) {
  QList<QMdiSubWindow *> windows;
  // Stacking order lists the topmost window last, so it gets the bottom or rightmost place. Hidden
  // and minimized windows take no share of the area.
  for (QMdiSubWindow *window : MdiArea->subWindowList(QMdiArea::StackingOrder))
    if (window->isVisible() && !window->isMinimized())
      windows.append(window);
  if (windows.isEmpty())
    return;
  const QRect area = MdiArea->viewport()->rect();
  const int count = int(windows.size());
  for (int i = 0; i < count; ++i) {
    QMdiSubWindow *window = windows[i];
    // A maximized window must return to its normal state before it can take its tile.
    if (window->isMaximized())
      window->showNormal();
    // Horizontally: one above the other, each the full width.
    if (orientation == Qt::Horizontal) {
      // Both edges come from the same formula, so neighbours meet without gap or overlap and the
      // rounding is spread out: a height of 100 for three windows gives edges 0, 33, 66 and 100.
      const int top = area.height() * i / count;
      const int bottom = area.height() * (i + 1) / count;
      window->setGeometry(0, top, area.width(), bottom - top);
    } else {
      const int left = area.width() * i / count;
      const int right = area.width() * (i + 1) / count;
      window->setGeometry(left, 0, right - left, area.height());
    }
  }
}

