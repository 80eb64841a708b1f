#pragma once

#include <QObject>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;
class TADOStoredProc;
class TColumnTotals;
class TGridStrip;
class TJobDetailsFrm;

// The labour page of the job's costs: the job's labour lines in a banded
// grid with their totals, the hours worked, and the commands that add,
// open, delete and move lines. The lines are read on the job's connection
// and written inside its edit through the labour dialog, so the job's Save
// keeps them and its Cancel takes them back.
class TJobLabourPage : public QObject {
  Q_OBJECT
public:
  TJobLabourPage(TJobDetailsFrm &form, QWidget *page);

  TADOStoredProc *JobLabourSP = nullptr;
  QTableView *LabourGrid = nullptr;
  TGridStrip *LabourBands = nullptr;
  TGridStrip *LabourFooter = nullptr;
  TColumnTotals *LabourTotals = nullptr;
  QPushButton *cxButton7 = nullptr;
  QLabel *LabourActualHourLbl = nullptr;
  QLabel *LabourRequiredHourLbl = nullptr;
  QCheckBox *PricedUpLabourCB = nullptr;
  QAction *MoveLabourAction = nullptr;
  QAction *OpenLabourPurchaseOrderAction = nullptr;
  QAction *OpenLabourPurchaseInvoiceAction = nullptr;

  void NewLabour();
  void OpenLabour();
  void DeleteLabour();
  void MoveLabour();
  // The hours of the job's lines into the "Actual Hrs" labels.
  void CalculateActualHours();

private:
  void openLinked(const char16_t *keyField, const QString &className);
  bool chargeShown() const;
  qint64 currentKey() const;

  TJobDetailsFrm &m_form;
};
