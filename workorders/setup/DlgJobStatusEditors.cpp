/*
 * Gives the grids of the job-status dialog their own cell painting and editing, and runs the two
 * small dialogs that edit a notification's subject and message. The Install functions create
 * delegates and hand them to PlaceDelegate, which keeps a delegate on its field's column when the
 * columns are laid out again. Colours are read straight from the data set by row; condition values
 * go through the dialog's methods. An editor that is a dialog of its own gives the view no cell
 * widget and opens from a zero timer after the view has finished its edit call.
 */
#include "DlgJobStatusEditors.h"

#include "DataSet.h"
#include "DataSetModel.h"
#include "DlgJobStatus.h"
#include "DlgSelectFields.h"
#include "FormActions.h"
#include "GridLink.h"
#include "StoredColour.h"
#include "Utf8.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {


// Translates the view's row into the data set's row through the model. The answer is -1 when the
// index belongs to another kind of model, and FieldAt turns that into an invalid value.
int DataSetRow(const QModelIndex &index) {
  const auto *model = qobject_cast<const TDataSetModel *>(index.model());
  return model ? model->DataSetRowOf(index.row()) : -1;
}

// A missing field or a negative row gives an invalid QVariant, so painting can ask for a colour
// without checking first.
QVariant FieldAt(TDataSet &rows, int row, QStringView field) {
  const TField *f = rows.FindField(field);
  return f && row >= 0 ? rows.ValueAt(row, f->Index()) : QVariant();
}

// A colour column: the cell is its colour; a click again or a key opens the
// colour dialog. The description column shows the status in its colours.
class TColourDelegate : public QStyledItemDelegate {
public:
  // Swatch fills the cell with the colour held in m_field. StatusText keeps the cell's text and
  // takes both colours from FontColor and BackgroundColor of the same row, so m_field plays no
  // part there.
  enum Kind { Swatch, StatusText };
  TColourDelegate(TDataSet *rows, QString field, Kind kind, QWidget *owner)
      : QStyledItemDelegate(owner), m_rows(rows), m_field(std::move(field)), m_kind(kind), m_owner(owner) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override {
    if (m_kind == StatusText)
      return QStyledItemDelegate::createEditor(parent, option, index);
    // The dialog opens once the view has finished starting the edit.
    QPointer<QAbstractItemModel> model(const_cast<QAbstractItemModel *>(index.model()));
    // A persistent index follows its cell if rows are inserted or moved before the timer fires,
    // and turns invalid if the cell goes away. A plain QModelIndex could by then point at another
    // status.
    const QPersistentModelIndex cell(index);
    // Read now, while the index is still good; the lambda carries the colour as a plain value.
    const QColor now = StoredColour(FieldAt(*m_rows, DataSetRow(index), m_field));
    QPointer<QWidget> owner(m_owner);
    // The owner is the timer's context, so nothing runs once the dialog is destroyed. The pointers
    // are tested as well, because the model or the cell may have gone in the meantime.
    QTimer::singleShot(0, m_owner, [model, cell, now, owner] {
      if (!model || !cell.isValid() || !owner)
        return;
      // A status with no usable colour starts the dialog at white. Cancelling returns an invalid
      // colour, and then nothing is written.
      const QColor chosen =
          QColorDialog::getColor(now.isValid() ? now : QColor(Qt::white), owner, S("Colour"));
      if (chosen.isValid())
        RunGuarded(owner, [&] { model->setData(cell, StoredColourValue(chosen), Qt::EditRole); });
    });
    // Null tells the view that there is no editor in the cell; the chosen colour reaches the row
    // through setData above.
    return nullptr;
  }

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int row = DataSetRow(index);
    if (m_kind == Swatch) {
      option->text.clear();
      if (const QColor c = StoredColour(FieldAt(*m_rows, row, m_field)); c.isValid()) {
        option->backgroundBrush = c;
        // The colour shows on the current row too.
        option->state &= ~QStyle::State_Selected;
      }
      // A swatch is finished here, so the font and background colours of the status do not touch
      // it.
      return;
    }
    if (const QColor text = StoredColour(FieldAt(*m_rows, row, u"FontColor")); text.isValid()) {
      option->palette.setColor(QPalette::Text, text);
      // A selected cell is drawn with HighlightedText, so it gets the status's colour too;
      // otherwise the font colour would vanish on the current row.
      option->palette.setColor(QPalette::HighlightedText, text);
    }
    if (const QColor back = StoredColour(FieldAt(*m_rows, row, u"BackgroundColor")); back.isValid()) {
      option->backgroundBrush = back;
      // The selection's highlight would cover the background, so the cell is drawn as unselected.
      // Without a stored background the usual highlight stays.
      option->state &= ~QStyle::State_Selected;
    }
  }

private:
  TDataSet *m_rows;
  QString m_field;
  Kind m_kind;
  QWidget *m_owner;
};

// The value of a condition: picked from what its source and operator
// offer, or typed; shown as its text ("True" for a yes/no 1).
class TConditionValueDelegate : public QStyledItemDelegate {
public:
  explicit TConditionValueDelegate(TJobStatusDlg *dialog) : QStyledItemDelegate(dialog), m_dialog(dialog) {}

  // The offered values depend on the current condition, so the list is read again for each editor.
  // The ID travels as item data beside the caption, for setModelData to pass on.
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
    auto *combo = new QComboBox(parent);
    combo->setObjectName(S("ConditionValueLuCmb"));
    combo->setEditable(true);
    // Otherwise Enter would add typed text to the list as an item without an ID, and setModelData
    // would take it for a picked value.
    combo->setInsertPolicy(QComboBox::NoInsert);
    RunGuarded(m_dialog, [&] {
      m_dialog->OpenConditionValueList();
      TDataSet &values = *m_dialog->ConditionValueSP;
      for (values.First(); !values.Eof(); values.Next())
        combo->addItem(values.FieldByName(u"Caption").AsString(), values.FieldByName(u"ID").Value());
    });
    return combo;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    auto *combo = static_cast<QComboBox *>(editor);
    const QString text = m_dialog->ConditionValueText(DataSetRow(index));
    // Text that is not offered gives index -1, which empties the edit line. The text is therefore
    // set afterwards, so a typed value also comes back for editing.
    combo->setCurrentIndex(combo->findText(text));
    combo->setEditText(text);
  }
  void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override {
    auto *combo = static_cast<QComboBox *>(editor);
    const QString text = combo->currentText();
    // Opening the editor and leaving it unchanged writes nothing to the condition.
    if (text == m_dialog->ConditionValueText(DataSetRow(index)))
      return;
    // The text decides, not the combo's current index: typing an offered caption in full counts as
    // picking it, with its ID. Case matters, so with "True" on offer, "true" goes the typed way.
    const int picked = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    RunGuarded(m_dialog, [&] {
      if (picked >= 0)
        m_dialog->ConditionValuePicked(combo->itemData(picked), text);
      else
        m_dialog->ConditionValueTyped(text);
    });
  }

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = m_dialog->ConditionValueText(DataSetRow(index));
  }

private:
  TJobStatusDlg *m_dialog;
};

// Subject and message: their editors are dialogs of their own.
class TNotificationTextDelegate : public QStyledItemDelegate {
public:
  TNotificationTextDelegate(TJobStatusDlg *dialog, bool subject)
      : QStyledItemDelegate(dialog), m_dialog(dialog), m_subject(subject) {}
  // The index is not used: the dialogs edit the current notification. The call waits for the timer
  // so that no modal dialog opens inside the view's own edit call.
  QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override {
    QPointer<TJobStatusDlg> dialog(m_dialog);
    const bool subject = m_subject;
    QTimer::singleShot(0, m_dialog, [dialog, subject] {
      if (dialog)
        RunGuarded(dialog, [&] { subject ? dialog->EditNotificationSubject() : dialog->EditNotificationMessage(); });
    });
    return nullptr;
  }

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // One line of a longer text.
    option->text = option->text.section(QLatin1Char('\n'), 0, 0).trimmed();
  }

private:
  TJobStatusDlg *m_dialog;
  bool m_subject;
};

// A column's editor, put on its column whenever the grid's columns are laid
// out again (the lists are read after their grids are made).
void PlaceDelegate(TGridLink *grid, const QString &field, QStyledItemDelegate *delegate) {
  // The column is looked up by field name each time, since its number may change with the layout.
  // A field without a column gives a negative number and is passed over until a later signal.
  const auto place = [grid, field, delegate] {
    const int column = grid->Model()->ColumnOf(field);
    if (column >= 0 && grid->View()->itemDelegateForColumn(column) != delegate)
      grid->View()->setItemDelegateForColumn(column, delegate);
  };
  // The delegate is the context of these connections, so they end when it is destroyed.
  QObject::connect(grid->Model(), &QAbstractItemModel::modelReset, delegate, place);
  QObject::connect(grid->Model(), &QAbstractItemModel::columnsInserted, delegate, place);
  QObject::connect(grid->Model(), &QAbstractItemModel::layoutChanged, delegate, place);
  // Serves a grid whose columns are already there, for which no signal may follow.
  place();
}

} // namespace

void InstallStatusColourEditors(TGridLink *statuses, TJobStatusDlg *dialog) {
  TDataSetModel *model = statuses->Model();
  TDataSet *rows = model->DataSet();
  const auto install = [&](const char *field, TColourDelegate::Kind kind) {
    // A view does not take ownership of its delegates; the dialog as parent deletes them.
    PlaceDelegate(statuses, S(field), new TColourDelegate(rows, S(field), kind, dialog));
  };
  install("BackgroundColor", TColourDelegate::Swatch);
  install("FontColor", TColourDelegate::Swatch);
  install("JobStatusDescription", TColourDelegate::StatusText);
}

void InstallConditionValueEditor(TGridLink *conditions, TJobStatusDlg *dialog) {
  PlaceDelegate(conditions, S("Value"), new TConditionValueDelegate(dialog));
}

void InstallNotificationTextEditors(TGridLink *notifications, TJobStatusDlg *dialog) {
  for (const auto &[field, subject] : {std::pair{"NotificationSubject", true}, {"NotificationMessage", false}})
    PlaceDelegate(notifications, S(field), new TNotificationTextDelegate(dialog, subject));
}

QString EditJobSubject(QWidget *parent, const QString &subject) {
  TSubjectDlg dialog(parent);
  dialog.SubjectEdit->setText(subject);
  if (dialog.exec() != QDialog::Accepted)
    return {};
  const QString text = dialog.SubjectEdit->text();
  // A null string tells the caller that the dialog was cancelled, so an accepted text that is null
  // is replaced before it is returned. An emptied subject thus differs from a cancelled edit.
  return text.isNull() ? S("") : text;
}

QString EditJobMessage(QWidget *parent, const QString &message) {
  TMessageMemoDlg dialog(parent);
  dialog.Memo->setPlainText(message);
  if (dialog.exec() != QDialog::Accepted)
    return {};
  // As with the subject, null is kept for Cancel and an accepted message is not returned as null.
  const QString text = dialog.Memo->toPlainText();
  return text.isNull() ? S("") : text;
}

TMessageMemoDlg::TMessageMemoDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("MessageMemoDlg"));
  setWindowTitle(S("Message"));
  setProperty("HelpContext", 100350);
  setSizeGripEnabled(true);
  resize(561, 396);
  Memo = new QPlainTextEdit(Body());
  Memo->setObjectName(S("MessageMemo"));
  Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  InsertFieldBtn = new QPushButton(S("Insert Field"), ButtonsPnl);
  QPushButton *insert = InsertFieldBtn;
  insert->setObjectName(S("InsertFieldBtn"));
  // Buttons in a dialog are auto-default, so Enter could press this one in place of the dialog's
  // own default button.
  insert->setAutoDefault(false);
  connect(insert, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { InsertField(); }); });
  auto *layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo);
}

void TMessageMemoDlg::showEvent(QShowEvent *event) {
  TProjectTemplateMenuBaseDlg::showEvent(event);
  // The dialog's own button sits left of OK and Cancel.
  InsertFieldBtn->move(4, TemplateOkBtn->y());
}

void TMessageMemoDlg::InsertField() { InsertFields(this, sfJob, Memo); }
