#pragma once

#include "TemplateFrmMaintenance.h"

class QAction;
class QPushButton;
class QTableView;
class TADOStoredProc;
class TChildList;
class TColumnTotals;
class TCommentLink;
class TDocument;
class TGridStrip;

// The delivery docket form: the paper a supplier sends with delivered
// goods, and its lines, each receiving a quantity of an ordered stock item
// into a store position at a cost per item. The docket, its lines and its
// comments are edited in one transaction of the form's own connection; the
// lines move the store's stock on the server as they are written, so a
// cancelled edit moves nothing.
class TDeliveryDocketDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TDeliveryDocketDetailsFrm(QWidget *parent = nullptr);
  ~TDeliveryDocketDetailsFrm() override;

  static constexpr int DeliveryDocketDocumentKind = 23;

  TsaADOConnection *DeliveryDocketConnection = nullptr;
  TADOStoredProc *DeliveryDocketDetailsSP = nullptr;
  TADOStoredProc *DeliveryDocketLineSP = nullptr;
  TADOStoredProc *CommentSP = nullptr;
  TADOStoredProc *ListSupplierSP = nullptr;
  TADOStoredProc *ListCompanyContactSP = nullptr;
  TADOStoredProc *ListInventorySP = nullptr;
  TADOStoredProc *ListTaxCodeSP = nullptr;
  TADOStoredProc *ListStoresSP = nullptr;
  // The docket supplier's orders, and the items of the current line's order.
  TADOStoredProc *ListPurchaseOrderBySupplierSP = nullptr;
  TADOStoredProc *ListPurchaseOrderInventorySP = nullptr;
  // What the server finds missing from a line.
  TADOStoredProc *LineProblemsSP = nullptr;
  TChildList *Lines = nullptr;
  TCommentLink *Comments = nullptr;
  TDocument *Document = nullptr;

  QWidget *DeliveryDocketDetailsPnl = nullptr;
  QWidget *DetailsTS = nullptr;
  QWidget *DocumentTS = nullptr;
  QWidget *CommentTS = nullptr;
  QTableView *DeliveryDocketLineGrid = nullptr;
  TGridStrip *DeliveryDocketLineFooter = nullptr;
  TColumnTotals *LineTotals = nullptr;

  QAction *AddDeliveryDocketLineAction = nullptr;
  QAction *RemoveDeliveryDocketLineAction = nullptr;
  QAction *OpenInventoryAction = nullptr;
  QAction *OpenPurchaseOrderAction = nullptr;
  QAction *OpenJobAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;
  QPushButton *LineNotesBtn = nullptr;

  // A line's checks before it is posted: what the server finds missing and
  // the table's rules, listed together; false keeps the line in edit.
  bool CheckLine(TDataSet &line);
  // The total with tax typed on a line gives its cost per item.
  void TotalCostTyped();
  // The current line's notes in a memo of their own, changed only in the
  // docket's edit.
  void LineNotes();
  // The line's total with tax from its quantity, cost and tax code.
  void ComputeTotalCost();

private:
  void declareData();
  void declareLines();
  void buildPages();
  void initLine(TDataSet &line);
  // The rate (a percentage) of a tax code; 0 when it has none.
  double taxRate(const QVariant &taxCodeId) const;
  // Keeps the total and the cost per item from computing each other back.
  bool m_computing = false;
};

// Makes the delivery docket form known by class name.
void RegisterDeliveryDocketForms();
