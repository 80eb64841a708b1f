/*
 * Runs the administration dialog: one tab for the search filters of a form, and two tabs that are
 * page objects of their own. Picking a form calls LoadSearchForm, which reads its result columns
 * and filters into m_resultColumns and m_filters and shows them; m_row is the current filter, or
 * -1. While m_searchEditing is set, takeEditors copies the editors into that row, and Save sends
 * all rows in one call and reloads. m_showing is set while code fills widgets, so that their
 * signals are not taken for user input. Checks of procedure columns wait for SearchFieldTimer
 * after a selection.
 */
#include "DlgSysAdmin.h"
#include "DeclaredEnabling.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DlgSelectedStringProperty.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "FormRegistry.h"
#include "LookupDefinitionPage.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "ReportDefinitionPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

// An export larger than this is not one of ours.
constexpr qint64 kMaxImportBytes = 65536;

QToolButton *ToolButton(QWidget *parent, const char *name, const char *hint, const char *text) {
  auto *button = new QToolButton(parent);
  button->setObjectName(S(name));
  button->setToolTip(S(hint));
  button->setText(S(text));
  button->setAutoRaise(true);
  return button;
}

// Walks the whole result from the first row, so the data set stands at its end afterwards. A
// result without rows gives an empty list.
QStringList Column(TDataSet &rows, const char16_t *field) {
  QStringList values;
  for (rows.First(); !rows.Eof(); rows.Next())
    values << rows.FieldByName(field).AsString();
  return values;
}

// Asks the database for the names of the columns a procedure returns. LoadSearchColumns takes an
// empty list to mean that the procedure is unknown.
QStringList ResultColumnsOf(const QString &procedure) {
  TADOStoredProc columns;
  columns.SetConnection(MainDM->ADOConnection);
  columns.SetProcedureName(S("SysAdmin_ProcResultColumns"));
  OpenWith(columns, {{"ProcName", procedure}});
  return Column(columns, u"Name");
}

// With window true the widget gets the Base role and no fill of its own; otherwise its background
// is filled with the button colour, which marks it as closed for input.
void SetPalette(QWidget *widget, bool window) {
  widget->setBackgroundRole(window ? QPalette::Base : QPalette::Button);
  widget->setAutoFillBackground(!window);
}

// A combo's text, or its chosen one.
void SetComboText(QComboBox *combo, const QString &text) {
  // Signals are blocked because showing a row must not run the handlers that copy the editors back
  // into it. A text missing from the list stays visible in an editable combo, while a fixed list
  // shows no choice at all.
  const QSignalBlocker quiet(combo);
  const int index = combo->findText(text);
  if (index >= 0)
    combo->setCurrentIndex(index);
  else if (combo->isEditable())
    combo->setEditText(text);
  else
    combo->setCurrentIndex(-1);
}

} // namespace

// The order matters here. The tabs are added before currentChanged is connected, so building them
// does not count as a page change, and the timer exists before openSearchPage, whose load starts
// it.
TSysAdminDlg::TSysAdminDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TSysAdminDlg"));
  setWindowTitle(S("System Administration"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  resize(960, 640);
  // One button closes the dialog: nothing here is undone by closing.
  TemplateCancelBtn->hide();
  TemplateOkBtn->setText(S("&Close"));
  TemplateOkBtn->setObjectName(S("ExitBtn"));

  PageControl = new QTabWidget(Body());
  PageControl->setObjectName(S("PageControl"));
  auto *layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl);
  buildSearchPage();
  ReportTab = new TReportDefinitionPage(PageControl);
  PageControl->addTab(ReportTab, S("Report Management"));
  LookupTab = new TLookupDefinitionPage(PageControl);
  PageControl->addTab(LookupTab, S("Lookup Management"));
  // The signal arrives when the tab has already switched, so a refused change has to be put back.
  // With m_page 0 and unsaved filters, a click on tab 1 ends in setCurrentIndex(0), with signals
  // blocked so that this handler does not run again.
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == m_page)
      return;
    if (!PageControlChanging(index)) {
      const QSignalBlocker quiet(PageControl);
      PageControl->setCurrentIndex(m_page);
    }
  });

  SearchFieldTimer = new QTimer(this);
  SearchFieldTimer->setObjectName(S("SearchFieldTimer"));
  // Each start of a running single-shot timer begins the 300 ms anew, so moving quickly through
  // several filters queries the database once, for the last of them.
  SearchFieldTimer->setSingleShot(true);
  SearchFieldTimer->setInterval(300);
  connect(SearchFieldTimer, &QTimer::timeout, this, [this] { SearchFieldTimerTimer(); });

  FormCreate();
  RunGuarded(this, [this] { openSearchPage(); });
}

// --- building ------------------------------------------------------------------------

void TSysAdminDlg::buildSearchPage() {
  // Creates the widgets first, then declares their enabling, and connects the signals last, so
  // that filling the type list or setting a range here runs none of the handlers.
  SearchFieldTab = new QWidget(PageControl);
  SearchFieldTab->setObjectName(S("SearchFieldTab"));
  PageControl->addTab(SearchFieldTab, S("Search Field Management"));

  FormListGrid = new QListWidget(SearchFieldTab);
  FormListGrid->setObjectName(S("FormListGrid"));
  // Narrower on a small screen, for the filters' sake.
  FormListGrid->setMinimumWidth(150);
  FormListGrid->setMaximumWidth(220);

  SearchImportBtn = ToolButton(SearchFieldTab, "SearchImportBtn", "Import Search Filter", "Import");
  NewSearchFieldBtn = ToolButton(SearchFieldTab, "NewSearchFieldBtn", "Insert Search Filter", "New");
  EditSearchFieldBtn = ToolButton(SearchFieldTab, "EditSearchFieldBtn", "Edit Search Filter", "Edit");
  SaveSearchFieldBtn = ToolButton(SearchFieldTab, "SaveSearchFieldBtn", "Save Search Filter", "Save");
  CancelSearchFieldBtn = ToolButton(SearchFieldTab, "CancelSearchFieldBtn", "Cancel Changes", "Cancel");
  SearchFilterUpBtn = ToolButton(SearchFieldTab, "SearchFilterUpBtn", "Up", "Up");
  SearchFilterDownBtn = ToolButton(SearchFieldTab, "SearchFilterDownBtn", "Down", "Down");
  SearchExportBtn = ToolButton(SearchFieldTab, "SearchExportBtn", "Export Search Filter", "Export");
  auto *tools = new QHBoxLayout;
  for (QToolButton *button : {SearchImportBtn, NewSearchFieldBtn, EditSearchFieldBtn, SaveSearchFieldBtn,
                              CancelSearchFieldBtn, SearchFilterUpBtn, SearchFilterDownBtn, SearchExportBtn})
    tools->addWidget(button);
  tools->addStretch();

  // The column order is shared with showFilters and takeEditors, which address the cells by
  // number; column 4 holds the InActive check box.
  SearchFieldGrid = new QTableWidget(0, 5, SearchFieldTab);
  SearchFieldGrid->setObjectName(S("SearchFieldGrid"));
  SearchFieldGrid->setHorizontalHeaderLabels({S("Display Name"), S("Proc Name"), S("Field Type"), S(" Order"),
                                              S("InActive")});
  SearchFieldGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SearchFieldGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  SearchFieldGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SearchFieldGrid->verticalHeader()->hide();
  SearchFieldGrid->horizontalHeader()->setStretchLastSection(true);

  FilterOptionPnl = new QGroupBox(S("Filter Option"), SearchFieldTab);
  FilterOptionPnl->setObjectName(S("FilterOptionPnl"));
  DisplayNameEdit = new QLineEdit(FilterOptionPnl);
  DisplayNameEdit->setObjectName(S("DisplayNameEdit"));
  DisplayNameEdit->setMaxLength(100);
  ProcNameLUCmb = new QComboBox(FilterOptionPnl);
  ProcNameLUCmb->setObjectName(S("ProcNameLUCmb"));
  ProcNameLUCmb->setEditable(true);
  // Typed text must not become a list item, because takeEditors and the check after typing both
  // use the list to decide whether a procedure name is valid.
  ProcNameLUCmb->setInsertPolicy(QComboBox::NoInsert);
  FieldTypeCmb = new QComboBox(FilterOptionPnl);
  FieldTypeCmb->setObjectName(S("FieldTypeCmb"));
  // The entries are lower case and the match in SetComboText is case-sensitive, which is why
  // showFilter converts the stored type first.
  FieldTypeCmb->addItems({S("bit"), S("date"), S("lookup"), S("number"), S("string"), S("datetime")});
  FieldOrderEdit = new QSpinBox(FilterOptionPnl);
  FieldOrderEdit->setObjectName(S("FieldOrderEdit"));
  FieldOrderEdit->setRange(0, 32767);
  InActiveChk = new QCheckBox(S("InActive"), FilterOptionPnl);
  InActiveChk->setObjectName(S("InActiveChk"));
  auto *options = new QFormLayout(FilterOptionPnl);
  options->addRow(S("Display Name"), DisplayNameEdit);
  options->addRow(S("Proc Name"), ProcNameLUCmb);
  options->addRow(S("Field Type"), FieldTypeCmb);
  options->addRow(S("Order"), FieldOrderEdit);
  options->addRow(QString(), InActiveChk);

  LookupPnl = new QGroupBox(S("Lookup"), SearchFieldTab);
  LookupPnl->setObjectName(S("LookupPnl"));
  LookupProcNameLUCmb = new QComboBox(LookupPnl);
  LookupProcNameLUCmb->setObjectName(S("LookupProcNameLUCmb"));
  LookupProcNameLUCmb->setEditable(true);
  LookupProcNameLUCmb->setInsertPolicy(QComboBox::NoInsert);
  LookupFieldCmb = new QComboBox(LookupPnl);
  LookupFieldCmb->setObjectName(S("LookupFieldCmb"));
  auto *lookup = new QFormLayout(LookupPnl);
  lookup->addRow(S("Proc Name"), LookupProcNameLUCmb);
  lookup->addRow(S("Linked Field"), LookupFieldCmb);

  // These grids never get rows here. showColumns sets their column count and headers to picture
  // the chosen columns with their titles and widths.
  auto columnGrid = [this](const char *name) {
    auto *grid = new QTableWidget(0, 0, SearchFieldTab);
    grid->setObjectName(S(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->setMinimumHeight(60);
    return grid;
  };
  LookupSelectedGrid = columnGrid("LookupSelectedGrid");
  LookupSelectedStringPropertyBtn = new QPushButton(S("Properties"), SearchFieldTab);
  LookupSelectedStringPropertyBtn->setObjectName(S("LookupSelectedStringPropertyBtn"));
  SelectedGrid = columnGrid("SelectedGrid");
  SelectedStringPropertyBtn = new QPushButton(S("Properties"), SearchFieldTab);
  SelectedStringPropertyBtn->setObjectName(S("SelectedStringPropertyBtn"));

  auto *details = new QHBoxLayout;
  details->addWidget(FilterOptionPnl, 1);
  auto *lookupSide = new QVBoxLayout;
  lookupSide->addWidget(LookupPnl);
  auto *lookupDisplay = new QHBoxLayout;
  lookupDisplay->addWidget(new QLabel(S("Lookup Display"), SearchFieldTab));
  lookupDisplay->addStretch();
  lookupDisplay->addWidget(LookupSelectedStringPropertyBtn);
  lookupSide->addLayout(lookupDisplay);
  lookupSide->addWidget(LookupSelectedGrid);
  details->addLayout(lookupSide, 1);
  auto *results = new QHBoxLayout;
  results->addWidget(new QLabel(S("Result Columns"), SearchFieldTab));
  results->addStretch();
  results->addWidget(SelectedStringPropertyBtn);

  // The filter list takes the height the window has to spare; the column
  // grids show their titles only.
  for (QTableWidget *grid : {LookupSelectedGrid, SelectedGrid})
    grid->setMaximumHeight(90);
  FilterOptionPnl->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto *right = new QVBoxLayout;
  right->addLayout(tools);
  right->addWidget(SearchFieldGrid, 1);
  right->addLayout(details);
  right->addLayout(results);
  right->addWidget(SelectedGrid);
  auto *page = new QHBoxLayout(SearchFieldTab);
  page->addWidget(FormListGrid);
  page->addLayout(right, 1);
  // The rules point at the widgets, so all of them must have been created by now.
  declareEnabling();

  connect(FormListGrid, &QListWidget::currentRowChanged, this, [this] { FormListSPAfterScroll(); });
  // A row set by code is already in m_row or covered by m_showing. Without this test, showFilters
  // and SelectFilter would be entered again from their own setCurrentCell calls.
  connect(SearchFieldGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (!m_showing && row != m_row)
      SelectFilter(row);
  });
  connect(NewSearchFieldBtn, &QToolButton::clicked, this, [this] { RunGuarded(this, [this] { NewSearchFieldBtnClick(); }); });
  connect(EditSearchFieldBtn, &QToolButton::clicked, this, [this] { RunGuarded(this, [this] { EditSearchFieldBtnClick(); }); });
  connect(SaveSearchFieldBtn, &QToolButton::clicked, this, [this] { SaveSearchFieldBtnClick(); });
  connect(CancelSearchFieldBtn, &QToolButton::clicked, this, [this] { RunGuarded(this, [this] { CancelSearchFieldBtnClick(); }); });
  connect(SearchFilterUpBtn, &QToolButton::clicked, this, [this] { SearchFilterUpBtnClick(); });
  connect(SearchFilterDownBtn, &QToolButton::clicked, this, [this] { SearchFilterDownBtnClick(); });
  connect(SearchExportBtn, &QToolButton::clicked, this, [this] { SearchExportBtnClick(); });
  connect(SearchImportBtn, &QToolButton::clicked, this, [this] { SearchImportBtnClick(); });
  connect(SelectedStringPropertyBtn, &QPushButton::clicked, this, [this] { SelectedStringPropertyBtnClick(); });
  connect(LookupSelectedStringPropertyBtn, &QPushButton::clicked, this,
          [this] { LookupSelectedStringPropertyBtnClick(); });
  connect(SelectedGrid, &QTableWidget::cellDoubleClicked, this, [this] { SelectedStringPropertyBtnClick(); });
  connect(SelectedGrid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this] { SelectedStringPropertyBtnClick(); });
  connect(LookupSelectedGrid, &QTableWidget::cellDoubleClicked, this,
          [this] { LookupSelectedStringPropertyBtnClick(); });
  connect(LookupSelectedGrid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this] { LookupSelectedStringPropertyBtnClick(); });
  // Typed values reach the filter row at once, so that Save sends what is shown.
  for (QLineEdit *edit : {DisplayNameEdit})
    connect(edit, &QLineEdit::textEdited, this, [this] { takeEditors(); });
  connect(FieldOrderEdit, &QSpinBox::valueChanged, this, [this] { takeEditors(); });
  connect(InActiveChk, &QCheckBox::toggled, this, [this] { takeEditors(); });
  // The type decides whether the lookup widgets are open, so their state is worked out again after
  // each change of type.
  connect(FieldTypeCmb, &QComboBox::currentIndexChanged, this, [this] {
    takeEditors();
    UpdateLookupPanel();
  });
  connect(ProcNameLUCmb, &QComboBox::currentIndexChanged, this, [this] { takeEditors(); });
  connect(LookupFieldCmb, &QComboBox::currentIndexChanged, this, [this] { takeEditors(); });
  // The first takeEditors stores the new procedure together with the old linked field, since the
  // field list has not changed yet. LoadLookupColumns then refills that list and looks for the old
  // field in it. If the new procedure also returns that column it stays selected; otherwise the
  // second takeEditors stores an empty field.
  connect(LookupProcNameLUCmb, &QComboBox::currentIndexChanged, this, [this] {
    takeEditors();
    RunGuarded(this, [this] { LoadLookupColumns(); });
    takeEditors(); // the linked field is one of the new procedure's, or none
  });
  // A typed procedure name must be one of the list's.
  for (QComboBox *combo : {ProcNameLUCmb, LookupProcNameLUCmb})
    connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, combo] {
      // An empty name is accepted, as is any text found in the list. Nothing is checked while code
      // fills the editors or outside editing.
      if (m_showing || !m_searchEditing || combo->findText(combo->currentText()) >= 0 ||
          combo->currentText().isEmpty())
        return;
      MessageDlg(S("Please select a procedure name from list."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK,
                 this);
      // Clearing the combo would otherwise fire its change handler; takeEditors is called by hand
      // instead and stores an empty name in the row.
      const QSignalBlocker quiet(combo);
      combo->setCurrentIndex(-1);
      takeEditors();
    });
}

// --- the frame -----------------------------------------------------------------------

// Whether the page shown holds unsaved work.
static bool PageBusy(int page, bool searchEditing, const TReportDefinitionPage *reports,
                     const TLookupDefinitionPage *lookups) {
  // The numbers are the tab positions given by the order of the addTab calls in the constructor,
  // so a new or moved tab changes them here, in PageControlChanging and in its ClosePage choice.
  return (page == 0 && searchEditing) || (page == 1 && reports->Editing()) || (page == 2 && lookups->Editing());
}

// Decides whether the current page may be left and opens the requested one. On success the old
// page is closed and m_page moves on; on refusal m_page stays, and the caller uses it to put the
// tab back.
bool TSysAdminDlg::PageControlChanging(int newIndex) {
  const bool allowed = !PageBusy(m_page, m_searchEditing, ReportTab, LookupTab);
  if (allowed) {
    if (m_page == 1)
      ReportTab->ClosePage();
    else if (m_page == 2)
      LookupTab->ClosePage();
    m_page = newIndex;
  }
  // The requested page's lists open whether or not it may be shown.
  RunGuarded(this, [this, newIndex] {
    // The search page needs no test of its own editing state: it cannot be left while
    // m_searchEditing is set, so no unsaved filters can be waiting when it is opened again.
    if (newIndex == 0)
      openSearchPage();
    else if (newIndex == 1 && !ReportTab->Editing())
      ReportTab->OpenPage();
    else if (newIndex == 2 && !LookupTab->Editing())
      LookupTab->OpenPage();
  });
  if (!allowed)
    MessageDlg(S("Please Save or Cancel changes before changing tabs."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               this);
  return allowed;
}

// Asks about the page shown alone, since a page with unsaved work cannot be left for another one.
// False keeps the dialog open.
bool TSysAdminDlg::FormCloseQuery() {
  if (PageBusy(m_page, m_searchEditing, ReportTab, LookupTab)) {
    MessageDlg(S("Please Save or Cancel changes before closing form."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               this);
    return false;
  }
  return true;
}

void TSysAdminDlg::ExitBtnClick() {
  if (FormCloseQuery())
    accept();
}

// Both template buttons lead to the same exit check, so the dialog closes with accept whichever of
// the two handlers is called.
void TSysAdminDlg::OkClicked() { ExitBtnClick(); }

void TSysAdminDlg::CancelClicked() { ExitBtnClick(); }

// --- the search-field page -----------------------------------------------------------

void TSysAdminDlg::openSearchPage() {
  // Browse state comes first because it enables FormListGrid, and FormListSPAfterScroll at the end
  // ignores a disabled list.
  SetSearchBrowseState(true);
  {
    TADOStoredProc lookups;
    lookups.SetConnection(MainDM->ADOConnection);
    lookups.SetProcedureName(S("SysAdmin_ListLookupProc"));
    OpenWith(lookups, {{"ShowAll", true}});
    // Refilling the combo changes its index, and the connected handler would answer that with a
    // query for the procedure's columns.
    const QSignalBlocker quiet(LookupProcNameLUCmb);
    LookupProcNameLUCmb->clear();
    LookupProcNameLUCmb->addItems(Column(lookups, u"Name"));
  }
  TADOStoredProc forms;
  forms.SetConnection(MainDM->ADOConnection);
  forms.SetProcedureName(S("SysAdmin_FormCaption"));
  forms.Open();
  // Clearing the list loses its selection, so the form is found again by its ID. If that form is
  // gone, or none was loaded before, the first form is taken.
  const int keep = CurrentFormID;
  {
    // With signals on, the list would load forms while it is still being filled. The call after
    // this block loads the chosen one once.
    const QSignalBlocker quiet(FormListGrid);
    FormListGrid->clear();
    for (forms.First(); !forms.Eof(); forms.Next()) {
      auto *item = new QListWidgetItem(forms.FieldByName(u"FormCaption").AsString(), FormListGrid);
      item->setData(Qt::UserRole, forms.FieldByName(u"FormID").AsInteger());
      if (item->data(Qt::UserRole).toInt() == keep)
        FormListGrid->setCurrentItem(item);
    }
    if (!FormListGrid->currentItem() && FormListGrid->count() > 0)
      FormListGrid->setCurrentRow(0);
  }
  FormListSPAfterScroll();
}

// Selects a form by its exact caption, the first one if several share it. The load follows from
// the list's currentRowChanged signal. False means that no form has the caption, or that the list
// is disabled because filters are being edited.
bool TSysAdminDlg::SelectForm(const QString &caption) {
  const QList<QListWidgetItem *> found = FormListGrid->findItems(caption, Qt::MatchExactly);
  if (found.isEmpty() || !FormListGrid->isEnabled())
    return false;
  FormListGrid->setCurrentItem(found.first());
  return true;
}

void TSysAdminDlg::FormListSPAfterScroll() {
  // A disabled list means that editing is under way; returning here keeps unsaved filters from
  // being replaced by another form's.
  const QListWidgetItem *item = FormListGrid->currentItem();
  if (!item || !FormListGrid->isEnabled())
    return;
  const int formId = item->data(Qt::UserRole).toInt();
  RunGuarded(this, [this, formId] { LoadSearchForm(formId); });
}

void TSysAdminDlg::LoadSearchForm(int formId) {
  // Reloading the same form keeps the current filter by its SearchID and not by its position. If
  // the filter with ID 57 stood in row 2 and comes back in row 4, m_row becomes 4. For another
  // form, or an ID that is no longer there, the first filter is taken. CurrentFormID is
  // overwritten below, so the comparison has to come first.
  const bool sameForm = formId == CurrentFormID;
  const QVariant current = sameForm && m_row >= 0 && m_row < int(m_filters.size()) ? m_filters[size_t(m_row)].SearchID
                                                                                   : QVariant();
  CurrentFormID = formId;
  TADOStoredProc form;
  form.SetConnection(MainDM->ADOConnection);
  form.SetProcedureName(S("SysAdmin_SearchForm_ByFormID"));
  OpenWith(form, {{"FormID", formId}});
  // A form without a search record is allowed: it gets an empty procedure name and no result
  // columns, and LoadSearchColumns then skips its check.
  m_searchProcName = form.IsEmpty() ? QString() : form.FieldByName(u"ProcName").AsString();
  m_resultColumns = ParseColumnList(form.IsEmpty() ? QString() : form.FieldByName(u"SelectedString").AsString());
  // A fresh load discards column changes that were not saved, and with them the request to delete
  // the users' layouts.
  m_deleteLayouts = false;

  TADOStoredProc fields;
  fields.SetConnection(MainDM->ADOConnection);
  fields.SetProcedureName(S("SysAdmin_SearchField_ByFormID"));
  OpenWith(fields, {{"FormID", formId}});
  m_filters.clear();
  for (fields.First(); !fields.Eof(); fields.Next()) {
    TSearchFilterRow row;
    // The value is kept as a variant, so that a null ID stays null and Save can send it as a JSON
    // null.
    row.SearchID = fields.FieldByName(u"SearchID").Value();
    row.FormID = formId;
    row.DisplayName = fields.FieldByName(u"DisplayName").AsString();
    row.FieldOrderID = fields.FieldByName(u"FieldOrderID").AsInteger();
    row.ProcName = fields.FieldByName(u"ProcName").AsString();
    row.FieldType = fields.FieldByName(u"FieldType").AsString();
    row.LookupProcName = fields.FieldByName(u"LookupProcName").AsString();
    row.LookupField = fields.FieldByName(u"LookupField").AsString();
    row.LookupSelected = fields.FieldByName(u"LookupSelected").AsString();
    row.InActive = fields.FieldByName(u"InActive").AsBoolean();
    m_filters.push_back(row);
  }
  {
    // The columns a filter may search.
    TADOStoredProc columns;
    columns.SetConnection(MainDM->ADOConnection);
    columns.SetProcedureName(S("SysAdmin_ListSearchProc"));
    OpenWith(columns, {{"FormID", formId}});
    // The list is filled before showFilters, because the editors look up each filter's name in it,
    // and silently, because m_row and the editors do not yet belong to the new rows.
    const QSignalBlocker quiet(ProcNameLUCmb);
    ProcNameLUCmb->clear();
    ProcNameLUCmb->addItems(Column(columns, u"Name"));
  }
  // With no filters m_row is -1, which the other methods take as no current filter.
  m_row = m_filters.empty() ? -1 : 0;
  for (size_t i = 0; i < m_filters.size(); ++i)
    if (current.isValid() && m_filters[i].SearchID == current)
      m_row = int(i);
  showFilters();
  showColumns(SelectedGrid, m_resultColumns);
  // The rows are visible already; the checks against the database's procedures follow when the
  // timer fires.
  SearchFieldTimer->start();
}

void TSysAdminDlg::showFilters() {
  // Setting the row count and the current cell moves the grid's selection, which must not be read
  // as a choice by the user.
  const QScopedValueRollback<bool> showing(m_showing, true);
  SearchFieldGrid->setRowCount(int(m_filters.size()));
  for (size_t i = 0; i < m_filters.size(); ++i) {
    const TSearchFilterRow &f = m_filters[i];
    const QStringList cells{f.DisplayName, f.ProcName, f.FieldType, QString::number(f.FieldOrderID),
                            f.InActive ? S("True") : S("False")};
    for (int c = 0; c < cells.size(); ++c) {
      auto *item = new QTableWidgetItem(cells[c]);
      // The last column shows the flag as a check box alone, so its text is removed again.
      if (c == 4) {
        item->setText(QString());
        item->setCheckState(f.InActive ? Qt::Checked : Qt::Unchecked);
      }
      // The grid takes ownership of the item and deletes the one that was in the cell before.
      SearchFieldGrid->setItem(int(i), c, item);
    }
  }
  if (m_row >= 0)
    SearchFieldGrid->setCurrentCell(m_row, 0);
  // The nested rollback in showFilter restores m_showing to the value it found, which is still
  // true here.
  showFilter();
}

void TSysAdminDlg::showFilter() {
  // Fills the editors from the current row, or from a default row when there is none. Since all
  // signals are held back, the enabling of the lookup widgets does not follow a changed type by
  // itself; callers run UpdateLookupPanel or start the timer for that.
  const QScopedValueRollback<bool> showing(m_showing, true);
  const TSearchFilterRow empty;
  const TSearchFilterRow &f = m_row >= 0 && m_row < int(m_filters.size()) ? m_filters[size_t(m_row)] : empty;
  DisplayNameEdit->setText(f.DisplayName);
  SetComboText(ProcNameLUCmb, f.ProcName);
  // A stored Lookup has to become lookup to be found in the type list; the next takeEditors writes
  // the lower-case form into the row.
  SetComboText(FieldTypeCmb, f.FieldType.toLower());
  {
    const QSignalBlocker quiet(FieldOrderEdit);
    FieldOrderEdit->setValue(f.FieldOrderID);
  }
  {
    const QSignalBlocker quiet(InActiveChk);
    InActiveChk->setChecked(f.InActive);
  }
  SetComboText(LookupProcNameLUCmb, f.LookupProcName);
  // m_lookupColumns is the parsed working copy of the row's column string. It is set before
  // LoadLookupColumns, which draws it.
  m_lookupColumns = ParseColumnList(f.LookupSelected);
  // The linked-field list is the row's own at once, so that an edit of the
  // row never takes another filter's field.
  RunGuarded(this, [this] { LoadLookupColumns(); });
}

// The lookup display columns chosen for the current filter go with it.
void TSysAdminDlg::keepLookupColumns() {
  // Must run before m_row changes or the rows are sent, as the working copy would otherwise be
  // lost or end up in another filter. Outside editing the stored string is left untouched.
  if (m_searchEditing && m_row >= 0 && m_row < int(m_filters.size()))
    m_filters[size_t(m_row)].LookupSelected = BuildColumnList(m_lookupColumns);
}

void TSysAdminDlg::SelectFilter(int row) {
  // Row -1, which the grid reports when it has no current cell, is ignored and leaves the present
  // filter in place.
  if (row < 0 || row >= int(m_filters.size()))
    return;
  // The old filter's columns are stored while m_row still points at it. The timer is stopped so
  // that it cannot fire for the old row, and started again once the new row is shown. Edits made
  // to the old row stay in m_filters until Save or Cancel.
  SearchFieldTimer->stop();
  keepLookupColumns();
  m_row = row;
  {
    const QScopedValueRollback<bool> showing(m_showing, true);
    SearchFieldGrid->setCurrentCell(row, 0);
  }
  showFilter();
  SearchFieldTimer->start();
}

// The editors' values into the current filter row, while editing.
void TSysAdminDlg::takeEditors() {
  // Many signals end here, including some caused by code, so the test lets through just those that
  // come during editing with a current row.
  if (m_showing || !m_searchEditing || m_row < 0 || m_row >= int(m_filters.size()))
    return;
  TSearchFilterRow &f = m_filters[size_t(m_row)];
  f.DisplayName = DisplayNameEdit->text();
  // Only a name found in the list is stored; other text, such as a name half typed, counts as
  // empty.
  f.ProcName = ProcNameLUCmb->findText(ProcNameLUCmb->currentText()) >= 0 ? ProcNameLUCmb->currentText() : QString();
  f.FieldType = FieldTypeCmb->currentText();
  f.FieldOrderID = FieldOrderEdit->value();
  f.InActive = InActiveChk->isChecked();
  f.LookupProcName = LookupProcNameLUCmb->findText(LookupProcNameLUCmb->currentText()) >= 0
                         ? LookupProcNameLUCmb->currentText()
                         : QString();
  f.LookupField = LookupFieldCmb->currentText();
  // The grid cells are updated in place, not rebuilt through showFilters, so the editor being
  // typed in is not refilled and keeps its cursor.
  const QScopedValueRollback<bool> showing(m_showing, true);
  const QStringList cells{f.DisplayName, f.ProcName, f.FieldType, QString::number(f.FieldOrderID)};
  for (int c = 0; c < cells.size(); ++c)
    if (QTableWidgetItem *item = SearchFieldGrid->item(m_row, c))
      item->setText(cells[c]);
  if (QTableWidgetItem *item = SearchFieldGrid->item(m_row, 4))
    item->setCheckState(f.InActive ? Qt::Checked : Qt::Unchecked);
}

void TSysAdminDlg::SearchFieldTimerTimer() {
  // Runs when a selection has stood still for the timer's interval. If the form's search procedure
  // cannot be confirmed, the message ends the work and the lookup columns are not loaded.
  try {
    UpdateLookupPanel();
    LoadSearchColumns();
  } catch (const std::exception &e) {
    MessageDlg(S("Failed to Get Search Fields.") + S("\r\n") + ErrorText(e), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  RunGuarded(this, [this] {
    // For other types just the grid is emptied; m_lookupColumns keeps its columns.
    if (FieldTypeCmb->currentText().compare(S("lookup"), Qt::CaseInsensitive) == 0)
      LoadLookupColumns();
    else
      showColumns(LookupSelectedGrid, {});
  });
}

void TSysAdminDlg::LoadSearchColumns() {
  // A form without a search procedure has nothing to check and is not an error.
  if (m_searchProcName.isEmpty())
    return;
  // The form's search procedure must be one the catalogue knows.
  if (ResultColumnsOf(m_searchProcName).isEmpty())
    throw Exception(S("The search procedure ") + m_searchProcName + S(" does not exist."));
  showColumns(SelectedGrid, m_resultColumns);
}

void TSysAdminDlg::LoadLookupColumns() {
  const QString procedure = LookupProcNameLUCmb->currentText();
  // The linked field is taken from the row and not from the combo, because the combo is cleared
  // before the new list is in.
  const QString linked = m_row >= 0 && m_row < int(m_filters.size()) ? m_filters[size_t(m_row)].LookupField : QString();
  {
    const QScopedValueRollback<bool> showing(m_showing, true);
    const QSignalBlocker quiet(LookupFieldCmb);
    LookupFieldCmb->clear();
    // An empty or unlisted procedure is not asked for; the field list then stays empty.
    if (!procedure.isEmpty() && LookupProcNameLUCmb->findText(procedure) >= 0)
      LookupFieldCmb->addItems(ResultColumnsOf(procedure));
    // A field that is not among the columns gives -1, which leaves the combo without a choice.
    LookupFieldCmb->setCurrentIndex(LookupFieldCmb->findText(linked));
  }
  showColumns(LookupSelectedGrid, m_lookupColumns);
}

void TSysAdminDlg::showColumns(QTableWidget *grid, const std::vector<TSelectedField> &columns) {
  // An empty vector removes all columns and leaves the grid blank.
  grid->setColumnCount(int(columns.size()));
  const int unit = grid->fontMetrics().averageCharWidth();
  for (size_t i = 0; i < columns.size(); ++i) {
    grid->setHorizontalHeaderItem(int(i), new QTableWidgetItem(columns[i].Title));
    // Widths are counted in characters: width 20 at an average of 7 pixels gives 140 pixels. A
    // width of 0 is drawn as one character, so that the column stays visible.
    grid->setColumnWidth(int(i), qMax(columns[i].Width, 1) * unit);
  }
}

void TSysAdminDlg::declareEnabling() {
  // State 0 is browsing and 2 is editing, the numbers SetSearchBrowseState passes. The form list
  // is open in browsing alone, which keeps the form fixed while its filters are being changed; Up
  // and Down need editing, because a new order is stored by Save.
  Enabling = DeclareEnabling(this, {});
  for (QWidget *w : std::initializer_list<QWidget *>{FormListGrid, NewSearchFieldBtn, EditSearchFieldBtn,
                                                     SearchImportBtn, SearchExportBtn})
    Enabling->Add({.Target = w, .In = InBrowse});
  for (QWidget *w : std::initializer_list<QWidget *>{SaveSearchFieldBtn, CancelSearchFieldBtn,
                                                     SelectedStringPropertyBtn, SearchFilterUpBtn,
                                                     SearchFilterDownBtn, FilterOptionPnl})
    Enabling->Add({.Target = w, .In = InEditing});
  // The lookup's own settings belong to a filter of the lookup type.
  const auto lookupFilter = [this] {
    // The type is read from the combo when the rules are applied, so a change of type takes effect
    // through UpdateLookupPanel.
    return FieldTypeCmb->currentText().compare(S("lookup"), Qt::CaseInsensitive) == 0;
  };
  for (QWidget *w : std::initializer_list<QWidget *>{LookupPnl, LookupSelectedGrid, LookupSelectedStringPropertyBtn})
    Enabling->Add({.Target = w, .In = InEditing, .Also = lookupFilter});
  Enabling->SetState(0);
}

void TSysAdminDlg::UpdateLookupPanel() {
  // Apply works out the lookup condition again for the present type; the colours below are then
  // set to match what the rules allow.
  Enabling->Apply();
  for (QWidget *w : std::initializer_list<QWidget *>{LookupPnl, LookupSelectedGrid, LookupSelectedStringPropertyBtn})
    SetPalette(w, Enabling->Allows(w, m_searchEditing ? 2 : 0));
}

void TSysAdminDlg::SetSearchBrowseState(bool browse) {
  // The flag and the enabling state must change together, since takeEditors trusts the flag and
  // the widgets follow the state.
  m_searchEditing = !browse;
  Enabling->SetState(browse ? 0 : 2);
  for (QWidget *w : std::initializer_list<QWidget *>{SelectedGrid, LookupSelectedGrid, DisplayNameEdit,
                                                     ProcNameLUCmb, FieldTypeCmb, FieldOrderEdit, LookupFieldCmb,
                                                     LookupProcNameLUCmb})
    SetPalette(w, !browse);
  // The loop above gives the lookup widgets the open colour whatever the filter's type is.
  // UpdateLookupPanel corrects them for filters that are not lookups; in browse state all are
  // closed and nothing needs correcting.
  if (!browse)
    UpdateLookupPanel();
}

void TSysAdminDlg::NewSearchFieldBtnClick() {
  // Form ID 0 stands for no form loaded, so there is nothing to add a filter to.
  if (CurrentFormID == 0)
    return;
  TSearchFilterRow row;
  // The ID is fetched before the page changes state: if that fails with an exception, the page is
  // still browsing and no row has been added.
  row.SearchID = MainDM->GetNextID(S("sa_SearchField"));
  row.FormID = CurrentFormID;
  // The new filter goes last: with three filters it gets order 4. It exists in m_filters alone
  // until Save, and Cancel drops it by reloading.
  row.FieldOrderID = int(m_filters.size()) + 1;
  row.FieldType = S("string");
  SetSearchBrowseState(false);
  m_filters.push_back(row);
  m_row = int(m_filters.size()) - 1;
  showFilters();
  // The type was shown with signals blocked, so the lookup widgets have to be brought in line
  // here.
  UpdateLookupPanel();
  DisplayNameEdit->setFocus();
}

void TSysAdminDlg::EditSearchFieldBtnClick() {
  if (CurrentFormID == 0)
    return;
  // Entering the editing state disables the form list, so the form cannot change while its rows
  // are read again.
  SetSearchBrowseState(false);
  LoadSearchForm(CurrentFormID); // fresh rows, the same filter current
  UpdateLookupPanel();
  DisplayNameEdit->setFocus();
}

void TSysAdminDlg::SaveSearchFieldBtnClick() {
  // The editors and the lookup columns are stored first, since the rows sent below are built from
  // m_filters and not from the widgets.
  takeEditors();
  keepLookupColumns();
  QJsonArray rows;
  // Each filter of the form is sent, changed or not, because new orders can affect several rows at
  // once.
  for (const TSearchFilterRow &f : m_filters)
    rows.append(QJsonObject{{S("SearchID"), f.SearchID.isNull() ? QJsonValue() : QJsonValue(f.SearchID.toLongLong())},
                            {S("DisplayName"), f.DisplayName},
                            {S("FieldOrderID"), f.FieldOrderID},
                            {S("ProcName"), f.ProcName},
                            {S("FieldType"), f.FieldType},
                            {S("LookupProcName"), f.LookupProcName},
                            {S("LookupField"), f.LookupField},
                            {S("LookupSelected"), f.LookupSelected},
                            {S("InActive"), f.InActive}});
  try {
    // The columns, the filters and the layout request travel in one call, so that they are stored
    // together.
    CommittedCall(S("SysAdmin_SearchField_Save"),
                  {{"FormID", CurrentFormID},
                   {"SelectedString", BuildColumnList(m_resultColumns)},
                   {"Filters", QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))},
                   {"DeleteUserLayouts", m_deleteLayouts}});
  } catch (const std::exception &e) {
    MessageDlg(S("Search Field record was not saved ") + ErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
  // The page returns to browsing and reads the rows again whether or not the call succeeded, so
  // the grid then shows what the database holds.
  SetSearchBrowseState(true);
  RunGuarded(this, [this] { LoadSearchForm(CurrentFormID); });
}

void TSysAdminDlg::CancelSearchFieldBtnClick() {
  // The reload replaces all edited rows. A filter that was added but never saved is not found
  // again by its ID, and the first row becomes current.
  SetSearchBrowseState(true);
  LoadSearchForm(CurrentFormID);
}

void TSysAdminDlg::moveFilter(int step) {
  // The step is -1 for up and 1 for down. Pending edits are stored first, because showFilters at
  // the end refills the editors from the rows.
  takeEditors();
  keepLookupColumns();
  if (m_row < 0 || m_row >= int(m_filters.size()))
    return;
  const int neighbour = m_row + step;
  const int p = m_filters[size_t(m_row)].FieldOrderID;
  if (neighbour < 0 || neighbour >= int(m_filters.size()))
    return; // the first row up or the last down keeps its order
  // Both numbers come from the moved row's own order. Moving order 3 up gives it 2, and the
  // neighbour above takes 3.
  m_filters[size_t(m_row)].FieldOrderID = p + step;
  m_filters[size_t(neighbour)].FieldOrderID = p;
  // showFilters draws the rows as they stand in the vector and does not sort, so the rows are
  // exchanged as well. m_row then follows the moved filter, which stays current for further moves.
  std::swap(m_filters[size_t(m_row)], m_filters[size_t(neighbour)]);
  m_row = neighbour;
  showFilters();
}

void TSysAdminDlg::SearchFilterUpBtnClick() { moveFilter(-1); }

void TSysAdminDlg::SearchFilterDownBtnClick() { moveFilter(1); }

bool TSysAdminDlg::editColumns(QTableWidget *grid, const QString &procedure, std::vector<TSelectedField> &columns) {
  // Returns true if the user accepted a new choice. The dialog works on its own copy, so columns
  // keeps its old content when the procedure's columns cannot be read or the dialog is cancelled.
  TSelectedStringPropertyDlg dialog(this);
  bool ok = RunGuarded(this, [&] { dialog.SetAvailable(ResultColumnsOf(procedure)); });
  if (!ok)
    return false;
  // Must follow SetAvailable, because it removes the chosen names from the available list.
  dialog.SetSelected(columns);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  columns = dialog.Fields();
  showColumns(grid, columns);
  return true;
}

void TSysAdminDlg::SelectedStringPropertyBtnClick() {
  // A double-click on the grid or its header also arrives here, in browse state too, so the
  // button's state decides whether editing is allowed.
  if (!SelectedStringPropertyBtn->isEnabled())
    return;
  // Every user's layout of the form goes with the save, so that all get
  // the new default columns.
  if (editColumns(SelectedGrid, m_searchProcName, m_resultColumns))
    m_deleteLayouts = true;
}

void TSysAdminDlg::LookupSelectedStringPropertyBtnClick() {
  // The button is enabled while a filter of type lookup is being edited, and the double-clicks on
  // the lookup grid obey the same rule.
  if (!LookupSelectedStringPropertyBtn->isEnabled())
    return;
  // The new choice stays in m_lookupColumns until keepLookupColumns writes it into the row. Users'
  // layouts are not touched by it, so the result is not needed.
  editColumns(LookupSelectedGrid, LookupProcNameLUCmb->currentText(), m_lookupColumns);
}

// --- export and import ---------------------------------------------------------------

void TSysAdminDlg::SearchExportBtnClick() {
  if (m_row < 0 || m_row >= int(m_filters.size())) {
    MessageDlg(S("Please select a filter and try again."), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
    return;
  }
  const QString fileName = QFileDialog::getSaveFileName(this, QString(), m_filters[size_t(m_row)].DisplayName,
                                                        S("Search Filter (*.json)"));
  if (!fileName.isEmpty())
    ExportSearchFilter(fileName);
}

bool TSysAdminDlg::ExportSearchFilter(const QString &fileName) {
  // The row is tested here as well, since it is used as an index below and this method does not
  // depend on the button's handler.
  if (m_row < 0 || m_row >= int(m_filters.size())) {
    MessageDlg(S("Please select a filter and try again."), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
    return false;
  }
  return RunGuarded(this, [&] {
    TADOStoredProc script;
    script.SetConnection(MainDM->ADOConnection);
    script.SetProcedureName(S("SysAdmin_SearchField_Export_BySearchID"));
    // The text comes from the database by the filter's ID and not from the editors, so a filter
    // that was never saved has no result and is refused.
    OpenWith(script, {{"SearchID", m_filters[size_t(m_row)].SearchID}});
    if (script.IsEmpty())
      throw Exception(S("The filter has not been saved."));
    QFile file(fileName);
    // The flush brings a write error to light before the export is reported as complete.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(script.FieldByName(u"ImportScript").AsString().toUtf8()) < 0 || !file.flush())
      throw Exception(S("The file ") + fileName + S(" could not be written: ") + file.errorString());
    MessageDlg(S("Export complete"), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  });
}

void TSysAdminDlg::SearchImportBtnClick() {
  const QString fileName = QFileDialog::getOpenFileName(this, QString(), QString(), S("Search Filter (*.json)"));
  if (!fileName.isEmpty())
    ImportSearchFilter(fileName);
}

bool TSysAdminDlg::ImportSearchFilter(const QString &fileName) {
  const bool done = RunGuarded(this, [&] {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
      throw Exception(S("The file ") + fileName + S(" could not be read: ") + file.errorString());
    // Reading one byte past the limit reveals a file that is too large without loading all of it:
    // 65536 bytes pass, while a longer file yields 65537 and is refused.
    const QByteArray bytes = file.read(kMaxImportBytes + 1);
    if (bytes.size() > kMaxImportBytes)
      throw Exception(S("The file is not a search filter export."));
    // The bytes are decoded as UTF-8, the encoding ExportSearchFilter writes. The content is not
    // parsed here but handed to the procedure as text.
    CommittedCall(S("SysAdmin_SearchField_Import"), {{"Script", QString::fromUtf8(bytes)}});
  });
  // The current form is read again after a failed import too; the return value speaks for the
  // import alone, not for this reload.
  RunGuarded(this, [this] { LoadSearchForm(CurrentFormID); });
  return done;
}

// --- registration --------------------------------------------------------------------

void RegisterSysAdminForms() {
  // The function builds a dialog without a parent. The constructor already reads the form list
  // through MainDM's connection, so MainDM must be in place before the form is created.
  RegisterFormClass(S("TSysAdminDlg"), [] { return static_cast<QWidget *>(new TSysAdminDlg); });
}
