#include "RecordPicker.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FieldBinding.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "GridLink.h"
#include "ProcCall.h"
#include "TemplateFrmMaintenance.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <algorithm>
#include <memory>

namespace {

// A value of a map by name, without regard to case.
std::optional<QVariant> Named(const QVariantMap &values, const QString &name) {
  for (auto it = values.cbegin(); it != values.cend(); ++it)
    if (it.key().compare(name, Qt::CaseInsensitive) == 0)
      return it.value();
  return std::nullopt;
}

// A key that names no record: none, or a number key of 0 or less (lists
// show such rows for "none").
bool NoKey(const QVariant &key) {
  if (key.isNull() || !key.isValid())
    return true;
  switch (key.typeId()) {
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
  case QMetaType::ULongLong:
  case QMetaType::Short:
    return key.toLongLong() <= 0;
  case QMetaType::QString:
    return key.toString().isEmpty();
  default:
    return false;
  }
}

} // namespace

QVariant TPickedRecord::Value(const QString &field) const { return Named(Fields, field).value_or(QVariant()); }

std::optional<TPickedRecord> PickRecord(QWidget *owner, const QString &className, const QVariantMap &filter,
                                        const QVariantMap &current) {
  std::unique_ptr<QWidget> made(CreateRegisteredForm(className));
  auto *picker = dynamic_cast<TRecordPicker *>(made.get());
  auto *dialog = qobject_cast<QDialog *>(made.get());
  if (!picker || !dialog)
    return std::nullopt;
  // Held here for the one question, not closed into the application's care.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  if (owner)
    dialog->setParent(owner, dialog->windowFlags() | Qt::Dialog);
  if (!filter.isEmpty())
    picker->SetPickFilter(filter);
  if (!current.isEmpty())
    picker->SetPickCurrent(current);
  if (dialog->exec() != QDialog::Accepted)
    return std::nullopt;
  return picker->PickedRecord();
}

std::vector<TPickedRecord> TRecordPicker::PickedRecords() const {
  std::vector<TPickedRecord> picked;
  if (std::optional<TPickedRecord> one = PickedRecord())
    picked.push_back(std::move(*one));
  return picked;
}

std::vector<TPickedRecord> PickRecords(QWidget *owner, const QString &className, const QVariantMap &filter) {
  std::unique_ptr<QWidget> made(CreateRegisteredForm(className));
  auto *picker = dynamic_cast<TRecordPicker *>(made.get());
  auto *dialog = qobject_cast<QDialog *>(made.get());
  if (!picker || !dialog)
    return {};
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  if (owner)
    dialog->setParent(owner, dialog->windowFlags() | Qt::Dialog);
  if (!filter.isEmpty())
    picker->SetPickFilter(filter);
  if (dialog->exec() != QDialog::Accepted)
    return {};
  return picker->PickedRecords();
}

void RegisterPicker(const QString &className, std::function<QWidget *()> make) {
  RegisterFormClass(className, std::move(make));
}

void RegisterPicker(const TPickerDecl &decl) {
  RegisterFormClass(decl.ClassName, [decl] { return new TPickerDlg(decl); });
}

// --- the dialog ------------------------------------------------------------------------

TPickerDlg::TPickerDlg(TPickerDecl decl, QWidget *parent, TADOConnection *connection)
    : TProjectTemplateMenuBaseDlg(parent), m_decl(std::move(decl)) {
  build(connection);
}

TPickerDlg::TPickerDlg(TPickerDecl decl, TDataSet &rows, QWidget *parent)
    : TProjectTemplateMenuBaseDlg(parent), m_decl(std::move(decl)), m_list(&rows) {
  build(nullptr);
}

void TPickerDlg::build(TADOConnection *connection) {
  setObjectName(m_decl.ObjectName.isEmpty() ? m_decl.ClassName : m_decl.ObjectName);
  setWindowTitle(m_decl.Title);
  setSizeGripEnabled(m_decl.SizeGrip);
  if (m_decl.Maximizable)
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  if (!m_list) {
    m_proc = new TADOStoredProc(this);
    m_proc->setObjectName(m_decl.ListName);
    m_proc->SetProcedureName(m_decl.Procedure);
    m_proc->SetConnection(connection ? connection : static_cast<TADOConnection *>(MainDM->ADOConnection));
    m_list = m_proc;
  }
  // The caller's rows keep their own filter: they offer what they hold.
  if (m_proc)
    m_proc->OnFilterRecord = [this](TDataSet &row) {
      for (const TBox &box : m_boxes) {
        const QString wanted = box.Edit->text().trimmed();
        if (box.Decl.Input.isEmpty() && !wanted.isEmpty() &&
            !row.FieldByName(box.Decl.Field).AsString().contains(wanted, Qt::CaseInsensitive))
          return false;
      }
      return m_decl.HideOnSearchWhere.isEmpty() || !m_searched || !row.FieldByName(m_decl.HideOnSearchWhere).AsBoolean();
    };

  std::vector<TGridColumn> columns = m_decl.Columns;
  if (m_decl.WidthsInChars) {
    const int charWidth = fontMetrics().averageCharWidth();
    for (TGridColumn &column : columns)
      column.Width *= charWidth;
  }
  m_grid = Parts().Grid({.Name = m_decl.GridName, .DataSet = m_list, .Columns = columns}, &m_gridLink);
  m_grid->setSelectionMode(m_decl.PicksSeveral ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
  if (m_decl.PicksSeveral) {
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SelectAllBtn = new QPushButton(tr("Select &All"), ButtonsPnl);
    SelectAllBtn->setObjectName(QStringLiteral("SelectAllBtn"));
    if (auto *buttons = qobject_cast<QHBoxLayout *>(ButtonsPnl->layout()))
      buttons->insertWidget(0, SelectAllBtn);
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] {
      m_grid->selectAll();
      m_grid->setFocus();
    });
  }
  m_grid->verticalHeader()->hide();
  connect(m_gridLink, &TGridLink::doubleClicked, this, [this] { OkClicked(); });
  connect(m_gridLink, &TGridLink::enterPressed, this, [this] { OkClicked(); });

  if (!m_decl.Search.empty()) {
    m_boxRow = new QWidget(Body());
    m_boxRow->setObjectName(QStringLiteral("SearchPnl"));
    auto *row = new QHBoxLayout(m_boxRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (TPickerSearch search : m_decl.Search) {
      search.Stretches = search.Stretches || !search.Caption.isEmpty();
      TBox box{search};
      box.Edit = new QLineEdit(m_boxRow);
      box.Edit->setObjectName(search.Name);
      box.Panel = box.Edit;
      if (!search.PanelName.isEmpty() || !search.Caption.isEmpty()) {
        box.Panel = new QWidget(m_boxRow);
        box.Panel->setObjectName(search.PanelName);
        auto *inside = new QHBoxLayout(box.Panel);
        inside->setContentsMargins(0, 0, 0, 0);
        if (!search.Caption.isEmpty()) {
          auto *caption = new QLabel(search.Caption, box.Panel);
          caption->setBuddy(box.Edit);
          inside->addWidget(caption);
        }
        box.Edit->setParent(box.Panel);
        inside->addWidget(box.Edit);
      }
      m_boxes.push_back(box);
    }
    for (const TBox &box : m_boxes) {
      QLineEdit *edit = box.Edit;
      const TBox *self = &box;
      if (m_decl.SearchOnEnter)
        connect(edit, &QLineEdit::editingFinished, this, [this, self] { searchChanged(*self); });
      else
        connect(edit, &QLineEdit::textChanged, this, [this, self] { searchChanged(*self); });
    }
    if (m_decl.SearchOnEnter)
      // Enter in a box searches; it must not close the dialog.
      for (QPushButton *button : {TemplateOkBtn, TemplateCancelBtn}) {
        button->setAutoDefault(false);
        button->setDefault(false);
      }
    QHeaderView *header = m_grid->horizontalHeader();
    // The boxes stay over their columns, wherever the user drags them.
    header->setSectionsMovable(true);
    connect(header, &QHeaderView::sectionResized, this, [this] { fitBoxes(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] {
      placeBoxes();
      fitBoxes();
    });
    placeBoxes();
  }
  if (!m_decl.OwnLayout && m_boxRow)
    FormBuilder::Column{m_boxRow, m_grid}.AttachTo(Body());
  else if (!m_decl.OwnLayout)
    FormBuilder::Column{m_grid}.AttachTo(Body());
  if (m_decl.Size.isValid())
    resize(m_decl.Size);
  FormCreate();
  if (!m_decl.OpenWhenShown)
    RunGuarded(this, [this] { Search(); });
  fitBoxes();
}

QLineEdit *TPickerDlg::SearchBox(const QString &field) const {
  for (const TBox &box : m_boxes)
    if (box.Decl.Field.compare(field, Qt::CaseInsensitive) == 0)
      return box.Edit;
  return nullptr;
}

QWidget *TPickerDlg::SearchPanel(const QString &field) const {
  for (const TBox &box : m_boxes)
    if (box.Decl.Field.compare(field, Qt::CaseInsensitive) == 0)
      return box.Panel;
  return nullptr;
}

int TPickerDlg::VisualColumn(const QString &field) const {
  const int logical = m_gridLink->Model()->ColumnOf(field);
  return logical < 0 ? -1 : m_grid->horizontalHeader()->visualIndex(logical);
}

void TPickerDlg::Search() {
  if (!m_proc) {
    // The caller's rows are read already.
    if (m_decl.PicksSeveral)
      m_grid->clearSelection();
    return;
  }
  for (const TBox &box : m_boxes)
    if (!box.Decl.Input.isEmpty())
      SetInputs(*m_proc, {{box.Decl.Input, box.Edit->text()}});
  for (auto it = m_filter.cbegin(); it != m_filter.cend(); ++it)
    SetInputs(*m_proc, {{it.key(), it.value()}});
  m_grid->setUpdatesEnabled(false);
  m_list->DisableControls();
  const auto restore = qScopeGuard([this] {
    m_list->EnableControls();
    m_grid->setUpdatesEnabled(true);
    // The user picks: nothing is selected to begin with.
    if (m_decl.PicksSeveral)
      m_grid->clearSelection();
  });
  m_list->Close();
  m_list->Open();
  m_list->SetFiltered(false);
  m_list->SetFiltered(true);
}

void TPickerDlg::narrow() {
  m_list->SetFiltered(false);
  m_list->SetFiltered(true);
}

void TPickerDlg::searchChanged(const TBox &box) {
  m_searched = true;
  RunGuarded(this, [this, &box] {
    if (box.Decl.Input.isEmpty())
      narrow();
    else
      Search();
  });
}

void TPickerDlg::placeBoxes() {
  auto *row = static_cast<QHBoxLayout *>(m_boxRow->layout());
  std::vector<const TBox *> order;
  for (const TBox &box : m_boxes) {
    row->removeWidget(box.Panel);
    order.push_back(&box);
  }
  while (row->count() > 0)
    delete row->takeAt(0);
  std::stable_sort(order.begin(), order.end(), [this](const TBox *a, const TBox *b) {
    return VisualColumn(a->Decl.Field) < VisualColumn(b->Decl.Field);
  });
  bool stretched = false;
  for (const TBox *box : order) {
    row->addWidget(box->Panel, box->Decl.Stretches ? 1 : 0);
    stretched = stretched || box->Decl.Stretches;
  }
  if (!stretched)
    row->addStretch();
}

void TPickerDlg::fitBoxes() {
  if (!m_boxRow)
    return;
  QHeaderView *header = m_grid->horizontalHeader();
  for (const TBox &box : m_boxes) {
    const int logical = m_gridLink->Model()->ColumnOf(box.Decl.Field);
    if (logical < 0)
      continue;
    if (box.Decl.Stretches) {
      box.Panel->setMinimumWidth(0);
      box.Panel->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
      box.Panel->setFixedWidth(header->sectionSize(logical) + m_decl.BoxMargin);
    }
  }
}

int TPickerDlg::currentRow() const {
  if (!m_list->Active() || m_list->IsEmpty())
    return -1;
  if (!m_decl.SelectedRowOnly && !m_decl.PicksSeveral)
    return m_list->RecNo() - 1;
  const std::vector<int> rows = chosenRows();
  return rows.empty() ? -1 : rows.front();
}

std::vector<int> TPickerDlg::chosenRows() const {
  std::vector<int> rows;
  if (!m_list->Active() || m_list->IsEmpty())
    return rows;
  for (const QModelIndex &selected : m_grid->selectionModel()->selectedRows())
    rows.push_back(selected.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

QVariant TPickerDlg::CurrentKey() const {
  const int row = currentRow();
  return row < 0 ? QVariant() : m_list->ValueAt(row, m_list->FieldByName(m_decl.KeyField).Index());
}

void TPickerDlg::SetPickFilter(const QVariantMap &filter) {
  m_filter = filter;
  Search();
}

void TPickerDlg::SetPickCurrent(const QVariantMap &current) {
  if (!m_list->Active())
    Search();
  const QStringList fields = m_decl.LocateBy.isEmpty() ? QStringList{m_decl.KeyField} : m_decl.LocateBy;
  QVariantList values;
  for (const QString &field : fields) {
    const std::optional<QVariant> value = Named(current, field);
    if (!value)
      return;
    values << *value;
  }
  if (!m_list->Locate(fields.join(QLatin1Char(';')), values)) {
    m_list->First();
    return;
  }
  if (m_decl.SelectedRowOnly)
    m_grid->selectRow(m_list->RecNo() - 1);
}

std::optional<TPickedRecord> TPickerDlg::PickedRecord() const { return pickedAt(currentRow()); }

std::vector<TPickedRecord> TPickerDlg::PickedRecords() const {
  if (!m_decl.PicksSeveral)
    return TRecordPicker::PickedRecords();
  std::vector<TPickedRecord> picked;
  for (const int row : chosenRows())
    if (std::optional<TPickedRecord> one = pickedAt(row))
      picked.push_back(std::move(*one));
  return picked;
}

std::optional<TPickedRecord> TPickerDlg::pickedAt(int row) const {
  if (row < 0)
    return std::nullopt;
  TPickedRecord picked{m_list->ValueAt(row, m_list->FieldByName(m_decl.KeyField).Index()), {}};
  if (NoKey(picked.Key))
    return std::nullopt;
  for (const QString &field : m_decl.Returns)
    picked.Fields.insert(field, m_list->ValueAt(row, m_list->FieldByName(field).Index()));
  return picked;
}

void TPickerDlg::OkClicked() {
  if (!PickedRecord() && !m_decl.NothingChosen.isEmpty()) {
    MessageDlg(m_decl.NothingChosen, m_decl.NothingChosenKind, TMsgDlgBtn::mbOK, this);
    return;
  }
  accept();
}

void TPickerDlg::showEvent(QShowEvent *event) {
  if (m_decl.OpenWhenShown && !m_list->Active())
    RunGuarded(this, [this] { Search(); });
  TProjectTemplateMenuBaseDlg::showEvent(event);
  fitBoxes();
}

// --- a field's picker ------------------------------------------------------------------

namespace {

// The picker of pick on the record's current row; its choice taken while
// editing() holds.
bool pickInto(QWidget *owner, TDataSet &record, const QString &field, const TPickWith &pick,
              const std::function<bool()> &editing) {
  if (!record.Active() || record.IsEmpty() || (!editing() && !pick.OpensInBrowse))
    return false;
  QVariantMap current{{pick.Key.isEmpty() ? field : pick.Key, record.FieldByName(field).Value()}};
  for (const auto &[from, to] : pick.Fills)
    current.insert(from, record.FieldByName(to).Value());
  const std::optional<TPickedRecord> picked =
      PickRecord(owner, pick.ClassName, pick.Filter ? pick.Filter() : QVariantMap(), current);
  // The form may have left its edit while the picker was up.
  if (!picked || !editing())
    return false;
  if (record.State() == TDataSetState::dsBrowse)
    record.Edit();
  record.FieldByName(field).SetValue(picked->Key);
  for (const auto &[from, to] : pick.Fills)
    record.FieldByName(to).SetValue(picked->Value(from));
  return true;
}

} // namespace

bool PickInto(QWidget *owner, TDataSet &record, const QString &field, const TPickWith &pick) {
  const TTemplateMaintenanceFrm *form = TTemplateMaintenanceFrm::Of(owner);
  return pickInto(owner, record, field, pick, [form] { return form && form->FormState != fsBrowse; });
}

FormBuilder::TBoundField FormBuilder::TBoundField::PickWith(const QString &name, const TPickWith &pick) const {
  TFieldBinding *binding = Binding;
  TBoundField field = WithPicker(name, {});
  QPushButton *button = field.Picker;
  QWidget *owner = Editor ? Editor->parentWidget() : nullptr;
  const auto editing = [binding] {
    if (!binding || !binding->DataSet() || !binding->DataSet()->Active() || binding->DataSet()->IsEmpty())
      return false;
    if (const TTemplateMaintenanceFrm *form = TTemplateMaintenanceFrm::Of(binding->Editor()))
      return form->FormState != fsBrowse;
    return binding->Writable();
  };
  if (auto *form = qobject_cast<TProjectTemplateMaintenanceFrm *>(TTemplateMaintenanceFrm::Of(owner));
      form && form->StateRules) {
    form->StateRules->Enable(button, pick.OpensInBrowse ? InAnyState : InEditing);
    button->setEnabled(pick.OpensInBrowse || form->FormState != fsBrowse);
  }
  QObject::connect(button, &QPushButton::clicked, button, [owner, binding, pick, editing] {
    RunGuarded(owner, [&] {
      if (binding && binding->DataSet())
        pickInto(owner, *binding->DataSet(), binding->FieldName(), pick, editing);
    });
  });
  return field;
}
