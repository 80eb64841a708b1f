/*
 * Builds a dialog that edits one project item, with its documents and comments on tabs beside it.
 * The constructor declares the lists, the item line and the pages, but reads no item. The caller
 * then gives the department and tenant and either opens an item or starts a new one; both ways
 * pass through OpenItem, which sets the key by which item, comments and documents are found. The
 * lookup lists are read on the main connection, while the item and its document links work on the
 * connection handed in.
 */
#include "DlgProjectItem.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DocumentTypes.h"
#include "EditSession.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FrmDocument.h"
#include "LookupComboBox.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "Utf8.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace FormBuilder;

TProjectItemDlg::TProjectItemDlg(TADOConnection *connection, TDataSet *contacts, QWidget *parent)
    : TLineDialog(parent), m_connection(connection) {
  setObjectName(S("TProjectItemDlg"));
  setWindowTitle(tr("Project Item"));
  const auto list = [this](const char *name, const char *procedure) {
    TADOStoredProc *l = NewStoredProc(this, name, procedure, MainDM->ADOConnection);
    return l;
  };
  ListProjectGroupSP = list("ListProjectGroupSP", "LU_ProjectGroup_All");
  ListFunctionSP = list("ListFunctionSP", "LU_Function_All");
  ListSupplierSP = list("ListSupplierSP", "Company_List_SupplierServiceProvider");
  ListTechnicianSP = list("ListTechnicianSP", "Job_ListContact_ByCompanyID");
  ListAccountSP = list("ListAccountSP", "Account_ListAccount_ByDepartment");
  ListProjectGroupSP->Open();
  ListFunctionSP->Open();
  // Inactive suppliers too, so that an item of one still names it.
  OpenWith(*ListSupplierSP, {{S("InActive"), true}});
  OpenWith(*ListTechnicianSP, {{S("CompanyID"), QVariant()}, {S("ServiceTypeID"), QVariant()}});
  OpenWith(*ListAccountSP, {{S("CompanyDepartmentID"), QVariant()}, {S("CompanyTenantID"), QVariant()}});

  ProjectItemSP = DeclareLine({.Procedure = S("ProjectItem_Details_ProjectItemID"),
                               .KeyParam = S("@ProjectItemID"),
                               .Table = S("ProjectItem"),
                               .Caption = tr("Project Item"),
                               .Name = S("ProjectItemSP")});
  // Another supplier's technicians are not this one's.
  Rules()->Add({.Reads = {S("IssuedToCompanyID")},
                .Writes = {S("IssuedToContactID")},
                .Run = [this](const QString &) { ProjectItemSP->FieldByName(u"IssuedToContactID").Clear(); }});

  // Controls made through f are bound to ProjectItemSP, so the line has to be declared before
  // this.
  TFormFields f(*Session->BindingsFor(ProjectItemSP), this);
  // Supplier, technician and account are made ahead of the page because their combo boxes are
  // needed again below, for the drop-down handlers and the enabling rule.
  const TBoundField supplier = f.Lookup(S("IssuedToCompanyID"), S("Issued To Company"), ListSupplierSP,
                                        S("CompanyID"), {S("CompanyName")}, S("IssuedToCompanyLuCmb"));
  const TBoundField technician = f.Lookup(S("IssuedToContactID"), S("Technician"), ListTechnicianSP,
                                          S("CompanyContactID"), {S("FullName")}, S("TechnicianLuCmb"));
  const TBoundField account =
      f.Lookup(S("AccountID"), S("Account"), ListAccountSP, S("AccountID"), {S("C_AccountDisplay")}, S("AccountLuCmb"))
          .PickWith(S("PickAccountBtn"), {.ClassName = S("TAccountSelectDlg"), .Filter = [this] {
                      // Runs when the picker asks for its filter. The tenant is still 0 while the
                      // constructor runs, so a value taken here once would miss what
                      // SetCompanyTenantID sets later.
                      return QVariantMap{{S("CompanyTenantID"), m_tenantId}};
                    }});
  IssuedToCompanyLuCmb = supplier.As<TLookupComboBox>();
  AccountLuCmb = account.As<TLookupComboBox>();
  auto *technicianCmb = technician.As<TLookupComboBox>();
  // The supplier's technicians of the item's service type while the list is
  // down; everyone's otherwise, so that a stored technician's name shows.
  technicianCmb->BeforeDropDown = [this] {
    RunGuarded(this, [this] {
      OpenWith(*ListTechnicianSP, {{S("CompanyID"), ProjectItemSP->FieldByName(u"IssuedToCompanyID").Value()},
                                   {S("ServiceTypeID"), ProjectItemSP->FieldByName(u"ServiceTypeID").Value()}});
    });
  };
  technicianCmb->AfterCloseUp = [this] {
    RunGuarded(this, [this] {
      OpenWith(*ListTechnicianSP, {{S("CompanyID"), QVariant()}, {S("ServiceTypeID"), QVariant()}});
    });
  };
  // The account list is read again at each drop-down, since the department and tenant arrive after
  // construction.
  AccountLuCmb->BeforeDropDown = [this] {
    RunGuarded(this, [this] {
      // A department or tenant of 0 counts as not set and is sent as null: department 12 with
      // tenant 0 asks for 12 and null.
      OpenWith(*ListAccountSP, {{S("CompanyDepartmentID"), m_departmentId ? QVariant(m_departmentId) : QVariant()},
                                {S("CompanyTenantID"), m_tenantId ? QVariant(m_tenantId) : QVariant()}});
    });
  };

  // The three fields made above are placed here by their handles; the others are made in place
  // because nothing refers to them later.
  ItemDetailsTS =
      FormBuilder::Form{f.Memo(S("ItemDescription"), S("Job Description"), S("ItemDescriptionMemo")), br,
                        f.Lookup(S("ProjectGroupID"), S("Project Group"), ListProjectGroupSP, S("ProjectGroupID"),
                                 {S("ProjectGroupDesc")}, S("ProjectGroupLuCmb")),
                        f.Lookup(S("FunctionID"), S("Function"), ListFunctionSP, S("FunctionID"), {S("FunctionDesc")},
                                 S("FunctionLuCmb")),
                        br, supplier, technician, br, account, f.Text(S("Location"), S("Location"), S("LocationEdit")),
                        br, f.Text(S("RefNo"), S("Ref No"), S("RefNoEdit")),
                        f.Date(S("RequiredDate"), S("Required Date"), S("RequiredDateEdit")), br,
                        f.Number(S("RequiredHours"), S("Required Hours"), S("RequiredHoursEdit")), br,
                        f.Money(S("EstimatePrice"), S("Est. Price (Ex Tax)"), S("EstimatePriceEdit")),
                        f.Money(S("FixedPrice"), S("Fixed Price (Ex Tax)"), S("FixedPriceEdit")), br,
                        f.Money(S("EstimatedCharge"), S("Est. Charge (Ex Tax)"), S("EstimatedChargeEdit")),
                        f.Money(S("FixedCharge"), S("Fixed Charge (Ex Tax)"), S("FixedChargeEdit"))}
          .Page(S("ItemDetailsTS"));

  // The key is a function, not a value: RecordKey() is null at this point and yields the item's
  // key once OpenItem has set m_itemId.
  ProjectItemCommentSP = Session->DeclareDependentList(
      S("ProjectItem_Comment_ByProjectItemID"), {.Param = S("@ProjectItemID"), .Key = [this] { return RecordKey(); }});
  ProjectItemCommentSP->setObjectName(S("ProjectItemCommentSP"));
  Comments = new TAuthoredComments(this, ProjectItemCommentSP,
                                   {.TableName = S("ProjectItemComment"),
                                    .KeyField = S("ProjectItemCommentID"),
                                    .ParentField = S("ProjectItemID"),
                                    .Noun = S("Comment"),
                                    .DeleteQuestion = S("Are you sure you want to delete this comment?"),
                                    .Validated = false},
                                   S("CommentDate"));
  // The contact list belongs to the project form and is only passed on here, so it has to outlive
  // the dialog's use of it.
  Comments->Contacts = contacts;
  Session->BindingsFor(ProjectItemCommentSP)->SetAutoEdit(true);
  // Made without a parent; the tab widget takes the page over when addTab is called below.
  CommentTS = new QWidget;
  CommentTS->setObjectName(S("CommentTS"));
  Comments->LayOut(CommentTS, S("Comment Date"));

  ItemPageControl = new QTabWidget(this);
  ItemPageControl->setObjectName(S("ItemPageControl"));
  ItemPageControl->addTab(ItemDetailsTS, tr("Item Details"));
  DocumentTS = new QWidget;
  DocumentTS->setObjectName(S("DocumentTS"));
  ItemPageControl->addTab(DocumentTS, tr("Documents (0)"));
  // On the project form's connection and in the dialog's edit: a link added
  // here goes with OK or Cancel, and with the project's Save or Cancel.
  Document = new TDocument(this, DocumentTS, dtProjectItem, m_connection, false, S("Document"));
  // The links data set is made by TDocument, so it can join the session only once the document
  // exists.
  Session->Own(Document->LinksSP, tr("Documents"));
  // The 0 stands until the comment list is first opened and countComments writes the real number.
  ItemPageControl->addTab(CommentTS, tr("Comments (0)"));
  const auto countComments = [this](TDataSet &) {
    // The tab is found by its page and not by a fixed index, so the count lands on the right tab
    // even if the order of the tabs is changed.
    ItemPageControl->setTabText(ItemPageControl->indexOf(CommentTS),
                                S("Comments (") + QString::number(ProjectItemCommentSP->RecordCount()) + S(")"));
  };
  // Reading the list, storing a comment and deleting one can each change the count, so the caption
  // is rewritten after all three.
  ChainEvent(ProjectItemCommentSP->AfterOpen, countComments);
  ChainEvent(ProjectItemCommentSP->AfterPost, countComments);
  ChainEvent(ProjectItemCommentSP->AfterDelete, countComments);
  Column{ItemPageControl}.AttachTo(Body());
  // The project's own account is every item's account.
  DeclareEnabling({{.Target = ItemDetailsTS, .In = InEditing},
                   {.Target = TemplateOkBtn, .In = InEditing},
                   {.Target = AccountLuCmb, .Also = [this] { return !m_accountOfProject; }}});
  resize(760, 520);
}

// The tab deletes its grid and lists itself, before the window's children
// go.
TProjectItemDlg::~TProjectItemDlg() { delete Document; }

// Keeps the value without reading anything; the account list takes it at its next drop-down.
void TProjectItemDlg::SetCompanyDepartmentID(int CompanyDepartmentID) { m_departmentId = CompanyDepartmentID; }

void TProjectItemDlg::SetCompanyTenantID(int CompanyTenantID) { m_tenantId = CompanyTenantID; }

void TProjectItemDlg::OpenItem(qint64 ProjectItemID) {
  // The key goes in first: the comment list reread below asks RecordKey(), which reads m_itemId,
  // and would otherwise fetch the comments of the item before.
  m_itemId = ProjectItemID;
  OpenLine(m_connection, ProjectItemID, {});
  Session->Reread(ProjectItemCommentSP);
  Document->SetPrimaryID(ProjectItemID);
}

// Draws the new key first and opens the dialog on it, so that comments and documents are already
// tied to the key the appended row receives. The row is then filled with what the caller knows;
// the rest is left to the user.
void TProjectItemDlg::NewItem(qint64 ProjectID, qint64 ProjectVariationID, int ServiceTypeID, qint64 AccountID) {
  OpenItem(MainDM->GetNextID(S("ProjectItem")));
  TDataSet &item = *ProjectItemSP;
  item.Append();
  item.FieldByName(u"ProjectItemID").SetValue(m_itemId);
  item.FieldByName(u"ProjectID").SetValue(ProjectID);
  item.FieldByName(u"ServiceTypeID").SetValue(ServiceTypeID);
  // An account of 0 or less means that the project has none of its own: the field stays unset and
  // this call does not lock the combo box.
  if (AccountID > 0) {
    item.FieldByName(u"AccountID").SetValue(AccountID);
    SetAccountOfProject(true);
  }
  // A variation of 0 or less is stored as null, which marks an item of the project itself; 7 is
  // stored as 7.
  item.FieldByName(u"ProjectVariationID").SetValue(ProjectVariationID > 0 ? QVariant(ProjectVariationID) : QVariant());
  SetReadOnly(false);
}

// The page rules, the comments and the documents each keep their own state, so all three are told.
// The first two take 0 for read-only and 2 for editing; the documents take the flag as it is.
void TProjectItemDlg::SetReadOnly(bool Value) {
  m_readOnly = Value;
  if (Enabling)
    Enabling->SetState(Value ? 0 : 2);
  Comments->SetState(Value ? 0 : 2);
  Document->SetReadOnly(Value);
}

void TProjectItemDlg::SetAccountOfProject(bool Value) {
  m_accountOfProject = Value;
  // The rule for the account combo box reads m_accountOfProject, so the rules are applied again
  // here; setting the flag alone would leave the combo box as it was.
  Enabling->Apply();
}
