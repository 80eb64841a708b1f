#pragma once

#include <QObject>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QTableView;
class QWidget;
class TADOStoredProc;
class TColumnTotals;
class TGridStrip;
class TJobDetailsFrm;

// The job's additional costs ("Additional Costs (n)"): its cost lines in a
// banded grid with their totals, added, opened and deleted through the
// cost dialog inside the job's edit, so that the job's Save keeps them and
// its Cancel takes them back. Fills the page it is given.
class TJobAdditionalCostPage : public QObject {
  Q_OBJECT
public:
  TJobAdditionalCostPage(TJobDetailsFrm &form, QWidget *page);

  // The job form's New and Delete of a cost line, and "..." on the
  // current one.
  void NewAdditionalCost();
  void DeleteAdditionalCost();
  void OpenAdditionalCost();

  QWidget *AdditionalCostsTS = nullptr;
  TADOStoredProc *JobAdditionalCostSP = nullptr;
  // The documents of the current line, read for the grid's menu.
  TADOStoredProc *CostDocumentSP = nullptr;
  QTableView *AdditionalCostGrid = nullptr;
  TGridStrip *AdditionalCostBands = nullptr;
  TGridStrip *AdditionalCostFooter = nullptr;
  TColumnTotals *AdditionalCostTotals = nullptr;
  QAction *AdditionalCostDetailsAction = nullptr;
  QPushButton *AdditionalCostDetailsBtn = nullptr;
  QAction *OpenPurchaseOrderAction = nullptr;
  QAction *OpenPurchaseInvoiceAction = nullptr;
  QAction *OpenSupplierCompanyAction = nullptr;
  QAction *OpenAddCostAssetAction = nullptr;
  // The job's "Priced Up" mark.
  QCheckBox *PricedUpAdditionalCostCB = nullptr;

private:
  bool chargeShown() const;
  void runDialog(bool newLine);
  void requery(int row);
  QAction *openAction(const char *name, const char *text, const char *formClass, const char *keyField,
                      const char *right);
  void addCostDocuments(QMenu &menu);
  void warnOfOtherServiceTypes();

  TJobDetailsFrm &m_form;
};
