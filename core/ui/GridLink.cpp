#include "GridLink.h"

#include "DataSet.h"
#include "ConstraintText.h"
#include "Exceptions.h"
#include "MessageService.h"

#include "LookupComboBox.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QTableView>
#include <algorithm>

namespace {

// Edits a lookup column's key by choosing a row of its list.
class TLookupColumnDelegate : public QStyledItemDelegate {
public:
  TLookupColumnDelegate(TDataSetModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
    const TGridColumn *lookup = m_model->LookupOf(index.column());
    auto *combo = new TLookupComboBox(parent);
    combo->setObjectName(lookup->FieldName + QStringLiteral("LuCmb"));
    const QStringList fields = QStringList{lookup->LookupText} + lookup->LookupMore;
    combo->SetListSource(lookup->LookupList, lookup->LookupKey, fields);
    if (!lookup->LookupMore.isEmpty())
      combo->SetFaceFields(fields);
    combo->SetRefreshMode(lookup->LookupRefresh ? TLookupComboBox::rmOnDropDown : TLookupComboBox::rmNone);
    combo->SetDropDownFilter(lookup->LookupFilter);
    return combo;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    static_cast<TLookupComboBox *>(editor)->SetKeyValue(index.data(Qt::EditRole));
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    model->setData(index, static_cast<TLookupComboBox *>(editor)->KeyValue(), Qt::EditRole);
  }
  // Painted as the grid paints its other cells (its row colours, its
  // read-only cells).
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    QAbstractItemDelegate *cells = view ? view->itemDelegate() : nullptr;
    if (cells && cells != this)
      cells->paint(painter, option, index);
    else
      QStyledItemDelegate::paint(painter, option, index);
  }

private:
  TDataSetModel *m_model;
};

} // namespace

TGridLink::TGridLink(QTableView *view, TDataSet *dataSet)
    : QObject(view), m_view(view), m_dataSet(dataSet), m_model(new TDataSetModel(dataSet, this)) {
  view->setModel(m_model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  QHeaderView *header = view->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(m_model->SortColumn(), m_model->SortOrder());
  // The header flips its indicator on a click; the dataset does the sorting.
  connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
    if (!m_syncing)
      m_model->sort(section, order);
  });
  connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) { viewRowChanged(current); });
  connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &TGridLink::keepColumns);
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
    applyLookupEditors();
    restoreColumns();
    showCursor();
  });
  if (dataSet)
    connect(dataSet, &TDataSet::currentChanged, this, &TGridLink::showCursor);
  connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
    if (index.isValid())
      Q_EMIT doubleClicked();
  });
  view->installEventFilter(this);
  showCursor();
}

void TGridLink::showCursor() {
  if (!m_view || !m_dataSet)
    return;
  QItemSelectionModel *selection = m_view->selectionModel();
  const int row = m_dataSet->Active() ? m_model->RowOf(m_dataSet->RecNo() - 1) : -1;
  m_syncing = true;
  if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0) {
    selection->clear();
  } else {
    // Stay in the column the user is in.
    const int column = std::clamp(m_view->currentIndex().column(), 0, m_model->columnCount() - 1);
    const QModelIndex index = m_model->index(row, column);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
  }
  const QHeaderView *header = m_view->horizontalHeader();
  if (header->sortIndicatorSection() != m_model->SortColumn() || header->sortIndicatorOrder() != m_model->SortOrder())
    m_view->horizontalHeader()->setSortIndicator(m_model->SortColumn(), m_model->SortOrder());
  m_syncing = false;
}

void TGridLink::viewRowChanged(const QModelIndex &current) {
  // Views move their current row themselves while rows come and go; the
  // dataset's own move follows and is shown then.
  if (m_syncing || m_model->Notifying() || !current.isValid() || !m_dataSet || !m_dataSet->Active())
    return;
  const int row = m_model->DataSetRowOf(current.row());
  if (row < 0 || m_dataSet->RecNo() == row + 1)
    return;
  try {
    m_dataSet->SetRecNo(row + 1);
    return;
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    MessageDlg(UserMessage(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, m_view);
  }
  // Back to the row that could not be left, now and once the click that
  // selects the other row is over.
  showCursor();
  QMetaObject::invokeMethod(this, &TGridLink::showCursor, Qt::QueuedConnection);
}

// A reset gives every section its default width and place again.
void TGridLink::keepColumns() {
  if (!m_view || m_settingLayout)
    return;
  const QHeaderView *header = m_view->horizontalHeader();
  if (header->count() != m_model->columnCount())
    return;
  m_order.clear();
  for (int visual = 0; visual < header->count(); ++visual)
    if (const TField *field = m_model->FieldOf(header->logicalIndex(visual))) {
      m_widths.insert(field->FieldName().toLower(), header->sectionSize(header->logicalIndex(visual)));
      m_order << field->FieldName();
    }
}

void TGridLink::restoreColumns() {
  if (!m_view)
    return;
  QHeaderView *header = m_view->horizontalHeader();
  for (int c = 0; c < m_model->columnCount(); ++c)
    if (const TField *field = m_model->FieldOf(c))
      if (const int width = m_widths.value(field->FieldName().toLower()); width > 0)
        header->resizeSection(c, width);
  int visual = 0;
  for (const QString &name : std::as_const(m_order))
    if (const int logical = m_model->ColumnOf(name); logical >= 0)
      header->moveSection(header->visualIndex(logical), visual++);
}

std::vector<TGridColumn> TGridLink::ColumnLayout() const {
  std::vector<TGridColumn> layout = m_model->Columns();
  if (layout.empty())
    for (int c = 0; c < m_model->columnCount(); ++c)
      if (const TField *field = m_model->FieldOf(c))
        layout.push_back({field->FieldName(), 0, {}, true});
  if (!m_view)
    return layout;
  const QHeaderView *header = m_view->horizontalHeader();
  std::vector<std::pair<int, TGridColumn>> shown;
  std::vector<TGridColumn> hidden;
  for (TGridColumn &column : layout) {
    const int c = column.Visible ? m_model->ColumnOf(column.FieldName) : -1;
    if (c < 0) {
      hidden.push_back(column);
      continue;
    }
    column.Width = header->sectionSize(c);
    shown.emplace_back(header->visualIndex(c), column);
  }
  // In the order the user dragged the columns into.
  std::stable_sort(shown.begin(), shown.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<TGridColumn> result;
  for (auto &[visual, column] : shown)
    result.push_back(std::move(column));
  for (TGridColumn &column : hidden)
    result.push_back(std::move(column));
  return result;
}

void TGridLink::SetColumnLayout(std::vector<TGridColumn> columns) {
  for (const TGridColumn &column : columns)
    if (column.Width > 0)
      m_widths.insert(column.FieldName.toLower(), column.Width);
  m_order.clear(); // the layout's order
  m_settingLayout = true;
  m_model->SetColumns(std::move(columns));
  m_settingLayout = false;
}

void TGridLink::applyLookupEditors() {
  if (!m_view)
    return;
  for (int c = 0; c < m_model->columnCount(); ++c)
    if (m_model->LookupOf(c)) {
      if (!m_lookupEditor)
        m_lookupEditor = new TLookupColumnDelegate(m_model, this);
      m_view->setItemDelegateForColumn(c, m_lookupEditor);
    } else if (m_view->itemDelegateForColumn(c) == m_lookupEditor) {
      m_view->setItemDelegateForColumn(c, nullptr);
    }
}

bool TGridLink::eventFilter(QObject *watched, QEvent *event) {
  // While a cell is edited its editor has the keys, not the view.
  if (watched == m_view && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        isSignalConnected(QMetaMethod::fromSignal(&TGridLink::enterPressed))) {
      Q_EMIT enterPressed();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
