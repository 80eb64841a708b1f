#pragma once

#include "TemplateFrmMenuBase.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QToolBar;

// The base of the program's main window: the frame of the child windows,
// with the main menu bar ("Menus") and under it the switch bar of one
// button per child window ("SwitchBar").
class TTemplateMainFrm : public QMainWindow, public TTemplateMenuBaseFrm {
  Q_OBJECT
public:
  explicit TTemplateMainFrm(QWidget *parent = nullptr);
  ~TTemplateMainFrm() override;

  // The main window child windows attach to; the latest one created.
  static TTemplateMainFrm *Instance();

  QMdiArea *MdiArea = nullptr;
  QMenuBar *Menus = nullptr;
  QToolBar *SwitchBar = nullptr;
  QList<QIcon> SwitchBarImages;
  // Owns the window's actions (their names are the rights vocabulary).
  QObject *ActionList = nullptr;
  QAction *ChangePasswordAction = nullptr;
  // The main window's "List Of Windows"; while it is set, every window on
  // the list has an action in it (empty text, the window as its data).
  QMenu *WindowListItem = nullptr;

  // Inherited FormCreate, then the caption becomes the application title
  // and the window is centred on its screen.
  void FormCreate() override;
  // The password-change dialog, modal, freed when it closes.
  void ChangePasswordActionExecute();
  // Whether the window may close: every child window is asked to close, the
  // last opened first. A child that refuses keeps the window open; one whose
  // closing fails is passed over.
  virtual bool FormCloseQuery();
  // The same closing of the child windows (also for "Close All"); False when
  // one of them refused.
  bool CloseChildWindows();
  // The child windows in the order they were opened.
  QList<QMdiSubWindow *> ChildWindows() const;

  void AddToWindowList(QWidget *window);
  void RemoveFromWindowList(QWidget *window);
  QList<QWidget *> WindowList() const;

protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  QList<QPointer<QWidget>> m_windowList;
};
