#pragma once

#include "TemplateFrmMenuBase.h"

class QLineEdit;

// "New Supplier": a supplier company with its address and one contact,
// registered at once on the main connection.
class TCreateSupplierDlg : public TTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TCreateSupplierDlg(QWidget *parent = nullptr);

  QLineEdit *CompanyNameEdit = nullptr;
  QLineEdit *AddressEdit = nullptr;
  QLineEdit *SuburbEdit = nullptr;
  QLineEdit *StateEdit = nullptr;
  QLineEdit *PostCodeEdit = nullptr;
  QLineEdit *CompanyPhoneEdit = nullptr;
  QLineEdit *CompanyFaxEdit = nullptr;
  QLineEdit *TitleEdit = nullptr;
  QLineEdit *FirstNameEdit = nullptr;
  QLineEdit *LastNameEdit = nullptr;
  QLineEdit *PhoneEdit = nullptr;
  QLineEdit *FaxEdit = nullptr;
  QLineEdit *MobileEdit = nullptr;
  QLineEdit *EmailEdit = nullptr;

protected:
  void OkClicked() override;
};
