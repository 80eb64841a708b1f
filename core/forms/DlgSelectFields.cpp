/*
 * Lets the user pick merge fields from one of several server lists and turns the picks into
 * placeholder text. The kind is an index into a table naming the procedure to run and the result
 * column to show; opening it fills the grid. Each change of the grid's selection updates a list of
 * row numbers kept in picking order, and names are looked up from those rows afterwards, so the
 * dataset has to stay open until the text has been read. The insert functions run this whole path
 * for an editor.
 */
#include "DlgSelectFields.h"

#include "ADODataSet.h"
#include "Catalog.h"
#include "Connection.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "ProcCall.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// One kind's source: the procedure that returns the fields and the result column that holds their
// names.
struct FieldList {
  const char *proc;
  const char *column;
  // The list's one input, the dialog's template; null: none.
  const char *templateParam = nullptr;
};

// The kind is the index, so the rows must stay in the order of TSelectFieldsKind: 3 gives
// Contract_FieldList. The initial kind -1 and a 5 both give null, which callers take as "no list".
const FieldList *listOf(int kind) {
  static const FieldList lists[] = {{"Schedule_FieldList", "FieldName"},
                                    {"Job_FieldList", "FieldName"},
                                    {"EmailTemplate_FieldList_ByEmailTemplateID", "COLUMN_NAME", "EmailTemplateID"},
                                    {"Contract_FieldList", "FieldName"},
                                    {"Email_Resource_FieldList", "COLUMN_NAME"}};
  return kind >= 0 && kind < int(std::size(lists)) ? &lists[kind] : nullptr;
}

// The lists come with the reports: a database without them says which is
// missing rather than failing on the call.
void checkFieldList(const QString &procedure) {
  try {
    MainDM->ADOConnection->Cat().Proc(procedure);
  } catch (const EDatabaseError &e) {
    // 42883 is PostgreSQL's state for an undefined function. Only that one gets the clearer text,
    // and it keeps its state; other errors go on unchanged.
    if (e.SqlState() == QLatin1String("42883"))
      throw EDatabaseError(QStringLiteral("The field list \"%1\" does not exist.").arg(procedure), e.SqlState());
    throw;
  }
}

} // namespace

TSelectFieldsDlg::TSelectFieldsDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("SelectFieldsDlg"));
  setWindowTitle(QStringLiteral("Select Fields"));
  FieldListSP = NewStoredProc(this, "FieldListSP", "Job_FieldList", MainDM->ADOConnection);
  FieldGrid = new QTableView(Body());
  FieldGrid->setObjectName(QStringLiteral("FieldGrid"));
  FieldGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FieldGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FieldGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FieldGrid->verticalHeader()->hide();
  FieldGrid->horizontalHeader()->setStretchLastSection(true);
  auto *layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FieldGrid);
  resize(225, 274);
}

void TSelectFieldsDlg::SetFieldListKind(int kind) {
  const FieldList *list = listOf(kind);
  if (!list)
    return;
  m_kind = kind;
  // The kept numbers are rows of the list shown before and would name other fields in the new one.
  m_order.clear();
  RunGuarded(this, [&] {
    FieldListSP->Close();
    checkFieldList(QLatin1String(list->proc));
    FieldListSP->SetProcedureName(QLatin1String(list->proc));
    // The template's list takes its key; the other lists take nothing.
    FieldListSP->Parameters().Clear();
    // The key is read here, as the list opens, so EmailTemplateID must be set before this method
    // is called.
    if (list->templateParam)
      SetInputs(*FieldListSP, {{QLatin1String(list->templateParam), EmailTemplateID}});
    FieldListSP->Open();
    auto *model = new TDataSetModel(FieldListSP, FieldGrid);
    model->SetColumns({{QLatin1String(list->column), 0, QStringLiteral("Field Name")}});
    // A view does not delete the model it is given up for, so the old one is deleted here, after
    // the view has let go of it. On the first call it is null and the delete does nothing.
    QAbstractItemModel *old = FieldGrid->model();
    FieldGrid->setModel(model);
    delete old;
    // setModel gives the grid a new selection model, so the connection has to be made again after
    // it, for each list.
    connect(FieldGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });
  });
}

void TSelectFieldsDlg::selectionChanged() {
  QList<int> selected;
  for (const QModelIndex &index : FieldGrid->selectionModel()->selectedRows())
    selected << index.row();
  // Rows keep their place in the order; new ones go last.
  m_order.erase(std::remove_if(m_order.begin(), m_order.end(), [&](int row) { return !selected.contains(row); }),
                m_order.end());
  // Rows added by one action, such as a Shift range, go in from top to bottom. With the order 4, 2
  // and rows 5, 2, 1 now selected, 4 is dropped, 2 stays and 1 and 5 follow: 2, 1, 5.
  std::sort(selected.begin(), selected.end());
  for (int row : selected)
    if (!m_order.contains(row))
      m_order << row;
}

QStringList TSelectFieldsDlg::SelectedFields() const {
  QStringList names;
  const FieldList *list = listOf(m_kind);
  if (!list || !FieldListSP->Active())
    return names;
  const TField *field = FieldListSP->FindField(QString::fromLatin1(list->column));
  if (!field)
    return names;
  for (int row : m_order)
    names << FieldListSP->DisplayTextAt(row, field->Index());
  return names;
}

QString TSelectFieldsDlg::Placeholders() const {
  QString text;
  for (const QString &name : SelectedFields()) {
    if (m_kind == sfJob)
      text += QStringLiteral("{{") + name + QStringLiteral("}}");
    else if (m_kind == sfEmailResource)
      text += QStringLiteral("<img src=\"cid:") + name + QStringLiteral("\">");
    else
      text += QStringLiteral("<<") + name + QStringLiteral(">>");
  }
  return text;
}

namespace {

// Works on anything with an insert(QString) method. The template key goes in before the kind,
// since setting the kind opens the list.
template <class Edit> bool insertFields(QWidget *parent, int kind, Edit *edit, int emailTemplateId) {
  TSelectFieldsDlg picker(parent);
  picker.EmailTemplateID = emailTemplateId;
  picker.SetFieldListKind(kind);
  if (picker.exec() != QDialog::Accepted)
    return false;
  const QString text = picker.Placeholders();
  // Inserting an empty text would still delete what is selected in the editor.
  if (text.isEmpty())
    return false;
  edit->insert(text);
  return true;
}

} // namespace

bool InsertFields(QWidget *parent, int kind, QLineEdit *edit, int emailTemplateId) {
  return insertFields(parent, kind, edit, emailTemplateId);
}

bool InsertFields(QWidget *parent, int kind, QPlainTextEdit *memo, int emailTemplateId) {
  // A memo has insertPlainText where a line edit has insert; this adapter gives it the name the
  // template calls.
  struct MemoInsert {
    QPlainTextEdit *memo;
    void insert(const QString &text) { memo->insertPlainText(text); }
  } target{memo};
  return insertFields(parent, kind, &target, emailTemplateId);
}

TSubjectDlg::TSubjectDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("SubjectDlg"));
  setWindowTitle(QStringLiteral("Subject"));
  SubjectEdit = new QLineEdit(Body());
  SubjectEdit->setObjectName(QStringLiteral("SubjectEdit"));
  InsertFieldBtn = new QPushButton(QStringLiteral("Insert Field"), Body());
  InsertFieldBtn->setObjectName(QStringLiteral("InsertFieldBtn"));
  auto *layout = new QHBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(SubjectEdit, 1);
  layout->addWidget(InsertFieldBtn);
  connect(InsertFieldBtn, &QPushButton::clicked, this, [this] { InsertFields(this, sfJob, SubjectEdit); });
  resize(460, 90);
}
