#pragma once

#include "TemplateFrmMenuBase.h"

class QDateEdit;
class TADOStoredProc;
class TLookupComboBox;

// "Create Sale Invoice": the monthly run's date, and optionally the one
// customer or site it bills. The date proposed follows the options; the
// caller reads the three controls after OK.
class TCreateSaleInvoiceItemDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TCreateSaleInvoiceItemDlg(QWidget *parent = nullptr);

  TADOStoredProc *CustomerSP = nullptr;
  TADOStoredProc *ListSiteSP = nullptr;
  QDateEdit *InvoiceDateEdit = nullptr;
  TLookupComboBox *TenantLuCmb = nullptr;
  TLookupComboBox *SiteLuCmb = nullptr;
};
