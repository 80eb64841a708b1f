#pragma once

#include "TemplateFrmChild.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QEventLoop;
class QGroupBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTimer;
class TADOConnection;
class TADOStoredProc;
class TDataSetModel;
class TsaADOConnection;
class TMainDM;

// The rights tree: drags start only where the form allows them, and the
// form decides about scrolling while a node is dragged over it.
class TSecurityTreeWidget : public QTreeWidget {
  Q_OBJECT
public:
  using QTreeWidget::QTreeWidget;
  std::function<bool()> CanStartDrag;
  std::function<void()> DragFinished;
  std::function<void(QPoint)> DragOver; // in viewport coordinates
  using QTreeWidget::itemFromIndex;

protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
};

// "Allow", "Deny" and "Unassign": they accept a node dragged from the tree
// whose right differs from theirs. A drop changes nothing.
class TSecurityRightButton : public QPushButton {
  Q_OBJECT
public:
  using QPushButton::QPushButton;
  std::function<bool(QObject *source)> AcceptsDrag;
  std::function<void()> DragEntered;

protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
};

// "Security Maintenance": per security level, which actions of which forms
// are allowed, denied or unassigned, and the security groups. Changes are
// made in one transaction on the form's own connection and seen by others
// once saved. Opened modally (exec).
class TSecurityAdminFrm : public TProjectTemplateChildFrm {
  Q_OBJECT
public:
  enum TAccessRight { arAllowed = 1, arDenied = 2, arUnassigned = -1 };
  enum TViewBy { vbProgramUsers = 0, vbProgramAreas = 1 };
  enum TNodeImage { niGroup = 0, niUser = 1, niAction = 2, niForm = 3 };
  // Item data: the node's key, image, right ("1", "2", "-1") and when it was ticked.
  static constexpr int KeyRole = Qt::UserRole + 1;
  static constexpr int ImageRole = Qt::UserRole + 2;
  static constexpr int RightRole = Qt::UserRole + 3;
  static constexpr int TickRole = Qt::UserRole + 4;
  static constexpr int HelpContext = 100300;

  // Opens the form's own connection as the user logged in on MainDM's; a
  // failure there is raised to the caller and no form is made.
  explicit TSecurityAdminFrm(QWidget *parent = nullptr);
  ~TSecurityAdminFrm() override;

  // Shows the window modally until it closes; the caller deletes it then.
  Q_INVOKABLE int exec();

  // --- controls
  QGroupBox *ViewSecurityBy = nullptr;
  QRadioButton *ProgramUsersRB = nullptr;
  QRadioButton *ProgramAreasRB = nullptr;
  TSecurityTreeWidget *SecurityTV = nullptr;
  QList<QIcon> SecurityImageList;
  QMenu *SecurityPopupMenu = nullptr;
  QAction *CheckAllItem = nullptr;
  QAction *UncheckAllItem = nullptr;
  QStackedWidget *DetailPageControl = nullptr;
  QWidget *UserTS = nullptr;
  QLineEdit *UserName = nullptr;
  QLineEdit *SecurityLevelDescription = nullptr;
  QCheckBox *Disabled = nullptr;
  QCheckBox *LockedOut = nullptr;
  QWidget *GroupTS = nullptr;
  QLineEdit *GroupSecurityLevelDescription = nullptr;
  QTableView *SecurityLevelUsersGrid = nullptr;
  QWidget *GroupButtonPnl = nullptr;
  QAction *EditGroupAction = nullptr;
  QAction *NewGroupAction = nullptr;
  QAction *CancelSecurityAction = nullptr;
  QAction *EditSecurityAction = nullptr;
  QAction *SaveSecurityAction = nullptr;
  QPushButton *EditGroupBtn = nullptr;
  QPushButton *NewGroupBtn = nullptr;
  QPushButton *CloseBtn = nullptr;
  QPushButton *CancelBtn = nullptr;
  QPushButton *EditBtn = nullptr;
  QPushButton *SaveBtn = nullptr;
  TSecurityRightButton *AllowBtn = nullptr;
  TSecurityRightButton *DenyBtn = nullptr;
  TSecurityRightButton *UnassignBtn = nullptr;
  QTimer *DDTimer = nullptr;

  // --- data
  TsaADOConnection *SecurityConnection = nullptr;
  TADOStoredProc *SecurityLevelsSP = nullptr;
  TADOStoredProc *ProjectFormsSP = nullptr;
  TADOStoredProc *AllowStateActionsSP = nullptr;
  TADOStoredProc *FormActionsSP = nullptr;
  TADOStoredProc *SecurityLevelActionsSP = nullptr;
  TADOStoredProc *UpdateSecurityRightsSP = nullptr;
  TADOStoredProc *GetUserDetailsSP = nullptr;
  TADOStoredProc *GetSecurityLevelDetailsSP = nullptr;
  TADOStoredProc *GetSecurityLevelUsersSP = nullptr;

  // --- operations
  int ViewBy() const;
  void SetViewBy(int viewBy);
  void BuildSecurityTree();
  void ShowGroup(int securityLevel);
  void ShowUser(int securityLevel);
  // 0 browse, 1 edit.
  void SetEditState(int state);
  int EditState() const { return m_editState; }
  int GroupSecurityLevel() const { return m_groupLevel; }
  int UserSecurityLevel() const { return m_userLevel; }
  // The server's Success for one right.
  bool UpdateRight(int actionId, int securityLevel, int allow, int updateType);

  // --- what the buttons and menus do
  void EditSecurity();
  void SaveSecurity();
  void CancelSecurity();
  // Allow (1), deny (2) or unassign (-1) every ticked node; edit state only.
  void ChangeTickedRights(int allow);
  void CheckAll();
  void UncheckAll();
  void NewGroup();
  void EditGroup();

  // --- nodes
  static int NodeLevel(const QTreeWidgetItem *node);
  static QString NodeKey(const QTreeWidgetItem *node);
  static QString NodeRight(const QTreeWidgetItem *node);
  static int NodeImage(const QTreeWidgetItem *node);
  // The text colour of a right node: green allowed, red denied, else black.
  static QColor RightColor(const QString &right);
  // Ticked nodes, the last ticked first.
  QList<QTreeWidgetItem *> TickedNodes() const;

  // --- dragging
  QTreeWidgetItem *DragNode() const { return m_dragNode; }
  // -1 up, 1 down, 0 none.
  int ScrollDirection() const { return m_scrollDirection; }
  bool CanStartDrag();
  void TreeDragOver(QPoint viewportPos);
  bool ButtonAcceptsDrag(const QPushButton *button, QObject *source) const;
  void DragEnded();

protected:
  void FormCreate() override;
  bool FormCloseQuery() override;
  void FormClose() override;
  void showEvent(QShowEvent *event) override;

private:
  void buildControls();
  void buildData();
  // Reads see the form's own uncommitted changes while it edits.
  TADOConnection *readConnection() const;
  TADOStoredProc *readProc(TADOStoredProc *proc) const;
  QTreeWidgetItem *newNode(QTreeWidgetItem *parent, const QString &text, const QString &key, int image,
                           bool hasChildren);
  void expandNode(QTreeWidgetItem *node);
  // Stores a group's level and name in the form's edit; its level back.
  int saveGroup(qint64 securityLevel, const QString &description, const QVariant &basedOn, bool inserting);
  void nodeSelected(QTreeWidgetItem *node);
  void setNodeRight(QTreeWidgetItem *node, const QString &right);
  void nodeChanged(QTreeWidgetItem *node);
  void scrollTick();
  void showPopup(QPoint pos);
  // Runs a handler; its errors are shown, the silent abort ends it quietly.
  void guarded(const std::function<void()> &work);

  int m_editState = 0;
  int m_groupLevel = 0;
  int m_userLevel = 0;
  int m_scrollDirection = 0;
  int m_tickSerial = 0;
  bool m_fillingTree = false;
  QTreeWidgetItem *m_dragNode = nullptr;
  TDataSetModel *m_usersModel = nullptr;
  QPointer<QEventLoop> m_modalLoop;
};

// Makes "TSecurityAdminFrm" known to the form registry; start-up calls it.
void RegisterSecurityAdminForms();
