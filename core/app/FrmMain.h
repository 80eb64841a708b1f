#pragma once

#include "TemplateFrmMain.h"

#include <QDockWidget>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSpinBox>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class TADOStoredProc;
class TDataSet;
class TNewsFeed;
class TTaskPane;
class TTemplateMenuBaseDlg;
class TTaskPaneDock;

// A spin edit of the main window's menus: a negative entry, typed or set,
// turns into its absolute value.
class TAbsSpinEdit : public QSpinBox {
  Q_OBJECT
public:
  using QSpinBox::QSpinBox;

protected:
  QValidator::State validate(QString &input, int &pos) const override;
};

// The frame window the user works in after login: the menus and their
// actions (whose names are the rights vocabulary of "TMainFrm"), the task
// pane, the database tool bar, the e-mail switch, the window list, the idle
// minutes and the per-user memory of its placement.
class TMainFrm : public TTemplateMainFrm {
  Q_OBJECT
public:
  // How an Open action opens its form.
  enum class TOpenPattern { Record, Child, Modal };
  struct TOpenAction {
    const char *Action;
    const char *Caption;
    const char *FormClass;
    TOpenPattern Pattern;
  };
  static const QList<TOpenAction> &OpenActions();

  explicit TMainFrm(QWidget *parent = nullptr);
  ~TMainFrm() override;

  // --- components
  TTaskPaneDock *StatsPanel = nullptr;
  // The pages of the task pane, inside StatsPanel.
  TTaskPane *TaskPane = nullptr;
  std::unique_ptr<TNewsFeed> NewsFeed;
  QTimer *CloseStatsPanelTimer = nullptr;
  QPushButton *OKBitBtn = nullptr;
  QPushButton *CancelBitBtn = nullptr;
  QToolBar *Toolbar = nullptr;
  QList<QIcon> MainImageList;
  QLabel *EmailStatusImage = nullptr;
  // The status text: "Email Running" or "Email Stopped".
  QLabel *EmailStatusBarBtn = nullptr;
  QToolButton *StartEmailBtn = nullptr;
  QToolButton *StopEmailBtn = nullptr;
  TAbsSpinEdit *CancelIdleTimeBarBtn = nullptr;
  TAbsSpinEdit *CloseIdleTimeBarBtn = nullptr;
  TAbsSpinEdit *TaskPaneRefreshIntBarBtn = nullptr;
  TADOStoredProc *ToolbarActionListSP = nullptr;
  TADOStoredProc *ToolbarActionDetailSP = nullptr;

  // --- actions besides the Open actions (found by name with Action())
  QAction *ChargeUserAction = nullptr;
  QAction *ReportsImportAction = nullptr;
  QAction *ImportPostcodeAction = nullptr;
  QAction *StartEmailAction = nullptr;
  QAction *StopEmailAction = nullptr;
  // The jobs tree's two commands, owned by the task pane.
  QAction *UpdateJobStatusAction = nullptr;
  QAction *SearchJobStatusAction = nullptr;
  QAction *CloseAllAction = nullptr;
  QAction *ExitAction = nullptr;
  QAction *CascadeAction = nullptr;
  QAction *TileHorizontallyAction = nullptr;
  QAction *TileVerticallyAction = nullptr;
  QAction *ShowHideTaskPaneAction = nullptr;
  QAction *RefreshTaskPaneAction = nullptr;
  QAction *AutoHideAction = nullptr;
  QAction *TaskPaneLeftAction = nullptr;
  QAction *TaskPaneRightAction = nullptr;
  QAction *HelpContentsAction = nullptr;
  QAction *AboutAction = nullptr;
  QAction *SupportRequestAction = nullptr;
  QAction *ReleaseNotesAction = nullptr;
  QAction *WebsiteAction = nullptr;
  QMenu *TaskPaneMenu = nullptr;

  // An action of the window by its name; null when there is none.
  QAction *Action(const QString &name) const;
  // The window's own set-up, run once at the end of its creation.
  void SetupAfterLogin();

  // --- rights
  // The user's rights rows of "TMainFrm" applied to the actions; an Open
  // action whose form is not registered stays disabled whatever they say.
  void ApplyRights();
  void ApplyRights(TDataSet &rows);
  // The task-pane pages and e-mail controls the user may see.
  void ApplyViewRights();

  // --- database tool bar and e-mail
  void LoadToolbarActions();
  // Opens the button's record form; every failure is silent.
  void ToolbarActionClick(QAction *button);
  // From the option read afresh; "Email Stopped" while the server is away
  // (the option cannot be read then). Run again once the connection is back.
  void UpdateEmailStatus();
  void StartEmailActionExecute();
  void StopEmailActionExecute();

  // --- commands
  void ChargeUserActionExecute();
  // Closes every child window, the last first; one that fails is passed over.
  void CloseAllBarBtnClick();
  void TileChildWindows(Qt::Orientation orientation);
  void FormActivate();
  bool FormCloseQuery() override;
  // The per-user settings of the window, the task pane and the idle minutes.
  void WriteSettings();
  // The memo dialogs of other forms take the window's OK/Cancel look.
  void StyleMemoDialog(TTemplateMenuBaseDlg &dialog);
  // The web addresses of the Help menu, program settings with defaults.
  QString WebAddress(const QString &key) const;

  // --- task pane
  bool MouseHeldOnTaskPane = false;
  bool FirstActivationDone = false;
  // The trees are filled once the window is on screen: counting the jobs of
  // a large database must not hold up the window's first paint.
  bool TaskPaneFillPending = false;
  bool TaskPaneFillAfterPaint = false; // shown, the first paint to come
  void SetTaskPaneLeft(bool left);
  void SetAutoHide(bool on);
  void ShowHideTaskPane();
  void RefreshInterval(int seconds);
  // Whether the user may see any page; without one there is no task pane.
  bool AnyTaskPanePageVisible() const;

  // A window (its frame's top-left, its client size) made to fit the
  // screen's area whole, frame included.
  static QRect FitOnScreen(QRect window, const QRect &area, const QMargins &frame);
  // Where Help looks for its file, in order.
  QStringList HelpFiles() const;
protected:
  bool event(QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // Queues the pending fill of the trees behind the paint under way.
  void FillTaskPaneAfterPaint();
  void CreateImages();
  void CreateActions();
  void CreateMenus();
  QMenu *CreateOpenMenu();
  QWidget *CreateEmailItems();
  QWidget *CreateSpinItem(QMenu *menu, const QString &caption, TAbsSpinEdit *spin);
  void CreateTaskPane();
  QAction *NewAction(const char *name, const QString &caption, void (TMainFrm::*handler)() = nullptr);
  // A menu item with its own caption standing in for an action.
  void AddMenuItem(QMenu *menu, const QString &caption, QAction *action);
  void ExecuteOpenAction(const TOpenAction &open);
  void ExecuteModal(const TOpenAction &open);
  void DisableUnregisteredOpenActions();
  void OpenWebAddress(const QString &key);
  void HelpContentsActionExecute();
  // Where Help looks for its file, in order.
  void RefreshWindowList();
  void WindowListItemClick(QAction *entry);
  void RestorePlacement();
  void ReadIdleMinutes();
  void IdleSpinChanged(TAbsSpinEdit *spin, int value);
  void HookDataModule();
  void UnhookDataModule();
};

extern TMainFrm *MainFrm;

// The task pane's dock ("StatsPanel"): left or right of the main window,
// collapsing to its size bar (a thin bar with the collapse hot spot) and
// remembering its open width.
class TTaskPaneDock : public QDockWidget {
  Q_OBJECT
public:
  static constexpr int SizeBarWidth = 7;
  static constexpr int DefaultWidth = 185;

  TTaskPaneDock(QWidget *contents, QMainWindow *window);

  QWidget *Contents() const { return m_contents; }
  bool Collapsed() const { return m_collapsed; }
  void SetCollapsed(bool collapsed);
  // The width the pane has when open (its width now while it is open).
  int OpenWidth() const;
  void SetOpenWidth(int width);
  void SetLeft(bool left);
  bool Left() const { return m_left; }

private:
  void ApplyWidth(int width);
  void PlaceSizeBar();

  QMainWindow *m_window = nullptr;
  QWidget *m_frame = nullptr;
  QWidget *m_contents = nullptr;
  QToolButton *m_sizeBar = nullptr;
  bool m_collapsed = false;
  bool m_left = false;
  int m_openWidth = DefaultWidth;
};
