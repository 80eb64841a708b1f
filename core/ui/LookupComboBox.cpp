#include "LookupComboBox.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "Exceptions.h"
#include "Filter.h"
#include "MessageService.h"
#include "ProcCall.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QtMath>
#include <QTimer>
#include <QToolTip>

namespace {

// A lost server in the words every action uses; other failures in the
// server's own.
void tellFailure(const Exception &e, QWidget *parent) {
  if (!MessageService::TellConnectionTrouble(e, parent))
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, parent);
}
const QString kInActive = QStringLiteral("InActive");
const QString kActiveFilter = QStringLiteral("InActive = 0 or InActive = null");
} // namespace

TLookupComboBox::TLookupComboBox(QWidget *parent) : QComboBox(parent) {
  // Sized by this length, not by its rows (see sizeHint).
  setMinimumContentsLength(12);
  connect(this, &QComboBox::currentIndexChanged, this, &TLookupComboBox::indexChanged);
  connect(this, &QComboBox::activated, this, &TLookupComboBox::chosen);
}

// Measuring every row of a long list for the size hint is wasted work: the
// combo is as wide as its minimum contents with an icon, as QComboBox's
// AdjustToMinimumContentsLengthWithIcon makes it. That policy is not set,
// since setting it makes the popup at once.
QSize TLookupComboBox::sizeHint() const {
  if (sizeAdjustPolicy() != QComboBox::AdjustToContentsOnFirstShow)
    return QComboBox::sizeHint();
  const QFontMetrics &fm = fontMetrics();
  QSize hint(minimumContentsLength() * fm.horizontalAdvance(QLatin1Char('X')) + iconSize().width() + 4,
             std::max({qCeil(QFontMetricsF(fm).height()) + 2, 16, iconSize().height() + 2}));
  if (!placeholderText().isEmpty())
    hint.setWidth(std::max(hint.width(), fm.boundingRect(placeholderText()).width()));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_ComboBox, &option, hint, this);
}

QSize TLookupComboBox::minimumSizeHint() const {
  return sizeAdjustPolicy() != QComboBox::AdjustToContentsOnFirstShow ? QComboBox::minimumSizeHint() : sizeHint();
}

QTableView *TLookupComboBox::ListView() const {
  if (m_view)
    return m_view;
  // The popup and its view cost more to make than the rest of the combo.
  auto *self = const_cast<TLookupComboBox *>(this);
  m_view = new QTableView;
  m_view->horizontalHeader()->hide();
  m_view->verticalHeader()->hide();
  m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setShowGrid(false);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  self->setView(m_view);
  if (m_search)
    m_view->installEventFilter(self);
  return m_view;
}

TLookupComboBox::~TLookupComboBox() = default;

void TLookupComboBox::SetListSource(TDataSet *list, const QString &keyField, const QStringList &listFields) {
  narrow(false);
  ++m_syncing;
  m_list = list;
  m_keyField = keyField;
  // The combo deletes the model it replaces (its child).
  auto *model = new TDataSetModel(list, this);
  m_model = model;
  std::vector<TGridColumn> columns;
  for (const QString &name : listFields)
    columns.push_back({name, 0, {}, true});
  model->SetColumns(std::move(columns));
  model->SetRowEnabled([this](int row) { return rowActive(row); });
  setModel(model);
  // Setting the column makes the popup: the first column is the default.
  if (modelColumn() != 0)
    setModelColumn(0);
  // QComboBox moves its current row itself while rows come and go; the row
  // of the key is chosen again after every change, and after QComboBox's
  // own handling, so these connect after setModel.
  connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ++m_syncing; });
  connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { ++m_syncing; });
  connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { ++m_syncing; });
  const auto changed = [this] {
    --m_syncing;
    showKey();
  };
  connect(model, &QAbstractItemModel::modelReset, this, changed);
  connect(model, &QAbstractItemModel::rowsInserted, this, changed);
  connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
  --m_syncing;
  showKey();
}

int TLookupComboBox::keyField() const {
  const TField *field = m_list ? m_list->FindField(m_keyField) : nullptr;
  return field ? field->Index() : -1;
}

int TLookupComboBox::viewRow(int dataSetRow) const {
  return m_model && dataSetRow >= 0 ? m_model->RowOf(dataSetRow) : dataSetRow;
}

int TLookupComboBox::dataSetRow(int viewRow) const {
  return m_model && viewRow >= 0 ? m_model->DataSetRowOf(viewRow) : viewRow;
}

// The key of a row of the combo (of its view, narrowed or not).
QVariant TLookupComboBox::keyAt(int row) const {
  const int field = keyField();
  row = dataSetRow(row);
  return field < 0 || row < 0 ? QVariant() : m_list->ValueAt(row, field);
}

int TLookupComboBox::rowOfKey(const QVariant &key) const {
  const int field = keyField();
  if (key.isNull() || field < 0 || !m_list->Active())
    return -1;
  bool ok = false;
  const QVariant wanted = ConvertForField(key, m_list->Fields(field).DataType(), &ok);
  if (!ok)
    return -1;
  for (int row = 0; row < m_list->RecordCount(); ++row)
    if (!m_list->IsNullAt(row, field) && CompareValues(m_list->ValueAt(row, field), wanted) == 0)
      return row;
  return -1;
}

bool TLookupComboBox::rowActive(int row) const {
  const TField *inActive = m_list ? m_list->FindField(kInActive) : nullptr;
  return !inActive || m_list->IsNullAt(row, inActive->Index()) || !m_list->ValueAt(row, inActive->Index()).toBool();
}

void TLookupComboBox::SetKeyValue(const QVariant &key) {
  m_key = key.isNull() ? QVariant() : key;
  m_choicePending = false;
  showKey();
}

void TLookupComboBox::showKey() {
  if (m_search && !m_key.isNull() && !m_syncing && rowOfKey(m_key) < 0 &&
      !(m_keyRead.isValid() && CompareValues(m_keyRead, m_key) == 0)) {
    m_keyRead = m_key;
    runSearch(QVariant());
    return; // the list's reset shows the key
  }
  ++m_syncing;
  setCurrentIndex(viewRow(rowOfKey(m_key)));
  --m_syncing;
}

void TLookupComboBox::indexChanged(int row) {
  if (m_syncing)
    return;
  const QVariant key = keyAt(row);
  const bool same = key.isNull() == m_key.isNull() && (key.isNull() || CompareValues(key, m_key) == 0);
  if (!same) {
    m_key = key;
    m_choicePending = true;
  }
}

// The list may have been filtered while the row was chosen: the key was
// taken then, and the row is found again here.
void TLookupComboBox::chosen() {
  if (!std::exchange(m_choicePending, false))
    return;
  if (const int row = rowOfKey(m_key); row >= 0 && m_list->RecNo() != row + 1) {
    try {
      m_list->SetRecNo(row + 1); // forms read the chosen row's other fields
    } catch (const Exception &) {
    }
  }
  Q_EMIT keyValueChosen(m_key);
}

void TLookupComboBox::narrow(bool on) {
  if (!m_list || !m_model || on == m_filterOn ||
      (on && (!m_list->Active() || (!m_list->FindField(kInActive) && m_dropDownFilter.isEmpty() && !m_offers))))
    return;
  if (!on) {
    m_filterOn = false;
    m_model->SetRowFilter({});
    return;
  }
  QStringList parts;
  if (m_list->FindField(kInActive))
    parts << kActiveFilter;
  if (!m_dropDownFilter.isEmpty())
    parts << m_dropDownFilter;
  std::shared_ptr<FilterExpression> offered;
  try {
    if (!parts.isEmpty())
      offered = FilterExpression::Compile(
          QStringLiteral("(%1)").arg(parts.join(QStringLiteral(") and ("))),
          [list = m_list.data()](const QString &name) { return list->FieldByName(name).Index(); });
  } catch (const Exception &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  m_filterOn = true;
  // Rows are asked by their place in the dataset, never by moving its cursor.
  m_model->SetRowFilter([this, offered](int row) {
    if (!m_list)
      return false;
    if (offered && !offered->Matches([this, row](int field) { return m_list->ValueAt(row, field); }))
      return false;
    if (!m_offers)
      return true;
    const int key = keyField();
    return key < 0 || m_offers(m_list->ValueAt(row, key));
  });
}

void TLookupComboBox::RequeryList() {
  if (!m_list)
    return;
  try {
    m_list->Requery();
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    tellFailure(e, this);
  }
}

void TLookupComboBox::showPopup() {
  if (m_readOnly || !m_list || m_dropped)
    return;
  if (BeforeDropDown)
    BeforeDropDown();
  if (m_search)
    runSearch(m_typed);
  else if (m_refreshMode == rmOnDropDown)
    RequeryList();
  narrow(true);
  m_dropped = true;
  // Wide enough for every list column.
  QTableView *view = ListView();
  view->resizeColumnsToContents();
  int width = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < view->model()->columnCount(); ++c)
    width += view->columnWidth(c);
  view->setMinimumWidth(std::max(width, this->width()));
  QComboBox::showPopup();
  // A list left empty shows no popup and so never closes: undo the drop-down
  // at once, so that the list is read whole again.
  if (!view->isVisible())
    hidePopup();
}

// The list tells the row chosen only after it closed, by its place in the
// filtered list: the filter goes once that is done.
void TLookupComboBox::hidePopup() {
  QComboBox::hidePopup();
  if (std::exchange(m_dropped, false))
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (m_dropped)
            return;
          narrow(false);
          if (AfterCloseUp)
            AfterCloseUp();
        },
        Qt::QueuedConnection);
}

void TLookupComboBox::keyPressEvent(QKeyEvent *event) {
  if (m_search && !m_readOnly && searchKeyPress(event))
    return;
  if (event->key() == Qt::Key_F5 && m_refreshMode == rmOnF5) {
    RequeryList();
    return;
  }
  if (m_readOnly) {
    event->ignore();
    return;
  }
  if (m_clearable && event->key() == Qt::Key_Delete && !m_dropped) {
    SetKeyValue(QVariant());
    Q_EMIT keyValueChosen(QVariant());
    return;
  }
  QComboBox::keyPressEvent(event);
}

QString TLookupComboBox::FaceText() const {
  const int row = rowOfKey(m_key);
  if (m_faceFields.isEmpty() || row < 0)
    return currentText();
  QStringList parts;
  for (const QString &name : m_faceFields)
    if (const TField *field = m_list->FindField(name))
      parts << m_list->DisplayTextAt(row, field->Index());
  return parts.join(QStringLiteral(" - "));
}

void TLookupComboBox::paintEvent(QPaintEvent *event) {
  if (m_faceFields.isEmpty()) {
    QComboBox::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText = FaceText();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void TLookupComboBox::wheelEvent(QWheelEvent *event) {
  if (m_readOnly) {
    event->ignore();
    return;
  }
  QComboBox::wheelEvent(event);
}

// --- searched on the server -------------------------------------------------------

TADOStoredProc *TLookupComboBox::SetServerSearch(const TListSearch &search) {
  m_searchDecl = search;
  if (!m_search) {
    m_search = new TADOStoredProc(this);
    m_search->setObjectName(objectName() + QStringLiteral("SearchSP"));
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(200);
    connect(m_searchTimer, &QTimer::timeout, this, [this] { Search(m_typed); });
    if (m_view)
      m_view->installEventFilter(this);
  }
  m_search->SetConnection(search.Connection);
  m_search->SetProcedureName(search.Procedure);
  m_keyRead = QVariant();
  return m_search;
}

void TLookupComboBox::SetSearchArgument(const QString &name, const QVariant &value) {
  for (auto &argument : m_searchDecl.Arguments)
    if (argument.first == name)
      argument.second = value;
  m_keyRead = QVariant();
  if (m_search && m_search->Active()) {
    runSearch(QVariant());
    showKey();
  }
}

void TLookupComboBox::runSearch(const QVariant &text) {
  if (!m_search || !m_searchDecl.Connection)
    return;
  try {
    // Typed text reaches the server as a parameter value only.
    SetInputs(*m_search, {{m_searchDecl.TextParam, text}, {m_searchDecl.KeyParam, m_key}});
    if (!m_searchDecl.LimitParam.isEmpty())
      SetInputs(*m_search, {{m_searchDecl.LimitParam, m_searchDecl.Limit}});
    for (const auto &[name, value] : m_searchDecl.Arguments)
      SetInputs(*m_search, {{name, value}});
    // The view's narrowing, if on, applies to the new rows by itself.
    m_search->Close();
    m_search->Open();
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    tellFailure(e, this);
  }
}

void TLookupComboBox::Search(const QString &text) {
  m_typed = text;
  if (m_searchTimer)
    m_searchTimer->stop();
  if (!m_dropped) {
    showPopup(); // reads the rows for m_typed
  } else {
    runSearch(m_typed);
    ListView()->resizeColumnsToContents();
  }
  if (m_dropped && !m_typed.isEmpty() && isVisible())
    QToolTip::showText(mapToGlobal(QPoint(0, height())), tr("Starts with: %1").arg(m_typed), this);
  else
    QToolTip::hideText();
}

// Letters typed on the combo or its list search; Backspace takes one back.
bool TLookupComboBox::searchKeyPress(QKeyEvent *event) {
  if (event->key() == Qt::Key_Backspace) {
    if (m_typed.isEmpty())
      return false;
    m_typed.chop(1);
  } else {
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
      return false;
    if (!m_dropped)
      m_typed.clear();
    m_typed += text;
  }
  if (!m_dropped)
    Search(m_typed);
  else
    m_searchTimer->start();
  return true;
}

bool TLookupComboBox::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_view && event->type() == QEvent::KeyPress && m_search &&
      searchKeyPress(static_cast<QKeyEvent *>(event)))
    return true;
  return QComboBox::eventFilter(watched, event);
}
