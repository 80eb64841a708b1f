#pragma once

#include "TemplateFrmMenuBase.h"

#include <functional>
#include <vector>

class QTableView;
class TADOStoredProc;
class TDataSetModel;
class TDeclaredEnabling;
class TEditSession;
class TMemTable;

// "Cost Items": the open cost, labour and stock lines of an invoice's
// supplier, ticked and attached to the invoice. It works inside the
// invoice's edit under a savepoint of its own: OK attaches the ticked lines
// into that edit (the invoice's Save keeps them, its Cancel undoes them);
// Cancel attaches nothing. Once a line is ticked only lines of the same
// owner company show, so that one invoice never mixes owners.
class TCostItemSelectDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  // TCostItemType: what a line of the list is.
  enum TCostItemType { ctAdditionalCost = 1, ctLabour = 2, ctInventory = 3 };

  explicit TCostItemSelectDlg(QWidget *parent = nullptr);

  // The invoice form's Attach: without a supplier it says so and does
  // nothing; otherwise the picker, modal. True when lines were attached.
  static bool AttachItems(QWidget *parent, TEditSession &Invoice, qint64 PurchaseInvoiceID,
                          qint64 SupplierCompanyID);

  // Reads the supplier's open lines for the session's user and joins the
  // invoice's edit.
  void LoadCostItems(TEditSession &Invoice, qint64 PurchaseInvoiceID, qint64 SupplierCompanyID);
  // Ticks or unticks the current line as a click on its box does.
  void SetSelected(bool selected);

  // Makes the asset of a capital line ticked (on the site given), inside
  // the invoice's edit: set by the invoice form, which knows the asset
  // register. True when it was made.
  using TCreateAssetForLine = std::function<bool(QWidget *owner, TEditSession &invoice, qint64 purchaseInvoiceId,
                                                 qint64 lineId, qint64 siteId)>;
  static TCreateAssetForLine CreateAssetForLine;
  int SelectedCount() const { return m_selected; }

  TADOStoredProc *GetCostItemSP = nullptr;
  TMemTable *CostItemTbl = nullptr;
  QTableView *CostItemGrid = nullptr;
  // The grid's rows: every line, or those of the ticked lines' owner.
  TDataSetModel *CostItemModel = nullptr;
  QAction *JobDetailAction = nullptr;
  QAction *NewJobAction = nullptr;
  TDeclaredEnabling *Enabling = nullptr;

protected:
  void OkClicked() override;

private:
  void readList();
  void selectedChanged(bool ticked);
  // A capital additional cost without an asset, just ticked, gets one.
  void assetForCapitalLine();
  void showJob();
  void newJob();

  qint64 m_invoiceId = 0;
  qint64 m_supplierId = 0;
  bool m_mayCreateJob = false;
  bool m_changing = false;
  int m_selected = 0;
  // Each row's owner key (kNoOwner: none), read once per order of the rows:
  // the grid asks about every row whenever one changes.
  std::vector<qint64> m_owners;
  bool m_ownersRead = false;
};
