#pragma once

#include "TemplateFrmMaintenance.h"

class QAction;
class QTableView;
class TADOStoredProc;
class TCommentLink;
class TListPage;

// "Site Property": a dwelling of the assisted-living module with its name,
// type, status and inactive flag, the tenants who have leased it and its
// comments. Leases are made and ended on the tenant form.
class TALSitePropertyFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TALSitePropertyFrm(QWidget *parent = nullptr);
  ~TALSitePropertyFrm() override;

  static constexpr int SitePropertyDocumentKind = 34;

  TsaADOConnection *PropertyConnection = nullptr;
  TADOStoredProc *PropertyDetailSP = nullptr;
  TADOStoredProc *PropertyTenantsSP = nullptr;
  TADOStoredProc *LU_SitePropertyTypeSP = nullptr;
  TADOStoredProc *LU_SitePropertyStatusSP = nullptr;
  TCommentLink *Comments = nullptr;
  QWidget *DetailsPnl = nullptr;
  QTableView *TenantGrid = nullptr;
  QAction *OpenTenantAction = nullptr;
  // The jobs raised for the property.
  TListPage *JobHistoryPage = nullptr;
  QAction *OpenJobAction = nullptr;

protected:
  void InitNewRecord(TDataSet &DataSet) override;
};
