#pragma once

#include "TemplateFrmMaintenance.h"

#include <QDate>
#include <QHash>
#include <array>

class QAction;
class QCheckBox;
class QLabel;
class QTableView;
class TADOStoredProc;
class TChildList;
class TMemTable;

// The weekdays of a weekly survey schedule, Monday first.
using TSurveyWeekdays = std::array<bool, 7>;

// What a survey schedule's recurrence reads as: the caption beside its
// interval and the plain-language summary.
struct TSurveyRecurrenceText {
  QString Caption;
  QString Summary;
};

// The caption and summary of a recurrence: 0 none, 1 daily, 2 weekly (on
// the ticked days), 3 monthly, every interval days, weeks or months, from
// start until end (either may be null).
TSurveyRecurrenceText SurveyRecurrenceText(int recurring, int interval, const TSurveyWeekdays &days, QDate start,
                                           QDate end);

// The survey schedule form: a named, recurring plan of surveys at chosen
// places for a client, its locations and the jobs made for them. The
// schedule and its locations are edited in one transaction of the form's
// own connection; the weekdays of a weekly schedule are packed by the
// server.
class TSurveyScheduleFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TSurveyScheduleFrm(QWidget *parent = nullptr);
  ~TSurveyScheduleFrm() override;

  TsaADOConnection *ScheduleConnection = nullptr;
  TADOStoredProc *ScheduleDetailSP = nullptr;
  TADOStoredProc *ScheduleSurveySP = nullptr;
  TADOStoredProc *JobHistorySP = nullptr;
  TADOStoredProc *ListSurveySP = nullptr;
  TADOStoredProc *ListClientSP = nullptr;
  TADOStoredProc *ListSupplierSP = nullptr;
  TADOStoredProc *ListControllerSP = nullptr;
  TADOStoredProc *ListTenantSP = nullptr;
  TADOStoredProc *ListAccountSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TMemTable *RecurringList = nullptr;
  TChildList *Locations = nullptr;

  QWidget *ScheduleDetailsPnl = nullptr;
  QWidget *FrequencyTS = nullptr;
  QWidget *FrequencyPnl = nullptr;
  QWidget *LocationTS = nullptr;
  QWidget *JobHistoryTS = nullptr;
  QWidget *RecurPnl = nullptr;
  QWidget *WeekdayPnl = nullptr;
  QLabel *RecurCaptionLbl = nullptr;
  QLabel *SummaryLbl = nullptr;
  std::array<QCheckBox *, 7> WeekdayCBs{};
  QTableView *LocationGrid = nullptr;
  QTableView *JobHistoryGrid = nullptr;

  QAction *AddLocationAction = nullptr;
  QAction *RemoveLocationAction = nullptr;
  QAction *SetLocationAction = nullptr;
  QAction *OpenJobAction = nullptr;

  // The ticks of the weekday boxes packed by the server into the row's
  // RecurringDay (the row is put into edit when needed).
  void WeekdayClicked();
  // The seven weekdays of a packed value, as the server unpacks it.
  TSurveyWeekdays Weekdays(int recurringDay);
  // The location picker on the current location; its choice fills the
  // location's place.
  void SetLocation();
  // Loads the schedule, and shows its recurrence.
  void SetPrimaryID(qint64 Value) override;

protected:
  void InitNewRecord(TDataSet &DataSet) override;
  bool CheckRecord() override;

private:
  void declareData();
  void declareLocations();
  void buildPages();
  void buildFrequencyPage();
  void declareStateRights();
  // The interval panel and weekday boxes for the row's recurrence, and the
  // boxes ticked from its RecurringDay.
  void showRecurrence();
  void showPlaceNames();
  QString summary(const TDataSet &row);

  TStateRightsTable *m_stateRights = nullptr;
  // Set while the boxes are ticked from the row, so that ticking them does
  // not write the row back.
  bool m_fillingWeekdays = false;
  QHash<int, TSurveyWeekdays> m_unpacked;
};

// Makes the survey schedule form known by class name.
void RegisterSurveyScheduleForms();
