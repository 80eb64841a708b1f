#pragma once

#include "TemplateFrmMenuBase.h"

#include <QDate>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TADOStoredProc;
class TDateEdit;
class TsaADOConnection;

// "Assign Lease": the property, start date, monthly rent, bond and rent
// review of a tenant's new lease. The properties offered are those vacant
// from the start date (of the tenant's preferred types when filtered), read
// on the tenant form's connection so that its edit's own leases count.
class TALAssignLeaseDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  TALAssignLeaseDlg(TsaADOConnection *connection, QWidget *parent = nullptr);

  void SetTenantID(qint64 Value) { m_tenantId = Value; }

  QComboBox *PropertyCmb = nullptr;
  QCheckBox *FilterByPreferenceCB = nullptr;
  TDateEdit *StartDatePicker = nullptr;
  QLineEdit *RentEdit = nullptr;
  QLineEdit *BondAmountEdit = nullptr;
  QComboBox *RentReviewCmb = nullptr;
  TADOStoredProc *ListVacantPropertySP = nullptr;
  TADOStoredProc *LU_TenantRentReviewSP = nullptr;

  // Reads the vacant properties again for the start date and filter.
  void RefreshProperties();
  QVariant SitePropertyID() const;
  QDate StartDate() const;
  QVariant Rent() const;
  QVariant BondAmount() const;
  QVariant TenantRentReviewID() const;

protected:
  void OkClicked() override;

private:
  qint64 m_tenantId = 0;
};

// "End Lease": the day a tenant's lease ends and the reason for leaving.
class TALEndLeaseDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TALEndLeaseDlg(QWidget *parent = nullptr);

  TDateEdit *EndDatePicker = nullptr;
  QPlainTextEdit *ReasonMemo = nullptr;

protected:
  void OkClicked() override;
};
