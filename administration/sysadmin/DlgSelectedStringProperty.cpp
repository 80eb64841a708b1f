/*
 * Lets the user pick columns from one list into another and give each chosen one a width and a
 * title. SelectedList and m_fields are kept in the same order, and m_current is the index of the
 * record that the two editors show, or -1. A selection change loads the editors from that record;
 * leaving an editor, adding a field or pressing OK writes them back. The available fields must be
 * set before the selected ones, because SetSelected takes the chosen names out of the available
 * list.
 */
#include "DlgSelectedStringProperty.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
QString PS(const char *text) { return QString::fromLatin1(text); }

// After a removal the selection stays at the same position, or moves to the
// new last item when the removed one was last.
void SelectAfterRemoval(QListWidget *list, int row) {
  // In a list of three that loses row 2, two items remain and qMin(2, 1) selects row 1; losing row
  // 0 selects row 0 again.
  if (list->count() == 0)
    return;
  list->setCurrentRow(qMin(row, list->count() - 1));
}
} // namespace

TSelectedStringPropertyDlg::TSelectedStringPropertyDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(PS("TSelectedStringPropertyDlg"));
  setWindowTitle(PS("Selected String Properties"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  AvailableList = new QListWidget(this);
  AvailableList->setObjectName(PS("AvailableList"));
  AvailableList->setSortingEnabled(true);
  SelectedList = new QListWidget(this);
  SelectedList->setObjectName(PS("SelectedList"));
  WidthEdit = new QSpinBox(this);
  WidthEdit->setObjectName(PS("WidthEdit"));
  WidthEdit->setRange(0, 9999);
  WidthEdit->setGroupSeparatorShown(true);
  TitleEdit = new QLineEdit(this);
  TitleEdit->setObjectName(PS("TitleEdit"));
  TitleEdit->setMaxLength(200);
  AddBtn = new QPushButton(PS(">"), this);
  AddBtn->setObjectName(PS("AddBtn"));
  AddBtn->setToolTip(PS("Add"));
  RemoveBtn = new QPushButton(PS("<"), this);
  RemoveBtn->setObjectName(PS("RemoveBtn"));
  RemoveBtn->setToolTip(PS("Remove"));
  OKBtn = new QPushButton(PS("&OK"), this);
  OKBtn->setObjectName(PS("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(PS("&Cancel"), this);
  CancelBtn->setObjectName(PS("CancelBtn"));

  auto *grid = new QGridLayout;
  grid->addWidget(new QLabel(PS("Available Fields"), this), 0, 0);
  grid->addWidget(new QLabel(PS("Selected Fields"), this), 0, 2);
  grid->addWidget(AvailableList, 1, 0);
  auto *moves = new QVBoxLayout;
  moves->addStretch();
  moves->addWidget(AddBtn);
  moves->addWidget(RemoveBtn);
  moves->addStretch();
  grid->addLayout(moves, 1, 1);
  grid->addWidget(SelectedList, 1, 2);
  auto *edits = new QGridLayout;
  edits->addWidget(new QLabel(PS("Width"), this), 0, 0);
  edits->addWidget(WidthEdit, 0, 1);
  edits->addWidget(new QLabel(PS("Title"), this), 1, 0);
  edits->addWidget(TitleEdit, 1, 1);
  grid->addLayout(edits, 2, 2);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(RemoveBtn, &QPushButton::clicked, this, [this] { RemoveBtnClick(); });
  connect(SelectedList, &QListWidget::currentRowChanged, this, [this] { SelectedListClick(); });
  connect(WidthEdit, &QSpinBox::editingFinished, this, [this] { WidthEditExit(); });
  connect(TitleEdit, &QLineEdit::editingFinished, this, [this] { TitleEditExit(); });
  // Both editors are stored first, so that a value typed just before OK is in the record when the
  // caller reads Fields().
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    WidthEditExit();
    TitleEditExit();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TSelectedStringPropertyDlg::SetAvailable(const QStringList &fields) {
  AvailableList->clear();
  AvailableList->addItems(fields);
}

void TSelectedStringPropertyDlg::SetSelected(const std::vector<TSelectedField> &columns) {
  // Blocked signals keep SelectedListClick from running while the list and the records are only
  // partly filled.
  const QSignalBlocker quiet(SelectedList);
  SelectedList->clear();
  m_fields.clear();
  for (const TSelectedField &column : columns) {
    // A stored column stays selected even when its field is no longer offered.
    for (QListWidgetItem *item : AvailableList->findItems(column.FieldName, Qt::MatchExactly))
      delete item;
    SelectedList->addItem(column.FieldName);
    m_fields.push_back(column);
  }
  // No record is current until showEvent picks a row, so a write-back before then changes nothing.
  m_current = -1;
}

void TSelectedStringPropertyDlg::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (AvailableList->count() > 0 && AvailableList->currentRow() < 0)
    AvailableList->setCurrentRow(0);
  if (SelectedList->count() > 0 && SelectedList->currentRow() < 0)
    SelectedList->setCurrentRow(0);
  // Called even if no row changed above, since SetSelected ran silently; with an empty list it
  // resets the editors to 0 and blank.
  SelectedListClick();
}

int TSelectedStringPropertyDlg::recordOf(const QString &name) const {
  for (size_t i = 0; i < m_fields.size(); ++i)
    if (m_fields[i].FieldName == name)
      return int(i);
  return m_fields.empty() ? -1 : 0;
}

void TSelectedStringPropertyDlg::SelectedListClick() {
  const QListWidgetItem *item = SelectedList->currentItem();
  m_current = item ? recordOf(item->text()) : -1;
  if (m_current < 0) {
    WidthEdit->setValue(0);
    TitleEdit->clear();
    return;
  }
  WidthEdit->setValue(m_fields[size_t(m_current)].Width);
  TitleEdit->setText(m_fields[size_t(m_current)].Title);
}

void TSelectedStringPropertyDlg::WidthEditExit() {
  if (m_current >= 0 && m_current < int(m_fields.size())) {
    // Turns text that is still being typed into the spin box's value before it is read.
    WidthEdit->interpretText();
    m_fields[size_t(m_current)].Width = WidthEdit->value();
  }
}

void TSelectedStringPropertyDlg::TitleEditExit() {
  if (m_current >= 0 && m_current < int(m_fields.size()))
    m_fields[size_t(m_current)].Title = TitleEdit->text();
}

void TSelectedStringPropertyDlg::AddBtnClick() {
  const int row = AvailableList->currentRow();
  if (row < 0)
    return;
  // Pending edits belong to the column that was current so far, so they are stored before the
  // selection moves to the new one.
  WidthEditExit();
  TitleEditExit();
  const QString name = AvailableList->currentItem()->text();
  // The default width is the length of the name: FormCaption gets width 11 and its own name as
  // title. The record goes in before the list item, because selecting that item makes
  // SelectedListClick look the record up.
  m_fields.push_back({name, int(name.size()), name});
  delete AvailableList->takeItem(row);
  SelectAfterRemoval(AvailableList, row);
  SelectedList->addItem(name);
  SelectedList->setCurrentRow(SelectedList->count() - 1);
}

void TSelectedStringPropertyDlg::RemoveBtnClick() {
  const int row = SelectedList->currentRow();
  if (row < 0)
    return;
  const QString name = SelectedList->currentItem()->text();
  if (const int record = recordOf(name); record >= 0)
    m_fields.erase(m_fields.begin() + record);
  AvailableList->addItem(name);
  {
    // Taking an item out can move the current row by itself. With signals blocked the editors are
    // loaded once, below, when list and records agree again.
    const QSignalBlocker quiet(SelectedList);
    delete SelectedList->takeItem(row);
    SelectAfterRemoval(SelectedList, row);
  }
  SelectedListClick();
}
