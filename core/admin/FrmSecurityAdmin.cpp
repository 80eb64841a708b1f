/*
 * Shows and changes which security levels hold which action rights, in a three-level tree beside a
 * page with the user or group concerned. Children are read as a node opens; the third level holds
 * the rights, which can be ticked. Edit begins a transaction on the form's own connection, Allow,
 * Deny and Unassign write the ticked nodes' rights into it, and Save commits or Cancel rolls back.
 * Tree reads use that connection while the transaction is open. m_editState guards the changes,
 * and m_fillingTree keeps the form's own updates from being taken for ticks.
 */
#include "FrmSecurityAdmin.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "DlgChangeSecurityLevel.h"
#include "Exceptions.h"
#include "FlowLayout.h"
#include "FormRegistry.h"
#include "MessageService.h"
#include "TemplateFrmMain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// The drag carries this type with empty data: the buttons recognise a drag by its source widget
// and find the node in m_dragNode.
const char *const kNodeMime = "application/x-tavimor-security-node";
// Distance from the tree's top or bottom edge that scrolls while dragging.
constexpr int kScrollMargin = 16;

// Small pictures of the four kinds of node: group, user, action, form.
QIcon nodeIcon(int image) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (image) {
  case TSecurityAdminFrm::niGroup:
    p.setBrush(QColor(70, 110, 180));
    p.drawEllipse(1, 2, 7, 7);
    p.drawEllipse(8, 2, 7, 7);
    p.drawRoundedRect(0, 10, 16, 5, 2, 2);
    break;
  case TSecurityAdminFrm::niUser:
    p.setBrush(QColor(200, 140, 60));
    p.drawEllipse(4, 1, 8, 8);
    p.drawRoundedRect(2, 10, 12, 5, 2, 2);
    break;
  case TSecurityAdminFrm::niAction:
    p.setBrush(QColor(90, 160, 90));
    p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(13, 8), QPoint(4, 14)}));
    break;
  // The form picture also serves any image number without a case of its own.
  default:
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 14, 12);
    p.fillRect(2, 3, 13, 3, QColor(60, 90, 160));
    break;
  }
  return QIcon(pixmap);
}

// Selected nodes on a lightened highlight, the node under the mouse in blue,
// right nodes in the colour of their right.
class TSecurityNodeDelegate : public QStyledItemDelegate {
public:
  // The tree becomes the delegate's parent, and initStyleOption casts parent() back to
  // TSecurityTreeWidget, so the delegate must be made with a tree of that class.
  TSecurityNodeDelegate(TSecurityAdminFrm *form, QTreeWidget *tree) : QStyledItemDelegate(tree), m_form(form) {}

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const bool selected = option->state & QStyle::State_Selected;
    const QPalette &palette = option->palette;
    QColor text = palette.color(QPalette::Text);
    if (selected) {
      option->backgroundBrush = m_form->LightenColor(palette.color(QPalette::Highlight));
      // Without clearing the flag the style would paint its own selection over the lightened
      // background set above.
      option->state &= ~QStyle::State_Selected;
      text = palette.color(QPalette::WindowText);
    } else if (option->state & QStyle::State_MouseOver) {
      text = Qt::blue;
    }
    auto *tree = static_cast<TSecurityTreeWidget *>(parent());
    // Decided last, so at the third level the colour of the right wins over the selection and
    // hover colours: a node with right "2" stays red under the mouse.
    if (const QTreeWidgetItem *node = tree->itemFromIndex(index); node && TSecurityAdminFrm::NodeLevel(node) == 2)
      text = TSecurityAdminFrm::RightColor(TSecurityAdminFrm::NodeRight(node));
    // Both roles get the colour, so the text looks the same whichever of them the style picks.
    option->palette.setColor(QPalette::Text, text);
    option->palette.setColor(QPalette::HighlightedText, text);
  }

private:
  TSecurityAdminFrm *m_form;
};

QPushButton *actionButton(QAction *action, QWidget *parent, const QString &name) {
  auto *button = new QPushButton(action->text(), parent);
  button->setObjectName(name);
  // enabledChanged reports later changes only, so the action's present state is copied once by
  // hand.
  button->setEnabled(action->isEnabled());
  QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
  return button;
}

QAction *newAction(QWidget *owner, const QString &name, const QString &caption) {
  auto *action = new QAction(caption, owner);
  action->setObjectName(name);
  owner->addAction(action);
  return action;
}

} // namespace

// --- the tree and the buttons while dragging -----------------------------------------

void TSecurityTreeWidget::startDrag(Qt::DropActions supportedActions) {
  // CanStartDrag does more than answer: the form's handler also records the dragged node, which
  // the buttons need during the drag.
  if (!CanStartDrag || !CanStartDrag())
    return;
  auto *drag = new QDrag(this);
  auto *mime = new QMimeData;
  mime->setData(QString::fromLatin1(kNodeMime), QByteArray());
  drag->setMimeData(mime);
  // exec returns when the drag is over, so DragFinished cannot clear the dragged node while a
  // button still asks about it.
  drag->exec(supportedActions);
  if (DragFinished)
    DragFinished();
}

void TSecurityTreeWidget::dragEnterEvent(QDragEnterEvent *event) {
  // The tree has to accept its own drag on entry, or Qt would send it no move events and the
  // scrolling at the edges would not start.
  if (event->source() == this)
    event->accept();
  else
    event->ignore();
}

void TSecurityTreeWidget::dragMoveEvent(QDragMoveEvent *event) {
  if (DragOver)
    DragOver(event->position().toPoint());
  // Nothing may be dropped on the tree's own nodes.
  event->ignore();
}

void TSecurityTreeWidget::dropEvent(QDropEvent *event) { event->ignore(); }

void TSecurityRightButton::dragEnterEvent(QDragEnterEvent *event) {
  // Called before the button decides, so the tree stops scrolling even when this button refuses
  // the node.
  if (DragEntered)
    DragEntered();
  if (AcceptsDrag && AcceptsDrag(event->source()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TSecurityRightButton::dragMoveEvent(QDragMoveEvent *event) {
  if (AcceptsDrag && AcceptsDrag(event->source()))
    event->acceptProposedAction();
  else
    event->ignore();
}

// The tree holds no grouping of rights under which a dropped node could be
// moved, so the drop is taken and nothing changes.
void TSecurityRightButton::dropEvent(QDropEvent *event) { event->acceptProposedAction(); }

// --- creation ---------------------------------------------------------------------------

TSecurityAdminFrm::TSecurityAdminFrm(QWidget *parent) : TProjectTemplateChildFrm(parent) {
  setObjectName(QStringLiteral("SecurityAdminFrm"));
  setWindowTitle(tr("Security Maintenance"));
  setProperty("HelpContext", HelpContext);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  SecurityConnection = new TsaADOConnection(this);
  SecurityConnection->setObjectName(QStringLiteral("SecurityConnection"));
  // The writing functions act only for a logged-in user: the edit's
  // transaction runs on a session of the login's own, lent for as long as it
  // lasts; in between, the form reads through the main connection.
  SecurityConnection->SetSessionLender(MainDM->FormSessionLender());

  // The order matters: buildControls hands GetSecurityLevelUsersSP to the grid's model, and
  // FormCreate fills the tree and sets the state of the buttons, so it needs both steps before it.
  buildData();
  buildControls();
  FormCreate();
}

TSecurityAdminFrm::~TSecurityAdminFrm() {
  // Unsaved changes are rolled back; the edit's session serves the next edit.
  if (SecurityConnection && SecurityConnection->InTransaction()) {
    // An exception that left the destructor would end the program, so a failed rollback is caught
    // here.
    try {
      SecurityConnection->RollbackTrans();
    } catch (const Exception &) {
      // The server ended the session, and the transaction with it.
    }
  }
}

void TSecurityAdminFrm::buildData() {
  auto makeProc = [this](const char *name, const char *procedure, TADOConnection *connection) {
    return NewStoredProc(this, name, procedure, connection);
  };
  TADOConnection *main = MainDM->ADOConnection;
  // The procedures put on the main connection are moved by readProc before each read. Those put on
  // SecurityConnection stay there, so the rights written through UpdateSecurityRightsSP belong to
  // the edit's transaction.
  SecurityLevelsSP = makeProc("SecurityLevelsSP", "Security_SecurityLevels_List", main);
  ProjectFormsSP = makeProc("ProjectFormsSP", "Security_FormList", main);
  AllowStateActionsSP = makeProc("AllowStateActionsSP", "Security_Actions_ForFormNameAllowState", main);
  FormActionsSP = makeProc("FormActionsSP", "Security_Actions_List", main);
  SecurityLevelActionsSP = makeProc("SecurityLevelActionsSP", "Security_SecurityLevelActions", main);
  UpdateSecurityRightsSP = makeProc("UpdateSecurityRightsSP", "Security_UpdateSecurity_ForActionID", SecurityConnection);
  GetUserDetailsSP = makeProc("GetUserDetailsSP", "Security_UserDetails_ForSecurityLevel", SecurityConnection);
  GetSecurityLevelDetailsSP =
      makeProc("GetSecurityLevelDetailsSP", "Security_Details_ForSecurityLevel", SecurityConnection);
  GetSecurityLevelUsersSP = makeProc("GetSecurityLevelUsersSP", "Security_Users_ForSecurityLevel", main);
}

void TSecurityAdminFrm::buildControls() {
  // newNode uses the kind of a node as index into this list, so the pictures are appended in the
  // order of their numbers.
  for (int image = niGroup; image <= niForm; ++image)
    SecurityImageList.append(nodeIcon(image));

  // Left: the view and the tree.
  ViewSecurityBy = new QGroupBox(tr("View By..."), this);
  ViewSecurityBy->setObjectName(QStringLiteral("ViewSecurityBy"));
  ProgramUsersRB = new QRadioButton(tr("Program Users"), ViewSecurityBy);
  ProgramUsersRB->setObjectName(QStringLiteral("ProgramUsersRB"));
  ProgramAreasRB = new QRadioButton(tr("Program Areas"), ViewSecurityBy);
  ProgramAreasRB->setObjectName(QStringLiteral("ProgramAreasRB"));
  // Checked before the signal below is connected; otherwise it would start a tree build while
  // SecurityTV does not exist yet.
  ProgramUsersRB->setChecked(true);
  auto *viewGroup = new QButtonGroup(ViewSecurityBy);
  viewGroup->addButton(ProgramUsersRB, vbProgramUsers);
  viewGroup->addButton(ProgramAreasRB, vbProgramAreas);
  auto *viewLayout = new QHBoxLayout(ViewSecurityBy);
  viewLayout->addWidget(ProgramUsersRB);
  viewLayout->addWidget(ProgramAreasRB);
  // A change of view toggles both radio buttons, one off and one on. Reacting to the one switched
  // on builds the tree once.
  connect(viewGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked)
      guarded([this] { BuildSecurityTree(); });
  });

  SecurityTV = new TSecurityTreeWidget(this);
  SecurityTV->setObjectName(QStringLiteral("SecurityTV"));
  SecurityTV->setHeaderHidden(true);
  SecurityTV->setColumnCount(1);
  SecurityTV->setMouseTracking(true);
  SecurityTV->setExpandsOnDoubleClick(true);
  SecurityTV->setSelectionMode(QAbstractItemView::SingleSelection);
  SecurityTV->setDragEnabled(true);
  SecurityTV->setDragDropMode(QAbstractItemView::DragOnly);
  // setDragDropMode(DragOnly) turns the accepting of drops off, so it is turned on again after it.
  // The tree takes no drop, but it needs the drag events to know when to scroll.
  SecurityTV->setAcceptDrops(true);
  SecurityTV->viewport()->setAcceptDrops(true);
  SecurityTV->setAutoScroll(false); // DDTimer scrolls while dragging
  SecurityTV->setContextMenuPolicy(Qt::CustomContextMenu);
  SecurityTV->setItemDelegate(new TSecurityNodeDelegate(this, SecurityTV));
  SecurityTV->CanStartDrag = [this] { return CanStartDrag(); };
  SecurityTV->DragFinished = [this] { DragEnded(); };
  SecurityTV->DragOver = [this](QPoint at) { TreeDragOver(at); };
  connect(SecurityTV, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem *node) { guarded([this, node] { expandNode(node); }); });
  connect(SecurityTV, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *node) { guarded([this, node] { nodeSelected(node); }); });
  // itemChanged comes for any change of a node's data, not just its tick; nodeChanged sorts out
  // which it was.
  connect(SecurityTV, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node) { nodeChanged(node); });
  connect(SecurityTV, &QWidget::customContextMenuRequested, this, [this](QPoint at) { showPopup(at); });

  SecurityPopupMenu = new QMenu(this);
  SecurityPopupMenu->setObjectName(QStringLiteral("SecurityPopupMenu"));
  CheckAllItem = SecurityPopupMenu->addAction(tr("Check All"));
  CheckAllItem->setObjectName(QStringLiteral("CheckAllItem"));
  UncheckAllItem = SecurityPopupMenu->addAction(tr("Uncheck All"));
  UncheckAllItem->setObjectName(QStringLiteral("UncheckAllItem"));
  connect(CheckAllItem, &QAction::triggered, this, [this] { CheckAll(); });
  connect(UncheckAllItem, &QAction::triggered, this, [this] { UncheckAll(); });
  // Check All works on the current node's siblings and makes sense for right nodes alone.
  // showPopup has already made the clicked node current when this runs.
  connect(SecurityPopupMenu, &QMenu::aboutToShow, this, [this] {
    const QTreeWidgetItem *node = SecurityTV->currentItem();
    CheckAllItem->setEnabled(node && NodeLevel(node) == 2);
  });

  auto *left = new QVBoxLayout;
  left->addWidget(ViewSecurityBy);
  left->addWidget(SecurityTV, 1);

  // Right: the user or group of the selected node, pages without tabs.
  DetailPageControl = new QStackedWidget(this);
  DetailPageControl->setObjectName(QStringLiteral("DetailPageControl"));
  auto readOnlyEdit = [](QWidget *parent, const QString &name) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
  };
  auto heading = [](const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
  };

  UserTS = new QWidget(DetailPageControl);
  UserTS->setObjectName(QStringLiteral("UserTS"));
  UserName = readOnlyEdit(UserTS, QStringLiteral("UserName"));
  SecurityLevelDescription = readOnlyEdit(UserTS, QStringLiteral("SecurityLevelDescription"));
  Disabled = new QCheckBox(tr("Disabled"), UserTS);
  Disabled->setObjectName(QStringLiteral("Disabled"));
  LockedOut = new QCheckBox(tr("Locked Out"), UserTS);
  LockedOut->setObjectName(QStringLiteral("LockedOut"));
  // Shown only: the users' form keeps these.
  for (QCheckBox *box : {Disabled, LockedOut}) {
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
  }
  auto *userLayout = new QVBoxLayout(UserTS);
  userLayout->addWidget(heading(tr("User Details"), UserTS));
  auto *userForm = new QFormLayout;
  userForm->addRow(tr("User Name"), UserName);
  userForm->addRow(tr("Security Level"), SecurityLevelDescription);
  userLayout->addLayout(userForm);
  userLayout->addWidget(Disabled);
  userLayout->addWidget(LockedOut);
  userLayout->addStretch();

  GroupTS = new QWidget(DetailPageControl);
  GroupTS->setObjectName(QStringLiteral("GroupTS"));
  GroupSecurityLevelDescription = readOnlyEdit(GroupTS, QStringLiteral("GroupSecurityLevelDescription"));
  SecurityLevelUsersGrid = new QTableView(GroupTS);
  SecurityLevelUsersGrid->setObjectName(QStringLiteral("SecurityLevelUsersGrid"));
  // ShowGroup just reopens GetSecurityLevelUsersSP; the grid relies on this model to show the new
  // rows.
  m_usersModel = new TDataSetModel(GetSecurityLevelUsersSP, SecurityLevelUsersGrid);
  m_usersModel->SetColumns({TGridColumn{QStringLiteral("UserName"), 0, tr("User Name"), true}});
  SecurityLevelUsersGrid->setModel(m_usersModel);
  SecurityLevelUsersGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SecurityLevelUsersGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SecurityLevelUsersGrid->horizontalHeader()->setStretchLastSection(true);
  SecurityLevelUsersGrid->verticalHeader()->hide();

  EditGroupAction = newAction(this, QStringLiteral("EditGroupAction"), tr("Edit Group"));
  NewGroupAction = newAction(this, QStringLiteral("NewGroupAction"), tr("Insert Group"));
  connect(EditGroupAction, &QAction::triggered, this, [this] { EditGroup(); });
  connect(NewGroupAction, &QAction::triggered, this, [this] { NewGroup(); });
  GroupButtonPnl = new QWidget(GroupTS);
  GroupButtonPnl->setObjectName(QStringLiteral("GroupButtonPnl"));
  EditGroupBtn = actionButton(EditGroupAction, GroupButtonPnl, QStringLiteral("EditGroupBtn"));
  NewGroupBtn = actionButton(NewGroupAction, GroupButtonPnl, QStringLiteral("NewGroupBtn"));
  auto *groupButtons = new QHBoxLayout(GroupButtonPnl);
  groupButtons->setContentsMargins(0, 0, 0, 0);
  groupButtons->addStretch();
  groupButtons->addWidget(EditGroupBtn);
  groupButtons->addWidget(NewGroupBtn);

  auto *groupLayout = new QVBoxLayout(GroupTS);
  groupLayout->addWidget(heading(tr("Group Details"), GroupTS));
  auto *groupForm = new QFormLayout;
  groupForm->addRow(tr("Group Name"), GroupSecurityLevelDescription);
  groupLayout->addLayout(groupForm);
  groupLayout->addWidget(heading(tr("Members"), GroupTS));
  groupLayout->addWidget(SecurityLevelUsersGrid, 1);
  groupLayout->addWidget(GroupButtonPnl);

  DetailPageControl->addWidget(UserTS);
  DetailPageControl->addWidget(GroupTS);

  // Bottom: the rights buttons and the edit cycle.
  CancelSecurityAction = newAction(this, QStringLiteral("CancelSecurityAction"), tr("Cancel"));
  EditSecurityAction = newAction(this, QStringLiteral("EditSecurityAction"), tr("Edit"));
  SaveSecurityAction = newAction(this, QStringLiteral("SaveSecurityAction"), tr("Save"));
  connect(CancelSecurityAction, &QAction::triggered, this, [this] { guarded([this] { CancelSecurity(); }); });
  connect(EditSecurityAction, &QAction::triggered, this, [this] { guarded([this] { EditSecurity(); }); });
  // SaveSecurity reports a failed commit by its own message, so it is connected without guarded,
  // unlike its two neighbours.
  connect(SaveSecurityAction, &QAction::triggered, this, [this] { SaveSecurity(); });

  CloseBtn = new QPushButton(tr("Close"), this);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  connect(CloseBtn, &QPushButton::clicked, this, [this] { close(); });
  CancelBtn = actionButton(CancelSecurityAction, this, QStringLiteral("CancelBtn"));
  EditBtn = actionButton(EditSecurityAction, this, QStringLiteral("EditBtn"));
  SaveBtn = actionButton(SaveSecurityAction, this, QStringLiteral("SaveBtn"));

  auto rightButton = [this](const QString &caption, const QString &name, int allow) {
    auto *button = new TSecurityRightButton(caption, this);
    button->setObjectName(name);
    button->setAcceptDrops(true);
    button->AcceptsDrag = [this, button](QObject *source) { return ButtonAcceptsDrag(button, source); };
    // Once the pointer is over a button it has left the tree. DDTimer is looked up when the drag
    // happens, so it does not matter that the timer is created further down.
    button->DragEntered = [this] {
      DDTimer->stop();
      m_scrollDirection = 0;
    };
    connect(button, &QPushButton::clicked, this, [this, allow] { ChangeTickedRights(allow); });
    return button;
  };
  AllowBtn = rightButton(tr("Allow"), QStringLiteral("AllowBtn"), arAllowed);
  DenyBtn = rightButton(tr("Deny"), QStringLiteral("DenyBtn"), arDenied);
  UnassignBtn = rightButton(tr("Unassign"), QStringLiteral("UnassignBtn"), arUnassigned);

  DDTimer = new QTimer(this);
  DDTimer->setObjectName(QStringLiteral("DDTimer"));
  // Five scroll steps a second while the pointer rests near an edge.
  DDTimer->setInterval(200);
  connect(DDTimer, &QTimer::timeout, this, [this] { scrollTick(); });

  // Seven buttons at the style's usual least width are wider than the
  // window: each takes the width of its text.
  auto *bottom = new QHBoxLayout;
  for (QPushButton *button : {AllowBtn, DenyBtn, UnassignBtn}) {
    CompactPushButton(button);
    bottom->addWidget(button);
  }
  bottom->addStretch();
  for (QPushButton *button : {EditBtn, SaveBtn, CancelBtn, CloseBtn}) {
    CompactPushButton(button);
    bottom->addWidget(button);
  }

  auto *top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addWidget(DetailPageControl, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);
}

// A dialog window rather than a child of the main window: it is shown
// modally, so it takes no place in the window area, switch bar or list.
void TSecurityAdminFrm::FormCreate() {
  TTemplateChildFrm::FormCreate();
  setFixedSize(550, 450);
  BuildSecurityTree();
  // Sets the first state of the actions: Edit can be used, while saving, cancelling, the group
  // actions and the rights buttons wait for it.
  SetEditState(0);
}

void TSecurityAdminFrm::showEvent(QShowEvent *event) {
  TProjectTemplateChildFrm::showEvent(event);
  // Centres the window on the main one. For a window of 550 by 450, rect().center() is (274, 224),
  // so a main window centred at (800, 500) puts this one at (526, 276).
  if (TTemplateMainFrm *main = TTemplateMainFrm::Instance(); main && main->isVisible())
    move(main->geometry().center() - rect().center());
}

int TSecurityAdminFrm::exec() {
  setWindowModality(Qt::ApplicationModal);
  show();
  // A nested event loop holds the caller here until FormClose quits it. The result is 0 however
  // the edit ended, so callers learn nothing from it.
  QEventLoop loop;
  m_modalLoop = &loop;
  loop.exec(QEventLoop::DialogExec);
  return 0;
}

void TSecurityAdminFrm::guarded(const std::function<void()> &work) {
  // An exception ends the work at the point where it was thrown; EAbort does so silently. Steps
  // that must run in any case belong after the call to guarded, as UncheckAll does in
  // ChangeTickedRights.
  try {
    work();
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
}

// --- the tree ----------------------------------------------------------------------------

int TSecurityAdminFrm::ViewBy() const { return ProgramAreasRB->isChecked() ? vbProgramAreas : vbProgramUsers; }

void TSecurityAdminFrm::SetViewBy(int viewBy) {
  (viewBy == vbProgramAreas ? ProgramAreasRB : ProgramUsersRB)->setChecked(true);
}

TADOConnection *TSecurityAdminFrm::readConnection() const {
  // During an edit the tree must show groups and rights that are written but not yet committed,
  // and the edit's own connection is sure to see them.
  return SecurityConnection->InTransaction() ? static_cast<TADOConnection *>(SecurityConnection)
                                             : MainDM->ADOConnection;
}

TADOStoredProc *TSecurityAdminFrm::readProc(TADOStoredProc *proc) const {
  // The procedure is closed before its connection changes and is handed back closed; the caller
  // sets the inputs and opens it.
  proc->Close();
  proc->SetConnection(readConnection());
  return proc;
}

QTreeWidgetItem *TSecurityAdminFrm::newNode(QTreeWidgetItem *parent, const QString &text, const QString &key,
                                            int image, bool hasChildren) {
  // A null parent makes a top-level node of the tree.
  auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(SecurityTV);
  node->setText(0, text);
  node->setToolTip(0, text);
  node->setData(0, KeyRole, key);
  node->setData(0, ImageRole, image);
  node->setIcon(0, SecurityImageList.value(image));
  // Only right nodes take ticks; the others are made without a box.
  node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
  // The children are not read yet, so the indicator is forced. Without it Qt would show the empty
  // node as a leaf and the user could not open it to trigger expandNode.
  node->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                            : QTreeWidgetItem::DontShowIndicatorWhenChildless);
  return node;
}

void TSecurityAdminFrm::BuildSecurityTree() {
  m_fillingTree = true;
  SecurityTV->setUpdatesEnabled(false);
  // The guard also runs when a read throws; otherwise the tree would stay frozen and later ticks
  // would be ignored.
  const auto done = qScopeGuard([this] {
    SecurityTV->setUpdatesEnabled(true);
    m_fillingTree = false;
  });
  // clear() deletes the nodes, so the pointer to the dragged one is dropped first.
  m_dragNode = nullptr;
  SecurityTV->clear();
  if (ViewBy() == vbProgramUsers) {
    TADOStoredProc *sp = readProc(SecurityLevelsSP);
    sp->Open();
    // A row without a UserID is a group; a row with one is the level of a single user. The picture
    // chosen here later decides which detail page nodeSelected shows.
    for (sp->First(); !sp->Eof(); sp->Next())
      newNode(nullptr, sp->FieldByName(u"SecurityLevelDescription").AsString(),
              sp->FieldByName(u"SecurityLevel").AsString(),
              sp->FieldByName(u"UserID").IsNull() ? niGroup : niUser, true);
  } else {
    TADOStoredProc *sp = readProc(ProjectFormsSP);
    sp->Open();
    for (sp->First(); !sp->Eof(); sp->Next()) {
      const QString form = sp->FieldByName(u"FormName").AsString();
      newNode(nullptr, form, form, niForm, true);
    }
  }
}

void TSecurityAdminFrm::expandNode(QTreeWidgetItem *node) {
  const int level = NodeLevel(node);
  // Right nodes are leaves, so there is nothing to read below them.
  if (level >= 2)
    return;
  const bool areas = ViewBy() == vbProgramAreas;
  if (areas)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  m_fillingTree = true;
  SecurityTV->setUpdatesEnabled(false);
  const auto done = qScopeGuard([this, areas] {
    SecurityTV->setUpdatesEnabled(true);
    m_fillingTree = false;
    if (areas)
      QApplication::restoreOverrideCursor();
  });
  // The children are about to be deleted, and the dragged node may be one of them.
  if (m_dragNode && m_dragNode->parent() == node)
    m_dragNode = nullptr;
  // The children are read again at each opening, so they show the present rights; ticks set below
  // this node are lost with the old ones.
  qDeleteAll(node->takeChildren());

  // Makes a right node. Qt draws the box once a check state is set, so the unticked state is set
  // explicitly. The caller has m_fillingTree raised, so this does not count as the user's tick.
  auto addRight = [this](QTreeWidgetItem *parent, const QString &text, const QString &key, int image,
                         const QString &right) {
    QTreeWidgetItem *leaf = newNode(parent, text, key, image, false);
    leaf->setFlags(leaf->flags() | Qt::ItemIsUserCheckable);
    leaf->setCheckState(0, Qt::Unchecked);
    setNodeRight(leaf, right);
  };

  if (!areas && level == 0) {
    // Opening a node also selects it in this view, so the detail page follows to the user or group
    // it belongs to.
    SecurityTV->setCurrentItem(node);
    TADOStoredProc *sp = readProc(ProjectFormsSP);
    sp->Open();
    for (sp->First(); !sp->Eof(); sp->Next()) {
      const QString form = sp->FieldByName(u"FormName").AsString();
      newNode(node, form, form, niForm, true);
    }
  } else if (!areas) {
    SecurityTV->setCurrentItem(node);
    TADOStoredProc *sp = readProc(AllowStateActionsSP);
    // The inputs come from the node's path: the parent's key is the security level and the node's
    // own key is the form's name.
    OpenWith(*sp,
             {{"SecurityLevel", NodeKey(node->parent()).toInt()}, {"FormName", NodeKey(node)}, {"Allow", QVariant()}});
    for (sp->First(); !sp->Eof(); sp->Next())
      addRight(node, sp->FieldByName(u"ActionDescription").AsString(), sp->FieldByName(u"ActionID").AsString(),
               niAction, sp->FieldByName(u"Allow").AsString());
  } else if (level == 0) {
    TADOStoredProc *sp = readProc(FormActionsSP);
    OpenWith(*sp, {{"FormName", NodeKey(node)}});
    for (sp->First(); !sp->Eof(); sp->Next())
      newNode(node, sp->FieldByName(u"ActionDescription").AsString(), sp->FieldByName(u"ActionID").AsString(),
              niAction, true);
  } else {
    // In the view by areas the order is turned round: the action is the parent and the security
    // levels are the right nodes under it.
    TADOStoredProc *sp = readProc(SecurityLevelActionsSP);
    OpenWith(*sp, {{"ActionID", NodeKey(node).toInt()}, {"Allow", QVariant()}});
    for (sp->First(); !sp->Eof(); sp->Next())
      addRight(node, sp->FieldByName(u"SecurityLevelDescription").AsString(),
               sp->FieldByName(u"SecurityLevel").AsString(),
               sp->FieldByName(u"UserID").IsNull() ? niGroup : niUser, sp->FieldByName(u"Allow").AsString());
  }
}

void TSecurityAdminFrm::nodeSelected(QTreeWidgetItem *node) {
  // The tree reports a null current node when it is emptied; the detail page then stays as it is.
  if (!node)
    return;
  int image;
  QString key;
  // By users, the top node is the user or group, so any node below it shows that one's details. By
  // areas, the node itself counts: a level under an action changes the page, while a form or an
  // action matches neither picture and leaves it alone.
  if (ViewBy() == vbProgramUsers) {
    const QTreeWidgetItem *root = node;
    while (root->parent())
      root = root->parent();
    image = NodeImage(root);
    key = NodeKey(root);
  } else {
    image = NodeImage(node);
    key = NodeKey(node);
  }
  if (image == niGroup) {
    DetailPageControl->setCurrentWidget(GroupTS);
    ShowGroup(key.toInt());
  } else if (image == niUser) {
    DetailPageControl->setCurrentWidget(UserTS);
    ShowUser(key.toInt());
  }
}

void TSecurityAdminFrm::ShowGroup(int securityLevel) {
  // Remembered for EditGroup, which changes the group shown last, and for CancelSecurity, which
  // reads it again. Both take 0 to mean that no group was shown yet.
  m_groupLevel = securityLevel;
  OpenWith(*GetSecurityLevelDetailsSP, {{"SecurityLevel", securityLevel}});
  GroupSecurityLevelDescription->setText(
      GetSecurityLevelDetailsSP->IsEmpty() ? QString()
                                           : GetSecurityLevelDetailsSP->FieldByName(u"SecurityLevelDescription").AsString());
  // The members are read through readProc, so during an edit they come from the same transaction
  // as the group's name.
  TADOStoredProc *users = readProc(GetSecurityLevelUsersSP);
  OpenWith(*users, {{"SecurityLevel", securityLevel}});
}

void TSecurityAdminFrm::ShowUser(int securityLevel) {
  m_userLevel = securityLevel;
  OpenWith(*GetUserDetailsSP, {{"SecurityLevel", securityLevel}});
  // When no row comes back, the texts and boxes are cleared and do not keep the values of the user
  // shown before.
  const bool found = !GetUserDetailsSP->IsEmpty();
  UserName->setText(found ? GetUserDetailsSP->FieldByName(u"UserName").AsString() : QString());
  SecurityLevelDescription->setText(
      found ? GetUserDetailsSP->FieldByName(u"SecurityLevelDescription").AsString() : QString());
  Disabled->setChecked(found && GetUserDetailsSP->FieldByName(u"Disabled").Value().toBool());
  LockedOut->setChecked(found && GetUserDetailsSP->FieldByName(u"LockedOut").Value().toBool());
}

// --- nodes ---------------------------------------------------------------------------------

int TSecurityAdminFrm::NodeLevel(const QTreeWidgetItem *node) {
  int level = 0;
  // Counts the ancestors: a top node gives 0, its child 1 and a right node 2. Null gives 0 as
  // well, so this number does not tell a null node from a top node.
  for (const QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent())
    ++level;
  return level;
}

// The key stays text because it is a name for a form but a number for an action or level; the
// callers convert it where they know the kind.
QString TSecurityAdminFrm::NodeKey(const QTreeWidgetItem *node) { return node->data(0, KeyRole).toString(); }

QString TSecurityAdminFrm::NodeRight(const QTreeWidgetItem *node) { return node->data(0, RightRole).toString(); }

int TSecurityAdminFrm::NodeImage(const QTreeWidgetItem *node) { return node->data(0, ImageRole).toInt(); }

QColor TSecurityAdminFrm::RightColor(const QString &right) {
  // "1" is allowed and "2" denied; any other text, such as the "-1" of an unassigned right, is
  // drawn black.
  if (right == QLatin1String("1"))
    return QColor(0x00, 0x80, 0x00);
  if (right == QLatin1String("2"))
    return QColor(0xFF, 0x00, 0x00);
  return QColor(Qt::black);
}

void TSecurityAdminFrm::setNodeRight(QTreeWidgetItem *node, const QString &right) {
  // setData and setForeground make the tree report a change, so the flag is raised around them.
  // The former value is put back, not false, because expandNode calls this while it is still
  // filling.
  const bool filling = m_fillingTree;
  m_fillingTree = true;
  node->setData(0, RightRole, right);
  node->setForeground(0, RightColor(right));
  m_fillingTree = filling;
}

// A tick remembers when it was set, so rights are changed from the last
// ticked node to the first.
void TSecurityAdminFrm::nodeChanged(QTreeWidgetItem *node) {
  if (m_fillingTree || NodeLevel(node) != 2)
    return;
  const bool ticked = node->checkState(0) == Qt::Checked;
  // A node carries a tick number exactly while it is ticked. If the two already agree, something
  // else about the node changed, and its number must not be renewed.
  if (ticked == node->data(0, TickRole).isValid())
    return;
  m_fillingTree = true;
  // Each new tick gets a higher number than the ones before. Unticking removes it, so a node
  // ticked again counts as the latest.
  node->setData(0, TickRole, ticked ? QVariant(++m_tickSerial) : QVariant());
  m_fillingTree = false;
}

QList<QTreeWidgetItem *> TSecurityAdminFrm::TickedNodes() const {
  QList<QTreeWidgetItem *> ticked;
  for (QTreeWidgetItemIterator it(SecurityTV, QTreeWidgetItemIterator::Checked); *it; ++it)
    ticked.append(*it);
  // Highest number first: nodes A, B and C with the numbers 7, 9 and 8 come back as B, C, A.
  std::stable_sort(ticked.begin(), ticked.end(), [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
    return a->data(0, TickRole).toInt() > b->data(0, TickRole).toInt();
  });
  return ticked;
}

void TSecurityAdminFrm::CheckAll() {
  QTreeWidgetItem *node = SecurityTV->currentItem();
  if (!node || NodeLevel(node) != 2)
    return;
  // Covers the nodes under the same parent. Each goes through nodeChanged and gets its number from
  // top to bottom, while nodes that were already ticked keep theirs.
  QTreeWidgetItem *parent = node->parent();
  for (int i = 0; i < parent->childCount(); ++i)
    parent->child(i)->setCheckState(0, Qt::Checked);
}

void TSecurityAdminFrm::UncheckAll() {
  // Works through the whole tree, also under closed nodes. TickedNodes returns a finished list, so
  // clearing ticks does not disturb the search for them.
  for (QTreeWidgetItem *node : TickedNodes())
    node->setCheckState(0, Qt::Unchecked);
}

void TSecurityAdminFrm::showPopup(QPoint pos) {
  // A click on empty space finds no node, and the menu then works with the node that was already
  // current.
  if (QTreeWidgetItem *node = SecurityTV->itemAt(pos))
    SecurityTV->setCurrentItem(node);
  SecurityPopupMenu->popup(SecurityTV->viewport()->mapToGlobal(pos));
}

// --- states and the transaction -----------------------------------------------------------

void TSecurityAdminFrm::SetEditState(int state) {
  // 1 means editing; any other value counts as browsing.
  m_editState = state;
  const bool editing = state == 1;
  EditSecurityAction->setEnabled(!editing);
  for (QAction *action : {SaveSecurityAction, CancelSecurityAction, NewGroupAction, EditGroupAction})
    action->setEnabled(editing);
  for (QWidget *widget : {static_cast<QWidget *>(GroupButtonPnl), static_cast<QWidget *>(AllowBtn),
                          static_cast<QWidget *>(DenyBtn), static_cast<QWidget *>(UnassignBtn)})
    widget->setEnabled(editing);
}

void TSecurityAdminFrm::EditSecurity() {
  // A second call during an edit must not begin another transaction.
  if (m_editState == 1)
    return;
  // Comes before the change of state: if the transaction cannot begin, the exception skips
  // SetEditState and the form stays in browsing.
  SecurityConnection->BeginTrans();
  SetEditState(1);
}

void TSecurityAdminFrm::SaveSecurity() {
  if (m_editState != 1)
    return;
  try {
    // Done while the transaction is still open, and for those detail sets that have been opened.
    for (TADOStoredProc *details : {GetUserDetailsSP, GetSecurityLevelDetailsSP})
      if (details->Active())
        details->CheckBrowseMode();
    SecurityConnection->CommitTrans();
  } catch (const Exception &e) {
    // A failed commit may or may not leave the transaction open, so the rollback is tried just
    // when it is. Its own failure is swallowed, so the user sees the reason for the failed commit.
    if (SecurityConnection->InTransaction()) {
      try {
        SecurityConnection->RollbackTrans();
      } catch (const Exception &) {
      }
    }
    MessageDlg(tr("Committing Transaction Failed.\r\n") + e.Message() + QStringLiteral("\r\n") +
                   tr("Your changes may not have been saved to the database."),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
  // The session's own rights may be among those changed.
  MainDM->ForgetRights();
  // Reached after a failed commit too, so the form leaves edit mode either way and a further
  // change needs a new Edit.
  SetEditState(0);
}

void TSecurityAdminFrm::CancelSecurity() {
  if (m_editState != 1)
    return;
  // The server may already have ended the transaction, in which case there is nothing to roll
  // back.
  if (SecurityConnection->InTransaction())
    SecurityConnection->RollbackTrans();
  // Must follow the rollback: readConnection then returns the main connection, and the tree shows
  // the stored rights. The rebuild also discards the ticks and closes the nodes.
  BuildSecurityTree();
  SetEditState(0);
  // The pages may still show a name from the edit, so the last user and group shown are read
  // again. Both are done, since either page can come up later.
  if (m_userLevel != 0)
    ShowUser(m_userLevel);
  if (m_groupLevel != 0)
    ShowGroup(m_groupLevel);
}

bool TSecurityAdminFrm::FormCloseQuery() {
  // Outside an edit there is nothing to lose and the window closes at once. During one, Yes and No
  // end the edit first; any other answer keeps the window open.
  if (m_editState != 1)
    return true;
  switch (MessageDlg(tr("You are still in edit mode. Do you want to save the changes that you have made?"),
                     TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, this)) {
  case mrYes:
    SaveSecurity();
    return true;
  case mrNo:
    CancelSecurity();
    return true;
  default:
    return false;
  }
}

void TSecurityAdminFrm::FormClose() {
  TProjectTemplateChildFrm::FormClose();
  // The loop exists when the window was shown by exec; quitting it lets exec return to its caller.
  if (m_modalLoop) {
    // The caller of exec deletes the window.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_modalLoop->quit();
  }
}

// --- rights ---------------------------------------------------------------------------------

bool TSecurityAdminFrm::UpdateRight(int actionId, int securityLevel, int allow, int updateType) {
  // Success goes in as false and is read back below as the procedure's answer. The call runs on
  // SecurityConnection, so it belongs inside an edit; ChangeTickedRights checks that before
  // calling.
  SetInputs(*UpdateSecurityRightsSP, {{"ActionID", actionId},
                                      {"Allow", allow},
                                      {"SecurityLevel", securityLevel},
                                      {"UpdateType", updateType},
                                      {"Success", false}});
  UpdateSecurityRightsSP->ExecProc();
  // The changed level may be that of the logged-in user, so rights remembered earlier are dropped
  // after each write.
  MainDM->ForgetRights();
  return UpdateSecurityRightsSP->Parameters().FindParam(u"@Success")->Value().toBool();
}

void TSecurityAdminFrm::ChangeTickedRights(int allow) {
  if (m_editState != 1)
    return;
  const bool areas = ViewBy() == vbProgramAreas;
  guarded([&] {
    // If a call throws, the loop ends at that node. The rights written before it stay in the
    // transaction, to be saved or cancelled with the rest.
    for (QTreeWidgetItem *node : TickedNodes()) {
      int actionId, level;
      // Both views lead to the same pair. By areas, level 5 under action 42 takes the action from
      // the parent and the level from the node; by users, action 42 under a form of level 5 takes
      // the action from the node and the level from the top node.
      if (areas) {
        actionId = NodeKey(node->parent()).toInt();
        level = NodeKey(node).toInt();
      } else {
        const QTreeWidgetItem *root = node;
        while (root->parent())
          root = root->parent();
        actionId = NodeKey(node).toInt();
        level = NodeKey(root).toInt();
      }
      // A right at "-1" is not assigned yet and sends 1; one at "1" or "2" sends 2. After an
      // unassigned node has been changed to "1", the next change to it therefore sends 2.
      const int updateType = NodeRight(node) == QLatin1String("-1") ? 1 : 2;
      // The node takes the new right and colour when the procedure reports success; otherwise it
      // keeps the old ones. The branch is not read again.
      if (UpdateRight(actionId, level, allow, updateType))
        setNodeRight(node, QString::number(allow));
    }
  });
  // Outside guarded, so the ticks are cleared after a failure as well.
  UncheckAll();
}

// --- groups -----------------------------------------------------------------------------------

int TSecurityAdminFrm::saveGroup(qint64 securityLevel, const QString &description, const QVariant &basedOn,
                                 bool inserting) {
  // Serves both adding and renaming; Inserting tells the procedure which. The level's number is
  // read back from the output, and the callers pass it to ShowGroup.
  return Call(*SecurityConnection, "Security_InsertUpdate_SecurityLevel",
              {{"SecurityLevel", securityLevel},
               {"SecurityLevelDescription", description},
               {"BasedOnSecurityLevel", basedOn},
               {"Inserting", inserting}})
      .Out<int>("SecurityLevel");
}

void TSecurityAdminFrm::NewGroup() {
  if (m_editState != 1)
    return;
  guarded([this] {
    // The dialog gets the edit's connection, so groups added earlier in the same edit can be
    // chosen as a base.
    TChangeSecurityLevelDlg dialog(SecurityConnection, this);
    dialog.SetInserting(true);
    if (dialog.exec() != QDialog::Accepted)
      return;
    // The group is written inside the transaction, so Cancel removes it again. ShowGroup makes it
    // the current group, and a following Edit Group then applies to it.
    ShowGroup(saveGroup(MainDM->GetNextID(QStringLiteral("sa_SecurityLevel")), dialog.GroupName->text(),
                        dialog.BasedOnSecurityLevel(), true));
    // Reads the tree anew so that the group appears before Save; open nodes are closed and ticks
    // are lost.
    BuildSecurityTree();
  });
}

void TSecurityAdminFrm::EditGroup() {
  // Without a group shown there is no level to rename.
  if (m_editState != 1 || m_groupLevel == 0)
    return;
  guarded([this] {
    TChangeSecurityLevelDlg dialog(SecurityConnection, this);
    dialog.SetInserting(false);
    dialog.GroupName->setText(GroupSecurityLevelDescription->text());
    if (dialog.exec() != QDialog::Accepted)
      return;
    // A rename passes the existing number, no base level and false for Inserting.
    ShowGroup(saveGroup(m_groupLevel, dialog.GroupName->text(), QVariant(), false));
    BuildSecurityTree();
  });
}

// --- dragging ---------------------------------------------------------------------------------

bool TSecurityAdminFrm::CanStartDrag() {
  QTreeWidgetItem *node = SecurityTV->currentItem();
  // A drag starts for a selected right node during an edit. In any other case startDrag ends
  // without making a drag.
  if (m_editState != 1 || !node || !node->isSelected() || NodeLevel(node) != 2)
    return false;
  // Kept until DragEnded; ButtonAcceptsDrag judges this node's right, and scrollTick stops without
  // it.
  m_dragNode = node;
  return true;
}

void TSecurityAdminFrm::TreeDragOver(QPoint viewportPos) {
  const int height = SecurityTV->viewport()->height();
  int direction = 0;
  // With a margin of 16 and a viewport 400 high, y = 10 scrolls up, y = 390 scrolls down because
  // it is past 384, and y = 200 stops the scrolling.
  if (viewportPos.y() < kScrollMargin)
    direction = -1;
  else if (viewportPos.y() > height - kScrollMargin)
    direction = 1;
  if (direction == 0) {
    DDTimer->stop();
    m_scrollDirection = 0;
    return;
  }
  // A running timer is left alone: starting it again at each mouse move would put off its tick for
  // as long as the mouse keeps moving.
  if (!DDTimer->isActive()) {
    m_scrollDirection = direction;
    DDTimer->start();
  }
}

void TSecurityAdminFrm::scrollTick() {
  // The dragged node can vanish during the drag when its branch is read again; the timer then
  // stops itself.
  if (!m_dragNode || m_scrollDirection == 0) {
    DDTimer->stop();
    return;
  }
  SecurityTV->verticalScrollBar()->triggerAction(m_scrollDirection < 0 ? QAbstractSlider::SliderSingleStepSub
                                                                       : QAbstractSlider::SliderSingleStepAdd);
  SecurityTV->viewport()->update();
}

bool TSecurityAdminFrm::ButtonAcceptsDrag(const QPushButton *button, QObject *source) const {
  // A drag from another widget is refused, as is one for which no node was recorded.
  if (source != SecurityTV || !m_dragNode)
    return false;
  const QString right = NodeRight(m_dragNode);
  // A button refuses a node that already has its right. A node at "2" is refused by Deny but
  // accepted by Allow and Unassign.
  if (button == AllowBtn)
    return right != QLatin1String("1");
  if (button == DenyBtn)
    return right != QLatin1String("2");
  if (button == UnassignBtn)
    return right != QLatin1String("-1");
  return false;
}

void TSecurityAdminFrm::DragEnded() {
  // Also runs when the drag was dropped nowhere, so no tick scrolls the tree afterwards and no
  // pointer to a node is kept.
  DDTimer->stop();
  m_scrollDirection = 0;
  m_dragNode = nullptr;
}

void RegisterSecurityAdminForms() {
  // The factory makes a new window without a parent at each request, so whoever asks for one is
  // responsible for deleting it.
  RegisterFormClass(QStringLiteral("TSecurityAdminFrm"), [] { return new TSecurityAdminFrm; });
}
