#include "ChildList.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "MessageService.h"
#include "TemplateFrmMaintenance.h"

TChildList::TChildList(TProjectTemplateMaintenanceFrm *form, TADOStoredProc *dataSet, TChildListDecl decl)
    : QObject(form), m_form(form), m_dataSet(dataSet), m_decl(std::move(decl)) {
  setObjectName(m_decl.Noun + QStringLiteral("List"));
  m_dataSet->AfterInsert = [this](TDataSet &ds) { initRow(ds); };
  m_dataSet->BeforePost = [this](TDataSet &ds) {
    m_form->ClearValidationMessages();
    if (!m_form->ValidateDataSet(ds, m_decl.TableName))
      Abort();
    m_form->ShowTabSheet(m_form->SearchResultsTS);
  };
  const auto done = [this](TDataSet &) {
    m_form->ClearValidationMessages();
    m_form->ShowTabSheet(m_form->SearchResultsTS);
  };
  m_dataSet->AfterCancel = done;
  m_dataSet->AfterDelete = done;
  NewAction = m_form->DeclareAction({.Name = QStringLiteral("New%1Action").arg(m_decl.Noun),
                                     .Text = QStringLiteral("New"),
                                     .Run = [this] { NewRow(); },
                                     .EnabledIn = InEditing,
                                     .ToolTip = QStringLiteral("Insert %1").arg(m_decl.Noun)});
  DeleteAction = m_form->DeclareAction({.Name = QStringLiteral("Delete%1Action").arg(m_decl.Noun),
                                        .Text = QStringLiteral("Delete"),
                                        .Run = [this] { DeleteRow(); },
                                        .EnabledIn = InEditing,
                                        .ToolTip = QStringLiteral("Delete %1").arg(m_decl.Noun)});
}

void TChildList::initRow(TDataSet &ds) {
  MainDM->ApplyDefaultFields(ds, m_decl.TableName);
  ds.FieldByName(m_decl.ParentField).SetValue(m_form->PrimaryID);
  TField &key = ds.FieldByName(m_decl.KeyField);
  if (key.IsNull())
    key.SetValue(MainDM->GetNextID(m_decl.TableName));
}

void TChildList::NewRow() {
  if (!m_dataSet->Active())
    return;
  m_dataSet->CheckBrowseMode();
  m_dataSet->Append();
}

void TChildList::DeleteRow() {
  if (!m_dataSet->Active())
    return;
  if (m_dataSet->State() == TDataSetState::dsInsert) {
    m_dataSet->Cancel();
    return;
  }
  if (m_dataSet->IsEmpty())
    return;
  if (m_decl.NeverDeletes) {
    MessageDlg(m_decl.DeleteRefusal, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, m_form);
    return;
  }
  if (!m_decl.DeleteQuestion.isEmpty() &&
      MessageDlg(m_decl.DeleteQuestion, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
                 m_form) != mrYes)
    return;
  try {
    m_dataSet->Delete();
  } catch (const EAbort &) {
    throw;
  } catch (const std::exception &) {
    if (m_decl.DeleteRefusal.isEmpty())
      throw;
    MessageDlg(m_decl.DeleteRefusal, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, m_form);
  }
}
