/*
 * Keeps a list of connection file names in step with the files of one folder. The list holds bare
 * names, and the folder is joined on only when a file is read, written or removed. Buttons and the
 * Delete key trigger the same actions, whose handlers touch the file first and the list only once
 * that has worked. LoadConnections fills the list, and the result is whichever entry is current
 * when the dialog closes.
 */
#include "DlgTemplateConnections.h"

#include "DlgDataLink.h"
#include "Exceptions.h"
#include "MessageService.h"
#include "UdlFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include "FileIconProvider.h"
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The action is added to the owner as well as parented to it: a shortcut works only for an action
// that belongs to a widget.
QAction *makeAction(QWidget *owner, const char *name, const QString &caption, const QString &hint) {
  auto *action = new QAction(caption, owner);
  action->setObjectName(QLatin1String(name));
  action->setToolTip(hint);
  action->setStatusTip(hint);
  owner->addAction(action);
  return action;
}

// A button that shows and runs an action, as the action's own control.
QPushButton *actionButton(QWidget *parent, const char *name, QAction *action) {
  auto *button = new QPushButton(action->text(), parent);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(action->toolTip());
  // A click leaves the focus where it was, so the list keeps it while its buttons are used; Tab
  // still reaches them.
  button->setFocusPolicy(Qt::TabFocus);
  QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  // Text, hint and enabled state flow from the action to the button, so code changes the action
  // and not the button. With the button as context, the connection ends when the button is
  // destroyed.
  QObject::connect(action, &QAction::changed, button, [button, action] {
    button->setText(action->text());
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
  });
  return button;
}


} // namespace

TTemplateConnectionsDlg::TTemplateConnectionsDlg(const QString &programFolder, QWidget *parent)
    : TTemplateMenuBaseDlg(parent), m_folder(programFolder) {
  setObjectName(QStringLiteral("TemplateConnectionsDlg"));
  setWindowTitle(QStringLiteral("Choose connection"));

  TopLbl = new QLabel(QStringLiteral("Please select which connection you would like to use for "), Body());
  TopLbl->setObjectName(QStringLiteral("TopLbl"));
  TopLbl->setWordWrap(true);

  ConnectionsTV = new QListWidget(Body());
  ConnectionsTV->setObjectName(QStringLiteral("ConnectionsTV"));
  ConnectionsTV->setSelectionMode(QAbstractItemView::SingleSelection);
  // The chosen entry keeps its highlight when the list loses focus.
  QPalette palette = ConnectionsTV->palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  ConnectionsTV->setPalette(palette);
  connect(ConnectionsTV, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
    // GetSelectedConnection reads the current entry, so a double click may accept only when it
    // landed on that one.
    if (item && item == ConnectionsTV->currentItem())
      accept();
  });

  NewConnectionAction = makeAction(this, "NewConnectionAction", QStringLiteral("New"), QStringLiteral("New Connection"));
  EditConnectionAction =
      makeAction(this, "EditConnectionAction", QStringLiteral("Edit"), QStringLiteral("Edit Connection"));
  DeleteConnectionAction =
      makeAction(this, "DeleteConnectionAction", QStringLiteral("Delete"), QStringLiteral("Delete Connection"));
  DeleteConnectionAction->setShortcut(QKeySequence(Qt::Key_Delete));
  // The action belongs to the dialog, so Delete works while the focus is on the dialog or a
  // control inside it, and not in other windows.
  DeleteConnectionAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(NewConnectionAction, &QAction::triggered, this, [this] { NewConnectionActionExecute(); });
  connect(EditConnectionAction, &QAction::triggered, this, [this] { EditConnectionActionExecute(); });
  connect(DeleteConnectionAction, &QAction::triggered, this, [this] { DeleteConnectionActionExecute(); });

  NewBtn = actionButton(Body(), "NewBtn", NewConnectionAction);
  EditBtn = actionButton(Body(), "EditBtn", EditConnectionAction);
  DeleteBtn = actionButton(Body(), "DeleteBtn", DeleteConnectionAction);

  auto *buttons = new QVBoxLayout;
  for (QPushButton *b : {NewBtn, EditBtn, DeleteBtn})
    buttons->addWidget(b);
  buttons->addStretch(1);
  auto *row = new QHBoxLayout;
  row->addWidget(ConnectionsTV, 1);
  row->addLayout(buttons);
  auto *layout = new QVBoxLayout(Body());
  layout->setContentsMargins(8, 8, 8, 0);
  layout->addWidget(TopLbl);
  layout->addLayout(row, 1);

  resize(373, 251);
}

void TTemplateConnectionsDlg::LoadConnections(const QStringList &fileNames) {
  ConnectionsTV->clear();
  ConnectionsTV->addItems(fileNames);
  // An empty list has no current entry, and GetSelectedConnection then returns an empty string.
  if (ConnectionsTV->count() > 0)
    ConnectionsTV->setCurrentRow(0);
  ConnectionsTV->setFocus();
}

void TTemplateConnectionsDlg::AddConnection(const QString &fileName) { ConnectionsTV->addItem(fileName); }

QString TTemplateConnectionsDlg::GetSelectedConnection() const {
  const QListWidgetItem *item = ConnectionsTV->currentItem();
  return item ? item->text() : QString();
}

QStringList TTemplateConnectionsDlg::Connections() const {
  QStringList names;
  for (int i = 0; i < ConnectionsTV->count(); ++i)
    names << ConnectionsTV->item(i)->text();
  return names;
}

QString TTemplateConnectionsDlg::PathOf(const QString &fileName) const { return QDir(m_folder).filePath(fileName); }

QString TTemplateConnectionsDlg::AskNewFileName() {
  // The file box does not take ownership of the provider. Declared first, it is destroyed last and
  // so outlives the box that uses it.
  TNameOnlyIconProvider icons;
  QFileDialog box(this, QString(), m_folder, QStringLiteral("UDL Files (*.udl);;All Files (*)"));
  box.setIconProvider(&icons);
  box.setObjectName(QStringLiteral("SaveDialog"));
  box.setAcceptMode(QFileDialog::AcceptSave);
  box.setFileMode(QFileDialog::AnyFile);
  // Added when the user types a name without a suffix.
  box.setDefaultSuffix(UdlFile::Extension);
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
    return {};
  return box.selectedFiles().constFirst();
}

// Asks for the file name first and the connection second, and writes only after both were
// accepted, so a cancel at either step leaves no file behind.
void TTemplateConnectionsDlg::NewConnectionActionExecute() {
  const QString path = AskNewFileName();
  if (path.isEmpty())
    return;
  QString written;
  try {
    TDataLinkDlg dataLink(QString(), this);
    if (dataLink.exec() != QDialog::Accepted)
      return;
    written = dataLink.ConnectionString();
    // Accepting the box without changing anything counts as a cancel: no file is written.
    if (written == dataLink.StartingString())
      return;
  } catch (const Exception &) {
    // A failure while the connection is being chosen closes this dialog as cancelled. A failed
    // write further down only shows its message and leaves the dialog open.
    MessageDlg(QStringLiteral("Cannot retrieve Data Source.\r\nAborting application"), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
    reject();
    return;
  }
  try {
    UdlFile::Write(path, written);
  } catch (const Exception &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  // Only files of the program folder are connections; one saved elsewhere
  // could not be chosen from this list.
  const QFileInfo info(path);
  // The file stays where the user saved it; only the list is left alone.
  if (info.absoluteDir() != QDir(m_folder))
    return;
  const QString name = info.fileName();
  // Saving over a file that is already listed selects its entry instead of adding a second one.
  QList<QListWidgetItem *> same = ConnectionsTV->findItems(name, Qt::MatchExactly);
  if (same.isEmpty()) {
    AddConnection(name);
    // AddConnection appends, so the new entry is the last row: with three entries before, it is
    // row 3.
    same = {ConnectionsTV->item(ConnectionsTV->count() - 1)};
  }
  ConnectionsTV->setCurrentItem(same.constFirst());
}

void TTemplateConnectionsDlg::EditConnectionActionExecute() {
  const QString name = GetSelectedConnection();
  if (name.isEmpty())
    return;
  const QString path = PathOf(name);
  try {
    // Reading is inside the try as well, so a file that cannot be read gives a message and the
    // connection box is not shown.
    TDataLinkDlg dataLink(UdlFile::Read(path), this);
    // The file is rewritten only when the user pressed OK and the string differs from the one the
    // box started with.
    if (dataLink.exec() != QDialog::Accepted || dataLink.ConnectionString() == dataLink.StartingString())
      return;
    UdlFile::Write(path, dataLink.ConnectionString());
  } catch (const Exception &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
}

void TTemplateConnectionsDlg::DeleteConnectionActionExecute() {
  QListWidgetItem *item = ConnectionsTV->currentItem();
  if (!item)
    return;
  if (MessageDlg(QStringLiteral("Are you sure you wish to delete this connection?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  QFile file(PathOf(item->text()));
  // A file that is already gone counts as deleted, and its entry is still removed below. When the
  // removal fails, the entry stays, since the file does too.
  if (file.exists() && !file.remove()) {
    MessageDlg(QStringLiteral("Cannot delete %1: %2").arg(file.fileName(), file.errorString()),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  // takeItem hands the entry over to the caller, so it has to be deleted here.
  delete ConnectionsTV->takeItem(ConnectionsTV->row(item));
  // What is current now is what OK takes, so it shows as chosen.
  if (QListWidgetItem *current = ConnectionsTV->currentItem())
    current->setSelected(true);
}
