/*
 * Builds the main window's commands and menus and opens the program's other forms. The table in
 * OpenActions drives most of it: CreateActions makes one action per row, the menus find those
 * actions by name, and triggering one leads to ExecuteOpenAction, which opens the form class in
 * the row's pattern. Forms are created by class name, so an action whose class is not registered
 * is disabled. The constructor's order is binding, since images feed the actions, the task pane
 * supplies some of them, and the menus need them all.
 */
#include "FrmMain.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormRegistry.h"
#include "MenuStyle.h"
#include "NewsFeed.h"
#include "TaskPane.h"
#include "TemplateFrmChild.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QEventLoop>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

// Set by the constructor and cleared by the destructor, so it is null while no main window exists.
TMainFrm *MainFrm = nullptr;

namespace {

using P = TMainFrm::TOpenPattern;

// Images of MainImageList the window refers to by index.
constexpr int kImageOpen = 0;
constexpr int kImageEmailRunning = 11;
constexpr int kImageEmailStopped = 12;
constexpr int kImageStartEmail = 13;
constexpr int kImageStopEmail = 15;
// Must stay above the highest index used, here 15, because CreateImages makes the list exactly
// this long.
constexpr int kImageCount = 16;

// Draws a filled dot with a darker rim. The circle runs from 3.5 to 12.5, so its centre lies at 8,
// the middle of the 16 pixel square.
QIcon dotIcon(const QColor &colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour.darker(140), 1));
  p.setBrush(colour);
  p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
  return QIcon(pixmap);
}

} // namespace

// Each row gives the action's object name, its caption, the form class and the way to open it. The
// list is static and constant, so references to its rows stay good for the life of the program,
// and CreateActions relies on that. The object names are also the keys the menus use, so renaming
// one means changing it there too.
const QList<TMainFrm::TOpenAction> &TMainFrm::OpenActions() {
  static const QList<TOpenAction> actions = {
      {"OpenCompanyDetailsAction", "Company Details", "TCompanyDetailsFrm", P::Record},
      {"OpenAssetDetailsAction", "Asset Register", "TAssetDetailsFrm", P::Record},
      {"OpenJobDetailsAction", "Job Details", "TJobDetailsFrm", P::Record},
      {"OpenSiteDetailsAction", "Site Details", "TSiteDetailsFrm", P::Record},
      {"OpenAdministrationAction", "A&dministration", "TSysAdminDlg", P::Modal},
      {"OpenDynamicLookupAction", "&Lookup Maintenance", "TDynamicLookupMaintenanceDlg", P::Modal},
      {"OpenDataTableMaintenance", "Data Tables", "TDataTableMaintenanceFrm", P::Modal},
      {"OpenKeyDetailAction", "Locks and Keys", "TKeyDetailFrm", P::Record},
      {"OpenProjectDetailAction", "Project Details", "TProjectDetailFrm", P::Record},
      {"OpenContractDetailAction", "Contract Details", "TContractDetailFrm", P::Record},
      {"OpenAssetTypeDetailAction", "Asset Policy", "TAssetTypeDetailsFrm", P::Record},
      {"OpenStoreDetailAction", "Store Details", "TStoreDetailsFrm", P::Record},
      {"OpenInventoryDetailsAction", "Inventory Details", "TInventoryDetailsFrm", P::Record},
      {"OpenDocumentDetailsAction", "Library", "TDocumentDetailsFrm", P::Record},
      {"OpenPurchaseOrderDetailsAction", "Purchase Order Details", "TPurchaseOrderDetailsFrm", P::Record},
      {"OpenDeliveryDocketDetailsAction", "Delivery Docket Details", "TDeliveryDocketDetailsFrm", P::Record},
      {"OpenReportsAction", "&Reports", "TReportFrm", P::Child},
      {"OpenTrainingDetailsAction", "Training Details", "TTrainingDetailsFrm", P::Record},
      {"OpenJobStatusAction", "&Job Status", "TJobStatusDlg", P::Modal},
      {"OpenSecurityAdminAction", "&Security Maintenance", "TSecurityAdminFrm", P::Modal},
      {"OpenChartsAction", "C&harts", "TChartFrm", P::Child},
      {"OpenBuildingPermitDetailsAction", "Permits / Certificates", "TBuildingPermitFrm", P::Record},
      {"OpenApplicationDetailsAction", "&Application Details", "TApplicationDetailsDlg", P::Modal},
      {"OpenUserDetailsAction", "&User Maintenance", "TUserDetailsFrm", P::Record},
      {"OpenAccountMaintenanceAction", "A&ccount Maintenance", "TAccountDlg", P::Modal},
      {"OpenScheduleDetailsAction", "Schedule Details", "TScheduleDetailsFrm", P::Record},
      {"OpenOutstandingSchedulesAction", "Outstanding Schedules", "TAutoSchedulePromptDlg", P::Modal},
      {"ExportDataAction", "Export Data", "TExportDataDlg", P::Modal},
      {"OpenPurchaseInvoiceAction", "Purchase Invoices", "TPurchaseInvoiceFrm", P::Record},
      {"OpenSaleInvoiceAction", "Sales Invoices", "TSaleInvoiceFrm", P::Record},
      {"OpenLeaseAction", "Leases", "TLeaseFrm", P::Record},
      {"OpenResourceAction", "Resources", "TResourceDetailsFrm", P::Record},
      {"OpenBookingAction", "Bookings", "TBookingDetailsFrm", P::Record},
      {"OpenServicesAction", "Services", "TBookingServiceDetailsFrm", P::Record},
      {"OpenEmailTemplate", "Email Templates", "TEmailTemplateDlg", P::Modal},
      {"OpenCPISettingAction", "CPI Setting", "TCPISettingDlg", P::Modal},
      {"OpenLeaseRuleAction", "Lease Rule", "TLeaseRuleDlg", P::Modal},
      {"OpenVerifiedImportAction", "Verified Import", "TVerifiedImportFrm", P::Child},
      {"OpenSurveyAction", "Survey", "TSurveyDetailFrm", P::Record},
      {"OpenSurveyScheduleAction", "Survey Schedules", "TSurveyScheduleFrm", P::Record},
      {"OpenDocumentCategoryAction", "Document Category", "TDocumentCategoryDlg", P::Modal},
      {"OpenJobTypeTemplateAction", "Job Type Template", "TJobTypeTemplateDlg", P::Modal},
      {"OpenPettyCashClaimAction", "Petty Cash Claim", "TPettyCashFrm", P::Record},
      {"OpenJobTypeAction", "Job Type", "TJobTypeFrm", P::Record},
      {"OpenSafetyCheckAction", "Safety Check", "TSafetyCheckFrm", P::Record},
      {"OpenSafetyCheckAuditAction", "Safety Check Audit", "TSafetyCheckAuditFrm", P::Record},
      {"OpenRoomTypeAction", "Room Type", "TRoomTypeFrm", P::Record},
      {"OpenNewsFeedAction", "News Feed", "TNewsFeedDlg", P::Modal},
      {"OpenDashboardAction", "&Dashboard", "TDashboardFrm", P::Child},
      {"OpenTenantAction", "&Tenant", "TALTenantFrm", P::Record},
      {"OpenSitePropertyAction", "Property", "TALSitePropertyFrm", P::Record},
      {"OpenSafetyDataSheetAction", "Safety Data Sheets", "TSafetyDataSheetFrm", P::Record},
      {"OpenCheckSetupAction", "New Item", "TCheckSetupDlg", P::Child},
  };
  return actions;
}

// Creates everything the window shows before FormCreate runs; rights, data module and login
// follow, as they act on actions and panes that must already exist.
TMainFrm::TMainFrm(QWidget *parent) : TTemplateMainFrm(parent) {
  setObjectName(QStringLiteral("MainFrm"));
  // Set first, so that code called during the rest of the creation can already reach the window
  // through the global.
  MainFrm = this;

  // Comes before CreateActions and CreateMenus, which take icons from the list by index.
  CreateImages();
  // Sources of the OK/Cancel look for the memo dialogs; never shown.
  OKBitBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBitBtn->setObjectName(QStringLiteral("OKBitBtn"));
  OKBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  OKBitBtn->hide();
  CancelBitBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
  CancelBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  CancelBitBtn->hide();

  // Both procedures run on the data module's connection, so MainDM must exist before this window
  // is created.
  auto makeProc = [this](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, MainDM->ADOConnection);
  };
  ToolbarActionListSP = makeProc("ToolbarActionListSP", "sa_ToolbarAction_Visible");
  ToolbarActionDetailSP = makeProc("ToolbarActionDetailSP", "sa_ToolbarAction_GetDetail_ByActionID");

  // CreateActions reads two actions from TaskPane, so the pane has to be there first.
  CreateTaskPane();
  CreateActions();
  CreateMenus();

  Toolbar = new QToolBar(QStringLiteral("Toolbar"), this);
  Toolbar->setObjectName(QStringLiteral("Toolbar"));
  Toolbar->setMovable(false);
  Toolbar->setFloatable(false);
  Toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The window's context menu lists the toggle actions of its toolbars. Hiding this one keeps the
  // user from switching the toolbar on or off there.
  Toolbar->toggleViewAction()->setVisible(false);
  // The break gives the toolbar a row of its own below the bars already in the top area.
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, Toolbar);
  Toolbar->hide();

  resize(800, 600);
  FormCreate();

  // Creation steps 3 to 7: what the user may see of the task pane and the
  // e-mail switch, and the page captions.
  ApplyViewRights();
  HookDataModule();
  SetupAfterLogin();
}

// The news feed is stopped and the data module unhooked while the window's members still exist, so
// neither can call into a half-destroyed window.
TMainFrm::~TMainFrm() {
  if (NewsFeed)
    NewsFeed->Stop();
  UnhookDataModule();
  // Cleared only if it still points here, so destroying an older window does not lose a newer one.
  if (MainFrm == this)
    MainFrm = nullptr;
}

// Fills the list with empty icons first, so every index up to 15 is valid, and then sets the ones
// that have a picture. An index without one simply shows nothing.
void TMainFrm::CreateImages() {
  MainImageList.clear();
  for (int i = 0; i < kImageCount; ++i)
    MainImageList.append(QIcon());
  MainImageList[kImageOpen] = style()->standardIcon(QStyle::SP_DirOpenIcon);
  MainImageList[kImageEmailRunning] = dotIcon(QColor(0x3C, 0xA5, 0x4A));
  MainImageList[kImageEmailStopped] = dotIcon(QColor(0xC8, 0x3C, 0x32));
  MainImageList[kImageStartEmail] = style()->standardIcon(QStyle::SP_MediaPlay);
  MainImageList[kImageStopEmail] = style()->standardIcon(QStyle::SP_MediaStop);
  // The child windows' switch-bar buttons show image 0 by default.
  if (SwitchBarImages.isEmpty())
    SwitchBarImages.append(style()->standardIcon(QStyle::SP_FileIcon));
}

// Makes an action owned by ActionList and named for lookup through Action(). Without a handler
// nothing is connected, and the caller connects a lambda or another object's slot.
QAction *TMainFrm::NewAction(const char *name, const QString &caption, void (TMainFrm::*handler)()) {
  auto *action = new QAction(caption, ActionList);
  action->setObjectName(QLatin1String(name));
  // Shortcuts work wherever the focus is in the window.
  addAction(action);
  if (handler)
    connect(action, &QAction::triggered, this, handler);
  return action;
}

// Finds an action by object name anywhere below the window. The result is null when the name is
// unknown or belongs to an object that is not an action, so names must be unique.
QAction *TMainFrm::Action(const QString &name) const {
  return qobject_cast<QAction *>(findChild<QObject *>(name));
}

// Makes the table's actions first and the individual ones after them. CreateMenus must run later,
// because it uses the pointers set here.
void TMainFrm::CreateActions() {
  for (const TOpenAction &open : OpenActions()) {
    QAction *action = NewAction(open.Action, QString::fromUtf8(open.Caption));
    // The row is captured by reference. That holds because the table is static; a row in a local
    // list would be gone by the time the action is triggered.
    connect(action, &QAction::triggered, this, [this, &open] { ExecuteOpenAction(open); });
  }
  // Hidden rather than left out: the System menu still adds it by name, and it stays out of sight
  // there.
  Action(QStringLiteral("OpenJobTypeTemplateAction"))->setVisible(false);
  DisableUnregisteredOpenActions();

  ChargeUserAction = NewAction("ChargeUserAction", QStringLiteral("Change &User..."), &TMainFrm::ChargeUserActionExecute);
  ReportsImportAction = NewAction("ReportsImportAction", QStringLiteral("&Import Files"));
  connect(ReportsImportAction, &QAction::triggered, this, [] { MainDM->ImportReportFile(); });
  ImportPostcodeAction = NewAction("ImportPostcodeAction", QStringLiteral("Import Post Code"));
  connect(ImportPostcodeAction, &QAction::triggered, this, [] { MainDM->ImportPostcodes(); });
  StartEmailAction = NewAction("StartEmailAction", QStringLiteral("Start Email"), &TMainFrm::StartEmailActionExecute);
  StartEmailAction->setIcon(MainImageList[kImageStartEmail]);
  StopEmailAction = NewAction("StopEmailAction", QStringLiteral("Stop Email"), &TMainFrm::StopEmailActionExecute);
  StopEmailAction->setIcon(MainImageList[kImageStopEmail]);
  // These two belong to the task pane; the window only keeps pointers to them, so both places
  // share one state.
  UpdateJobStatusAction = TaskPane->UpdateJobStatusAction;
  SearchJobStatusAction = TaskPane->SearchJobStatusAction;

  CloseAllAction = NewAction("CloseAllAction", QStringLiteral("Close All"), &TMainFrm::CloseAllBarBtnClick);
  ExitAction = NewAction("ExitAction", QStringLiteral("E&xit"));
  connect(ExitAction, &QAction::triggered, this, &QWidget::close);

  CascadeAction = NewAction("CascadeAction", QStringLiteral("&Cascade"));
  connect(CascadeAction, &QAction::triggered, MdiArea, &QMdiArea::cascadeSubWindows);
  TileHorizontallyAction = NewAction("TileHorizontallyAction", QStringLiteral("Tile &Horizontally"));
  connect(TileHorizontallyAction, &QAction::triggered, this, [this] { TileChildWindows(Qt::Horizontal); });
  TileVerticallyAction = NewAction("TileVerticallyAction", QStringLiteral("Tile &Vertically"));
  connect(TileVerticallyAction, &QAction::triggered, this, [this] { TileChildWindows(Qt::Vertical); });

  ShowHideTaskPaneAction = NewAction("ShowHideTaskPaneAction", QStringLiteral("&Hide"), &TMainFrm::ShowHideTaskPane);
  RefreshTaskPaneAction = NewAction("RefreshTaskPaneAction", QStringLiteral("&Refresh"));
  connect(RefreshTaskPaneAction, &QAction::triggered, this,
          [this] { TaskPane->RefreshTaskPanePage(TaskPane->ActivePage()); });
  AutoHideAction = NewAction("AutoHideAction", QStringLiteral("&Auto Hide"));
  AutoHideAction->setCheckable(true);
  // triggered fires for the user's click but not for setChecked, so code can set the tick without
  // running SetAutoHide again.
  connect(AutoHideAction, &QAction::triggered, this, [this](bool on) { SetAutoHide(on); });
  TaskPaneLeftAction = NewAction("TaskPaneLeftAction", QStringLiteral("&Left"));
  TaskPaneLeftAction->setCheckable(true);
  connect(TaskPaneLeftAction, &QAction::triggered, this, [this] { SetTaskPaneLeft(true); });
  TaskPaneRightAction = NewAction("TaskPaneRightAction", QStringLiteral("&Right"));
  TaskPaneRightAction->setCheckable(true);
  connect(TaskPaneRightAction, &QAction::triggered, this, [this] { SetTaskPaneLeft(false); });

  HelpContentsAction = NewAction("HelpContentsAction", QStringLiteral("Help &Contents"), &TMainFrm::HelpContentsActionExecute);
  HelpContentsAction->setShortcut(QKeySequence(Qt::Key_F1));
  AboutAction = NewAction("AboutAction", QStringLiteral("&About..."));
  // The About box has no row in OpenActions, so its registration is tested separately.
  AboutAction->setEnabled(IsFormClassRegistered(QStringLiteral("TAboutDlg")));
  connect(AboutAction, &QAction::triggered, this, [this] {
    // A row of the same shape as those in the table, so that ExecuteModal can create, show and
    // release the About box like other modal forms.
    static const TOpenAction about{"AboutAction", "&About...", "TAboutDlg", P::Modal};
    ExecuteModal(about);
  });
  SupportRequestAction = NewAction("SupportRequestAction", QStringLiteral("Support Request"));
  // The three web commands pass the name of a setting here, not an address.
  connect(SupportRequestAction, &QAction::triggered, this, [this] { OpenWebAddress(QStringLiteral("SupportRequestURL")); });
  ReleaseNotesAction = NewAction("ReleaseNotesAction", QStringLiteral("Release Notes"));
  connect(ReleaseNotesAction, &QAction::triggered, this, [this] { OpenWebAddress(QStringLiteral("ReleaseNotesURL")); });
  WebsiteAction = NewAction("WebsiteAction", QStringLiteral("Tavimor &Website"));
  connect(WebsiteAction, &QAction::triggered, this, [this] { OpenWebAddress(QStringLiteral("WebsiteURL")); });
}

// Only ever disables. A class registered after this has run does not bring its action back, so
// registration has to come first.
void TMainFrm::DisableUnregisteredOpenActions() {
  for (const TOpenAction &open : OpenActions())
    if (!IsFormClassRegistered(QLatin1String(open.FormClass)))
      if (QAction *action = Action(QLatin1String(open.Action)))
        action->setEnabled(false);
  // CreateActions calls this before the About action is made, hence the test of the pointer.
  if (AboutAction && !IsFormClassRegistered(QStringLiteral("TAboutDlg")))
    AboutAction->setEnabled(false);
}

// Puts an action into a menu under a caption that may differ from its own. With equal captions the
// action itself is added; otherwise a second item stands in for it, as with "Alerts" for the
// action captioned "Outstanding Schedules". The action must not be null.
void TMainFrm::AddMenuItem(QMenu *menu, const QString &caption, QAction *action) {
  if (caption == action->text()) {
    menu->addAction(action);
    return;
  }
  // The item follows its action's state and runs it.
  QAction *item = menu->addAction(caption);
  // Copies the enabled state, visibility and icon. The text is left out on purpose, since a
  // different caption is why the item exists; a tick or shortcut is not carried over either.
  auto follow = [item, action] {
    item->setEnabled(action->isEnabled());
    item->setVisible(action->isVisible());
    item->setIcon(action->icon());
  };
  // The changed signal reports later changes only, so the present state is copied once by hand.
  follow();
  // With the item as context the connection ends when the item is destroyed, and the lambda cannot
  // touch a dead item.
  connect(action, &QAction::changed, item, follow);
  connect(item, &QAction::triggered, action, &QAction::trigger);
}

// Builds the grouped menu that serves both the switch bar button and the File menu. The window is
// its parent, so it belongs to neither of them.
QMenu *TMainFrm::CreateOpenMenu() {
  auto *open = new QMenu(QStringLiteral("&Open"), this);
  open->setObjectName(QStringLiteral("OpenMenu"));
  open->setIcon(MainImageList[kImageOpen]);
  struct Item {
    const char *caption;
    const char *action;
  };
  struct Group {
    const char *caption;
    QList<Item> items;
  };
  // The action names must occur in OpenActions, because AddMenuItem uses the action found without
  // testing it. Captions may differ: "Companies" becomes an item that follows "Company Details",
  // while "Purchase Invoices" equals its action's caption and is added as the action itself.
  const QList<Group> groups = {
      {"Assets",
       {{"Asset Policy", "OpenAssetTypeDetailAction"},
        {"Asset Register", "OpenAssetDetailsAction"},
        {"Asset Schedules", "OpenScheduleDetailsAction"}}},
      {"Assisted Living", {{"Property", "OpenSitePropertyAction"}, {"&Tenant", "OpenTenantAction"}}},
      {"Booking", {{"Bookings", "OpenBookingAction"}, {"Resources", "OpenResourceAction"}, {"Services", "OpenServicesAction"}}},
      {"Company", {{"Companies", "OpenCompanyDetailsAction"}, {"Training", "OpenTrainingDetailsAction"}}},
      {"Document",
       {{"Library", "OpenDocumentDetailsAction"},
        {"Permits / Certificates", "OpenBuildingPermitDetailsAction"},
        {"Safety Data Sheets", "OpenSafetyDataSheetAction"}}},
      {"Financial",
       {{"A&ccount Maintenance", "OpenAccountMaintenanceAction"},
        {"Contracts", "OpenContractDetailAction"},
        {"CPI Setting", "OpenCPISettingAction"},
        {"Lease Rule", "OpenLeaseRuleAction"},
        {"Purchase Invoices", "OpenPurchaseInvoiceAction"},
        {"Purchase Orders", "OpenPurchaseOrderDetailsAction"},
        {"Sales Invoices", "OpenSaleInvoiceAction"},
        {"Petty Cash Claim", "OpenPettyCashClaimAction"}}},
      {"Inventory",
       {{"Delivery Dockets", "OpenDeliveryDocketDetailsAction"},
        {"Inventory", "OpenInventoryDetailsAction"},
        {"Stores", "OpenStoreDetailAction"}}},
      {"Property",
       {{"Jobs", "OpenJobDetailsAction"},
        {"Leases", "OpenLeaseAction"},
        {"Locks and Keys", "OpenKeyDetailAction"},
        {"Projects", "OpenProjectDetailAction"},
        {"Sites", "OpenSiteDetailsAction"},
        {"Verified Import", "OpenVerifiedImportAction"}}},
      {"Surveys", {{"Survey", "OpenSurveyAction"}, {"Survey Schedules", "OpenSurveyScheduleAction"}}},
      {"Safety Check", {{"Safety Check", "OpenSafetyCheckAction"}, {"Safety Check Audit", "OpenSafetyCheckAuditAction"}}},
  };
  for (const Group &group : groups) {
    QMenu *sub = open->addMenu(QString::fromUtf8(group.caption));
    for (const Item &item : group.items)
      AddMenuItem(sub, QString::fromUtf8(item.caption), Action(QLatin1String(item.action)));
  }
  return open;
}

// Places a captioned spin edit inside a menu by wrapping a small widget in a QWidgetAction, so a
// value can be changed without opening a dialog.
QWidget *TMainFrm::CreateSpinItem(QMenu *menu, const QString &caption, TAbsSpinEdit *spin) {
  auto *box = new QWidget(menu);
  auto *row = new QHBoxLayout(box);
  // The left margin skips the glyph column, which lines the caption up with the text of ordinary
  // items.
  row->setContentsMargins(TMenuStyle::GlyphWidth + 6, 2, 8, 2);
  auto *label = new QLabel(caption, box);
  // As the label's buddy, the spin edit gets the focus when the letter marked in the caption is
  // pressed.
  label->setBuddy(spin);
  row->addWidget(label, 1);
  // The spin edits are created without a parent; from here on the box owns them.
  spin->setParent(box);
  spin->setMinimumWidth(90);
  row->addWidget(spin);
  auto *item = new QWidgetAction(menu);
  // The action takes ownership of the box, and the menu owns the action, so nothing has to be
  // freed by hand.
  item->setDefaultWidget(box);
  menu->addAction(item);
  return box;
}

// Builds the e-mail indicator and its two buttons for the menu bar's corner. It starts out showing
// the stopped state, which UpdateEmailStatus can correct later.
QWidget *TMainFrm::CreateEmailItems() {
  auto *box = new QWidget(Menus);
  box->setObjectName(QStringLiteral("EmailItems"));
  auto *row = new QHBoxLayout(box);
  row->setContentsMargins(4, 0, 4, 0);
  row->setSpacing(2);
  EmailStatusImage = new QLabel(box);
  EmailStatusImage->setObjectName(QStringLiteral("EmailStatusImage"));
  EmailStatusImage->setPixmap(MainImageList[kImageEmailStopped].pixmap(16, 16));
  row->addWidget(EmailStatusImage);
  EmailStatusBarBtn = new QLabel(QStringLiteral("Email Stopped"), box);
  EmailStatusBarBtn->setObjectName(QStringLiteral("EmailStatusBarBtn"));
  row->addWidget(EmailStatusBarBtn);
  StartEmailBtn = new QToolButton(box);
  StartEmailBtn->setObjectName(QStringLiteral("StartEmailBtn"));
  // The default action gives the button its icon, tool tip and enabled state and is run by a
  // click, so the button needs no handling of its own. The action must therefore exist already.
  StartEmailBtn->setDefaultAction(StartEmailAction);
  StartEmailBtn->setAutoRaise(true);
  row->addWidget(StartEmailBtn);
  StopEmailBtn = new QToolButton(box);
  StopEmailBtn->setObjectName(QStringLiteral("StopEmailBtn"));
  StopEmailBtn->setDefaultAction(StopEmailAction);
  StopEmailBtn->setAutoRaise(true);
  row->addWidget(StopEmailBtn);
  return box;
}

// Fills the switch bar and the menu bar from the actions made before. Items with the action's own
// caption are added directly, others through AddMenuItem, and styling comes last so that it finds
// every menu.
void TMainFrm::CreateMenus() {
  QMenu *open = CreateOpenMenu();

  // The switch bar starts with the Open menu, as an image only.
  auto *openButton = new QToolButton(SwitchBar);
  openButton->setObjectName(QStringLiteral("OpenBarBtn"));
  openButton->setIcon(MainImageList[kImageOpen]);
  openButton->setToolTip(QStringLiteral("Open"));
  openButton->setMenu(open);
  openButton->setPopupMode(QToolButton::InstantPopup);
  openButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
  SwitchBar->addWidget(openButton);
  SwitchBar->addSeparator();

  QMenu *file = Menus->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  // The same menu object as on the switch bar button, so a change to it shows in both places.
  file->addMenu(open);
  QMenu *functions = file->addMenu(QStringLiteral("F&unctions"));
  functions->setObjectName(QStringLiteral("FunctionsMenu"));
  AddMenuItem(functions, QStringLiteral("Change &Password..."), ChangePasswordAction);
  functions->addAction(ChargeUserAction);
  functions->addSeparator();
  functions->addAction(ReportsImportAction);
  functions->addAction(ImportPostcodeAction);
  functions->addSeparator();
  functions->addAction(Action(QStringLiteral("ExportDataAction")));

  QMenu *system = file->addMenu(QStringLiteral("&System"));
  system->setObjectName(QStringLiteral("SystemMenu"));
  // Adds actions by name under their own captions, in the order given.
  auto addNamed = [this](QMenu *menu, std::initializer_list<const char *> names) {
    for (const char *name : names)
      menu->addAction(Action(QLatin1String(name)));
  };
  addNamed(system, {"OpenApplicationDetailsAction", "OpenAdministrationAction"});
  system->addSeparator();
  addNamed(system, {"OpenSecurityAdminAction", "OpenUserDetailsAction"});
  system->addSeparator();
  addNamed(system, {"OpenDynamicLookupAction", "OpenDataTableMaintenance", "OpenJobStatusAction", "OpenJobTypeAction",
                    "OpenJobTypeTemplateAction", "OpenRoomTypeAction", "OpenEmailTemplate",
                    "OpenDocumentCategoryAction", "OpenCheckSetupAction"});
  file->addSeparator();
  file->addAction(CloseAllAction);
  file->addSeparator();
  file->addAction(ExitAction);

  QMenu *view = Menus->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("ViewMenu"));
  AddMenuItem(view, QStringLiteral("Alerts"), Action(QStringLiteral("OpenOutstandingSchedulesAction")));
  view->addAction(Action(QStringLiteral("OpenNewsFeedAction")));
  view->addAction(Action(QStringLiteral("OpenDashboardAction")));
  TaskPaneMenu = view->addMenu(QStringLiteral("&Task Pane"));
  TaskPaneMenu->setObjectName(QStringLiteral("TaskPaneMenu"));
  TaskPaneMenu->addAction(ShowHideTaskPaneAction);
  TaskPaneMenu->addAction(RefreshTaskPaneAction);
  TaskPaneMenu->addSeparator();
  TaskPaneMenu->addAction(AutoHideAction);
  TaskPaneMenu->addSeparator();
  TaskPaneMenu->addAction(TaskPaneLeftAction);
  TaskPaneMenu->addAction(TaskPaneRightAction);
  TaskPaneMenu->addSeparator();
  // A negative entry has its sign removed by TAbsSpinEdit::validate before the base class judges
  // it.
  TaskPaneRefreshIntBarBtn = new TAbsSpinEdit;
  TaskPaneRefreshIntBarBtn->setObjectName(QStringLiteral("TaskPaneRefreshIntBarBtn"));
  // No range of its own: a negative entry becomes its absolute value.
  TaskPaneRefreshIntBarBtn->setRange(-99999, 99999);
  TaskPaneRefreshIntBarBtn->setSuffix(QStringLiteral(" secs."));
  // Set before valueChanged is connected, so the starting value of 60 does not call
  // RefreshInterval while the window is still being built.
  TaskPaneRefreshIntBarBtn->setValue(60);
  CreateSpinItem(TaskPaneMenu, QStringLiteral("Refresh &Interval"), TaskPaneRefreshIntBarBtn);
  connect(TaskPaneRefreshIntBarBtn, &QSpinBox::valueChanged, this, &TMainFrm::RefreshInterval);
  // The caption is worked out each time the menu opens, because the pane may have been collapsed
  // or shown by other means since.
  connect(TaskPaneMenu, &QMenu::aboutToShow, this, [this] {
    ShowHideTaskPaneAction->setText(StatsPanel->Collapsed() ? QStringLiteral("&Show") : QStringLiteral("&Hide"));
  });

  QMenu *idle = view->addMenu(QStringLiteral("&Idle Timers"));
  idle->setObjectName(QStringLiteral("IdleTimersMenu"));
  CancelIdleTimeBarBtn = new TAbsSpinEdit;
  CancelIdleTimeBarBtn->setObjectName(QStringLiteral("CancelIdleTimeBarBtn"));
  // Cancel runs from 1 to 60 minutes and starts at 15; Close runs from 2 to 480 and starts at 60.
  // The lowest Close time is thus one minute above the lowest Cancel time.
  CancelIdleTimeBarBtn->setRange(1, 60);
  CancelIdleTimeBarBtn->setValue(15);
  CancelIdleTimeBarBtn->setSuffix(QStringLiteral(" mins."));
  CreateSpinItem(idle, QStringLiteral("&Cancel Time"), CancelIdleTimeBarBtn);
  CloseIdleTimeBarBtn = new TAbsSpinEdit;
  CloseIdleTimeBarBtn->setObjectName(QStringLiteral("CloseIdleTimeBarBtn"));
  CloseIdleTimeBarBtn->setRange(2, 480);
  CloseIdleTimeBarBtn->setValue(60);
  CloseIdleTimeBarBtn->setSuffix(QStringLiteral(" mins."));
  CreateSpinItem(idle, QStringLiteral("C&lose Time"), CloseIdleTimeBarBtn);
  // Both edits share one handler, which is told the edit that changed. They are connected after
  // both start values are set, so it never sees just one of them ready.
  connect(CancelIdleTimeBarBtn, &QSpinBox::valueChanged, this,
          [this](int value) { IdleSpinChanged(CancelIdleTimeBarBtn, value); });
  connect(CloseIdleTimeBarBtn, &QSpinBox::valueChanged, this,
          [this](int value) { IdleSpinChanged(CloseIdleTimeBarBtn, value); });

  // Reports and Charts sit on the menu bar as plain actions, so one click opens the form without a
  // menu dropping down.
  Menus->addAction(Action(QStringLiteral("OpenReportsAction")));
  Menus->addAction(Action(QStringLiteral("OpenChartsAction")));

  QMenu *window = Menus->addMenu(QStringLiteral("&Window"));
  window->setObjectName(QStringLiteral("WindowMenu"));
  window->addAction(CascadeAction);
  window->addAction(TileHorizontallyAction);
  window->addAction(TileVerticallyAction);
  WindowListItem = window->addMenu(QStringLiteral("List Of Windows"));
  WindowListItem->setObjectName(QStringLiteral("WindowListItem"));
  // The list is rebuilt each time it is about to open, so windows opened or closed in the meantime
  // need no bookkeeping here.
  connect(WindowListItem, &QMenu::aboutToShow, this, &TMainFrm::RefreshWindowList);
  // Connected on the menu rather than on each entry, so the handler also serves entries created
  // later by the rebuild.
  connect(WindowListItem, &QMenu::triggered, this, &TMainFrm::WindowListItemClick);

  QMenu *help = Menus->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("HelpMenu"));
  help->addAction(HelpContentsAction);
  help->addAction(AboutAction);
  help->addSeparator();
  help->addAction(SupportRequestAction);
  help->addSeparator();
  help->addAction(ReleaseNotesAction);
  help->addAction(WebsiteAction);

  Menus->setCornerWidget(CreateEmailItems(), Qt::TopRightCorner);
  ApplyMenuStyle(Menus);
  for (QMenu *menu : Menus->findChildren<QMenu *>())
    ApplyMenuStyle(menu);
  // The Open menu is a child of the window, not of the menu bar, so the search above does not find
  // it.
  ApplyMenuStyle(open);
}

// --- Open actions ---------------------------------------------------------------------

void TMainFrm::ExecuteOpenAction(const TOpenAction &open) {
  // Record forms go through the search helper, child forms are created and simply shown, and modal
  // forms are run and released by ExecuteModal. A child form is not freed here, as it lives on
  // after this call.
  const QString className = QLatin1String(open.FormClass);
  switch (open.Pattern) {
  case P::Record:
    OpenRecordFormForSearch(className);
    break;
  case P::Child:
    // An unregistered class or a failed creation may give no form, and then nothing is shown.
    if (QWidget *form = CreateRegisteredForm(className))
      form->show();
    break;
  case P::Modal:
    ExecuteModal(open);
    break;
  }
}

// Runs a form modally, whether or not it is a QDialog, frees it, and then refreshes what the form
// may have changed in this window.
void TMainFrm::ExecuteModal(const TOpenAction &open) {
  const QString className = QLatin1String(open.FormClass);
  // The QPointer becomes null if the form is destroyed while it is open, so the guard's delete
  // then does nothing.
  QPointer<QWidget> form = CreateRegisteredForm(className);
  if (!form)
    return;
  // Released here, however it ends.
  form->setAttribute(Qt::WA_DeleteOnClose, false);
  // A scope guard also frees the form when exec() is left through an exception, which a delete at
  // the end would miss.
  const auto release = qScopeGuard([&form] { delete form.data(); });
  if (className == QLatin1String("TDocumentCategoryDlg"))
    if (auto *dialog = qobject_cast<TTemplateMenuBaseDlg *>(form.data())) {
      // This dialog is left with a single button: OK is hidden and Cancel is relabelled as Close.
      dialog->TemplateOkBtn->hide();
      dialog->TemplateCancelBtn->setText(QStringLiteral("&Close"));
    }
  // A form that is not a dialog has no result, so it keeps Rejected and never counts as accepted
  // below.
  int result = QDialog::Rejected;
  if (auto *dialog = qobject_cast<QDialog *>(form.data())) {
    result = dialog->exec();
  } else {
    // A form that is not a dialog is shown modally until it closes.
    QEventLoop loop;
    form->setWindowModality(Qt::ApplicationModal);
    form->installEventFilter(this);
    // exec() below returns only when something quits the loop, so the form carries a pointer to
    // it. The loop lives on this stack frame, so the pointer is good only until this branch ends.
    // The filter has to be installed before show() so that no event of the form is missed.
    form->setProperty("ModalLoop", QVariant::fromValue<QObject *>(&loop));
    form->show();
    loop.exec();
  }
  // The e-mail status is read again however the application details were closed, while unread news
  // is shown only after OK and only if the feed exists.
  if (className == QLatin1String("TApplicationDetailsDlg"))
    UpdateEmailStatus();
  else if (className == QLatin1String("TNewsFeedDlg") && result == QDialog::Accepted && NewsFeed)
    NewsFeed->ShowUnreadNews();
}

// --- the spin edits -------------------------------------------------------------------

QValidator::State TAbsSpinEdit::validate(QString &input, int &pos) const {
  // Takes the first minus sign out of the typed text itself, so the editor shows the cleaned text.
  // The cursor moves back only if it stood behind the sign: "-45" with the cursor at 3 becomes
  // "45" with the cursor at 2, while a cursor at 0 stays there.
  const qsizetype minus = input.indexOf(QLatin1Char('-'));
  if (minus >= 0) {
    input.remove(minus, 1);
    if (pos > minus)
      --pos;
  }
  // The base class then checks range and suffix on the text without the sign, so -5 is judged as
  // 5.
  return QSpinBox::validate(input, pos);
}
