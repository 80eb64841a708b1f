#pragma once

#include <QDate>
#include <QObject>

class QTableView;
class QWidget;
class TADOStoredProc;
class TCertificateRows;
class TChildList;
class TCompanyDetailsFrm;

// The company form's "Insurance" page: the company's policies with their
// certificates and verification, edited in the form's transaction.
class TCompanyInsurancePage : public QObject {
  Q_OBJECT
public:
  explicit TCompanyInsurancePage(TCompanyDetailsFrm *form);

  // The last day a policy starting on start covers: the day before its
  // anniversary (a policy from 29 February runs to 28 February).
  static QDate PolicyEndDate(QDate start);

  TADOStoredProc *CompanyInsuranceSP = nullptr;
  TADOStoredProc *LU_InsuranceType_ALLSP = nullptr;
  TADOStoredProc *LU_InsuranceCompaniesSP = nullptr;
  TChildList *Policies = nullptr;
  TCertificateRows *Certificates = nullptr;
  QWidget *InsuranceTS = nullptr;
  QTableView *InsuranceGrid = nullptr;
  // With a VQN client: that system's policies instead, read only.
  TADOStoredProc *VQN_InsuranceSP = nullptr;
  QTableView *VQNInsuranceGrid = nullptr;

  void GotoInsurance(qint64 CompanyInsuranceID);

private:
  void showCount();
  void warnBelowLeaseMinimum();

  TCompanyDetailsFrm *m_form;
  bool m_newCompany = false;
  bool m_vqn = false;
};
