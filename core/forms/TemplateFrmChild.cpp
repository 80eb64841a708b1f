/*
 * Ties a form to its window in the main window's MDI area and to a checkable button on the switch
 * bar. SetModal(false) shows the form and creates its button; from then on clicks move the window,
 * while activation and minimising set the button's state. Whether the user left a window maximised
 * is written to the user's settings and read back by forms that call UseMaximizedSetting. Closing
 * goes through FormCloseQuery once, then FormClose removes the button and marks the form for
 * deletion.
 */
#include "TemplateFrmChild.h"

#include "DMMain.h"
#include "Exceptions.h"
#include "MessageService.h"
#include "SQLini.h"
#include "TemplateFrmMain.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kSettingSection = QStringLiteral("ChildForms");
const QString kSettingName = QStringLiteral("Maximized");

// "SwitchButton" and the moment as a day number ("SwitchButton45234_6789123843"),
// made unique on the bar: windows opened within the same instant are apart.
QString newSwitchButtonName(const QToolBar *bar) {
  const QDateTime now = QDateTime::currentDateTime();
  // Days since 30 December 1899 plus the elapsed part of today: noon on 1 January 2024 is 45292.5,
  // which gives SwitchButton45292_5.
  const double days = QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
  const QString name = QStringLiteral("SwitchButton") + QString::number(days, 'g', 15).replace(QLatin1Char('.'), QLatin1Char('_'));
  QString unique = name;
  // A taken name gets _2, then _3 and so on, until no action directly on the bar has it.
  for (int n = 2; bar->findChild<QAction *>(unique, Qt::FindDirectChildrenOnly); ++n)
    unique = name + QLatin1Char('_') + QString::number(n);
  return unique;
}

enum class Shown { Normal, Minimized, Maximized };
Shown shownAs(Qt::WindowStates state) {
  // Minimized is tested first because a window minimised from the maximised state can carry both
  // flags, and it counts as minimised.
  if (state & Qt::WindowMinimized)
    return Shown::Minimized;
  return state & Qt::WindowMaximized ? Shown::Maximized : Shown::Normal;
}

} // namespace

TTemplateChildFrm::TTemplateChildFrm(QWidget *parent) : QWidget(parent), TTemplateMenuBaseFrm(this) {
  if (TTemplateMainFrm *main = TTemplateMainFrm::Instance()) {
    SwitchImages = &main->SwitchBarImages;
    SwitchBar = main->SwitchBar;
  }

  ModalPanel = new QWidget(this);
  ModalPanel->setObjectName(QStringLiteral("ModalPanel"));
  ModalPanel->hide();
  auto *modalLayout = new QHBoxLayout(ModalPanel);
  modalLayout->setContentsMargins(0, 0, 0, 0);
  modalLayout->addStretch();
  ModalOkBtn = new QPushButton(tr("&Ok"), ModalPanel);
  ModalOkBtn->setObjectName(QStringLiteral("ModalOkBtn"));
  ModalCancelBtn = new QPushButton(tr("&Cancel"), ModalPanel);
  ModalCancelBtn->setObjectName(QStringLiteral("ModalCancelBtn"));
  modalLayout->addWidget(ModalOkBtn);
  modalLayout->addWidget(ModalCancelBtn);

  SwitchButtonPopup = new QMenu(this);
  SwitchButtonPopup->setObjectName(QStringLiteral("SwitchButtonPopup"));
  Close1 = SwitchButtonPopup->addAction(tr("&Close"));
  Close1->setObjectName(QStringLiteral("Close1"));
  connect(Close1, &QAction::triggered, this, &TTemplateChildFrm::Close1Click);
}

TTemplateChildFrm::~TTemplateChildFrm() {
  // The button belongs to the switch bar, not to this form, so it would stay on the bar if the
  // form were destroyed without FormClose.
  delete SwitchButton.data();
  if (m_onWindowList)
    if (TTemplateMainFrm *main = TTemplateMainFrm::Instance())
      main->RemoveFromWindowList(this);
}

// --- becoming a child window ------------------------------------------------------

QMdiSubWindow *TTemplateChildFrm::EnsureSubWindow() {
  if (m_subWindow)
    return m_subWindow;
  TTemplateMainFrm *main = TTemplateMainFrm::Instance();
  if (!main || !main->MdiArea)
    return nullptr;
  // Most forms are made a child window before they set their size; those
  // are given the usual size of a record window (see PlaceSubWindow).
  m_askedSize = testAttribute(Qt::WA_Resized) ? size() : QSize();
  m_subWindow = main->MdiArea->addSubWindow(this);
  m_subWindow->setAttribute(Qt::WA_DeleteOnClose);
  connect(m_subWindow, &QMdiSubWindow::windowStateChanged, this, &TTemplateChildFrm::SubWindowStateChanged);
  // The area reports the activation of each of its windows, and a null one when none is active, so
  // the handler picks out its own.
  connect(main->MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
    if (window && window == m_subWindow)
      FormActivate();
  });
  return m_subWindow;
}

void TTemplateChildFrm::SetModal(bool Value) {
  if (Value)
    throw Exception(tr("A child window cannot be shown as a picker."));
  Modal = false;
  ModalPanel->hide();
  // The form is shown by the first call only; later calls can still create a button that is
  // missing.
  if (!m_shownAsChild) {
    m_shownAsChild = true;
    if (QMdiSubWindow *window = EnsureSubWindow()) {
      // UseMaximizedSetting may already have set this state on the window before it is shown. It
      // has placed the window too, so only the other branch does that here.
      if (window->windowState() & Qt::WindowMaximized) {
        window->showMaximized();
      } else {
        window->show();
        PlaceSubWindow();
      }
    } else {
      show();
    }
  }
  if (SwitchButtonCreated)
    return;
  try {
    CreateSwitchButton();
    // Set after the button has been made, so a failed attempt is tried again at the next
    // SetModal(false).
    SwitchButtonCreated = true;
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
}

void TTemplateChildFrm::PlaceSubWindow() {
  if (!m_subWindow)
    return;
  // The frame's margins hold its title bar and borders. A form that asked
  // for no size opens as large as a record window usually is (its search
  // buttons beside the search fields), or as the work area when smaller.
  const QSize asked = m_askedSize.isValid() ? m_askedSize : QSize(1350, 750);
  // Suppose the margins add 8 by 34: the default 1350 by 750 becomes 1358 by 784, and a work area
  // of 1280 by 700 then cuts it to 1280 by 700.
  QSize wanted = asked.grownBy(m_subWindow->contentsMargins());
  if (const QMdiArea *area = m_subWindow->mdiArea()) {
    const QSize room = area->viewport()->size();
    // An area not laid out yet may have an empty viewport, and bounding by that would shrink the
    // window to nothing.
    if (!room.isEmpty())
      wanted = wanted.boundedTo(room);
  }
  m_subWindow->setGeometry(QRect(QPoint(0, 0), wanted));
}

void TTemplateChildFrm::CreateSwitchButton() {
  if (!SwitchBar)
    throw Exception(tr("There is no switch bar for the button of \"%1\".").arg(windowTitle()));
  // The buttons of all child windows form one group: one at most is down.
  auto *group = SwitchBar->findChild<QActionGroup *>(QStringLiteral("SwitchButtonGroup"), Qt::FindDirectChildrenOnly);
  if (!group) {
    group = new QActionGroup(SwitchBar);
    group->setObjectName(QStringLiteral("SwitchButtonGroup"));
    // Unlike the plain exclusive policy, this one lets the checked button be released, which a
    // click on the active window's button and SubWindowStateChanged both need.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  }
  auto *button = new QAction(windowTitle(), SwitchBar);
  SwitchButtonName = newSwitchButtonName(SwitchBar);
  button->setObjectName(SwitchButtonName);
  button->setCheckable(true);
  group->addAction(button);
  connect(button, &QAction::triggered, this, &TTemplateChildFrm::SwitchButtonClick);
  SwitchBar->addAction(button);
  // Has to be stored before the next two steps: SetSwitchButtonImage and SwitchToolButton both
  // work on SwitchButton.
  SwitchButton = button;
  SetSwitchButtonImage(SwitchImageIndex);
  if (QToolButton *tool = SwitchToolButton()) {
    tool->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tool, &QWidget::customContextMenuRequested, this,
            [this, tool](QPoint at) { SwitchButtonPopup->popup(tool->mapToGlobal(at)); });
  }
  // setChecked emits toggled but not triggered, so SwitchButtonClick does not run here or when the
  // window code changes the button.
  button->setChecked(true);
}

QToolButton *TTemplateChildFrm::SwitchToolButton() const {
  return SwitchBar && SwitchButton ? qobject_cast<QToolButton *>(SwitchBar->widgetForAction(SwitchButton)) : nullptr;
}

void TTemplateChildFrm::SetSwitchButtonImage(int imageIndex) {
  const bool hasImage = SwitchImages && imageIndex >= 0 && imageIndex < SwitchImages->size();
  const QIcon icon = hasImage ? SwitchImages->at(imageIndex) : QIcon();
  // The popup's Close item gets the icon even before there is a button; CreateSwitchButton calls
  // this method again with SwitchImageIndex.
  Close1->setIcon(icon);
  if (!SwitchButton)
    return;
  SwitchButton->setIcon(icon);
  if (QToolButton *tool = SwitchToolButton())
    tool->setToolButtonStyle(imageIndex == -1 ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
}

void TTemplateChildFrm::SetSwitchButtonHint(const QString &Hint) {
  if (SwitchButton)
    SwitchButton->setToolTip(Hint);
}

// --- the button and the window ------------------------------------------------------

void TTemplateChildFrm::SwitchButtonClick(bool down) {
  QMdiSubWindow *window = m_subWindow;
  if (!window)
    return;
  // down is the state after the click. Clicking the pressed button therefore releases it and puts
  // the window away; clicking a released one brings the window back.
  if (!down) {
    window->showMinimized();
    window->hide();
    return;
  }
  if (window->isMinimized())
    window->showNormal();
  else
    window->show();
  if (QMdiArea *area = window->mdiArea())
    area->setActiveSubWindow(window);
  window->raise();
}

void TTemplateChildFrm::FormActivate() {
  if (SwitchButton)
    SwitchButton->setChecked(true);
}

void TTemplateChildFrm::SubWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState) {
  const Shown before = shownAs(oldState), now = shownAs(newState);
  if (now == Shown::Minimized && before != Shown::Minimized && !Modal) {
    if (SwitchButton)
      SwitchButton->setChecked(false);
    // Once the minimising is over: it shows the window again at its end.
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Tested again because the window may have been closed or restored before this queued
          // call runs.
          if (m_subWindow && m_subWindow->isMinimized())
            m_subWindow->hide();
        },
        Qt::QueuedConnection);
  }
  if (!m_remembersMaximized)
    return;
  bool maximized;
  // Only a change into or out of the maximised state is of interest: normal to maximised gives
  // true, maximised to normal false, while maximised to minimised returns without saving.
  if (now == Shown::Maximized && before != Shown::Maximized)
    maximized = true;
  else if (now == Shown::Normal && before == Shown::Maximized)
    maximized = false;
  else
    return;
  // Only the user's own maximising or restoring of the active window counts,
  // not the restoring that comes with activating another window while this
  // one is maximised: that is over, and the other window active, once the
  // events of the switch are.
  QMetaObject::invokeMethod(
      this,
      [this, maximized] {
        // By now the switch is over. The value is saved only if this window is still the active
        // one and still in the state that was reported, so a change already undone is dropped.
        if (!m_subWindow || !m_subWindow->mdiArea() || m_subWindow->mdiArea()->activeSubWindow() != m_subWindow ||
            (shownAs(m_subWindow->windowState()) == Shown::Maximized) != maximized || !MainDM || !MainDM->IniFile)
          return;
        MainDM->IniFile->WriteBool(kSettingSection, kSettingName, false, maximized);
      },
      Qt::QueuedConnection);
}

void TTemplateChildFrm::UseMaximizedSetting() {
  // Set before the setting is read, so that later changes are remembered even if this window opens
  // at normal size.
  m_remembersMaximized = true;
  if (!MainDM || !MainDM->IniFile || !MainDM->IniFile->ReadBool(kSettingSection, kSettingName, false, false))
    return;
  if (QMdiSubWindow *window = EnsureSubWindow()) {
    // Restored later, it comes back where it would have opened.
    PlaceSubWindow();
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
  }
}

void TTemplateChildFrm::AddToWindowList() {
  if (TTemplateMainFrm *main = TTemplateMainFrm::Instance()) {
    main->AddToWindowList(this);
    // Lets the destructor remove only a form that was really entered in the list.
    m_onWindowList = true;
  }
}

// --- closing --------------------------------------------------------------------------

void TTemplateChildFrm::Close1Click() { close(); }

bool TTemplateChildFrm::CloseForm() {
  if (!FormCloseQuery())
    return false;
  // Closing may destroy this form before close() returns, so the flag is reset only through the
  // guarded pointer.
  const QPointer<TTemplateChildFrm> self = this;
  // Tells closeEvent that the question has been answered, so the user is not asked twice. It is
  // cleared again for the case that the form lives on.
  m_closeAgreed = true;
  const bool closed = close();
  if (self)
    m_closeAgreed = false;
  return closed;
}

void TTemplateChildFrm::closeEvent(QCloseEvent *event) {
  if (!m_closeAgreed) {
    bool mayClose = false;
    try {
      mayClose = FormCloseQuery();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
      MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    }
    // An exception leaves mayClose false, so a query that fails or is aborted keeps the window
    // open.
    if (!mayClose) {
      event->ignore();
      return;
    }
  }
  FormClose();
  event->accept();
  // Closing the window itself or its frame comes to the same: both go.
  if (m_subWindow)
    m_subWindow->close();
}

void TTemplateChildFrm::FormClose() {
  if (SwitchButtonCreated)
    delete SwitchButton.data();
  // With the flag cleared, a second FormClose during the same closing skips the delete.
  SwitchButtonCreated = false;
  setAttribute(Qt::WA_DeleteOnClose);
}

void TTemplateChildFrm::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Show events also come when a hidden or minimised window returns, so this call is made
  // repeatedly and not just at the first showing.
  EnsureFormCreated();
}

// --- child windows that are not record forms -------------------------------------------

TProjectTemplateChildFrm::TProjectTemplateChildFrm(QWidget *parent) : TTemplateChildFrm(parent) {}

void TProjectTemplateChildFrm::FormCreate() {
  TTemplateChildFrm::FormCreate();
  // Looks the main window up again, which also serves a form constructed before there was one.
  if (TTemplateMainFrm *main = TTemplateMainFrm::Instance()) {
    SwitchImages = &main->SwitchBarImages;
    SwitchBar = main->SwitchBar;
  }
  if (QMdiSubWindow *window = EnsureSubWindow())
    window->move(0, 0);
  // Comes before the form is first shown by SetModal, which looks at the window's maximised state
  // to choose how to show it.
  UseMaximizedSetting();
  AddToWindowList();
}
