#pragma once

#include "TemplateFrmMenuBase.h"

#include <vector>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TADOStoredProc;
class TLookupComboBox;

// "Job Details": a short job header for invoice lines that have no job,
// created at once by the server and issued to the invoice's supplier. The
// program options choose which fields show and which must be filled.
class TPurchaseInvoiceCreateJobDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
  // The invoice's supplier, set by the caller before the dialog shows.
  Q_PROPERTY(qint64 IssuedToCompanyID MEMBER IssuedToCompanyID)
  // The line the job is for (its kind and key), given the job with it.
  Q_PROPERTY(int ItemTypeID MEMBER ItemTypeID)
  Q_PROPERTY(qint64 PrimaryID MEMBER PrimaryID)
public:
  explicit TPurchaseInvoiceCreateJobDlg(QWidget *parent = nullptr);

  qint64 IssuedToCompanyID = 0;
  int ItemTypeID = 0;
  qint64 PrimaryID = 0;
  // The job OK created; 0 before.
  qint64 CreatedJobID() const { return m_jobId; }

  TADOStoredProc *LU_JobTypeSP = nullptr;
  TADOStoredProc *ListSiteSP = nullptr;
  TADOStoredProc *ListBuildingSP = nullptr;
  TADOStoredProc *LU_JobPrioritySP = nullptr;
  TADOStoredProc *ListClientSP = nullptr;
  TADOStoredProc *ListAccountSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *ListDepartmentSP = nullptr;
  TADOStoredProc *ListContractSP = nullptr;
  TADOStoredProc *ListControllerSP = nullptr;

  TLookupComboBox *JobTypeCmb = nullptr;
  TLookupComboBox *SiteLuCmb = nullptr;
  TLookupComboBox *BuildingSiteIDcmb = nullptr;
  TLookupComboBox *JobPriorityLuCmb = nullptr;
  TLookupComboBox *ClientLuCmb = nullptr;
  TLookupComboBox *AccountLuCmb = nullptr;
  QLabel *AccountCodeLbl = nullptr;
  // The chart of accounts and the service types searched in their pickers.
  QPushButton *PickAccountBtn = nullptr;
  TLookupComboBox *ServiceTypeLuCmb = nullptr;
  QPushButton *PickServiceTypeBtn = nullptr;
  TLookupComboBox *DepartmentCmb = nullptr;
  TLookupComboBox *ContractLuCmb = nullptr;
  TLookupComboBox *ControllerCmb = nullptr;
  QLineEdit *CallerNameEdit = nullptr;
  QLineEdit *EstimatedPriceEdit = nullptr;
  QPlainTextEdit *DescriptionEdit = nullptr;
  QDateTimeEdit *ReceivedDatePicker = nullptr;
  QDateTimeEdit *CompletedDatePicker = nullptr;

protected:
  void OkClicked() override;

private:
  // One field: its panel, its control, its flag in the two settings and
  // its line of the blank-fields message.
  struct TJobField {
    QWidget *Panel;
    QWidget *Control;
    const char *Flag;
    const char *Blank;
  };
  void addField(const char *panel, const char *caption, QWidget *control, const char *flag, const char *blank);
  void siteChosen();
  void clientChosen();
  void showAccountCode();
  // The picker className offered on combo's key; true when one was taken.
  bool pick(TLookupComboBox *combo, const char *className, const char *keyField);
  bool blank(const TJobField &field) const;
  std::vector<TJobField> m_fields;
  qint64 m_jobId = 0;
};

// Registers the dialogs of jobs from purchase-invoice lines by class name.
void RegisterInvoiceJobDialogs();
