#include "GridLink.h"

#include "DataSet.h"
#include "ConstraintText.h"
#include "Exceptions.h"
#include "MessageService.h"

#include "DateEdit.h"
#include "LookupComboBox.h"
#include "NumberText.h"
#include "PictureMask.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QStyleOptionHeader>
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
    combo->SetListSource(lookup->ChoiceList ? lookup->ChoiceList : lookup->LookupList, lookup->LookupKey, fields);
    if (!lookup->LookupMore.isEmpty())
      combo->SetFaceFields(fields);
    combo->SetRefreshMode(lookup->LookupRefresh ? TLookupComboBox::rmOnDropDown : TLookupComboBox::rmNone);
    combo->SetDropDownFilter(lookup->LookupFilter);
    if (lookup->LookupOffers)
      combo->SetDropDownOffers([offers = lookup->LookupOffers, row = m_model->DataSetRowOf(index.row())](
                                   const QVariant &key) { return offers(key, row); });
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

bool isNumber(TFieldType type) {
  switch (type) {
  case TFieldType::ftSmallint:
  case TFieldType::ftInteger:
  case TFieldType::ftLargeint:
  case TFieldType::ftFloat:
  case TFieldType::ftCurrency:
  case TFieldType::ftFMTBcd: return true;
  default: return false;
  }
}

bool isDate(TFieldType type) { return type == TFieldType::ftDate || type == TFieldType::ftDateTime; }

int decimalsOf(TFieldType type) {
  switch (type) {
  case TFieldType::ftSmallint:
  case TFieldType::ftInteger:
  case TFieldType::ftLargeint: return 0;
  case TFieldType::ftCurrency: return 4;
  default: return -1;
  }
}

// Numbers, dates and times typed in the locale (as every date and time
// editor takes them), and texts typed to a picture mask. A text that is no value is
// refused with the reason; nothing is written then.
class TCellTextDelegate : public QStyledItemDelegate {
public:
  TCellTextDelegate(TDataSetModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
    const TField *field = m_model->FieldOf(index.column());
    QLineEdit *line = field && isDate(field->DataType())                  ? new TDateEdit(parent)
                      : field && field->DataType() == TFieldType::ftTime ? new TTimeEdit(parent)
                                                                          : new QLineEdit(parent);
    line->setFrame(false);
    if (field && isNumber(field->DataType())) {
      line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else if (const TGridColumn *decl = m_model->DeclOf(index.column())) {
      SetPictureMask(line, decl->PictureMask, decl->UpperCase);
      if (field && field->Size() > 0)
        line->setMaxLength(field->Size());
    }
    return line;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    auto *line = static_cast<QLineEdit *>(editor);
    const TField *field = m_model->FieldOf(index.column());
    const QVariant value = index.data(Qt::EditRole);
    if (!field || value.isNull()) {
      line->clear();
    } else if (auto *date = qobject_cast<TDateEdit *>(line)) {
      date->SetDate(value.userType() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate());
    } else if (auto *time = qobject_cast<TTimeEdit *>(line)) {
      time->SetTime(value.toTime());
    } else if (field->DataType() == TFieldType::ftCurrency) {
      line->setText(NumberText::MoneyEdit(value.value<TMoney>(), QLocale()));
    } else if (isNumber(field->DataType()) && field->DataType() != TFieldType::ftFloat) {
      line->setText(NumberText::FromPlain(value.toString(), QLocale(), false));
    } else {
      line->setText(value.toString());
    }
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    const auto *line = static_cast<QLineEdit *>(editor);
    const TField *field = m_model->FieldOf(index.column());
    const QString text = line->text();
    if (!field || text.trimmed().isEmpty()) {
      model->setData(index, QVariant(), Qt::EditRole);
      return;
    }
    if (const auto *date = qobject_cast<const TDateEdit *>(line)) {
      if (!date->Date().isValid()) {
        refuse(text, *field, TDateEdit::ExpectedForm());
        return;
      }
      const QVariant now = index.data(Qt::EditRole);
      // A date-and-time cell keeps its time.
      if (field->DataType() == TFieldType::ftDateTime)
        model->setData(index, QDateTime(date->Date(), now.isNull() ? QTime(0, 0) : now.toDateTime().time()),
                       Qt::EditRole);
      else
        model->setData(index, date->Date(), Qt::EditRole);
      return;
    }
    if (const auto *time = qobject_cast<const TTimeEdit *>(line)) {
      if (time->Time().isValid())
        model->setData(index, time->Time(), Qt::EditRole);
      else
        refuse(text, *field,
               QObject::tr("Type a time such as %1.").arg(QLocale().toString(QTime(9, 30), TTimeEdit::DisplayFormat())));
      return;
    }
    if (isNumber(field->DataType())) {
      const int decimals = decimalsOf(field->DataType());
      if (const std::optional<QString> plain = NumberText::ToPlain(text, QLocale(), decimals))
        model->setData(index, *plain, Qt::EditRole);
      else
        refuse(text, *field,
               decimals == 0 ? QObject::tr("Type a whole number such as %1.")
                                   .arg(NumberText::FromPlain(u"1234", QLocale(), true))
                             : QObject::tr("Type a number such as %1, in figures only.")
                                   .arg(NumberText::FromPlain(u"1234.56", QLocale(), true)));
      return;
    }
    if (!FitsPictureMask(line)) {
      refuse(text, *field, PictureMaskHint(line) + QLatin1Char('.'));
      return;
    }
    model->setData(index, text, Qt::EditRole);
  }
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    QAbstractItemDelegate *cells = view ? view->itemDelegate() : nullptr;
    if (cells && cells != this)
      cells->paint(painter, option, index);
    else
      QStyledItemDelegate::paint(painter, option, index);
  }

private:
  static void refuse(const QString &text, const TField &field, const QString &expected) {
    MessageDlg(QStringLiteral("'%1' is not a valid value for %2\n\n%3").arg(text, field.DisplayLabel, expected),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
  }

  TDataSetModel *m_model;
};

} // namespace

void TGridLink::SetEditable(bool on) {
  m_model->SetEditable(on);
  if (m_view) {
    m_view->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    m_view->setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
  }
}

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
  // A cell left open when the record's edit ends would look editable.
  connect(m_model, &TDataSetModel::editableChanged, this, [this](bool editable) {
    if (editable || !m_view)
      return;
    if (QWidget *editor = m_view->indexWidget(m_view->currentIndex()))
      QMetaObject::invokeMethod(m_view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
                                Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
  });
  connect(header, &QHeaderView::sectionResized, this, [this](int logical) {
    if (m_sizing || m_settingLayout)
      return;
    if (const TField *field = m_model->FieldOf(logical))
      m_userSized.insert(field->FieldName().toLower());
  });
  connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
    if (orientation == Qt::Horizontal)
      fitCaptions();
  });
  connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &TGridLink::keepColumns);
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
    applyLookupEditors();
    restoreColumns();
    showCursor();
  });
  if (dataSet) {
    connect(dataSet, &TDataSet::currentChanged, this, &TGridLink::showCursor);
    connect(dataSet, &TDataSet::fieldChanged, this, [this] { m_appendedUntouched = false; });
    connect(dataSet, &TDataSet::stateChanged, this, [this] {
      if (m_dataSet && m_dataSet->State() != TDataSetState::dsInsert)
        m_appendedUntouched = false;
    });
  }
  connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
    if (index.isValid())
      Q_EMIT doubleClicked();
  });
  view->installEventFilter(this);
  view->viewport()->installEventFilter(this);
  // A dataset already open has its editors now; later ones at each reset.
  applyLookupEditors();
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
    // In a grid where several rows can be chosen (Ctrl, Shift), a move the
    // user made in the view leaves the choice to the view; any other move
    // chooses the row alone.
    const bool movedInView =
        m_view->selectionMode() != QAbstractItemView::SingleSelection && m_view->currentIndex().row() == row;
    if (!movedInView)
      selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A row the user chose in the view stays under the mouse: scrolled now,
    // a partly shown row would move away and the rest of the click (its
    // release, a drag) would choose the row that came in its place.
    if (!m_followingView)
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
    const QScopedValueRollback<bool> following(m_followingView, true);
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
    if (const TField *field = m_model->FieldOf(c)) {
      const QString key = field->FieldName().toLower();
      if (const int width = m_widths.value(key); width > 0) {
        const QScopedValueRollback<bool> sizing(m_sizing, true);
        header->resizeSection(c, width);
      }
    }
  fitCaptions();
  int visual = 0;
  for (const QString &name : std::as_const(m_order))
    if (const int logical = m_model->ColumnOf(name); logical >= 0)
      header->moveSection(header->visualIndex(logical), visual++);
}

// Columns are made wide enough for their captions (as the captions are
// now: a form may name its columns after the rows are read), except those
// the user has sized.
void TGridLink::fitCaptions() {
  if (!m_view)
    return;
  QHeaderView *header = m_view->horizontalHeader();
  const QScopedValueRollback<bool> sizing(m_sizing, true);
  if (header->style() != m_measuredStyle || header->font() != m_measuredFont) {
    m_captionWidths.clear();
    m_captionWidthOfColumn.clear();
    m_measuredStyle = header->style();
    m_measuredFont = header->font();
  }
  m_captionWidthOfColumn.resize(size_t(std::max(m_model->columnCount(), 0)));
  for (int c = 0; c < m_model->columnCount(); ++c) {
    const TField *field = m_model->FieldOf(c);
    if (!field || m_userSized.contains(field->FieldName().toLower()))
      continue;
    const int wanted = std::min(captionWidth(c), kWidestFittedColumn);
    if (header->sectionSize(c) < wanted)
      header->resizeSection(c, wanted);
  }
}

int TGridLink::captionWidth(int column) const {
  const QHeaderView *header = m_view->horizontalHeader();
  const QString text = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  std::pair<QString, int> *ofColumn =
      column >= 0 && size_t(column) < m_captionWidthOfColumn.size() ? &m_captionWidthOfColumn[size_t(column)] : nullptr;
  if (ofColumn && ofColumn->second > 0 && ofColumn->first == text)
    return ofColumn->second;
  if (const auto known = m_captionWidths.constFind(text); known != m_captionWidths.constEnd()) {
    if (ofColumn)
      *ofColumn = {text, *known};
    return *known;
  }
  QStyleOptionHeader option;
  option.initFrom(header);
  option.orientation = Qt::Horizontal;
  option.section = column;
  option.text = text;
  // Captions may be drawn in bold (a section of the current cell), as the
  // header itself measures them.
  QFont bold = header->font();
  bold.setBold(true);
  option.fontMetrics = QFontMetrics(bold);
  const int width = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
  m_captionWidths.insert(text, width);
  if (ofColumn)
    *ofColumn = {text, width};
  return width;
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
  for (int c = 0; c < m_model->columnCount(); ++c) {
    QAbstractItemDelegate *wanted = nullptr;
    const TField *field = m_model->FieldOf(c);
    const TGridColumn *decl = m_model->DeclOf(c);
    if (m_model->LookupOf(c)) {
      if (!m_lookupEditor)
        m_lookupEditor = new TLookupColumnDelegate(m_model, this);
      wanted = m_lookupEditor;
    } else if ((field && (isNumber(field->DataType()) || isDate(field->DataType()) ||
                          field->DataType() == TFieldType::ftTime)) ||
               (decl && (!decl->PictureMask.isEmpty() || decl->UpperCase))) {
      if (!m_cellEditor)
        m_cellEditor = new TCellTextDelegate(m_model, this);
      wanted = m_cellEditor;
    }
    QAbstractItemDelegate *now = m_view->itemDelegateForColumn(c);
    // Delegates set by the grid's owner stay.
    if (now == wanted || (now && now != m_lookupEditor && now != m_cellEditor))
      continue;
    m_view->setItemDelegateForColumn(c, wanted);
  }
}

void CommitFocusedCellEditor() {
  QWidget *focus = QApplication::focusWidget();
  for (QWidget *w = focus; w; w = w->parentWidget()) {
    auto *view = qobject_cast<QAbstractItemView *>(w);
    if (!view)
      continue;
    const QModelIndex current = view->currentIndex();
    QWidget *editor = current.isValid() ? view->indexWidget(current) : nullptr;
    // Only an editor the focus is in: a widget set on a cell for good is no
    // pending edit.
    if (editor && (editor == focus || editor->isAncestorOf(focus)))
      QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
    return;
  }
}

bool TGridLink::appendPastLast() {
  if (!m_view || !m_dataSet || !m_appendAction || !m_model->Editable() || !m_dataSet->Active())
    return false;
  const QModelIndex current = m_view->currentIndex();
  const int rows = m_model->rowCount();
  if (rows > 0 && (!current.isValid() || current.row() != rows - 1))
    return false;
  // What the open cell holds counts as typed.
  if (QWidget *editor = current.isValid() ? m_view->indexWidget(current) : nullptr)
    QMetaObject::invokeMethod(m_view, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
  // A row this added and still untouched: no second empty one after it.
  if (m_appendedUntouched && m_dataSet->State() == TDataSetState::dsInsert)
    return true;
  if (!m_appendAction->isEnabled())
    return false;
  m_appendAction->trigger();
  if (m_model->rowCount() <= rows)
    return true; // refused, and said why
  m_appendedUntouched = m_dataSet->State() == TDataSetState::dsInsert;
  const QHeaderView *header = m_view->horizontalHeader();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int column = header->logicalIndex(visual);
    if (m_view->isColumnHidden(column))
      continue;
    const int row = m_model->RowOf(m_dataSet->RecNo() - 1);
    const QModelIndex first = m_model->index(row >= 0 ? row : m_model->rowCount() - 1, column);
    m_view->setCurrentIndex(first);
    m_view->scrollTo(first);
    m_view->setFocus();
    if (m_view->editTriggers() != QAbstractItemView::NoEditTriggers)
      m_view->edit(first);
    break;
  }
  return true;
}

bool TGridLink::eventFilter(QObject *watched, QEvent *event) {
  // A pressed row stays where it is: the view would scroll a partly shown
  // row into full view a moment after the click (once no double click can
  // come), and the row that took its place under the mouse would look
  // chosen. Scrolling while a selection is dragged is kept.
  if (m_view && watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress &&
      m_view->hasAutoScroll()) {
    m_view->setAutoScroll(false);
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (m_view)
            m_view->setAutoScroll(true);
        },
        Qt::QueuedConnection);
  }
  // While a cell is edited its editor has the keys, not the view; the keys
  // it does not take (Down in a text) come on to the view.
  if (watched == m_view && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Down && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        appendPastLast())
      return true;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        isSignalConnected(QMetaMethod::fromSignal(&TGridLink::enterPressed))) {
      Q_EMIT enterPressed();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
