#pragma once

#include "LineDialog.h"

class QTabWidget;
class TADOConnection;
class TADOStoredProc;
class TAuthoredComments;
class TDataSet;
class TDocument;
class TLookupComboBox;

// "Project Item": one item of a project or of a variation, with its
// comments. It works on the project form's connection inside the
// project's edit, under a savepoint of its own: OK keeps the item in the
// project's edit (the project's Save commits it, its Cancel rolls it
// back); Cancel undoes exactly what the dialog did.
class TProjectItemDlg : public TLineDialog {
  Q_OBJECT
public:
  // contacts: the project form's list of every contact (the comments'
  // authors).
  TProjectItemDlg(TADOConnection *connection, TDataSet *contacts, QWidget *parent = nullptr);
  ~TProjectItemDlg() override;

  // The project's department and tenant, whose accounts are offered; set
  // first.
  void SetCompanyDepartmentID(int CompanyDepartmentID);
  void SetCompanyTenantID(int CompanyTenantID);
  // One item, its documents and comments.
  void OpenItem(qint64 ProjectItemID);
  // A new item of the project (of the variation when > 0) and service
  // type; an account > 0 is the project's and cannot be changed.
  void NewItem(qint64 ProjectID, qint64 ProjectVariationID, int ServiceTypeID, qint64 AccountID);
  // Shown only, nothing changed.
  void SetReadOnly(bool Value);
  bool ReadOnly() const { return m_readOnly; }
  // The project has an account of its own: the item's account is that one.
  void SetAccountOfProject(bool Value);

  QVariant RecordKey() const override { return m_itemId > 0 ? QVariant(m_itemId) : QVariant(); }

  TADOStoredProc *ProjectItemSP = nullptr;
  TADOStoredProc *ProjectItemCommentSP = nullptr;
  TADOStoredProc *ListProjectGroupSP = nullptr;
  TADOStoredProc *ListFunctionSP = nullptr;
  TADOStoredProc *ListSupplierSP = nullptr;
  TADOStoredProc *ListTechnicianSP = nullptr;
  TADOStoredProc *ListAccountSP = nullptr;
  TAuthoredComments *Comments = nullptr;
  QTabWidget *ItemPageControl = nullptr;
  QWidget *ItemDetailsTS = nullptr;
  QWidget *CommentTS = nullptr;
  QWidget *DocumentTS = nullptr;
  TDocument *Document = nullptr;
  TLookupComboBox *AccountLuCmb = nullptr;
  TLookupComboBox *IssuedToCompanyLuCmb = nullptr;

private:
  TADOConnection *m_connection;
  qint64 m_itemId = 0;
  int m_departmentId = 0;
  int m_tenantId = 0;
  bool m_readOnly = false;
  bool m_accountOfProject = false;
};
