#include "FrmDocument.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DlgDocumentCategory.h"
#include "DlgSelectDocument.h"
#include "DocumentStore.h"
#include "DocumentTypes.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "FormRegistry.h"
#include "MessageService.h"
#include "ResultOutput.h"
#include "StateRightsTable.h"
#include "TemplateFrmMaintenance.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// --- the grid's model ---------------------------------------------------------------------

// The link rows with the name, category and date of their document looked
// up in the link list by DocumentID.
class TDocumentLinkModel : public QAbstractTableModel {
public:
  enum TColumn { colRequireOnJob, colRequireOnSite, colDocument, colCategory, colDateEntered };

  TDocumentLinkModel(TADOStoredProc *links, TADOStoredProc *list, int documentTypeId, QObject *parent)
      : QAbstractTableModel(parent), m_links(links), m_list(list) {
    if (documentTypeId == dtAsset)
      m_columns.push_back(colRequireOnJob);
    else if (documentTypeId == dtJob)
      m_columns.push_back(colRequireOnSite);
    m_columns.insert(m_columns.end(), {colDocument, colCategory, colDateEntered});
  }

  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
  void Reload() {
    beginResetModel();
    m_lookup.clear();
    if (m_list->Active()) {
      const int key = m_list->FieldByName(u"DocumentID").Index();
      for (int row = 0; row < m_list->RecordCount(); ++row)
        m_lookup.insert(m_list->ValueAt(row, key).toLongLong(), row);
    }
    endResetModel();
  }
  int ColumnOf(TColumn column) const {
    const auto at = std::find(m_columns.begin(), m_columns.end(), column);
    return at == m_columns.end() ? -1 : int(at - m_columns.begin());
  }
  const std::vector<TColumn> &Columns() const { return m_columns; }

  int rowCount(const QModelIndex &parent = {}) const override {
    return parent.isValid() || !m_links->Active() ? 0 : m_links->RecordCount();
  }
  int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()); }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
      return {};
    switch (m_columns[size_t(section)]) {
    case colRequireOnJob: return QStringLiteral("Required On Job");
    case colRequireOnSite: return QStringLiteral("Required On Site");
    case colDocument: return QStringLiteral("Document");
    case colCategory: return QStringLiteral("Category");
    case colDateEntered: return QStringLiteral("Entered Date");
    }
    return {};
  }

  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount())
      return {};
    const TColumn column = m_columns[size_t(index.column())];
    if (column == colRequireOnJob || column == colRequireOnSite) {
      if (role != Qt::CheckStateRole)
        return {};
      const TField *field = flagField(column);
      return field && m_links->ValueAt(index.row(), field->Index()).toBool() ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
      return {};
    const QVariant key = m_links->ValueAt(index.row(), m_links->FieldByName(u"DocumentID").Index());
    const auto row = m_lookup.constFind(key.toLongLong());
    if (key.isNull() || row == m_lookup.constEnd())
      return {};
    const QStringView name = column == colDocument   ? u"DocumentName"
                             : column == colCategory ? u"DocumentCategoryDesc"
                                                     : u"DateEntered";
    return m_list->DisplayTextAt(*row, m_list->FieldByName(name).Index());
  }

  Qt::ItemFlags flags(const QModelIndex &index) const override {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || m_readOnly)
      return flags;
    const TColumn column = m_columns[size_t(index.column())];
    if (column == colRequireOnJob || column == colRequireOnSite)
      flags |= Qt::ItemIsUserCheckable;
    else if (column == colDocument)
      flags |= Qt::ItemIsEditable;
    return flags;
  }

  // A ticked box stays pending in the links until they are posted.
  bool setData(const QModelIndex &index, const QVariant &value, int role) override {
    if (!index.isValid() || role != Qt::CheckStateRole || m_readOnly)
      return false;
    TField *field = flagField(m_columns[size_t(index.column())]);
    if (!field)
      return false;
    if (m_links->RecNo() != index.row() + 1)
      m_links->SetRecNo(index.row() + 1);
    if (m_links->State() == TDataSetState::dsBrowse)
      m_links->Edit();
    field->SetAsBoolean(value.toInt() == Qt::Checked);
    Q_EMIT dataChanged(index, index);
    return true;
  }

private:
  TField *flagField(TColumn column) const {
    return m_links->FindField(column == colRequireOnJob ? u"RequireOnJob" : u"RequireOnSite");
  }

  TADOStoredProc *m_links;
  TADOStoredProc *m_list;
  std::vector<TColumn> m_columns;
  QHash<qint64, int> m_lookup;
  bool m_readOnly = false;
};

namespace {

// The "Document" cell's editor: the name with a button that opens the
// document picker.
class TDocumentCellDelegate : public QStyledItemDelegate {
public:
  TDocumentCellDelegate(QString editorName, std::function<void()> pick, QObject *parent)
      : QStyledItemDelegate(parent), m_editorName(std::move(editorName)), m_pick(std::move(pick)) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
    auto *editor = new QWidget(parent);
    editor->setObjectName(m_editorName);
    editor->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *text = new QLineEdit(index.data().toString(), editor);
    text->setReadOnly(true);
    auto *button = new QToolButton(editor);
    button->setObjectName(m_editorName + QStringLiteral("Btn"));
    button->setText(QStringLiteral("..."));
    layout->addWidget(text, 1);
    layout->addWidget(button);
    // Queued: the pick reloads the grid, which closes this editor.
    const auto pick = m_pick;
    QObject::connect(button, &QToolButton::clicked, editor, [pick] { pick(); }, Qt::QueuedConnection);
    return editor;
  }
  void setEditorData(QWidget *, const QModelIndex &) const override {}
  void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

private:
  QString m_editorName;
  std::function<void()> m_pick;
};

QToolButton *panelButton(QWidget *panel, const QString &name, QStyle::StandardPixmap icon, const QString &tip,
                         int top) {
  auto *button = new QToolButton(panel);
  button->setObjectName(name);
  button->setIcon(panel->style()->standardIcon(icon));
  button->setToolTip(tip);
  button->setGeometry(2, top, 20, 20);
  return button;
}

} // namespace

// --- creation -----------------------------------------------------------------------------

TDocument::TDocument(QWidget *Owner, QWidget *TabSheet, int DocumentTypeID, TADOConnection *Connection,
                     bool IsPrimary, const QString &Name)
    : m_owner(Owner), m_tabSheet(TabSheet), m_hostClassName(QString::fromLatin1(Owner->metaObject()->className())),
      m_name(Name), m_documentTypeId(DocumentTypeID), m_connection(Connection) {
  const auto makeProc = [&](const char *name, const char *procedure) {
    return NewStoredProc(Owner, (Name + QLatin1String(name)).toLatin1().constData(), procedure, Connection);
  };
  LinkListSP = makeProc("LinkListSP", "DocumentLink_ListDocument");
  LinksSP = makeProc("LinksSP", "DocumentLink_GetDocument");
  buildControls(TabSheet, IsPrimary);
}

TDocument::TDocument(TProjectTemplateMaintenanceFrm *Form, TDocumentPageDecl Decl)
    : m_owner(Form), m_hostClassName(QString::fromLatin1(Form->metaObject()->className())), m_name(Decl.Name),
      m_documentTypeId(Decl.Kind), m_declared(true), m_connection(Form->FormConnection) {
  QWidget *sheet = Decl.Page;
  if (!sheet) {
    sheet = new QWidget;
    sheet->setObjectName(Decl.Name + QStringLiteral("TS"));
    Form->AddDetailsPage(sheet, QStringLiteral("Documents"));
  }
  m_tabSheet = sheet;
  // The tab goes with its page.
  setParent(sheet);

  // The key comes from the session (the record's, or the master row's); the
  // kind is the tab's, set whenever a list is read or counted.
  const int kind = Decl.Kind;
  const auto declare = [&](const char *name, const QString &procedure) {
    const QString keyParam = QStringLiteral("@PrimaryID");
    TADOStoredProc *list = Decl.Master ? Form->DeclareDetailDataSet(procedure, Decl.Master, Decl.MasterKey, keyParam)
                                       : Form->DeclareRecordDataSet(procedure, keyParam);
    list->setObjectName(Decl.Name + QLatin1String(name));
    ChainEvent(list->BeforeOpen, [kind](TDataSet &ds) {
      SetInputs(static_cast<TADOStoredProc &>(ds), {{"DocumentTypeID", kind}});
    });
    return list;
  };
  // The list of documents first: the links show its names when they open.
  LinkListSP = declare("LinkListSP", "DocumentLink_ListDocument");
  LinksSP = declare("LinksSP", "DocumentLink_GetDocument");
  Form->Session->Own(LinksSP, QStringLiteral("Documents"));
  buildControls(sheet, Decl.IsPrimary);
  // The grid shows both lists through a model of its own.
  Form->ShowsList(LinkListSP, Grid);
  Form->ShowsList(LinksSP, Grid);
  Form->StateRules->Follow([self = QPointer<TDocument>(this)](int state) {
    if (self)
      self->SetReadOnly(state == fsBrowse);
  });
}

void TDocument::buildControls(QWidget *TabSheet, bool IsPrimary) {
  m_links = LinksSP;
  LinksSP->AfterInsert = [this](TDataSet &links) {
    links.FieldByName(u"DocumentTypeID").SetAsInteger(m_documentTypeId);
    links.FieldByName(u"PrimaryID").SetAsLargeInt(PrimaryID());
    links.FieldByName(u"RequireOnJob").SetAsBoolean(false);
    links.FieldByName(u"RequireOnSite").SetAsBoolean(false);
  };

  auto *layout = qobject_cast<QHBoxLayout *>(TabSheet->layout());
  if (!layout) {
    delete TabSheet->layout();
    layout = new QHBoxLayout(TabSheet);
  }
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  const QString &Name = m_name;
  ButtonPanel = new QWidget(TabSheet);
  ButtonPanel->setObjectName(Name + QStringLiteral("BtnPanel"));
  ButtonPanel->setFixedWidth(25);
  AddBtn = panelButton(ButtonPanel, Name + QStringLiteral("AddBtn"), QStyle::SP_FileDialogNewFolder,
                       QStringLiteral("Add"), 1);
  RemoveBtn = panelButton(ButtonPanel, Name + QStringLiteral("RemoveBtn"), QStyle::SP_DialogDiscardButton,
                          QStringLiteral("Remove"), 21);
  OpenBtn = panelButton(ButtonPanel, Name + QStringLiteral("OpenBtn"), QStyle::SP_DialogOpenButton,
                        QStringLiteral("Open"), 41);
  layout->addWidget(ButtonPanel);
  // Documents are added and removed while the record is edited.
  m_enabling = new TStateRightsTable({}, this);
  m_enabling->Add({{.Target = AddBtn, .In = InEditing}, {.Target = RemoveBtn, .In = InEditing}});

  Grid = new QTableView(TabSheet);
  Grid->setObjectName(Name + QStringLiteral("Grid"));
  Grid->verticalHeader()->hide();
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_model = new TDocumentLinkModel(LinksSP, LinkListSP, m_documentTypeId, Grid);
  Grid->setModel(m_model);
  Grid->setItemDelegateForColumn(m_model->ColumnOf(TDocumentLinkModel::colDocument),
                                 new TDocumentCellDelegate(Name + QStringLiteral("CmbDlg"),
                                                           [this] { PickDocument(); }, Grid));
  const bool narrow = m_model->Columns().size() == 4;
  const int charWidth = Grid->fontMetrics().averageCharWidth();
  for (int column = 0; column < m_model->columnCount(); ++column) {
    int chars = 20;
    switch (m_model->Columns()[size_t(column)]) {
    case TDocumentLinkModel::colRequireOnJob:
    case TDocumentLinkModel::colRequireOnSite: chars = 10; break;
    case TDocumentLinkModel::colDocument: chars = narrow ? 50 : 60; break;
    case TDocumentLinkModel::colCategory: chars = 40; break;
    case TDocumentLinkModel::colDateEntered: chars = 20; break;
    }
    Grid->setColumnWidth(column, chars * charWidth);
  }
  Grid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(Grid, 1);

  // The grid follows the links' cursor and the links follow the grid; the
  // names come from the list of documents, which may be read after them.
  auto reload = [this] {
    const int row = LinksSP->Active() ? LinksSP->RecNo() - 1 : -1;
    m_model->Reload();
    if (row >= 0)
      Grid->setCurrentIndex(m_model->index(row, 0));
  };
  connect(LinksSP, &TDataSet::dataSetReset, Grid, reload);
  connect(LinkListSP, &TDataSet::dataSetReset, Grid, reload);
  connect(LinksSP, &TDataSet::rowInserted, Grid, reload);
  connect(LinksSP, &TDataSet::rowRemoved, Grid, reload);
  connect(LinksSP, &TDataSet::rowChanged, Grid, [this](int row) {
    Q_EMIT m_model->dataChanged(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
  });
  connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, Grid,
          [this](const QModelIndex &current) {
            if (current.isValid() && LinksSP->Active() && LinksSP->RecNo() != current.row() + 1)
              LinksSP->SetRecNo(current.row() + 1);
          });
  connect(Grid, &QTableView::doubleClicked, Grid, [this](const QModelIndex &index) {
    if (m_model->Columns()[size_t(index.column())] == TDocumentLinkModel::colDocument && !m_readOnly)
      return; // the cell's picker
    OpenLinkedDocument();
  });
  connect(AddBtn, &QToolButton::clicked, Grid, [this] { AddDocuments(); });
  connect(RemoveBtn, &QToolButton::clicked, Grid, [this] { RemoveLink(); });
  connect(OpenBtn, &QToolButton::clicked, Grid, [this] { ViewLinkedDocument(); });

  if (auto *host = qobject_cast<TProjectTemplateMaintenanceFrm *>(m_owner.data())) {
    if (IsPrimary)
      host->DocumentTypeIDs.push_back(m_documentTypeId);
    if (host->FileDrop)
      host->FileDrop->SetEndDragHandler(Grid, [this](QObject *sender, std::unique_ptr<TTVQFileDropObject> target,
                                                     const QPoint &) { UploadDroppedFiles(sender, std::move(target)); });
    // A declared tab's grid gets the menu with the form's other grids.
    if (host->GridMenu)
      host->GridMenu->AttachGrid(Grid);
  }
  SetReadOnly(false);
  ShowCountOnTab(TabSheet, QStringLiteral("Documents"), LinksSP);
}

TDocument::~TDocument() {
  if (auto *host = qobject_cast<TProjectTemplateMaintenanceFrm *>(m_owner.data()); host && host->FileDrop)
    host->FileDrop->SetEndDragHandler(Grid, {});
  if (m_declared) {
    // The lists are the form's and may outlive the tab while the form goes:
    // nothing of the tab is called back from them.
    if (m_links)
      m_links->AfterInsert = nullptr;
    delete Grid;
    delete ButtonPanel;
    return;
  }
  for (TADOStoredProc *proc : {LinkListSP, LinksSP})
    if (proc)
      proc->Close();
  delete Grid;
  delete ButtonPanel;
  delete LinkListSP;
  delete LinksSP;
}

// --- what the host calls ------------------------------------------------------------------

qint64 TDocument::PrimaryID() const {
  // The key the links were last read for; none before the first.
  const TParameter *key = LinksSP->Parameters().FindParam(u"@PrimaryID");
  return !key || key->Value().isNull() ? 0 : key->Value().toLongLong();
}

void TDocument::SetPrimaryID(qint64 Value) {
  OpenWith(*LinkListSP, {{"DocumentTypeID", m_documentTypeId}, {"PrimaryID", Value}});
  Post();
  OpenWith(*LinksSP, {{"DocumentTypeID", m_documentTypeId}, {"PrimaryID", Value}});
}

void TDocument::SetReadOnly(bool Value) {
  m_readOnly = Value;
  m_model->SetReadOnly(Value);
  Grid->setSelectionBehavior(Value ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  Grid->setEditTriggers(Value ? QAbstractItemView::NoEditTriggers
                              : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  m_enabling->Apply(Value ? 0 : 2);
}

void TDocument::Post() {
  if (LinksSP->State() == TDataSetState::dsEdit || LinksSP->State() == TDataSetState::dsInsert)
    LinksSP->Post();
}

void TDocument::Cancel() {
  if (LinksSP->State() == TDataSetState::dsEdit || LinksSP->State() == TDataSetState::dsInsert)
    LinksSP->Cancel();
}

qint64 TDocument::CurrentDocumentID() const {
  if (!LinksSP->Active() || LinksSP->IsEmpty())
    return 0;
  const TField &id = LinksSP->FieldByName(u"DocumentID");
  return id.IsNull() ? 0 : id.AsLargeInt();
}

void TDocument::OpenDocumentDetails() {
  if (!MainDM->HasMainFrmRight(QStringLiteral("OpenDocumentDetailsAction")) || !LinksSP->Active())
    return;
  // Nothing while the register form is not part of the program.
  OpenRecordFormOnRecord(QStringLiteral("TDocumentDetailsFrm"), CurrentDocumentID());
}

// --- the tab's own operations -------------------------------------------------------------

bool TDocument::alreadyLinked(qint64 documentId) {
  return Call(*m_connection, "DocumentLink_CheckDocumentExist",
              {{"DocumentTypeID", m_documentTypeId},
               {"PrimaryID", PrimaryID()},
               {"DocumentID", documentId},
               {"Exist", QVariant()}})
      .Out<bool>("Exist");
}

void TDocument::reloadLinks() {
  LinkListSP->Requery();
  LinksSP->Refresh();
  m_model->Reload();
  UpdateCountOnTab(m_tabSheet);
}

void TDocument::AddDocuments() {
  TSelectDocumentDlg picker(QApplication::activeWindow());
  picker.SelectFormCategory(m_hostClassName);
  if (picker.exec() != QDialog::Accepted)
    return;
  try {
    for (const qint64 id : picker.SelectedDocumentIDs) {
      if (alreadyLinked(id))
        continue;
      LinksSP->Append();
      LinksSP->FieldByName(u"DocumentID").SetAsLargeInt(id);
      LinksSP->Post();
    }
    reloadLinks();
  } catch (const std::exception &error) {
    Cancel();
    MessageDlg(QStringLiteral("Can not add document. ") + QString::fromUtf8(error.what()),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
  }
}

void TDocument::PickDocument() {
  TSelectDocumentDlg picker(QApplication::activeWindow());
  picker.SetSingleSelect(true);
  picker.SelectFormCategory(m_hostClassName);
  if (picker.exec() != QDialog::Accepted || picker.SelectedDocumentIDs.isEmpty())
    return;
  try {
    const qint64 id = picker.SelectedDocumentIDs.constFirst();
    if (alreadyLinked(id)) {
      MessageDlg(QStringLiteral("Document already exist.\r\nPlease select a different document and try again."),
                 TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
      return;
    }
    if (LinksSP->State() == TDataSetState::dsBrowse) {
      // An empty list has no row to change: the pick becomes a new link.
      if (LinksSP->IsEmpty())
        LinksSP->Append();
      else
        LinksSP->Edit();
    }
    LinksSP->FieldByName(u"DocumentID").SetAsLargeInt(id);
    LinksSP->Post();
    reloadLinks();
  } catch (const std::exception &error) {
    Cancel();
    MessageDlg(QStringLiteral("Can not add document. ") + QString::fromUtf8(error.what()),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
  }
}

void TDocument::RemoveLink() {
  if (LinksSP->State() == TDataSetState::dsInsert) {
    LinksSP->Cancel();
    return;
  }
  if (!LinksSP->Active() || LinksSP->IsEmpty())
    return;
  if (MessageDlg(QStringLiteral("Are you sure you want to delete this document?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes)
    LinksSP->Delete();
}

void TDocument::ViewLinkedDocument() {
  if (const qint64 id = CurrentDocumentID())
    MainDM->OpenDocument(id, true);
}

void TDocument::OpenLinkedDocument() {
  if (const qint64 id = CurrentDocumentID())
    MainDM->OpenDocument(id, false);
}

// --- dropped files ------------------------------------------------------------------------

bool TDocument::storeDroppedFile(const QString &path, qint64 categoryId) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  // The size decides before anything is read, so a huge file is never
  // loaded only to be refused.
  QString refusal = DocumentUploadRefusal(name, info.isFile() ? info.size() : 0);
  QByteArray content;
  if (refusal.isEmpty()) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      throw Exception(QStringLiteral("Document \"%1\" could not be read. %2").arg(name, file.errorString()));
    content = file.readAll();
    // A file that changed since it was dropped is judged by what was read.
    refusal = DocumentUploadRefusal(name, content.size());
  }
  if (!refusal.isEmpty()) {
    MessageDlg(refusal, TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return false;
  }

  // The document and its link go in together or not at all: in a
  // transaction of their own in browse, inside the host's otherwise.
  const bool ownTransaction = !m_connection->InTransaction();
  if (ownTransaction)
    m_connection->BeginTrans();
  qint64 id = 0;
  try {
    id = StoreNewDocument(*m_connection, categoryId, name, content);
    content = QByteArray();
    LinksSP->Append();
    LinksSP->FieldByName(u"DocumentID").SetAsLargeInt(id);
    LinksSP->Post();
    if (ownTransaction)
      m_connection->CommitTrans();
  } catch (...) {
    Cancel();
    if (ownTransaction) {
      try {
        m_connection->RollbackTrans();
      } catch (const std::exception &) {
      }
    } else if (id != 0) {
      Call(*m_connection, "Document_DeleteUnlinked", {{"DocumentID", id}});
    }
    throw;
  }
  return true;
}

void TDocument::UploadDroppedFiles(QObject * /*Sender*/, std::unique_ptr<TTVQFileDropObject> Target) {
  // No record (a contact's or building's tab with none chosen): a link
  // would belong to nothing.
  if (!Target || PrimaryID() <= 0)
    return;
  TDocumentCategoryDlg categories(m_owner);
  if (categories.exec() != QDialog::Accepted || categories.GetDocumentCategoryID() == 0)
    return;
  const qint64 categoryId = categories.GetDocumentCategoryID();
  bool stored = false;
  for (const QString &path : std::as_const(Target->Files)) {
    try {
      stored = storeDroppedFile(path, categoryId) || stored;
    } catch (const std::exception &error) {
      ShowMessage(QString::fromUtf8(error.what()));
    }
  }
  // Also after failures: a link row of a rolled-back file must not linger.
  if (stored || LinksSP->Active())
    reloadLinks();
}

QAction *DeclareOpenDocumentAction(TProjectTemplateMaintenanceFrm &form, TDocument *const &document,
                                   const QString &category, const QString &name) {
  return form.DeclareAction({.Name = name,
                             .Text = QStringLiteral("Open Document"),
                             .Run = [&document] { document->OpenDocumentDetails(); },
                             .Category = category,
                             .Right = QStringLiteral("OpenDocumentDetailsAction")});
}
