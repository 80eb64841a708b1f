#pragma once

#include <QObject>

class QTableView;
class QWidget;
class TADOStoredProc;
class TChildList;
class TContractDetailFrm;
class TGridLink;

// The contract form's "Work Type Rates" tab (rate periods, the work types
// each covers with their call-outs and markup, and each work type's rates)
// and "Cost Type Rates" tab (cost types with their markup tiers by amount),
// all edited in the form's transaction and saved or undone with the
// contract.
class TContractRatesPage : public QObject {
  Q_OBJECT
public:
  explicit TContractRatesPage(TContractDetailFrm *form);

  TADOStoredProc *ContractDateSP = nullptr;
  TADOStoredProc *ContractDateWorkTypeSP = nullptr;
  TADOStoredProc *ContractWorkTypeRateSP = nullptr;
  TADOStoredProc *MarkupCostTypeSP = nullptr;
  TADOStoredProc *MarkupCostTypeRateSP = nullptr;
  TADOStoredProc *ListWorkTypeSP = nullptr;
  TADOStoredProc *LU_RateTypeSP = nullptr;
  TADOStoredProc *LU_CostTypeSP = nullptr;

  TChildList *Dates = nullptr;
  TChildList *WorkTypes = nullptr;
  TChildList *Rates = nullptr;
  TChildList *CostTypes = nullptr;
  TChildList *CostTypeRates = nullptr;

  QWidget *WorkTypeRatesTS = nullptr;
  QWidget *CostTypeRatesTS = nullptr;
  QWidget *CallOutPnl = nullptr;
  QTableView *ContractDateGrid = nullptr;
  QTableView *WorkTypeGrid = nullptr;
  QTableView *WorkTypeRateGrid = nullptr;
  QTableView *MarkupCostTypeGrid = nullptr;
  QTableView *MarkupCostTypeRateGrid = nullptr;

  // The rate columns of a purchase contract (cost and minimum hours) or a
  // sales contract (charge alone).
  void ShowRateColumns(bool sales);

private:
  void declareLists();
  void buildWorkTypePage();
  void buildCostTypePage();
  bool workTypeAllowed(TADOStoredProc &row);
  void deleteWorkType(TADOStoredProc &row);

  TContractDetailFrm *m_form;
  TGridLink *m_rateLink = nullptr;
};
