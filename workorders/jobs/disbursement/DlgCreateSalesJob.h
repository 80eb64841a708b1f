#pragma once

#include "Money.h"
#include "TemplateFrmMenuBase.h"

#include <QHash>
#include <QSet>

#include <vector>

class QLabel;
class QPushButton;
class QTableView;
class TADOStoredProc;
class TMemTable;
class TsaADOConnection;

// "Cost Disbursement": recharges a purchase invoice's cost (or one item's)
// to tenants, split by percentage or amount; OK makes or changes one sales
// job per split in one transaction of the dialog's own connection, or none.
// Opened by its registered name, it is given the invoice through the
// setters in the order they are declared.
class TCreateSalesJobDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TCreateSalesJobDlg(QWidget *parent = nullptr);
  ~TCreateSalesJobDlg() override;

  Q_INVOKABLE void SetInvoiceAmount(TMoney Amount);
  Q_INVOKABLE void LoadPurchaseInvoice(qint64 PurchaseInvoiceID);
  Q_INVOKABLE void SetServiceTypeID(int ServiceTypeID);
  // Shows (and makes) only the splits of the service type.
  Q_INVOKABLE void SetFilterByServiceType(bool Value);

  // A split's part of the amount from its percentage: to the
  // ten-thousandth, halves to even.
  static TMoney ShareOfPercentage(double percentage, TMoney invoiceAmount);
  // A split's amount from its percentage alone: its share to the cent as
  // stored; and its percentage from its amount, unrounded (0 of nothing).
  static TMoney AmountOfPercentage(double percentage, TMoney invoiceAmount);
  // What each split stores of its share: the cents of it, and the last
  // split with a share also what the others' cents leave, so that the
  // splits together store their shares' sum to the cent.
  static std::vector<TMoney> StoredAmounts(const std::vector<TMoney> &shares);
  // An amount in whole cents, halves away from zero, as the server stores it.
  static TMoney CentsOf(TMoney amount);
  static double PercentageOfAmount(TMoney amount, TMoney invoiceAmount);

  TMoney InvoiceAmount() const { return m_invoiceAmount; }
  // What the splits shown leave of the amount; negative when they exceed it.
  TMoney Balance() const { return m_balance; }

  TsaADOConnection *DisbursementConnection = nullptr;
  TADOStoredProc *ListTenantSP = nullptr;
  TADOStoredProc *ListTenancySP = nullptr;
  TADOStoredProc *TenantTenancySP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *GetSplitJobSP = nullptr;
  TADOStoredProc *CreateSalesJobSP = nullptr;
  TMemTable *SplitMemTable = nullptr;
  QTableView *SplitGrid = nullptr;
  QLabel *InvoiceAmountEdit = nullptr;
  QLabel *BalanceEdit = nullptr;
  QLabel *TotalLbl = nullptr;
  QPushButton *AddSplitBtn = nullptr;
  QPushButton *RemoveSplitBtn = nullptr;

protected:
  void OkClicked() override;

private:
  void fieldChanged(int field);
  void updateTotals();
  void spreadCents();
  void addSplit();
  void removeSplit();
  bool offersTenancy(const QVariant &key, int row);

  qint64 m_purchaseInvoiceId = 0;
  TMoney m_invoiceAmount;
  TMoney m_balance;
  int m_serviceTypeId = 0;
  bool m_filterByServiceType = false;
  // Guards the share and amount against the writes they make of each other.
  bool m_changing = false;
  // The tenancies of each tenant's site, read as the drop-down asks.
  QHash<int, QSet<int>> m_tenanciesOfTenant;
};

// Makes the disbursement dialog known by class name.
void RegisterCostDisbursementForms();
