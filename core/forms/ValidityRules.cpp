/*
 * Checks the current record of a dataset against validity rules read from the database and shows
 * what failed. ValidateDataSet reads a table's fields, then each field's rules, has evaluate or a
 * rule procedure judge the ones that apply, adds failures to the validation tree and colours the
 * controls bound to the field. The control map links dataset and field names to widgets; it has to
 * be filled before controls can be coloured, and a double click on a message uses it to reach the
 * control. A second page lists possible duplicates and passes the user's choice to the form
 * through hooks.
 */
#include "ValidityRules.h"

#include "ADODataSet.h"
#include "Catalog.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FlowLayout.h"
#include "FieldBindings.h"
#include "GridLink.h"
#include "MenuStyle.h"
#include "MessageService.h"
#include "TemplateFrmMenuBase.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Custom data roles on column 0 of a list row. The two visible texts are for reading only;
// ValidationMessages, the test for repeats and the double click work from these roles.
enum NodeRole { FieldNameRole = Qt::UserRole + 1, DatasetNameRole, MessageRole, DataTableIDRole };

int depthClassOf(const QWidget *widget) {
  return TTemplateMenuBaseFrm::ColorDepthClass(ScreenDepth(widget));
}

// --- values as the rules compare them ---------------------------------------

enum class Kind { Null, Number, Date, Text };

// A value ready to compare; a default one is the null. Under Number, v holds either the number
// itself or, for currency and BCD fields, the field's text, which toNumber parses.
struct Value {
  Kind kind = Kind::Null;
  QVariant v;
};

// Field types that are compared by amount. Boolean belongs here so that a rule value of 1, 0, true
// or false can be matched against it.
bool isNumberType(TFieldType t) {
  switch (t) {
  case TFieldType::ftSmallint:
  case TFieldType::ftInteger:
  case TFieldType::ftLargeint:
  case TFieldType::ftBoolean:
  case TFieldType::ftFloat:
  case TFieldType::ftCurrency:
  case TFieldType::ftFMTBcd:
    return true;
  default:
    return false;
  }
}

// Turns a field into its comparable form. Null is tested first, since it wins over the type, and
// Boolean becomes 1.0 or 0.0 ahead of the number branch, which would pass the raw value on.
Value fieldValue(const TField &field) {
  if (field.IsNull())
    return {};
  if (field.DataType() == TFieldType::ftBoolean)
    return {Kind::Number, field.AsBoolean() ? 1.0 : 0.0};
  if (isNumberType(field.DataType()))
    return {Kind::Number, field.DataType() == TFieldType::ftCurrency || field.DataType() == TFieldType::ftFMTBcd
                              ? QVariant(field.AsString())
                              : field.Value()};
  if (field.DataType() == TFieldType::ftDate)
    return {Kind::Date, QDateTime(field.AsDate(), QTime(0, 0))};
  // A bare time gets the same base day as dateTimeZero, so two times compare by the clock alone:
  // 08:00 is less than 17:30.
  if (field.DataType() == TFieldType::ftTime)
    return {Kind::Date, QDateTime(QDate(1899, 12, 30), field.AsTime())};
  if (field.DataType() == TFieldType::ftDateTime)
    return {Kind::Date, field.AsDateTime()};
  return {Kind::Text, field.AsString()};
}

// A rule value stays Text whatever it means; the field on the other side decides whether it is
// parsed as a number or a date. A null variant is a null, while an empty text is not.
Value textValue(const QVariant &text) {
  if (text.isNull())
    return {};
  return {Kind::Text, text.toString()};
}

double toNumber(const Value &value) {
  if (value.kind == Kind::Text || value.v.typeId() == QMetaType::QString) {
    const QString text = value.v.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
      return 1;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
      return 0;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
      throw Exception(QStringLiteral("\"%1\" is not a valid number.").arg(value.v.toString()));
    return number;
  }
  if (value.kind == Kind::Date)
    throw Exception(QStringLiteral("A date cannot be compared with a number."));
  return value.v.toDouble();
}

// Tries ISO first, then date with time, then date alone at midnight, and takes the first format
// that fits. The locale's short format stands before the day-first ones, so a text that fits both
// is read the locale's way. 05/03/2024, once it reaches the day-first pattern, gives 5 March 2024.
// No fit gives an empty optional.
std::optional<QDateTime> parseDateTime(const QString &raw) {
  const QString text = raw.trimmed();
  for (const Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate}) {
    QDateTime dt = QDateTime::fromString(text, format);
    if (dt.isValid())
      return dt;
  }
  const QLocale locale;
  for (const QString &format : {locale.dateTimeFormat(QLocale::ShortFormat), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("dd/MM/yyyy HH:mm:ss"),
                                QStringLiteral("dd/MM/yyyy HH:mm")}) {
    QDateTime dt = locale.toDateTime(text, format);
    if (dt.isValid())
      return dt;
  }
  for (const QString &format : {locale.dateFormat(QLocale::ShortFormat), QStringLiteral("yyyy-MM-dd"),
                                QStringLiteral("dd/MM/yyyy")}) {
    QDate d = locale.toDate(text, format);
    if (d.isValid())
      return QDateTime(d, QTime(0, 0));
  }
  return std::nullopt;
}

// Only text is parsed here; a number throws, so a rule that sets a number against a date ends as a
// failed rule. Callers deal with null first, because a null would end in that same exception.
QDateTime toDateTime(const Value &value) {
  if (value.kind == Kind::Date)
    return value.v.toDateTime();
  if (value.kind == Kind::Text) {
    if (auto dt = parseDateTime(value.v.toString()))
      return *dt;
    throw Exception(QStringLiteral("\"%1\" is not a valid date.").arg(value.v.toString()));
  }
  throw Exception(QStringLiteral("A number cannot be compared with a date."));
}

// <0, 0, >0. A null is smaller than anything and equal only to a null; a
// text meets a number as a number and a date as a date.
int compareValues(const Value &a, const Value &b) {
  // A null against 5 gives 0 - 1 = -1, 5 against a null gives 1, and two nulls give 0.
  if (a.kind == Kind::Null || b.kind == Kind::Null)
    return (a.kind == Kind::Null ? 0 : 1) - (b.kind == Kind::Null ? 0 : 1);
  // Date is tested before number, so a date against a number fails in toDateTime, and no date
  // reaches toNumber from here.
  if (a.kind == Kind::Date || b.kind == Kind::Date) {
    const QDateTime x = toDateTime(a), y = toDateTime(b);
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  if (a.kind == Kind::Number || b.kind == Kind::Number) {
    const double x = toNumber(a), y = toNumber(b);
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  // Two texts are compared by character: "10" comes before "9" here, while a number field holding
  // 10 against the text 9 takes the branch above and is greater.
  return QString::compare(a.v.toString(), b.v.toString(), Qt::CaseSensitive);
}

// Midnight of the current day. A date field of that day is equal to it, and a date-time of 09:30
// on that day is later than it.
QDateTime today() { return QDateTime(QDate::currentDate(), QTime(0, 0)); }

// The date-time zero: where a null date-time stands.
QDateTime dateTimeZero() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Builds the standard text for a rule type; d is the display name, v the value or the other
// field's name. The two list types end in a dash because evaluate appends the list's description
// on the next line. An unknown type gets a warning text, which evaluate leaves as the reason for
// refusing it.
QString ruleMessage(int type, const QString &d, const QString &v) {
  const QString field = QStringLiteral("Field ") + quoted(d);
  const QString dateField = QStringLiteral("Date Field ") + quoted(d);
  switch (type) {
  case vrtRequired: return field + QStringLiteral(" must be completed");
  case vrtGreaterThanValue: return field + QStringLiteral(" must be Greater Than the value ") + quoted(v);
  case vrtLessThanValue: return field + QStringLiteral(" must be Less Than the value ") + quoted(v);
  case vrtEqualToValue: return field + QStringLiteral(" must be Equal To the value ") + quoted(v);
  case vrtGreaterThanField: return field + QStringLiteral(" must be Greater Than the Field ") + quoted(v);
  case vrtLessThanField: return field + QStringLiteral(" must be Less Than the Field ") + quoted(v);
  case vrtEqualToField: return field + QStringLiteral(" must be Equal To the Field ") + quoted(v);
  case vrtGreaterThanToday: return dateField + QStringLiteral(" must be Greater Than Today");
  case vrtLessThanToday: return dateField + QStringLiteral(" must be Less Than Today");
  case vrtEqualToToday: return dateField + QStringLiteral(" must be Equal To Today");
  case vrtGreaterOrEqualValue:
    return field + QStringLiteral(" must be Greater Than or Equal to the value ") + quoted(v);
  case vrtLessOrEqualValue: return field + QStringLiteral(" must be Less Than or Equal to the value ") + quoted(v);
  case vrtGreaterOrEqualField:
    return field + QStringLiteral(" must be Greater Than or Equal to the Field ") + quoted(v);
  case vrtLessOrEqualField: return field + QStringLiteral(" must be Less Than or Equal to the Field ") + quoted(v);
  case vrtGreaterOrEqualToday: return dateField + QStringLiteral(" must be Greater Than or Equal to Today");
  case vrtLessOrEqualToday: return dateField + QStringLiteral(" must be Less Than or Equal To Today");
  case vrtNotEqualToValue: return field + QStringLiteral(" must NOT be Equal To the value ") + quoted(v);
  case vrtNotEqualToField: return field + QStringLiteral(" must NOT be Equal To the Field ") + quoted(v);
  case vrtInList: return field + QStringLiteral(" must be Contained in the Specified List of Values -");
  case vrtNotInList: return field + QStringLiteral(" must be NOT Contained in the Specified List of Values -");
  default:
    return QStringLiteral("Warning - Tried to process Validity Rule Type of %1 when there is no equivalent case "
                          "statement.  Please Inform Vellmar.")
        .arg(type);
  }
}

bool isTodayRule(int type) {
  return type == vrtGreaterThanToday || type == vrtLessThanToday || type == vrtEqualToToday ||
         type == vrtGreaterOrEqualToday || type == vrtLessOrEqualToday;
}

// Splits at commas, semicolons, blanks, colons and tabs. A run of separators yields no empty
// items: in "1, 2;;3" the blank after the comma and the second semicolon find item empty, so the
// result is 1, 2, 3.
QStringList listItems(const QString &list) {
  QStringList items;
  QString item;
  for (const QChar c : list) {
    if (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char(' ') || c == QLatin1Char(':') ||
        c == QLatin1Char('\t')) {
      if (!item.isEmpty())
        items << item;
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.isEmpty())
    items << item;
  return items;
}

// Rows with UniquenessViolations > 0 maroon on red; the selected row black
// on the lightened highlight.
class DuplicateRowDelegate : public QStyledItemDelegate {
public:
  DuplicateRowDelegate(TDataSetModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const TDataSet *ds = m_model->DataSet();
    // The selected row is settled first and returns, so a selected duplicate shows the highlight,
    // not the red.
    if (option->state & QStyle::State_Selected) {
      option->palette.setColor(QPalette::Highlight,
                               TTemplateMenuBaseFrm::LightenColor(option->palette.color(QPalette::Highlight),
                                                                  depthClassOf(option->widget)));
      option->palette.setColor(QPalette::HighlightedText, Qt::black);
      return;
    }
    const TField *violations = ds ? ds->FindField(u"UniquenessViolations") : nullptr;
    // A list without the column, or a null in it, leaves the row plain; the null is asked for
    // before the value is converted.
    if (violations && !ds->IsNullAt(index.row(), violations->Index()) &&
        ds->ValueAt(index.row(), violations->Index()).toDouble() > 0) {
      option->backgroundBrush = QColor(Qt::red);
      option->palette.setColor(QPalette::Text, QColor(128, 0, 0));
    }
  }

private:
  TDataSetModel *m_model;
};

QAction *makeAction(QObject *owner, const char *name, const QString &caption, const char *category) {
  auto *action = new QAction(caption, owner);
  action->setObjectName(QLatin1String(name));
  action->setProperty("Category", QLatin1String(category));
  return action;
}

TADOStoredProc *makeProc(QObject *owner, const char *name, const char *procedure) {
  return NewStoredProc(owner, name, procedure);
}

// Closes the dataset when the scope ends, by an exception too, so that the next open of the same
// procedure starts from a closed one.
struct CloseOnExit {
  TDataSet &dataSet;
  ~CloseOnExit() { dataSet.Close(); }
};

} // namespace

// --- construction ------------------------------------------------------------------

TValidationPage::TValidationPage(QWidget *form, QTabWidget *pageControl) : QWidget(form), m_form(form) {
  setObjectName(QStringLiteral("ValidationPage"));
  // Given a page control, the page only adds its tabs to that one and hides itself. Otherwise it
  // makes its own with the tab bar hidden, so the user cannot switch pages by tab and the Show
  // methods do it.
  if (pageControl) {
    SearchPageControl = pageControl;
    hide();
  } else {
    SearchPageControl = new QTabWidget(this);
    SearchPageControl->setObjectName(QStringLiteral("SearchPageControl"));
    SearchPageControl->tabBar()->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SearchPageControl);
  }

  // The procedures and actions come before the two build calls at the end, which put them into the
  // tree's menu, the grid and the buttons.
  sa_MandatoryFields_FieldList_ForTableNameSP =
      makeProc(this, "sa_MandatoryFields_FieldList_ForTableNameSP", "MandatoryFields_FieldList_ForTableName");
  sa_MandatoryFields_FieldRuleListSP =
      makeProc(this, "sa_MandatoryFields_FieldRuleListSP", "MandatoryFields_FieldRuleList_ForFieldID");
  LU_DataTable_List_AllSP = makeProc(this, "LU_DataTable_List_AllSP", "LU_DataTable_List_All");
  sa_PossibleDuplicatesSP = makeProc(this, "sa_PossibleDuplicatesSP", "Supplier_DuplicateCheck");

  ClearAllValidationMessagesAction = makeAction(this, "ClearAllValidationMessagesAction",
                                                QStringLiteral("Clear All Validation Messages"), "Validation");
  connect(ClearAllValidationMessagesAction, &QAction::triggered, this, &TValidationPage::ClearValidationMessages);
  ViewSelectedDuplicateAction =
      makeAction(this, "ViewSelectedDuplicateAction", QStringLiteral("View Selected"), "Duplicates");
  CancelNewDuplicateAction =
      makeAction(this, "CancelNewDuplicateAction", QStringLiteral("Cancel New and use Selected"), "Duplicates");
  ContinueWithNewDuplicationAction = makeAction(this, "ContinueWithNewDuplicationAction",
                                                QStringLiteral("Continue with New Record"), "Duplicates");
  connect(ViewSelectedDuplicateAction, &QAction::triggered, this, [this] {
    if (NoOpHook)
      NoOpHook(selectedDuplicateID());
  });
  connect(CancelNewDuplicateAction, &QAction::triggered, this, [this] {
    // Taken before the hooks run and the list closes, because selectedDuplicateID answers 0 for a
    // closed list. The hooks then run in the order cancel, set id, edit, and a hook that is not
    // set is passed over.
    const qint64 id = selectedDuplicateID();
    if (CancelRecord)
      CancelRecord();
    if (SetPrimaryID)
      SetPrimaryID(id);
    if (EditRecord)
      EditRecord();
    sa_PossibleDuplicatesSP->Close();
    ShowResultsPage();
  });
  connect(ContinueWithNewDuplicationAction, &QAction::triggered, this, [this] {
    ShowResultsPage();
    sa_PossibleDuplicatesSP->Close();
  });

  buildValidationPage();
  buildDuplicationPage();
}

TValidationPage::~TValidationPage() = default;

void TValidationPage::buildValidationPage() {
  ValidationTS = new QWidget;
  ValidationTS->setObjectName(QStringLiteral("ValidationTS"));
  ValidationTV = new QTreeWidget(ValidationTS);
  ValidationTV->setObjectName(QStringLiteral("ValidationTV"));
  ValidationTV->setColumnCount(2);
  ValidationTV->setHeaderLabels({QStringLiteral("Table Name"), QStringLiteral("Error Message")});
  ValidationTV->setRootIsDecorated(false);
  ValidationTV->setIndentation(0);
  ValidationTV->setSelectionBehavior(QAbstractItemView::SelectRows);
  ValidationTV->setAllColumnsShowFocus(true);
  ValidationTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ValidationTV->setUniformRowHeights(true);
  ValidationTV->header()->setStretchLastSection(true);
  ValidationTV->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  ValidationTV->setColumnWidth(0, 115);
  ValidationTV->setContextMenuPolicy(Qt::ActionsContextMenu);
  ValidationTV->addAction(ClearAllValidationMessagesAction);

  const int depthClass = depthClassOf(m_form ? m_form.data() : this);
  QPalette palette = ValidationTV->palette();
  palette.setColor(QPalette::Base, TTemplateMenuBaseFrm::LightenColor(QColor(Qt::red), depthClass));
  palette.setColor(QPalette::Text, Qt::white);
  // Both groups are set, so the selected row keeps its colour when the focus moves to another
  // control, as it can after a double click.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Highlight, TTemplateMenuBaseFrm::LightenColor(QColor(Qt::green), depthClass));
    palette.setColor(group, QPalette::HighlightedText, depthClass >= 4 ? QColor(Qt::black) : QColor(Qt::white));
  }
  ValidationTV->setPalette(palette);
  connect(ValidationTV, &QTreeWidget::itemDoubleClicked, this, [this] { ValidationTVDblClick(); });

  auto *layout = new QVBoxLayout(ValidationTS);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ValidationTV);
  SearchPageControl->addTab(ValidationTS, QStringLiteral("Validation"));
}

void TValidationPage::buildDuplicationPage() {
  DuplicationTS = new QWidget;
  DuplicationTS->setObjectName(QStringLiteral("DuplicationTS"));
  sa_PossibleDuplicatesGrid = new QTableView(DuplicationTS);
  sa_PossibleDuplicatesGrid->setObjectName(QStringLiteral("sa_PossibleDuplicatesGrid"));
  sa_PossibleDuplicatesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  sa_PossibleDuplicatesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  sa_PossibleDuplicatesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The link gives the grid its model and the delegate needs that model, so the link comes first.
  m_duplicatesLink = new TGridLink(sa_PossibleDuplicatesGrid, sa_PossibleDuplicatesSP);
  sa_PossibleDuplicatesGrid->setItemDelegate(
      new DuplicateRowDelegate(m_duplicatesLink->Model(), sa_PossibleDuplicatesGrid));
  connect(sa_PossibleDuplicatesSP, &TDataSet::dataSetReset, this, &TValidationPage::checkUniquenessColumn);

  auto *bottom = new QWidget(DuplicationTS);
  bottom->setObjectName(QStringLiteral("DuplicateBtnPanel"));
  auto *header = new QLabel(QStringLiteral("Possible Duplicates"), bottom);
  header->setObjectName(QStringLiteral("PossibleDuplicatesLbl"));
  header->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  auto *row = new TFlowLayout(bottom);
  row->addWidget(header);
  row->addStretch();
  for (QAction *action : {ViewSelectedDuplicateAction, CancelNewDuplicateAction, ContinueWithNewDuplicationAction}) {
    auto *button = new QPushButton(action->text(), bottom);
    button->setObjectName(action->objectName().replace(QLatin1String("Action"), QLatin1String("Btn")));
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // A QPushButton does not follow a QAction by itself, so the enabled state is copied at each
    // change.
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    row->addWidget(button);
  }
  auto *layout = new QVBoxLayout(DuplicationTS);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(sa_PossibleDuplicatesGrid);
  layout->addWidget(bottom);
  SearchPageControl->addTab(DuplicationTS, QStringLiteral("Duplicate"));
}

void TValidationPage::SetConnection(TADOConnection *connection) { m_connection = connection; }

// The connection set by SetConnection wins over the main data module's. It is asked for anew at
// each validation, so a later SetConnection takes effect at the next one. With neither the call
// throws.
TADOConnection *TValidationPage::connection() const {
  if (m_connection)
    return m_connection;
  if (MainDM)
    return MainDM->ADOConnection;
  throw Exception(QStringLiteral("The validation rules have no database connection."));
}

// --- pages ----------------------------------------------------------------------------

void TValidationPage::InsertResultsPage(QWidget *searchResultsTS, const QString &caption) {
  SearchPageControl->insertTab(0, searchResultsTS, caption);
  SearchPageControl->setCurrentIndex(0);
}

void TValidationPage::ShowResultsPage() {
  // The first tab is one of the two pages made here when no results page was inserted; then the
  // current page stays.
  if (SearchPageControl->count() > 0 && SearchPageControl->widget(0) != ValidationTS &&
      SearchPageControl->widget(0) != DuplicationTS)
    SearchPageControl->setCurrentIndex(0);
}

void TValidationPage::ShowValidationPage() { SearchPageControl->setCurrentWidget(ValidationTS); }

void TValidationPage::ShowDuplicationPage() { SearchPageControl->setCurrentWidget(DuplicationTS); }

// The id of the current row, or 0 when the list is closed or empty or the id is null. A list
// without PrimaryID is read by its first column.
qint64 TValidationPage::selectedDuplicateID() const {
  TDataSet &ds = *sa_PossibleDuplicatesSP;
  if (!ds.Active() || ds.IsEmpty())
    return 0;
  const TField *id = ds.FindField(u"PrimaryID");
  if (!id)
    id = &ds.Fields(0);
  return id->IsNull() ? 0 : id->AsLargeInt();
}

void TValidationPage::checkUniquenessColumn() {
  if (!sa_PossibleDuplicatesSP->Active() || sa_PossibleDuplicatesSP->FindField(u"UniquenessViolations") ||
      m_duplicateColourErrorShown)
    return;
  // Set before the dialog opens, so a reset arriving while it is up, or a later one, does not show
  // it again.
  m_duplicateColourErrorShown = true;
  MessageDlg(QStringLiteral("Failed to test to Uniqueness Violation for possible Duplicates.") + kLineBreak +
                 QStringLiteral("This is most likely because the Dupe Check Stored Proc does not return a field "
                                "called \"UniquenessViolations\".") +
                 kLineBreak + QStringLiteral("Please contact your System Administrator.") + kLineBreak +
                 QStringLiteral("Field \"UniquenessViolations\" not found."),
             TMsgDlgType::mtError, TMsgDlgBtn::mbOK, m_form);
}

// --- control map ----------------------------------------------------------------------

void TValidationPage::BuildControlMap() {
  // The map is built anew, so mappings added by hand have to follow this call or they are lost. A
  // binding that both searches below meet under the same names is entered once, because
  // AddControlMapping drops repeats.
  m_controlMap.clear();
  if (!m_form)
    return;
  for (const TFieldBindings *bindings : m_form->findChildren<TFieldBindings *>())
    AddControlMappings(*bindings);
  for (const TFieldBinding *binding : m_form->findChildren<TFieldBinding *>())
    if (binding->Editor() && binding->DataSet())
      AddControlMapping(binding->Editor(), binding->DataSet()->objectName(), binding->FieldName());
}

void TValidationPage::AddControlMappings(const TFieldBindings &bindings, const QString &datasetName) {
  // A given name wins over the dataset's object name; without either the name is empty. It must be
  // the name ValidateDataSet works with, or a failed field colours no control.
  const QString name = !datasetName.isEmpty() ? datasetName
                       : bindings.DataSet()   ? bindings.DataSet()->objectName()
                                              : QString();
  for (const auto &binding : bindings.Bindings())
    if (binding->Editor())
      AddControlMapping(binding->Editor(), name, binding->FieldName());
}

void TValidationPage::AddControlMapping(QWidget *control, const QString &datasetName, const QString &fieldName) {
  if (!control)
    return;
  // The same control, dataset and field are kept once, with names compared without regard to case.
  // One control may still stand for several fields, and one field may have several controls.
  for (const TControlMapping &m : m_controlMap)
    if (m.Control == control && m.DatasetName.compare(datasetName, Qt::CaseInsensitive) == 0 &&
        m.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
      return;
  m_controlMap.push_back({control, datasetName, fieldName});
}

QList<QWidget *> TValidationPage::MappedControls(const QString &datasetName, const QString &fieldName) const {
  QList<QWidget *> controls;
  for (const TControlMapping &m : m_controlMap)
    if (m.Control && m.DatasetName.compare(datasetName, Qt::CaseInsensitive) == 0 &&
        m.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
      controls << m.Control;
  return controls;
}

QColor TValidationPage::FailedColor() {
  return TTemplateMenuBaseFrm::LightenColor(QColor(Qt::red), depthClassOf(nullptr));
}

QColor TValidationPage::HeldColor(const QWidget *control) {
  // Asks the application and not the control, whose own palette may still carry the red of an
  // earlier failure.
  return QApplication::palette(control).color(QPalette::Base);
}

void TValidationPage::markControls(const QString &datasetName, const QString &fieldName, bool held) {
  for (QWidget *control : MappedControls(datasetName, fieldName)) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, held ? HeldColor(control) : FailedColor());
    control->setPalette(palette);
  }
}

// --- the list -------------------------------------------------------------------------

void TValidationPage::ClearValidationMessages() {
  try {
    ValidationTV->setUpdatesEnabled(false);
    ValidationTV->clear();
    ValidationTV->setUpdatesEnabled(true);
  } catch (const std::exception &e) {
    // Updates are switched on again before the dialog opens, or the tree would stay frozen behind
    // it.
    ValidationTV->setUpdatesEnabled(true);
    MessageDlg(QStringLiteral("Failed to Clear All Validation Messages.") + kLineBreak + QString::fromUtf8(e.what()),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK, m_form);
  }
  Q_EMIT validationMessagesChanged();
}

void TValidationPage::AddValidationMessage(const QString &fieldName, const QString &message,
                                           const QString & /*fieldDisplayName*/, const QString & /*tableName*/,
                                           const QString &datasetName, int dataTableID, int /*reserved1*/,
                                           int /*reserved2*/) {
  // The same field, message and table are listed once, so validating again with the same failure
  // adds no row and sends no signal. Two rules broken by one field give two rows as long as their
  // messages differ. The dataset name is not compared.
  for (int i = 0; i < ValidationTV->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *item = ValidationTV->topLevelItem(i);
    if (item->data(0, DataTableIDRole).toInt() == dataTableID && item->data(0, FieldNameRole).toString() == fieldName &&
        item->data(0, MessageRole).toString() == message)
      return;
  }
  auto *item = new QTreeWidgetItem;
  item->setData(0, FieldNameRole, fieldName);
  item->setData(0, DatasetNameRole, datasetName);
  item->setData(0, MessageRole, message);
  item->setData(0, DataTableIDRole, dataTableID);
  item->setText(0, DataTableDisplayName(dataTableID));
  item->setText(1, message);
  item->setToolTip(1, message);
  ValidationTV->addTopLevelItem(item);
  Q_EMIT validationMessagesChanged();
}

QList<TNodeData2> TValidationPage::ValidationMessages() const {
  QList<TNodeData2> nodes;
  for (int i = 0; i < ValidationTV->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *item = ValidationTV->topLevelItem(i);
    nodes.push_back({item->data(0, FieldNameRole).toString(), item->data(0, DatasetNameRole).toString(),
                     item->data(0, MessageRole).toString(), item->data(0, DataTableIDRole).toInt(), 0});
  }
  return nodes;
}

QString TValidationPage::DataTableDisplayName(int dataTableID) {
  try {
    TADOStoredProc &list = *LU_DataTable_List_AllSP;
    // Opened on first need and left open, so later messages only search it.
    if (!list.Active()) {
      list.SetConnection(connection());
      list.Open();
    }
    if (list.Locate(QStringLiteral("DataTableID"), dataTableID))
      return list.FieldByName(u"DisplayName").AsString();
  } catch (const EAbort &) {
    throw;
  } catch (const std::exception &) {
    // The name is only shown; a list that cannot be read leaves it empty.
  }
  return {};
}

int TValidationPage::GetDataTableID(const QString &tableName) {
  const QVariant id = Call(*connection(), "sa_DataTable_Lookup_DataTableID_From_TableName", {{"TableName", tableName}})
                          .Value("DataTableID");
  if (!id.isNull())
    return id.toInt();
  // The failure is shown but not thrown: ValidateDataSet goes on with -1, and its messages then
  // carry that id.
  MessageDlg(QStringLiteral("Failed to lookup DataTableID for Table Name ") + quoted(tableName) + QLatin1Char('.'),
             TMsgDlgType::mtError, TMsgDlgBtn::mbOK, m_form);
  return -1;
}

// --- validation -----------------------------------------------------------------------

bool TValidationPage::ValidateDataSet(TDataSet &dataSet, const QString &datasetName, const QString &tableName,
                                      bool silent, bool checkTodayRules) {
  const QString dsName = datasetName.isEmpty() ? dataSet.objectName() : datasetName;
  const int dataTableID = GetDataTableID(tableName);
  int failures = 0;

  // Field and rule rows are read into memory first: a rule procedure runs
  // on the same connection.
  struct FieldRow {
    int fieldID;
    QString fieldName, displayName;
  };
  std::vector<FieldRow> fields;
  {
    TADOStoredProc &sp = *sa_MandatoryFields_FieldList_ForTableNameSP;
    sp.SetConnection(connection());
    OpenWith(sp, {{"TableName", tableName}});
    const CloseOnExit closer{sp};
    // Fields the dataset does not have are dropped here, so a rule for a column this dataset does
    // not load is not checked.
    for (sp.First(); !sp.Eof(); sp.Next())
      if (dataSet.FindField(sp.FieldByName(u"FieldName").AsString()))
        fields.push_back({sp.FieldByName(u"FieldID").AsInteger(), sp.FieldByName(u"FieldName").AsString(),
                          sp.FieldByName(u"DisplayName").AsString()});
  }

  for (const FieldRow &field : fields) {
    std::vector<TValidityRule> rules;
    {
      TADOStoredProc &sp = *sa_MandatoryFields_FieldRuleListSP;
      sp.SetConnection(connection());
      OpenWith(sp, {{"FieldID", field.fieldID}});
      const CloseOnExit closer{sp};
      for (sp.First(); !sp.Eof(); sp.Next()) {
        TValidityRule rule;
        rule.FieldName = field.fieldName;
        rule.DisplayName = field.displayName;
        rule.RequiredToSave = sp.FieldByName(u"RequiredToSave").AsBoolean();
        rule.ApplyStateID = sp.FieldByName(u"ApplyStateID").AsInteger();
        rule.RuleTypeID = sp.FieldByName(u"RuleTypeID").AsInteger();
        rule.RuleValue = sp.FieldByName(u"RuleValue").Value();
        rule.RuleValueDescriptionList = sp.FieldByName(u"RuleValueDescriptionList").AsString();
        rule.Message = sp.FieldByName(u"Message").AsString();
        rules.push_back(rule);
      }
    }
    for (const TValidityRule &rule : rules) {
      // Only rules required for saving count here; the others neither fail nor recolour a control.
      if (!rule.RequiredToSave)
        continue;
      const TDataSetState state = dataSet.State();
      // A rule for inserts is passed over while the dataset is in edit, and the reverse; in other
      // states only rules that apply always are checked.
      if (!(rule.ApplyStateID == rasAlways || (rule.ApplyStateID == rasInsert && state == TDataSetState::dsInsert) ||
            (rule.ApplyStateID == rasEdit && state == TDataSetState::dsEdit)))
        continue;
      QString message;
      bool held;
      try {
        // evaluate fills message even for a rule that holds. On a failure the rule's own text, if
        // it has one, replaces it; an exception bypasses that and gives its own reason instead.
        held = evaluate(dataSet, rule, checkTodayRules, message);
        if (!held && !rule.Message.isEmpty())
          message = rule.Message;
      } catch (const EAbort &) {
        // An abort is no verdict on the rule, so it leaves the validation without counting a
        // failure.
        throw;
      } catch (const std::exception &e) {
        MessageDlg(QStringLiteral("Warning - There appears to be a problem validating the ") + quoted(rule.FieldName) +
                       QStringLiteral(" Field in the ") + kLineBreak + QStringLiteral("current ") + quoted(tableName) +
                       QStringLiteral(" record (") + dsName +
                       QStringLiteral(").  Please contact your system administrator."),
                   TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, m_form);
        // A rule that cannot be applied blocks the save, and says why.
        held = false;
        message = QString::fromUtf8(e.what());
      }
      if (!held) {
        // Checking goes on after a failure, so one pass lists the broken rules of all the fields
        // instead of just the first.
        ++failures;
        AddValidationMessage(rule.FieldName, message, rule.DisplayName, tableName, dsName, dataTableID, 0, 0);
      }
      markControls(dsName, rule.FieldName, held);
    }
  }

  if (failures >= 1) {
    // silent only keeps the current page in front; messages and colours are set all the same.
    if (!silent)
      ShowValidationPage();
    return false;
  }
  return true;
}

// Answers whether the rule holds and leaves the text for a failure in message. List and today
// rules turn their own comparison errors into a failed rule; in the others an error goes up to
// ValidateDataSet, which shows a warning and fails the rule. The procedure type leaves early
// because it works on several fields, and the field rules come last because they read RuleValue as
// a field name.
bool TValidationPage::evaluate(TDataSet &dataSet, const TValidityRule &rule, bool checkTodayRules,
                               QString &message) {
  const int type = rule.RuleTypeID;
  const QString v = rule.RuleValue.toString();
  message = ruleMessage(type, rule.DisplayName, v);
  if (type == vrtInList || type == vrtNotInList)
    message += kLineBreak + rule.RuleValueDescriptionList;
  if (type == vrtRuleProcedure)
    return runRuleProcedure(dataSet, rule, message);
  // A type outside the known range fails with the warning text from ruleMessage, so an unknown
  // rule blocks rather than passes.
  if (type < vrtRequired || type > vrtRuleProcedure)
    return false;

  const TField &field = dataSet.FieldByName(rule.FieldName);
  const Value x = fieldValue(field);

  if (isTodayRule(type)) {
    // Switched off, a today rule counts as held whatever the field contains.
    if (!checkTodayRules)
      return true;
    try {
      if (type == vrtGreaterThanToday || type == vrtGreaterOrEqualToday) {
        // A null becomes 30 December 1899 and so fails both greater rules. In the comparison
        // further down a null is the smallest value, so it passes less than and less or equal, and
        // fails equal.
        const QDateTime xdt = x.kind == Kind::Null ? dateTimeZero() : toDateTime(x);
        return type == vrtGreaterThanToday ? xdt > today() : xdt >= today();
      }
      const int c = compareValues(x, {Kind::Date, today()});
      return type == vrtLessThanToday ? c < 0 : type == vrtEqualToToday ? c == 0 : c <= 0;
    } catch (const std::exception &) {
      message = QStringLiteral("Failed to determine whether Field ") + quoted(rule.FieldName) +
                QStringLiteral(" was Less Than Today.  This is most likely due to this field NOT being a Date Field.");
      return false;
    }
  }

  if (type == vrtInList || type == vrtNotInList) {
    const QStringList items = listItems(v);
    try {
      int equal = 0;
      // Items after a match are parsed too, and one that is not a whole number fails the rule, for
      // vrtNotInList as well. With the list 1,3,5 a field of 3 gives equal = 1, so vrtInList holds
      // and vrtNotInList fails. A null field matches no item, so vrtNotInList holds for it.
      for (const QString &item : items) {
        bool ok = false;
        const qlonglong number = item.toLongLong(&ok);
        if (!ok)
          throw Exception(QStringLiteral("\"%1\" is not a whole number.").arg(item));
        if (compareValues(x, {Kind::Number, QVariant(double(number))}) == 0)
          ++equal;
      }
      return type == vrtInList ? equal > 0 : equal == 0;
    } catch (const std::exception &) {
      message = QStringLiteral("Failed to determine whether Field ") + quoted(rule.FieldName) +
                QStringLiteral(" was contained in List.  ") + QStringLiteral("\n\r");
      for (const QString &item : items)
        message += item + kLineBreak;
      return false;
    }
  }

  switch (type) {
  case vrtRequired:
    // An empty text is as good as a null here, though compareValues tells them apart.
    return x.kind != Kind::Null && !field.AsString().isEmpty();
  // In these strict rules a null field is smaller than a value: against 5 it fails greater than
  // and passes less than.
  case vrtGreaterThanValue: return compareValues(x, textValue(rule.RuleValue)) > 0;
  case vrtLessThanValue: return compareValues(x, textValue(rule.RuleValue)) < 0;
  case vrtEqualToValue: return compareValues(x, textValue(rule.RuleValue)) == 0;
  case vrtNotEqualToValue: return compareValues(x, textValue(rule.RuleValue)) != 0;
  case vrtGreaterOrEqualValue:
  case vrtLessOrEqualValue: {
    const Value y = textValue(rule.RuleValue);
    // Null on either side holds here, unlike the strict rules above: a null field fails greater
    // than 5 but passes greater or equal 5. A field that must be filled needs a vrtRequired rule
    // besides.
    if (x.kind == Kind::Null || y.kind == Kind::Null)
      return true;
    const int c = compareValues(x, y);
    return type == vrtGreaterOrEqualValue ? c >= 0 : c <= 0;
  }
  default:
    break;
  }

  // The rules against another field of the record.
  const TField *other = dataSet.FindField(v);
  if (!other)
    throw Exception(QStringLiteral("The record has no field %1 to compare %2 with.").arg(quoted(v), quoted(rule.FieldName)));
  const Value y = fieldValue(*other);
  // Both sides carry their field types here, so amounts meet as numbers and dates as dates; a date
  // against a number throws.
  switch (type) {
  case vrtGreaterThanField: return compareValues(x, y) > 0;
  case vrtLessThanField: return compareValues(x, y) < 0;
  case vrtEqualToField: return compareValues(x, y) == 0;
  case vrtNotEqualToField: return compareValues(x, y) != 0;
  case vrtGreaterOrEqualField:
  case vrtLessOrEqualField: {
    if (x.kind == Kind::Null || y.kind == Kind::Null)
      return true;
    const int c = compareValues(x, y);
    return type == vrtGreaterOrEqualField ? c >= 0 : c <= 0;
  }
  default:
    return false;
  }
}

// Calls a function whose name is sa_ValidityRule followed by the rule value. Its leading inputs
// are filled from the record's fields of the same name; its last two serve as verdict and text and
// are read back after the call. A verdict of 0 refuses, and the text then becomes the message
// unless the rule has its own.
bool TValidationPage::runRuleProcedure(TDataSet &dataSet, const TValidityRule &rule, QString &message) {
  const QString name = QStringLiteral("sa_ValidityRule") + rule.RuleValue.toString();
  TADOConnection &conn = *connection();
  // The name comes from a rule row: it must name exactly one function of the
  // search path before anything is called by it.
  std::shared_ptr<const ProcInfo> found;
  try {
    found = conn.Cat().ProcRef(name);
  } catch (const EDatabaseError &e) {
    // 42883 is the SQL state for an undefined function; it gets a readable text, and other
    // database errors go on unchanged.
    if (e.SqlState() != QLatin1String("42883"))
      throw;
    throw Exception(QStringLiteral("The rule procedure %1 does not exist.").arg(quoted(name)));
  }
  // info and the pointers in inputs point into the catalogue entry, which found keeps alive until
  // the method returns.
  const ProcInfo &info = *found;
  std::vector<const ProcArg *> inputs;
  for (const ProcArg &arg : info.args)
    if (arg.IsInput())
      inputs.push_back(&arg);
  // Verdict and text are taken by position, not by name, so with fewer than two inputs there is
  // nothing to read them from.
  if (inputs.size() < 2)
    throw Exception(QStringLiteral("The rule procedure %1 does not end with the parameters Validated and Message.")
                        .arg(quoted(name)));

  TADOStoredProc sp;
  sp.setObjectName(QStringLiteral("sa_ValidityRuleSP"));
  sp.SetConnection(&conn);
  sp.SetProcedureName(name);
  // Written as i + 2 < size() because the size is unsigned. With five inputs, 0, 1 and 2 come from
  // the record and 3 and 4 are the verdict and the text; with two, no field is passed.
  for (size_t i = 0; i + 2 < inputs.size(); ++i) {
    const TField *field = dataSet.FindField(inputs[i]->name);
    if (!field)
      throw Exception(QStringLiteral("The rule procedure %1 asks for the field %2, which the record does not have.")
                          .arg(quoted(name), quoted(inputs[i]->name)));
    SetInputs(sp, {{inputs[i]->name, field->Value()}});
  }
  const QString &validated = inputs[inputs.size() - 2]->name;
  const QString &text = inputs[inputs.size() - 1]->name;
  // The verdict starts at 1, so a procedure that leaves it alone lets the record pass.
  SetInputs(sp, {{validated, 1}, {text, QString()}});
  sp.ExecProc();
  const QVariant result = sp.Parameters().FindParam(validated)->Value();
  // A null verdict counts as a pass; only 0 refuses.
  if (!result.isNull() && result.toInt() == 0) {
    message = sp.Parameters().FindParam(text)->Value().toString();
    return false;
  }
  return true;
}

// --- going to the control -------------------------------------------------------------

void TValidationPage::ValidationTVDblClick() {
  const QTreeWidgetItem *item = ValidationTV->currentItem();
  if (!item)
    return;
  const QList<QWidget *> controls =
      MappedControls(item->data(0, DatasetNameRole).toString(), item->data(0, FieldNameRole).toString());
  for (QWidget *control : controls) {
    // Every tab page around the control, outermost first.
    QList<QPair<QTabWidget *, QWidget *>> pages;
    // QTabWidget keeps its pages in an inner QStackedWidget, so a page is recognised by a stack as
    // parent and a tab widget as grandparent. Climbing from the inside and prepending puts the
    // outer page first. The walk ends at the form, so tabs around the form itself stay as they
    // are.
    for (QWidget *w = control; w && w != m_form; w = w->parentWidget()) {
      auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
      auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
      if (tabs && tabs->indexOf(w) >= 0)
        pages.prepend({tabs, w});
    }
    for (const auto &[tabs, page] : pages)
      tabs->setCurrentWidget(page);
    // Asked after the pages are switched, since a control on a page behind another is not visible
    // to its window until then.
    if (control->focusPolicy() == Qt::NoFocus || !control->isEnabled() || !control->isVisibleTo(control->window()))
      continue;
    // The loop goes on after this, so of several controls for one field the last that can take the
    // focus ends up with it.
    control->setFocus(Qt::OtherFocusReason);
  }
}
