#pragma once

#include "TemplateFrmMenuBase.h"

#include <QHash>
#include <array>

class QAction;
class QComboBox;
class QPushButton;
class QStackedWidget;
class QTableView;
class TADOStoredProc;
class TDataSet;
class TDeclaredEnabling;
class TGridLink;
class TMemTable;
class TAttributePage;
class TMasterChildPage;
class TRuntimeLookup;
class TToolbarActionPage;
class TsaADOConnection;
struct TLookupTable;

// Lookup maintenance: the small code tables the program's drop-downs offer,
// one page each, chosen in the navigation list on the left. The five
// buttons at the top run the actions of the page shown. Every edit runs in
// one transaction on the dialog's own connection: New or Edit begins it,
// Save commits it, Cancel rolls it back; while it is open the page cannot
// change and the dialog cannot close.
class TDynamicLookupMaintenanceDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  static constexpr int HelpContext = 100330;

  explicit TDynamicLookupMaintenanceDlg(QWidget *parent = nullptr);
  ~TDynamicLookupMaintenanceDlg() override;

  TsaADOConnection *LookupConnection = nullptr;

  QWidget *ButtonPanel = nullptr;
  QPushButton *NewBtn = nullptr;
  QPushButton *EditBtn = nullptr;
  QPushButton *SaveBtn = nullptr;
  QPushButton *CancelBtn = nullptr;
  QPushButton *DeleteBtn = nullptr;
  QTableView *NavigationGrid = nullptr;
  TDeclaredEnabling *Enabling = nullptr;
  TMemTable *NavigationMemTable = nullptr;
  // The program's record forms a form action may belong to: the class name
  // a form action stores ("FormName") and the form's caption ("FormCaption").
  TMemTable *RecordFormMemTable = nullptr;
  QStackedWidget *FormPageCtrl = nullptr;
  QWidget *Panel1 = nullptr;
  QPushButton *CloseBtn = nullptr;

  // The simple tables' actions.
  QAction *NewAction = nullptr;
  QAction *EditAction = nullptr;
  QAction *SaveAction = nullptr;
  QAction *CancelAction = nullptr;
  QAction *DeleteAction = nullptr;
  QAction *MoveUpJobPriorityAction = nullptr;
  QAction *MoveDownJobPriorityAction = nullptr;
  QAction *MoveUpRoleAction = nullptr;
  QAction *MoveDownRoleAction = nullptr;
  QAction *ReorderFormActionByCaptionAction = nullptr;

  // "Other Lookup".
  QComboBox *LookupLUCmb = nullptr;
  QPushButton *GoBtn = nullptr;
  QAction *GO_Action = nullptr;
  // The lookup definitions offered in LookupLUCmb.
  TADOStoredProc *ListLookupSP = nullptr;
  // The lookup built on "Other Lookup".
  TRuntimeLookup *Lookup = nullptr;
  QAction *Add_DynamicLookup_Action = nullptr;
  QAction *Edit_DynamicLookup_Action = nullptr;
  QAction *Save_DynamicLookup_Action = nullptr;
  QAction *Cancel_DynamicLookup_Action = nullptr;
  QAction *Delete_DynamicLookup_Action = nullptr;

  // The pages with child lists.
  TToolbarActionPage *ToolbarActionPage = nullptr;
  TAttributePage *SiteAttributePage = nullptr;
  TAttributePage *BuildingAttributePage = nullptr;

  // 0 browse, 1 insert, 2 edit.
  quint8 EditState = 0;
  TDataSet *CurrentDataSet = nullptr;
  QTableView *CurrentGridView = nullptr;

  // Stores the state and enables the buttons and the navigation for it;
  // values other than 0, 1 and 2 change nothing.
  void SetEditState(int state);
  // The captions of the navigation list, in its order.
  QStringList PageCaptions() const;
  // Moves the navigation to a page (shows it); false when there is none.
  bool GotoPage(const QString &caption);
  QString CurrentPageCaption() const;
  // The dataset and grid of a simple table's page, by its name ("JobPriority").
  TADOStoredProc *TableDataSet(const QString &name) const;
  QTableView *TableGrid(const QString &name) const;
  // The actions the five buttons run now.
  const std::array<QAction *, 5> &BoundActions() const { return m_bound; }

  // The certificate's document category, chosen in the category picker (the
  // "..." of its cell): the row goes into edit, and takes the category when
  // the picker ends with OK on one.
  void PickCertificateCategory();

  // Reads the lookup definitions into LookupLUCmb again, ignoring failures.
  void RefreshLookupList();
  // Builds the lookup chosen in LookupLUCmb.
  void BuildChosenLookup();

  void reject() override;

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  void buildActions();
  void buildPages();
  QWidget *buildTablePage(const TLookupTable &table);
  QWidget *buildOtherLookupPage();
  void fillNavigation();
  void showPage();
  void bind(std::array<QAction *, 5> actions);
  void setCellEditing(bool on);
  bool editing(const TDataSet &rows) const;

  void newRow();
  void editRows();
  void saveRows();
  void cancelRows();
  void deleteRow();
  void moveRow(const QString &name, const QString &orderField, int delta);
  // A write outside New/Edit: in a transaction of its own.
  void writeAtOnce(const std::function<void()> &write);

  struct TPage {
    const TLookupTable *Table = nullptr;
    TADOStoredProc *DataSet = nullptr;
    QTableView *Grid = nullptr;
    TGridLink *Link = nullptr;
  };
  QHash<QString, TPage> m_pages;           // by the table's Name
  QHash<QString, TADOStoredProc *> m_lists; // drop-down lists by name
  QHash<QString, QWidget *> m_pageWidgets;  // by caption
  QWidget *m_otherLookupPage = nullptr;
  std::array<QAction *, 5> m_bound{};
  std::array<QAction *, 5> m_simpleActions{};
};

// Registers the dialog for the main window's "&Lookup Maintenance".
void RegisterLookupForms();
