#pragma once

#include <QObject>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTableView;
class QWidget;
class TADOStoredProc;
class TAuthoredComments;
class TChildList;
class TSiteDetailsFrm;

// The site form's "Contacts" tab: the company contacts responsible for the
// site, per building, department, service type and role.
class TSiteContactsPage : public QObject {
  Q_OBJECT
public:
  explicit TSiteContactsPage(TSiteDetailsFrm *form);

  TADOStoredProc *SiteContactsSP = nullptr;
  TADOStoredProc *ListCompanyContactAllSP = nullptr;
  TADOStoredProc *ListDepartmentSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *LU_RoleSP = nullptr;
  TChildList *Contacts = nullptr;
  QWidget *ContactTS = nullptr;
  QTableView *ContactGrid = nullptr;
  QAction *OpenCompanyAction = nullptr;
  QAction *OpenCompanyContactAction = nullptr;

  // A company chosen for the current row: its contact and department
  // are filled when it has only one of each, the old contact cleared.
  void CompanyChosen();
  void OpenCompanyActionExecute();
  void OpenCompanyContactActionExecute();

private:
  TSiteDetailsFrm *m_form;
};

// The site form's "Costs" tab: one-off costs of the site entered by hand,
// with their total.
class TSiteCostsPage : public QObject {
  Q_OBJECT
public:
  explicit TSiteCostsPage(TSiteDetailsFrm *form);

  TADOStoredProc *SiteCostSP = nullptr;
  TADOStoredProc *LU_SiteCostSP = nullptr;
  TADOStoredProc *ListTaxCodeSP = nullptr;
  TADOStoredProc *ListFinancialYearSP = nullptr;
  TChildList *Costs = nullptr;
  QWidget *SiteCostsTS = nullptr;
  QTableView *SiteCostGrid = nullptr;
  QLabel *SiteCostTotalLbl = nullptr;
  QLabel *SiteCostCompanyLbl = nullptr;

  void RecalcCostTotal();
  void SiteCostCompanyLblClick();

private:
  TSiteDetailsFrm *m_form;
};

// The site form's "Comments" tab: comments signed by their authors.
class TSiteCommentsPage : public QObject {
  Q_OBJECT
public:
  explicit TSiteCommentsPage(TSiteDetailsFrm *form);

  TADOStoredProc *SiteCommentsSP = nullptr;
  TAuthoredComments *Authors = nullptr;
  TChildList *Comments = nullptr;
  QWidget *CommentTS = nullptr;
  QTableView *CommentGrid = nullptr;
  QPlainTextEdit *CommentEdit = nullptr;
};
