#pragma once

#include "TemplateFrmMenuBase.h"

class QAction;
class QTableView;
class TADOStoredProc;
class TGridLink;
class TJobDetailsFrm;

// The suppliers asked to quote for a job, on the job form's list: what each
// quoted, where the request went, and the supplier chosen, which becomes
// the job's issued-to company with its quote as the job's fixed price. All
// of it is the job's edit: its Save keeps it, its Cancel takes it back. In
// browse it only shows; in an edit only a job in the quote status takes new
// suppliers.
class TQuoteSuppliersDlg : public TTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TQuoteSuppliersDlg(TJobDetailsFrm &form);
  ~TQuoteSuppliersDlg() override;

  QTableView *QuoteSupplierGrid = nullptr;
  QPushButton *SelectSupplierBtn = nullptr;
  QPushButton *AddSupplierBtn = nullptr;
  // A new row of the grid, offered past its last row in the quote status.
  QAction *AppendQuoteSupplierAction = nullptr;

  // The current row's supplier and quote on the job.
  void UseSelectedSupplier();
  // A supplier registered in its dialog, then offered in the list.
  void NewSupplier();

protected:
  void OkClicked() override;

private:
  TJobDetailsFrm &m_form;
  TADOStoredProc *m_list;
  TGridLink *m_link = nullptr;
};

// The job form's quote suppliers: its list, what a supplier chosen in it
// fills in, its Quote Suppliers command and when that is offered.
TADOStoredProc *DeclareJobQuoteSuppliers(TJobDetailsFrm &form);
// Whether the job's status is the one of jobs out for quotes.
bool JobInQuoteStatus(const TJobDetailsFrm &form);
