/*
 * Gives a child dataset of an edit form its common behaviour from a declaration: keys for new
 * rows, checks before posting, and a New and a Delete action. The constructor hooks the dataset's
 * events, so the defaults and checks also apply to rows inserted without NewRow. A list may hang
 * on a master list instead of the form's record; then a master row must exist before a child row
 * can be added. The handlers capture this object and read m_decl at each call.
 */
#include "ChildList.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "MessageService.h"

TChildList::TChildList(TEditSession *session, TADOStoredProc *dataSet, TChildListDecl decl)
    : QObject(session), m_session(session), m_host(session->Host()), m_dataSet(dataSet), m_decl(std::move(decl)) {
  setObjectName(m_decl.Noun + QStringLiteral("List"));
  m_session->Own(m_dataSet);
  m_dataSet->AfterInsert = [this](TDataSet &ds) { initRow(ds); };
  // NewRow makes the same test earlier; this one covers an insert that starts in the dataset
  // itself. Abort stops the insert, and CheckBrowseMode settles a master row still being edited
  // before initRow takes its key.
  if (m_decl.Master)
    m_dataSet->BeforeInsert = [this](TDataSet &) {
      if (!m_decl.Master->Active() || m_decl.Master->IsEmpty()) {
        if (!m_decl.MasterMissing.isEmpty())
          MessageDlg(m_decl.MasterMissing, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, m_host->HostWidget());
        Abort();
      }
      m_decl.Master->CheckBrowseMode();
    };
  // The host's validation comes first, then the list's own check, and either refusal aborts the
  // post. RowChecked is reached only once both have passed.
  m_dataSet->BeforePost = [this](TDataSet &ds) {
    if (m_decl.Validated && !m_host->ValidateRow(ds, m_decl.TableName))
      Abort();
    if (m_decl.CheckRow && !m_decl.CheckRow(ds))
      Abort();
    if (m_decl.Validated)
      m_host->RowChecked();
  };
  const auto done = [this](TDataSet &) { m_host->RowDone(); };
  m_dataSet->AfterCancel = done;
  m_dataSet->AfterDelete = done;
  // Without a name of its own the action is named after the noun: Contact gives NewContactAction,
  // and DeleteContactAction below.
  NewAction = m_host->DeclareSessionAction({.Name = m_decl.NewActionName.isEmpty() ? QStringLiteral("New%1Action").arg(m_decl.Noun)
                                                                                 : m_decl.NewActionName,
                                            .Text = m_decl.NewText,
                                            .Run = [this] { NewRow(); },
                                            .EnabledIn = InEditing,
                                            .ToolTip = QStringLiteral("Insert %1").arg(m_decl.Noun)});
  DeleteAction = m_host->DeclareSessionAction({.Name = m_decl.DeleteActionName.isEmpty()
                                                           ? QStringLiteral("Delete%1Action").arg(m_decl.Noun)
                                                           : m_decl.DeleteActionName,
                                               .Text = m_decl.DeleteText,
                                               .Run = [this] { DeleteRow(); },
                                               .EnabledIn = InEditing,
                                               .ToolTip = QStringLiteral("Delete %1").arg(m_decl.Noun)});
}

double ColumnTotal(const TDataSet &ds, const QString &field) {
  const int column = ds.FieldByName(field).Index();
  double total = 0;
  for (int row = 0; row < ds.RecordCount(); ++row) {
    const QVariant value = ds.ValueAt(row, column);
    total += value.userType() == qMetaTypeId<TMoney>() ? value.value<TMoney>().ToDouble() : value.toDouble();
  }
  return total;
}

void TChildList::initRow(TDataSet &ds) {
  // The order matters: the defaults come first, the parent key then overrides any default for that
  // field, a key is drawn only if the defaults gave none, and the declaration's InitRow has the
  // last word.
  MainDM->ApplyDefaultFields(ds, m_decl.TableName);
  ds.FieldByName(m_decl.ParentField)
      .SetValue(m_decl.Master ? m_decl.Master->FieldByName(m_decl.MasterKey).Value() : m_host->RecordKey());
  TField &key = ds.FieldByName(m_decl.KeyField);
  if (key.IsNull())
    key.SetValue(MainDM->GetNextID(m_decl.TableName));
  if (m_decl.InitRow)
    m_decl.InitRow(ds);
}

void TChildList::NewRow() {
  // Without a master row there is nothing to add to, and a list of no row
  // may not have been read at all: the master says so first.
  if (m_decl.Master) {
    if (!m_host->ReadNow(m_decl.Master))
      return;
    m_decl.Master->CheckBrowseMode();
    if (m_decl.Master->IsEmpty()) {
      if (!m_decl.MasterMissing.isEmpty())
        MessageDlg(m_decl.MasterMissing, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, m_host->HostWidget());
      return;
    }
  }
  // A list whose rows could not be read now gets no new row; DeleteRow starts with the same test.
  if (!m_host->ReadNow(m_dataSet))
    return;
  m_dataSet->CheckBrowseMode();
  // AddRows takes the place of the single Append, for lists that add their rows in some other way.
  if (m_decl.AddRows)
    m_decl.AddRows();
  else
    m_dataSet->Append();
}

void TChildList::DeleteRow() {
  if (!m_host->ReadNow(m_dataSet))
    return;
  // A row never posted is simply dropped, without question or refusal. This stands before the
  // NeverDeletes test, so even a list that refuses deletion can take back a new row.
  if (m_dataSet->State() == TDataSetState::dsInsert) {
    m_dataSet->Cancel();
    return;
  }
  if (m_dataSet->IsEmpty())
    return;
  if (m_decl.NeverDeletes) {
    MessageDlg(m_decl.DeleteRefusal, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, m_host->HostWidget());
    return;
  }
  // An empty question means the row is deleted without asking; any answer but Yes keeps it.
  if (!m_decl.DeleteQuestion.isEmpty() &&
      MessageDlg(m_decl.DeleteQuestion, m_decl.DeleteQuestionKind, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
                 m_host->HostWidget()) != mrYes)
    return;
  try {
    // The row's own lists go with it (the database deletes their rows).
    m_session->CancelDependents(m_dataSet);
    if (m_decl.DeleteWith) {
      // As Delete does: an edit typed into the row goes with it, else the
      // list would write it to a row that is no longer there.
      if (m_dataSet->State() == TDataSetState::dsEdit)
        m_dataSet->Cancel();
      m_decl.DeleteWith(*m_dataSet);
    } else
      m_dataSet->Delete();
  } catch (const EAbort &) {
    // Caught ahead of the general handler so that a deliberate abort passes through without
    // showing the refusal text.
    throw;
  } catch (const std::exception &) {
    // A list with no refusal text lets the original error through; otherwise its own wording is
    // shown in place of the error.
    if (m_decl.DeleteRefusal.isEmpty())
      throw;
    MessageDlg(m_decl.DeleteRefusal, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, m_host->HostWidget());
  }
}
