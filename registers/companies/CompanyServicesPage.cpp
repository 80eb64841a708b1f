/*
 * Builds the form's Services, Overhead and Comments pages. Service regions and suppliers are child
 * lists edited through the form's session, shown on two inner tabs. Overheads are a report: the
 * year, type and contact filters, the year buttons, a company load and a tab change all end in
 * RefreshOverheads, which opens the procedure and updates the total. A financial year must be
 * chosen before that read, so ChooseCurrentYear picks one as soon as the list of years opens. The
 * comments page leaves its list, grid and editor to TAuthoredComments.
 */
#include "CompanyServicesPage.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FrmCompanyDetails.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {
// Refusal text shared by the region and supplier lists.
const QString kReferenced = S("Can not delete this record.\r\n\r\nIt may be reference by other records");
} // namespace

TCompanyServicesPage::TCompanyServicesPage(TCompanyDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("CompanyServicesPage"));
  LU_SupplierCompanySP = form->DeclareLookup("LU_SupplierCompanySP", "Company_List_SupplierServiceProvider");
  LU_OverheadTypeSP = form->DeclareLookup("LU_OverheadTypeSP", "LU_Overhead_All");
  CompanyRegionSP = form->DeclareRecordDataSet("CompanyRegionSP", "Company_Region_ByCompanyID");
  SupplierSP = form->DeclareRecordDataSet("SupplierSP", "Company_SupplierCompany_ByCompanyID");
  // Created here on the main connection, not declared with the form as the two sets above are;
  // RefreshOverheads opens it with the filters' values.
  OverheadSP = NewStoredProc(this, "OverheadSP", "Company_ListOverhead", MainDM->ADOConnection);
  Regions = new TChildList(form->Session, CompanyRegionSP,
                           {.TableName = S("CompanyRegion"),
                            .KeyField = S("CompanyRegionID"),
                            .ParentField = S("CompanyID"),
                            .Noun = S("ServiceRegion"),
                            .NewActionName = S("AddServiceRegionAction"),
                            .DeleteQuestion = S("Are you sure you want to delete this service region?"),
                            .DeleteRefusal = kReferenced});
  Suppliers = new TChildList(form->Session, SupplierSP,
                             {.TableName = S("CompanySupplier"),
                              .KeyField = S("CompanySupplierID"),
                              .ParentField = S("CompanyID"),
                              .Noun = S("Supplier"),
                              .DeleteQuestion = S("Are you sure you want to delete this Supplier?"),
                              .DeleteRefusal = kReferenced});

  TPageParts parts = form->Parts();
  RegionGrid = parts.Grid({.Name = S("RegionGrid"),
                           .DataSet = CompanyRegionSP,
                           .Columns = {{.FieldName = S("RegionID"),
                                        .Width = 240,
                                        .Caption = S("Service Region"),
                                        .LookupList = form->LU_RegionSP,
                                        .LookupKey = S("RegionID"),
                                        .LookupText = S("RegionDesc")}},
                           .EditableIn = InEditing});
  SupplierGrid = parts.Grid({.Name = S("SupplierGrid"),
                             .DataSet = SupplierSP,
                             .Columns = {{.FieldName = S("SupplierCompanyID"),
                                          .Width = 280,
                                          .Caption = S("Supplier Company"),
                                          .LookupList = LU_SupplierCompanySP,
                                          .LookupKey = S("CompanyID"),
                                          .LookupText = S("CompanyName")}},
                             .EditableIn = InEditing});
  QWidget *regions = Column{parts.ListButtons(*Regions), RegionGrid}.Emerge();
  QWidget *suppliers = Column{parts.ListButtons(*Suppliers), SupplierGrid}.Emerge();
  auto *inner = new QTabWidget(form);
  inner->setObjectName(S("ServicePageCtrl"));
  inner->addTab(regions, S("Service Region"));
  inner->addTab(suppliers, S("Suppliers"));
  // The inner tab counts the regions alone, while the outer Services tab below is given both data
  // sets.
  ShowCountOnTab(regions, S("Service Region"), CompanyRegionSP);
  ServiceTab = Column{inner}.Page(S("ServiceTab"));
  form->AddDetailsPage(ServiceTab, S("Services"));
  ShowCountOnTab(ServiceTab, S("Services"), {CompanyRegionSP, SupplierSP});

  // Overheads: a report on the main connection, filtered by year, type and
  // contact.
  OverheadYearLuCmb = new TLookupComboBox(form);
  OverheadYearLuCmb->setObjectName(S("OverheadYearLuCmb"));
  // The form may have no list of financial years. The year box then has no source, and StepYear
  // checks the same pointer.
  if (form->LU_FinancialYearSP) {
    OverheadYearLuCmb->SetListSource(form->LU_FinancialYearSP, S("FinancialYearID"), {S("Caption")});
    // Hooked up before ReadAtOnce, so that even the first opening of the list selects a year.
    ChainEvent(form->LU_FinancialYearSP->AfterOpen, [this](TDataSet &) { ChooseCurrentYear(); });
    // The overheads' year is chosen before their page first shows.
    form->ReadAtOnce(form->LU_FinancialYearSP);
  }
  OverheadTypeLuCmb = new TLookupComboBox(form);
  OverheadTypeLuCmb->setObjectName(S("OverheadTypeLuCmb"));
  OverheadTypeLuCmb->SetListSource(LU_OverheadTypeSP, S("OverheadTypeID"), {S("OverheadTypeDesc")});
  OverheadContactLuCmb = new TLookupComboBox(form);
  OverheadContactLuCmb->setObjectName(S("OverheadContactLuCmb"));
  OverheadContactLuCmb->SetListSource(form->CompanyDepartmentContactsSP, S("CompanyContactID"), {S("C_ContactName")});
  OverheadTotalLbl = new QLabel(form);
  OverheadTotalLbl->setObjectName(S("OverheadTotalLbl"));
  // One handler serves all three filters, so choosing a value in any of them reads the report
  // again.
  const auto refresh = [this] { RunGuarded(m_form, [this] { RefreshOverheads(); }); };
  for (TLookupComboBox *filter : {OverheadYearLuCmb, OverheadTypeLuCmb, OverheadContactLuCmb})
    connect(filter, &TLookupComboBox::keyValueChosen, this, refresh);
  OverheadGrid = parts.Grid({.Name = S("OverheadGrid"),
                             .DataSet = OverheadSP,
                             .Columns = {{S("OverheadDate"), 90, S("Date")},
                                         {S("CompanyContact"), 160, S("Contact")},
                                         {S("OverheadTypeDesc"), 120, S("Type")},
                                         {S("RateDesc"), 100, S("Rate")},
                                         {S("Comment"), 220, S("Comment")},
                                         {S("Hours"), 70, S("Hours")}}});
  // The up button moves one row back in the list of years and the down button one row on. Which of
  // them leads to a later year depends on the order of that list.
  OverheadTS = Column{Flow{Row{S("Type"), OverheadTypeLuCmb},
                           Row{S("Financial Year"), OverheadYearLuCmb,
                               parts.Button(S("OverheadYearUpBtn"), S("▲"), [this] { StepYear(-1); }),
                               parts.Button(S("OverheadYearDownBtn"), S("▼"), [this] { StepYear(1); })},
                           Row{S("Contact"), OverheadContactLuCmb}, st},
                      OverheadGrid, Row{st, OverheadTotalLbl}}
                   .Page(S("OverheadTS"));
  form->AddDetailsPage(OverheadTS, S("Overhead"), OverheadSP);
  // The report is read while its page shows: on a company load, and when
  // the page comes to the front.
  ChainEvent(form->CompanyDetailsSP->AfterOpen, [this](TDataSet &) {
    // The report is skipped while another page is in front. This also spares the user the question
    // about a missing year when the overheads are not being looked at.
    if (m_form->DetailsPageControl->currentWidget() == OverheadTS)
      RunGuarded(m_form, [this] { RefreshOverheads(); });
  });
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this, [this](int) {
    if (m_form->DetailsPageControl->currentWidget() == OverheadTS)
      RunGuarded(m_form, [this] { RefreshOverheads(); });
  });
}

// Selects the year whose start and end dates enclose today, both days included. For a year from 1
// July 2024 to 30 June 2025, both of those days match and 1 July 2025 does not.
void TCompanyServicesPage::ChooseCurrentYear() {
  TADOStoredProc *years = m_form->LU_FinancialYearSP;
  const QDate today = QDate::currentDate();
  QVariant chosen;
  const int key = years->FieldByName(u"FinancialYearID").Index();
  const int first = years->FieldByName(u"StartDate").Index(), last = years->FieldByName(u"EndDate").Index();
  // The loop does not stop at a match, so if years overlap the last matching row wins. If none
  // matches, the key stays null and the year box is cleared. Rows are read by index, which leaves
  // the list's current row alone.
  for (int row = 0; row < years->RecordCount(); ++row)
    if (years->ValueAt(row, first).toDate() <= today && !(years->ValueAt(row, last).toDate() < today))
      chosen = years->ValueAt(row, key);
  OverheadYearLuCmb->SetKeyValue(chosen);
}

// Steps through the rows of the year list, not through calendar years, and does nothing while the
// list is absent, closed or empty.
void TCompanyServicesPage::StepYear(int step) {
  TADOStoredProc *years = m_form->LU_FinancialYearSP;
  if (!years || !years->Active() || years->IsEmpty())
    return;
  // The list's current row need not be the year shown in the box, so it is moved there first. With
  // no year chosen, the step starts from wherever the list stands.
  if (!OverheadYearLuCmb->KeyValue().isNull())
    years->Locate(S("FinancialYearID"), OverheadYearLuCmb->KeyValue());
  years->MoveBy(step);
  OverheadYearLuCmb->SetKeyValue(years->FieldByName(u"FinancialYearID").Value());
  // Reads the report directly, so the step does not rely on the box's keyValueChosen signal.
  RunGuarded(m_form, [this] { RefreshOverheads(); });
}

// The common end of every filter change, year step and page show. It reads the filters from the
// boxes each time, so callers pass nothing.
void TCompanyServicesPage::RefreshOverheads() {
  // Only the year is required. Without one the method stops before the read, and the grid and
  // total keep what they last showed.
  if (OverheadYearLuCmb->KeyValue().isNull()) {
    MessageDlg(tr("Please select a financial year and try again."), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, m_form);
    return;
  }
  // An empty type or contact is passed on as a null value and does not hold up the report.
  OpenWith(*OverheadSP, {{S("CompanyID"), m_form->PrimaryID},
                         {S("FinancialYearID"), OverheadYearLuCmb->KeyValue()},
                         {S("OverheadTypeID"), OverheadTypeLuCmb->KeyValue()},
                         {S("CompanyContactID"), OverheadContactLuCmb->KeyValue()}});
  // Must follow the opening, since the total is taken from the rows just read.
  OverheadTotal = ColumnTotal(*OverheadSP, S("Hours"));
  OverheadTotalLbl->setText(QString::number(OverheadTotal));
}

// Uses the form only to build the page and keeps no pointer to it. Comments, CommentGrid and
// CommentEdit are further pointers to objects reached through Authors, not separate ones.
TCompanyCommentsPage::TCompanyCommentsPage(TCompanyDetailsFrm *form) : QObject(form) {
  setObjectName(S("CompanyCommentsPage"));
  CompanyCommentSP = form->DeclareRecordDataSet("CompanyCommentSP", "Company_GetComment_ByCompanyID");
  Authors = new TAuthoredComments(form, CompanyCommentSP,
                                  {.TableName = S("CompanyComment"),
                                   .KeyField = S("CompanyCommentID"),
                                   .ParentField = S("CompanyID"),
                                   .Noun = S("Comment"),
                                   .DeleteQuestion = S("Are you sure you want to delete this comment?")},
                                  S("CommentDate"));
  Comments = Authors->List;
  // The tab is created before LayOut, which takes it as its target, and the grid and editor
  // pointers are picked up after that call.
  CommentTab = new QWidget(form);
  CommentTab->setObjectName(S("CommentTab"));
  Authors->LayOut(CommentTab, S("Date"));
  CommentGrid = Authors->Grid;
  CommentEdit = Authors->Editor;
  form->AddDetailsPage(CommentTab, S("Comments"), CompanyCommentSP);
}
