#pragma once

#include "Money.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QTabWidget;
class QTableView;
class TADOStoredProc;
class TColumnTotals;
class TDataSet;
class TJobAdditionalCostPage;
class TJobChargePanel;
class TJobDetailsFrm;
class TJobLabourPage;

// The job form's "Costs" tab: the page control CostPageCtrl with its six
// pages in order, the cost and charge summary (Job_Costs), the job's stock
// lines (through the stock line dialog, on the job's connection inside its
// edit), its purchase orders and the sale invoices that bill it; and the
// charge panel of the details page; the labour and additional-cost pages
// are filled by their own components, which the tab makes.
//
// The lists are the job's, read with it; the summary is read when the cost
// details show (the Details page, the Costs tab or its Cost Details page
// coming to the front, or a job loaded while one of them shows).
class TJobCostsTab : public QObject {
  Q_OBJECT
public:
  TJobCostsTab(TJobDetailsFrm &form, QWidget *costTS);

  // A page of the tab by its name ("LabourCostsTS"); null when none.
  QWidget *Page(const QString &name) const;

  QTabWidget *CostPageCtrl = nullptr;
  QWidget *CostDetailTS = nullptr;
  QWidget *LabourCostsTS = nullptr;
  QWidget *MaterialsTS = nullptr;
  QWidget *AdditionalCostsTS = nullptr;
  QWidget *PurchaseOrderTS = nullptr;
  QWidget *SalesInvoiceTS = nullptr;

  TADOStoredProc *JobCostsSP = nullptr;
  TADOStoredProc *JobMaterialSP = nullptr;
  TADOStoredProc *PurchaseOrderDetailSP = nullptr;
  TADOStoredProc *SaleInvoiceSP = nullptr;
  TADOStoredProc *SaleInvoiceItemSP = nullptr;

  QTableView *JobMaterialsGrid = nullptr;
  QTableView *PurchaseOrderGrid = nullptr;
  QTableView *SaleInvoiceGrid = nullptr;
  QTableView *SaleInvoiceItemGrid = nullptr;
  TColumnTotals *MaterialTotals = nullptr;
  TColumnTotals *SaleInvoiceTotals = nullptr;
  QCheckBox *PricedUpMaterialCB = nullptr;

  QAction *ViewInventoryAction = nullptr;
  QAction *OpenInventoryAction = nullptr;
  QAction *OpenInventoryPurchaseOrderAction = nullptr;
  QAction *OpenInventoryPurchaseInvoiceAction = nullptr;
  QAction *OpenPurchaseOrderAction2 = nullptr;
  QAction *OpenSalesInvoiceAction = nullptr;

  TJobChargePanel *ChargePanel = nullptr;
  TJobLabourPage *LabourPage = nullptr;
  TJobAdditionalCostPage *AdditionalCostPage = nullptr;

  // The figure of the summary showing a field of Job_Costs or of the job
  // ("TotalCost", "C_MarkupPercent", "EstimatedPrice", ...).
  QLabel *Figure(const QString &field) const { return m_figures.value(field); }
  // Reads the summary again for the job shown.
  void RefreshSummary();
  // Fills the "Actual Hrs" labels from the job's labour lines.
  void CalculateActualHours(TDataSet &labour);
  // Stands the sale-invoice items' columns under the invoices' (fromItems:
  // the invoices' under the items'): the three amounts under each other,
  // the columns before them as wide together as the other grid's.
  void SyncSaleInvoiceColumnWidths(bool fromItems = false);

  // (charge / cost - 1) x 100 to four decimals; 0 without a cost above 0.
  static TMoney MarkupPercent(TMoney cost, TMoney charge);
  // Red below nothing, green above, the text's own colour at nothing.
  static QColor GrossMarginColour(TMoney margin, const QColor &text);

private:
  void buildSummary();
  void buildMaterials();
  void buildPurchaseOrders();
  void buildSaleInvoices();
  void declareOpenActions();
  void showCharges();
  void newMaterial();
  void deleteMaterial();
  void viewInventory();
  void openFrom(TDataSet *list, const char *key, const char *className, bool invoice);
  bool editing() const;
  bool chargeVisible() const;
  qint64 jobKey() const;

  bool eventFilter(QObject *watched, QEvent *event) override;

  TJobDetailsFrm &m_form;
  QHash<QString, QLabel *> m_figures;
  // While the widths of one sale-invoice grid follow the other's.
  bool m_syncingSaleInvoiceColumns = false;
};
