#pragma once

#include <QObject>
#include <QVariant>

class QLabel;
class QPlainTextEdit;
class QTableView;
class QWidget;
class TADOStoredProc;
class TAuthoredComments;
class TChildList;
class TCompanyDetailsFrm;
class TLookupComboBox;

// The company form's "Services" page (the regions it services and the
// suppliers it works with, edited in the form's transaction) and its
// "Overhead" page (the overhead hours of its people in a financial year).
class TCompanyServicesPage : public QObject {
  Q_OBJECT
public:
  explicit TCompanyServicesPage(TCompanyDetailsFrm *form);

  TADOStoredProc *CompanyRegionSP = nullptr;
  TADOStoredProc *SupplierSP = nullptr;
  TADOStoredProc *OverheadSP = nullptr;
  TADOStoredProc *LU_SupplierCompanySP = nullptr;
  TADOStoredProc *LU_OverheadTypeSP = nullptr;
  TChildList *Regions = nullptr;
  TChildList *Suppliers = nullptr;
  QWidget *ServiceTab = nullptr;
  QWidget *OverheadTS = nullptr;
  QTableView *RegionGrid = nullptr;
  QTableView *SupplierGrid = nullptr;
  QTableView *OverheadGrid = nullptr;
  TLookupComboBox *OverheadTypeLuCmb = nullptr;
  TLookupComboBox *OverheadYearLuCmb = nullptr;
  TLookupComboBox *OverheadContactLuCmb = nullptr;
  QLabel *OverheadTotalLbl = nullptr;
  double OverheadTotal = 0;

  // The overhead list for the chosen year, type and contact; without a
  // year it says so instead.
  void RefreshOverheads();
  // The year that holds today becomes the year filter's (the last such).
  void ChooseCurrentYear();
  // The spin buttons: the year before (-1) or after (+1) the chosen one.
  void StepYear(int step);

private:
  TCompanyDetailsFrm *m_form;
};

// The company form's "Comments" page: free-text comments, each written and
// deleted only by its author.
class TCompanyCommentsPage : public QObject {
  Q_OBJECT
public:
  explicit TCompanyCommentsPage(TCompanyDetailsFrm *form);

  TADOStoredProc *CompanyCommentSP = nullptr;
  TChildList *Comments = nullptr;
  QWidget *CommentTab = nullptr;
  QTableView *CommentGrid = nullptr;
  QPlainTextEdit *CommentEdit = nullptr;
  TAuthoredComments *Authors = nullptr;
};
