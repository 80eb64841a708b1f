/*
 * Builds the insurance page of a company and keeps its policies, tab count and warnings up to
 * date. Without a VQN client the policies are a child list edited in the form's session, and
 * events of their data set fill the end date, recount the rows and compare the amount with the
 * lease's minimum. With one, editing is disabled and that system's policies are read when the page
 * is in front. The company's own insert and post events are followed too, so that a new company
 * receives its starting policies.
 */
#include "CompanyInsurancePage.h"

#include "ADODataSet.h"
#include "CertificateRows.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FormBuilder.h"
#include "FrmCompanyDetails.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"
#include "VQNSheets.h"

#include <QTabWidget>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

// A policy runs for a year and ends on the day before its anniversary: from 1 July 2024 to 30 June
// 2025.
QDate TCompanyInsurancePage::PolicyEndDate(QDate start) {
  QDate anniversary = start.addYears(1);
  // From 29 February 2024 addYears gives 28 February 2025, and one day less would end the policy
  // on the 27th. Taking 1 March as the anniversary makes the last day 28 February.
  if (start.month() == 2 && start.day() == 29 && anniversary.day() != 29)
    anniversary = QDate(anniversary.year(), 3, 1);
  return anniversary.addDays(-1);
}

// The policies' actions are made before the grid and buttons that show them, and the page is added
// before the VQN part, which compares it with the tab in front.
TCompanyInsurancePage::TCompanyInsurancePage(TCompanyDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("CompanyInsurancePage"));
  m_vqn = HasVQNClient();
  // Created whether or not there is a VQN client, but opened only by readVQN, which is connected
  // just for that case.
  VQN_InsuranceSP = NewStoredProc(this, "VQN_InsuranceSP", "VQN_GetSupplierInsurance", MainDM->ADOConnection);
  LU_InsuranceType_ALLSP = form->DeclareLookup("LU_InsuranceType_ALLSP", "LU_InsuranceType_All");
  LU_InsuranceCompaniesSP = form->DeclareLookup("LU_InsuranceCompaniesSP", "Company_List_Insurance");
  CompanyInsuranceSP = form->DeclareRecordDataSet("CompanyInsuranceSP", "Company_Insurance_ByCompanyID");
  // Expired rows stay counted but are not listed.
  HideExpiredRows(CompanyInsuranceSP, S("Status"));
  Policies = new TChildList(form->Session, CompanyInsuranceSP,
                            {.TableName = S("CompanyInsurance"),
                             .KeyField = S("CompanyInsuranceID"),
                             .ParentField = S("CompanyID"),
                             .Noun = S("Insurance"),
                             .NewActionName = S("InsertInsuranceAction"),
                             .DeleteQuestion = S("Are you sure you want to delete this Insurance Record?"),
                             .DeleteQuestionKind = TMsgDlgType::mtWarning,
                             .Validated = false,
                             .InitRow = [](TDataSet &ds) {
                               // A row without a mark starts as not verified; a mark that is
                               // already set is kept.
                               if (ds.FieldByName(u"Verified").IsNull())
                                 ds.FieldByName(u"Verified").SetValue(false);
                             }});
  // Unlike the contact's authorisations, insurance rows add no question before the verification
  // and no step after it.
  Certificates = new TCertificateRows(form, CompanyInsuranceSP,
                                      {.Noun = S("Insurance"),
                                       .GridCategory = S("InsuranceGrid"),
                                       .Available = [this] { return !m_vqn; }});

  ChainEvent(CompanyInsuranceSP->AfterOpen, [this](TDataSet &ds) {
    showCount();
    // Attached after the open because it needs the field object of the open data set.
    ds.FieldByName(u"StartDate").OnChange = [](TField &start) {
      TField &end = start.DataSet().FieldByName(u"EndDate");
      // Only an empty end date is filled. A start of 1 July 2024 proposes 30 June 2025; moving the
      // start to 1 August afterwards leaves that end as it stands, so a date the user entered is
      // not overwritten.
      if (!start.IsNull() && end.IsNull())
        end.SetValue(QDateTime(PolicyEndDate(start.AsDate()), QTime()));
    };
  });
  // The row is already posted when the warning appears, so the message informs the user but does
  // not hold the change back.
  ChainEvent(CompanyInsuranceSP->AfterPost, [this](TDataSet &) {
    showCount();
    warnBelowLeaseMinimum();
  });
  ChainEvent(CompanyInsuranceSP->AfterDelete, [this](TDataSet &) { showCount(); });
  // A new company starts with the policies every company must hold.
  ChainEvent(form->CompanyDetailsSP->AfterInsert, [this](TDataSet &) { m_newCompany = true; });
  ChainEvent(form->CompanyDetailsSP->AfterPost, [this](TDataSet &) {
    // This event also follows the post of an ordinary edit, which must not add the starting
    // policies again.
    if (!m_newCompany)
      return;
    // Cleared before the call, so a later post does not repeat it even if the procedure fails.
    m_newCompany = false;
    m_form->Session->Call(S("Company_PopulateInsurance_ByCompanyID"), {{S("CompanyID"), m_form->PrimaryID}});
    // The procedure adds its rows on the server, and the open data set shows them only after it is
    // read again.
    if (CompanyInsuranceSP->Active())
      CompanyInsuranceSP->Requery();
  });

  TPageParts parts = form->Parts();
  InsuranceGrid = parts.Grid({.Name = S("InsuranceGrid"),
                              .DataSet = CompanyInsuranceSP,
                              .Columns = {{.FieldName = S("InsuranceTypeID"),
                                           .Width = 160,
                                           .Caption = S("Type"),
                                           .LookupList = LU_InsuranceType_ALLSP,
                                           .LookupKey = S("InsuranceTypeID"),
                                           .LookupText = S("InsuranceType")},
                                          {S("StartDate"), 90, S("Start")},
                                          {S("EndDate"), 90, S("End")},
                                          {S("PolicyNo"), 110, S("Policy No.")},
                                          {S("Amount"), 110, S("Amount")},
                                          {.FieldName = S("InsuranceCompanyID"),
                                           .Width = 180,
                                           .Caption = S("Company"),
                                           .LookupList = LU_InsuranceCompaniesSP,
                                           .LookupKey = S("CompanyID"),
                                           .LookupText = S("CompanyName")},
                                          {S("Registered"), 70, S("Registered")},
                                          {S("Verified"), 60, S("Verified")},
                                          {S("xVerifiedBy"), 140, S("Verified By")},
                                          {S("Status"), 80, S("Status")}},
                              .EditableIn = InEditing,
                              .Menu = {Certificates->VerifyAction, Certificates->UnverifyAction}});
  // Both sheets are handed over together: the editable policies and the grid of the VQN system,
  // whose columns have names of their own.
  const TVQNSheets sheets = MakeVQNSheets(form, S("Insurance"), Column{InsuranceGrid}.Emerge(),
                                         {.Name = S("VQNInsuranceGrid"),
                                          .DataSet = VQN_InsuranceSP,
                                          .Columns = {{S("PolicyType"), 180, S("Policy Type")},
                                                      {S("StartDate"), 100, S("Start Date")},
                                                      {S("ExpiryDate"), 100, S("Expiry Date")},
                                                      {S("PolicyNumber"), 140, S("Policy Number")}}},
                                         m_vqn);
  VQNInsuranceGrid = sheets.VQNGrid;
  InsuranceTS =
      Column{parts.ListButtons(*Policies, {Certificates->AddCertificateAction, Certificates->ViewCertificateAction}),
             sheets.Sheets}
          .Page(S("InsuranceTS"));
  form->AddDetailsPage(InsuranceTS, S("Insurance"));
  // Everything below serves the VQN client alone.
  if (!m_vqn)
    return;
  // The VQN system's policies, read while the page shows.
  KeepDisabled(form, {Policies->NewAction, Policies->DeleteAction, Certificates->AddCertificateAction,
                      Certificates->ViewCertificateAction});
  // Called when a company opens and when the tab changes. A company opened behind another tab
  // costs no query until the user turns to Insurance, and then the current PrimaryID is used.
  const auto readVQN = [this] {
    if (m_form->DetailsPageControl->currentWidget() != InsuranceTS)
      return;
    RunGuarded(m_form, [this] { OpenWith(*VQN_InsuranceSP, {{S("CompanyID"), m_form->PrimaryID}}); });
  };
  ChainEvent(form->CompanyDetailsSP->AfterOpen, [this, readVQN](TDataSet &) {
    showCount();
    readVQN();
  });
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this, readVQN);
}

// Asks the server for the number through the form's session instead of counting the rows of the
// data set. It writes to the tab by the page's index, so a caption such as "Insurance (4)" stays
// right if tabs are moved.
void TCompanyInsurancePage::showCount() {
  if (m_vqn) {
    // The company's own policies are not what the page shows in this case, so the caption carries
    // no number.
    m_form->DetailsPageControl->setTabText(m_form->DetailsPageControl->indexOf(InsuranceTS), S("Insurance"));
    return;
  }
  RunGuarded(m_form, [this] {
    const int count =
        m_form->Session->Call(S("Company_InsuranceCount_ByCompanyID"), {{S("CompanyID"), m_form->PrimaryID}})
            .Out<int>(S("Count"));
    m_form->DetailsPageControl->setTabText(m_form->DetailsPageControl->indexOf(InsuranceTS),
                                           S("Insurance (%1)").arg(count));
  });
}

// Compares the amount of the row just posted, not the sum of all policies, with the minimum on the
// company's lease.
void TCompanyInsurancePage::warnBelowLeaseMinimum() {
  // A committed reading: the lease's minimum, not the company's edit.
  const QVariant least =
      Call(*MainDM->ADOConnection, S("Company_GetLeaseMinInsuranceAmount"), {{S("CompanyID"), m_form->PrimaryID}})
          .Value(S("MinInsuranceAmount"));
  // Without a minimum there is nothing to compare, and no message is shown.
  if (least.isNull() || !least.isValid())
    return;
  // The value may arrive as TMoney or as a plain number. Both are brought to TMoney so that the
  // comparison is between two amounts of the same type.
  const TMoney required = least.userType() == qMetaTypeId<TMoney>() ? least.value<TMoney>()
                                                                    : TMoney::FromDouble(least.toDouble());
  // An amount equal to the minimum is enough: with 5,000,000 required, 4,999,999.99 warns and
  // 5,000,000 does not.
  if (CompanyInsuranceSP->FieldByName(u"Amount").AsCurrency() < required)
    MessageDlg(tr("Insurance amount is less than minimum insurance amount set on lease. The minimum insurance "
                  "required is ") +
                   MainDM->FormatCurrency(required),
               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, m_form);
}

// Brings the page to the front and then looks for the policy. A negative ID just opens the page,
// and with a VQN client no row is sought because the grid in use holds that system's policies.
void TCompanyInsurancePage::GotoInsurance(qint64 CompanyInsuranceID) {
  m_form->DetailsPageControl->setCurrentWidget(InsuranceTS);
  if (!m_vqn && CompanyInsuranceID >= 0 && CompanyInsuranceSP->Active())
    CompanyInsuranceSP->Locate(S("CompanyInsuranceID"), CompanyInsuranceID);
}
