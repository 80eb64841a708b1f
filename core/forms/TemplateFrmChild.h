#pragma once

#include "TemplateFrmMenuBase.h"

#include <QAction>
#include <QIcon>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

class QMenu;
class QToolBar;
class QToolButton;

// A child window of the main window, with its button on the main window's
// switch bar: the button is down while the window is the active one,
// releasing it hides the window, pressing it brings the window back.
class TTemplateChildFrm : public QWidget, public TTemplateMenuBaseFrm {
  Q_OBJECT
public:
  explicit TTemplateChildFrm(QWidget *parent = nullptr);
  ~TTemplateChildFrm() override;

  QWidget *ModalPanel = nullptr;
  QPushButton *ModalOkBtn = nullptr;
  QPushButton *ModalCancelBtn = nullptr;
  // Offered on a right click of the switch-bar button.
  QMenu *SwitchButtonPopup = nullptr;
  QAction *Close1 = nullptr;

  bool SwitchButtonCreated = false;
  bool Modal = false;
  QString SwitchButtonName;
  // The main window's images and switch bar (taken from it at creation).
  const QList<QIcon> *SwitchImages = nullptr;
  QToolBar *SwitchBar = nullptr;
  // Image of the button; -1 shows the caption only.
  int SwitchImageIndex = 0;
  // Owned by the switch bar, not by the window.
  QPointer<QAction> SwitchButton;

  // False: the window becomes a shown child window of the main window with
  // its switch-bar button, pushed down; a second call changes nothing. The
  // picker mode (True) is not available.
  void SetModal(bool Value);
  void SetSwitchButtonHint(const QString &Hint);
  // The button's look: caption and image, or caption only for -1.
  void SetSwitchButtonImage(int imageIndex);
  QToolButton *SwitchToolButton() const;

  // The frame of the window in the main window; null until it is a child
  // window (or when there is no main window).
  QMdiSubWindow *SubWindow() const { return m_subWindow; }
  // Closes the window when FormCloseQuery agrees; False when it refused.
  // Unlike close(), a failure of the question reaches the caller.
  bool CloseForm();

protected:
  // Whether the window may close; record forms ask about unsaved changes.
  virtual bool FormCloseQuery() { return true; }
  // The window is closing: its button goes, and so does the window.
  virtual void FormClose();
  virtual void FormActivate();
  void Close1Click();
  void CreateSwitchButton();
  void SwitchButtonClick(bool down);
  // Minimising hides the window and releases its button.
  virtual void SubWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

  // Puts the window into the main window (hidden until SetModal shows it).
  // The form's size at that moment is the size its frame asks for.
  QMdiSubWindow *EnsureSubWindow();
  // The frame at the top left of the main window's work area, as large as
  // the form asked for, shrunk to what the work area has room for.
  void PlaceSubWindow();
  // Opens maximised when the user's "ChildForms"/"Maximized" setting says
  // so, and keeps that setting when the user maximises or restores the
  // window while it is the active one.
  void UseMaximizedSetting();
  // On the main window's window list until the window goes.
  void AddToWindowList();

  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  QPointer<QMdiSubWindow> m_subWindow;
  QSize m_askedSize;
  bool m_shownAsChild = false;
  bool m_closeAgreed = false;
  bool m_remembersMaximized = false;
  bool m_onWindowList = false;
};

// The child windows that are not record forms: at the top left or maximised
// as the user last left them, and on the main window's window list.
class TProjectTemplateChildFrm : public TTemplateChildFrm {
  Q_OBJECT
public:
  explicit TProjectTemplateChildFrm(QWidget *parent = nullptr);

  void FormCreate() override;
};
