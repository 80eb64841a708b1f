#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QAction;
class QTableView;
class QWidget;
class TADOStoredProc;
class TDataSet;
class TScheduleDetailsFrm;

// The schedule's checks ("Checks (n)"): the asset-type frequencies its
// assets bring, each with a service provider, technician, budget and tax
// code, edited in the grid inside the schedule's edit, with the check items
// of the current one below. One frequency has one provider: choosing a
// check's provider or technician gives it to every check of its frequency.
class TScheduleChecksPage : public QObject {
  Q_OBJECT
public:
  explicit TScheduleChecksPage(TScheduleDetailsFrm &form);

  // The current check off the schedule, asked first.
  void RemoveCheck();
  // The current check's provider as chosen: its technician cleared, the
  // provider given to the checks of its frequency, and the provider's only
  // technician, when it has one, to the current check.
  void CheckProviderChanged();
  // The current check's technician given to the checks of its frequency.
  void CheckTechnicianChanged();
  // The header's provider or technician chosen: given to the checks when
  // the user agrees.
  void ScheduleProviderChosen();
  void ScheduleTechnicianChosen();

  QWidget *ChecksTS = nullptr;
  TADOStoredProc *ScheduleFrequencySP = nullptr;
  TADOStoredProc *CheckItemSP = nullptr;
  TADOStoredProc *LU_AssetTypeFrequencySP = nullptr;
  TADOStoredProc *LU_FrequencySP = nullptr;
  TADOStoredProc *LU_TaxCodeSP = nullptr;
  TADOStoredProc *ListContactSP = nullptr;
  TADOStoredProc *CheckTechnicianSP = nullptr;
  QTableView *CheckGrid = nullptr;
  QTableView *CheckItemGrid = nullptr;
  QAction *RemoveCheckAction = nullptr;

private:
  // Sets field (and clears clear) on every check whose frequency is the
  // current check's, or on every check when allRows, posting each; the
  // current check stays current.
  void setOnChecks(const QString &field, const QVariant &value, bool allRows, const QString &clear = {},
                   const QVariant &onlyProvider = {});
  bool hasChecks() const;
  TScheduleDetailsFrm &m_form;
  bool m_cascading = false;
};
