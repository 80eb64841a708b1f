#pragma once

#include <QObject>

class QTableView;
class QWidget;
class TADOStoredProc;
class TChildList;
class TCompanyDetailsFrm;
class TField;

// The company form's "Work Type" page (its work types, their rate sets
// from a start date and each set's rates) and "Cost Type" page (cost types
// with their markups by amount), all edited in the form's transaction.
class TCompanyRatesPage : public QObject {
  Q_OBJECT
public:
  explicit TCompanyRatesPage(TCompanyDetailsFrm *form);

  TADOStoredProc *CompanyWorkTypeSP = nullptr;
  TADOStoredProc *CompanyWorkTypeDateSP = nullptr;
  TADOStoredProc *CompanyWorkTypeDateRateSP = nullptr;
  TADOStoredProc *CompanyCostTypeSP = nullptr;
  TADOStoredProc *CompanyCostTypeRateSP = nullptr;
  TADOStoredProc *LU_RateTypeSP = nullptr;
  TADOStoredProc *LU_CostTypeSP = nullptr;

  TChildList *WorkTypes = nullptr;
  TChildList *WorkTypeDates = nullptr;
  TChildList *Rates = nullptr;
  TChildList *CostTypes = nullptr;
  TChildList *CostTypeRates = nullptr;

  QWidget *WorkTypeTS = nullptr;
  QWidget *CostTypeTS = nullptr;
  QTableView *WorkTypeGrid = nullptr;
  QTableView *WorkTypeDateGrid = nullptr;
  QTableView *WorkRateGrid = nullptr;
  QTableView *CostTypeGrid = nullptr;
  QTableView *CostTypeRateGrid = nullptr;

private:
  void buildWorkTypePage();
  void buildCostTypePage();
  // One of cost, markup, charge or tax code of a rate changed: the others
  // follow.
  void rateChanged(const TField &changed);

  TCompanyDetailsFrm *m_form;
  bool m_recalculating = false;
};
