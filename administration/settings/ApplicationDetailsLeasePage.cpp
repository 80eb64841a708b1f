// The "Lease" page of the application settings: the lease defaults of the
// options row, and the CPI settings with their index figures, edited in
// the dialog's transaction like the rest of it.

#include "DlgApplicationDetails.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ProcCall.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

// Makes the two tabs without reading any data. The job type and priority lists are the ones
// buildPages made for several pages, and openData opens CPISettingSP later. CPIIndexSP is not
// opened there: its rows depend on the selected setting, so showCPIIndex opens it.
void TApplicationDetailsDlg::buildLeasePage(TADOStoredProc *jobTypes, TADOStoredProc *priorities) {
  QFormLayout *page = addPage(QString::fromUtf8("Lease"), "LeaseTS");
  LeasePageCtrl = new QTabWidget(page->parentWidget());
  LeasePageCtrl->setObjectName(QString::fromUtf8("LeasePageCtrl"));
  page->addRow(LeasePageCtrl);

  auto *generalPage = new QWidget(LeasePageCtrl);
  generalPage->setObjectName(QString::fromUtf8("LeaseGeneralTS"));
  auto *general = new QFormLayout(generalPage);
  // One list serves the three service type combos on this tab, so it is read from the server once.
  TADOStoredProc *serviceTypes = list("LU_ServiceTypeSP", "LU_ServiceType_All");
  number(general, QString::fromUtf8("Late Payment Base Interest"), "LatePaymentBaseIntrest");
  lookup(general, QString::fromUtf8("Administration Service Type"), "AdminServiceTypeID", serviceTypes, "ServiceTypeID",
         "ServiceTypeDesc");
  lookup(general, QString::fromUtf8("Default Priority"), "LeaseJobPriorityID", priorities, "JobPriorityID", "JobPriorityDesc");
  lookup(general, QString::fromUtf8("Lease Job Type"), "LeaseJobTypeID", jobTypes, "JobTypeID", "JobTypeDesc");
  lookup(general, QString::fromUtf8("Review Job Type"), "LeaseReviewJobTypeID", jobTypes, "JobTypeID", "JobTypeDesc");
  lookup(general, QString::fromUtf8("Option Job Type"), "LeaseOptionJobTypeID", jobTypes, "JobTypeID", "JobTypeDesc");
  lookup(general, QString::fromUtf8("Late Payment Service Type"), "LatePaymentServiceTypeID", serviceTypes, "ServiceTypeID",
         "ServiceTypeDesc");
  lookup(general, QString::fromUtf8("Letting Fee Service Type"), "LettingFeeServiceTypeID", serviceTypes, "ServiceTypeID",
         "ServiceTypeDesc");
  number(general, QString::fromUtf8("Open Review Month Offset"), "OpenReviewOffset");
  check(general, QString::fromUtf8("Filter Client by Leased Site"), "LimitSiteClientByLease");
  check(general, QString::fromUtf8("Auto Populate Lease Review"), "PopulateLeaseReview");
  LeasePageCtrl->addTab(generalPage, QString::fromUtf8("General"));

  // The settings and the figures of the one selected; a figure is the
  // stored index, typed in its grid.
  CPISettingSP = NewStoredProc(this, "CPISettingSP", "sa_CPISetting_GetAllSetting", PlendrikConnection);
  Session->Own(CPISettingSP, QString::fromUtf8("CPI Setting"));
  CPIIndexSP = NewStoredProc(this, "CPIIndexSP", "sa_CPISettingIndex_ByCPISetting", PlendrikConnection);
  Session->Own(CPIIndexSP, QString::fromUtf8("CPI Index"));
  // The figures grid is editable, so the review type has to be locked here. That leaves the index
  // as the one grid column that can be typed, and a figure cannot be moved to another type.
  CPIIndexSP->AfterOpen = [](TDataSet &rows) { rows.FieldByName(u"ReviewTypeID").ReadOnly = true; };
  TADOStoredProc *reviewTypes = list("LU_ReviewTypeSP", "LU_ReviewType_All");
  TGridLink *settings = nullptr;
  CPISettingGrid = Parts().Grid(
      {.Name = QString::fromUtf8("CPISettingGrid"), .DataSet = CPISettingSP, .Columns = {{QString::fromUtf8("ChangeDate"), 100, QString::fromUtf8("Change Date")}}},
      &settings);
  settings->Model()->SetEditable(true);
  TGridLink *figures = nullptr;
  // The row holds only the ReviewTypeID key. The lookup settings make the column show the matching
  // ReviewTypeDesc from reviewTypes instead of the number.
  CPIIndexGrid = Parts().Grid({.Name = QString::fromUtf8("CPIIndexGrid"),
                               .DataSet = CPIIndexSP,
                               .Columns = {{.FieldName = QString::fromUtf8("ReviewTypeID"),
                                            .Width = 150,
                                            .Caption = QString::fromUtf8("CPI Type"),
                                            .LookupList = reviewTypes,
                                            .LookupKey = QString::fromUtf8("ReviewTypeID"),
                                            .LookupText = QString::fromUtf8("ReviewTypeDesc")},
                                           {QString::fromUtf8("CPIIndex"), 100, QString::fromUtf8("CPI Index")}}},
                              &figures);
  figures->Model()->SetEditable(true);
  // The figures belong to the current setting, so they must be loaded again both when another
  // setting becomes current and when the list of settings is reset. With the first signal alone, a
  // reload could leave the figures of an earlier setting on show.
  connect(CPISettingSP, &TDataSet::currentChanged, this, [this] { RunGuarded(this, [this] { showCPIIndex(); }); });
  connect(CPISettingSP, &TDataSet::dataSetReset, this, [this] { RunGuarded(this, [this] { showCPIIndex(); }); });

  auto *cpiPage = new QWidget(LeasePageCtrl);
  cpiPage->setObjectName(QString::fromUtf8("LeaseCPISettingTS"));
  // The button pointer is taken by reference, so the dialog's own member is set and can be used in
  // the connects below. Auto-default is switched off so that Enter does not press one of these
  // buttons.
  const auto button = [cpiPage](QPushButton *&b, const char *name, const char *text) {
    b = new QPushButton(QString::fromUtf8(text), cpiPage);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
  };
  button(AddCPIBtn, "AddCPIBtn", "Add");
  button(DeleteCPIBtn, "DeleteCPIBtn", "Delete");
  button(CalculateReviewChargeBtn, "CalculateReviewChargeBtn", "Calculate Lease Charge");
  connect(AddCPIBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { AddCPIBtnClick(); }); });
  connect(DeleteCPIBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { DeleteCPIBtnClick(); }); });
  connect(CalculateReviewChargeBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { CalculateReviewChargeBtnClick(); }); });
  auto *column = new QVBoxLayout(cpiPage);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(AddCPIBtn);
  buttons->addWidget(DeleteCPIBtn);
  buttons->addStretch();
  buttons->addWidget(CalculateReviewChargeBtn);
  column->addLayout(buttons);
  auto *grids = new QHBoxLayout;
  grids->addWidget(CPISettingGrid);
  grids->addWidget(CPIIndexGrid, 1);
  column->addLayout(grids);
  LeasePageCtrl->addTab(cpiPage, QString::fromUtf8("CPI Setting"));
}

// A figure still being typed is settled first, because the reopen below replaces the rows. With no
// setting to show, 0 is passed as the key, so the list is still reopened and the figures of a
// deleted setting do not stay on the page.
void TApplicationDetailsDlg::showCPIIndex() {
  if (CPIIndexSP->Active())
    CPIIndexSP->CheckBrowseMode();
  const bool any = CPISettingSP->Active() && !CPISettingSP->IsEmpty();
  OpenWith(*CPIIndexSP, {{QString::fromUtf8("CPISettingID"), any ? CPISettingSP->FieldByName(u"CPISettingID").Value() : QVariant(0)}});
}

// A new setting of today, with a figure row for each CPI review type.
void TApplicationDetailsDlg::AddCPIBtnClick() {
  // A change date still in edit is settled before the reload below, which would otherwise run over
  // it.
  CPISettingSP->CheckBrowseMode();
  // CPISettingID goes in as a null value and comes back holding the new key, which Locate needs to
  // find the row after the reload.
  const QVariant key = Call(*PlendrikConnection, QString::fromUtf8("sa_CPISetting_Add"),
                            {{QString::fromUtf8("ChangeDate"), QDate::currentDate()}, {QString::fromUtf8("CPISettingID"), QVariant()}})
                           .Value(QString::fromUtf8("CPISettingID"));
  // The row was added by the server procedure and not through this dataset, so it appears only
  // after a requery. The explicit showCPIIndex afterwards loads its figures even if no signal
  // followed from the Locate.
  CPISettingSP->Requery();
  CPISettingSP->Locate(QString::fromUtf8("CPISettingID"), key);
  showCPIIndex();
}

// Pending edits are cancelled and not posted, since they belong to a setting that is about to go.
// The figures are cancelled first: the requery at the end can lead to showCPIIndex, whose
// CheckBrowseMode would then find nothing left to settle for the deleted setting.
void TApplicationDetailsDlg::DeleteCPIBtnClick() {
  if (!CPISettingSP->Active() || CPISettingSP->IsEmpty())
    return;
  if (MessageDlg(QString::fromUtf8("Are you sure you would like to delete the selected CPI Setting?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  if (CPIIndexSP->Active())
    CPIIndexSP->Cancel();
  CPISettingSP->Cancel();
  Call(*PlendrikConnection, QString::fromUtf8("sa_CPISetting_Delete"),
       {{QString::fromUtf8("CPISettingID"), CPISettingSP->FieldByName(u"CPISettingID").Value()}});
  CPISettingSP->Requery();
}

// Inside the dialog's transaction: Cancel undoes it.
void TApplicationDetailsDlg::CalculateReviewChargeBtnClick() {
  if (MessageDlg(QString::fromUtf8("Are you sure you would like to calculate all lease review charge?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  // The calculation runs on the server, so a figure still in its editor has to reach the table
  // first or the old index would be used.
  if (CPIIndexSP->Active())
    CPIIndexSP->CheckBrowseMode();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The guard puts the cursor back when the procedure throws as well, so a failed calculation does
  // not leave the whole program with a wait cursor.
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  Call(*PlendrikConnection, QString::fromUtf8("sa_CPISetting_CalculateReviewCharge"));
}
