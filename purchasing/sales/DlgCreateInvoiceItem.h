#pragma once

#include "TemplateFrmMenuBase.h"

class QLineEdit;
class QPlainTextEdit;
class TADOStoredProc;
class TLookupComboBox;

// "New Invoice Item": a line typed on an invoice, its charge with tax. The
// caller reads the controls after OK, which refuses a line with any of its
// fields missing and says which.
class TCreateInvoiceItemDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TCreateInvoiceItemDlg(QWidget *parent = nullptr);

  // The invoice's site, offered first.
  void LoadInvoice(const QVariant &SiteID);

  TADOStoredProc *ListSiteSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *LU_TaxCodeSP = nullptr;
  TADOStoredProc *ListControllerSP = nullptr;
  TADOStoredProc *ListIssuedToSP = nullptr;
  TLookupComboBox *SiteLuCmb = nullptr;
  TLookupComboBox *ServiceTypeLuCmb = nullptr;
  TLookupComboBox *TaxCodeLuCmb = nullptr;
  QLineEdit *ChargeEdit = nullptr;
  QLineEdit *CallerNameEdit = nullptr;
  TLookupComboBox *ControlledByLuCmb = nullptr;
  TLookupComboBox *IssuedToLuCmb = nullptr;
  QPlainTextEdit *DescriptionMemo = nullptr;

  // The charge typed; empty when it is no amount.
  std::optional<TMoney> Charge() const;

protected:
  void OkClicked() override;

private:
  void setDefaults();
};
