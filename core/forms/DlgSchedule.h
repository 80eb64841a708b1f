#pragma once

#include <functional>

#include "TemplateFrmMenuBase.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;
class QWidget;
class TADOConnection;
class TADOStoredProc;
class TDateEdit;

// The recurrence editor: daily every N days, weekly every N weeks on chosen
// weekdays, or monthly every N months on a day of the month or on the
// first to fourth or last day of a kind, from a start date to an optional
// end date. Given a connection it loads and writes a "TaskSchedule" row on
// it (inside the caller's transaction, under a savepoint of its own that
// Cancel rolls back); without one it only collects the values, which the
// caller reads through the getters.
class TScheduleDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  enum TTaskScheduleFreq { tsfDaily = 0, tsfWeekly = 1, tsfMonthly = 2 };

  explicit TScheduleDlg(QWidget *parent = nullptr);

  void SetConnection(TADOConnection *connection);
  // Keeps the key; with a connection and a key other than 0 loads the row
  // into the controls. With 0, OK creates a row.
  void LoadTaskSchedule(qint64 taskScheduleId);
  // The edited row's key; after OK the new one when OK created the row.
  qint64 TaskScheduleID = 0;
  // The caller's use of the values, run by OK after the row is written: when
  // it fails its message is shown and the dialog stays open with what was
  // entered, so the user can correct it.
  std::function<void(TScheduleDlg &)> OnAccept;

  // What the controls say, stored or not.
  int GetFreq() const;
  int GetRecur() const;
  int GetRecurSub() const;
  bool GetRecurSubOption() const;
  int GetRecurSubFreq() const;
  QDate GetStartDate() const;
  // Null when "No end date:" is chosen.
  QDate GetEndDate() const;

  QComboBox *FrequencyCmb = nullptr;
  QWidget *DailyPanel = nullptr;
  QSpinBox *DailyRecurSpin = nullptr;
  QWidget *WeeklyPanel = nullptr;
  QSpinBox *WeeklyRecurSpin = nullptr;
  // Monday to Sunday.
  QCheckBox *WeeklyChecks[7] = {};
  QWidget *MonthlyPanel = nullptr;
  QRadioButton *MonthDayRadio = nullptr;
  QSpinBox *MonthDayIntervalSpin = nullptr;
  QSpinBox *MonthDayRecurSpin = nullptr;
  QRadioButton *MonthTheRadio = nullptr;
  QComboBox *MonthTheIntervalCmb = nullptr;
  QComboBox *MonthTheSubdayCmb = nullptr;
  QSpinBox *MonthTheRecurSpin = nullptr;
  QGroupBox *DurationPanel = nullptr;
  TDateEdit *DurationStartDTP = nullptr;
  QRadioButton *DurEndCheck = nullptr;
  QRadioButton *DurNoEndCheck = nullptr;
  TDateEdit *DurationEndDTP = nullptr;
  TADOStoredProc *TaskDetailsSP = nullptr;

  // Undoes what the dialog wrote, an OK that was refused included.
  void reject() override;

protected:
  void OkClicked() override;

private:
  void buildFrequency(QWidget *body);
  void buildDuration(QWidget *body);
  void frequencyChanged();
  void monthFormChanged();
  void endChoiceChanged();
  void save();
  qint64 m_loadedId = 0;
};
