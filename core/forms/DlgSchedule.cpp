/*
 * Edits one recurring schedule: how often it occurs and between which dates. The caller sets the
 * connection first, which begins the session, and then loads an id, where 0 means a new schedule.
 * The frequency list decides which panel is visible, and the getters read from that same panel, so
 * save() and the OnAccept callback get matching values. OK writes the row, runs the callback and
 * saves the session, in that order; closing by Cancel resets TaskScheduleID to the id that was
 * loaded.
 */
#include "DlgSchedule.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DateEdit.h"
#include "Exceptions.h"
#include "FormActions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <variant>

namespace {

const QString kScheduleGone =
    QStringLiteral("The schedule no longer exists. It may have been deleted by another user.");

// The order matters beyond the captions: a day's position is its bit in the weekly RecurSub mask
// and its index in the monthly list of day kinds.
const char *const kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

QSpinBox *newSpin(QWidget *parent, const char *name, int maximum) {
  auto *spin = new QSpinBox(parent);
  spin->setObjectName(QLatin1String(name));
  // The spin box clamps to this range, so a stored value below 1 shows as 1.
  spin->setRange(1, maximum);
  spin->setValue(1);
  return spin;
}

QComboBox *newList(QWidget *parent, const char *name, const QStringList &items) {
  auto *box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->addItems(items);
  box->setCurrentIndex(0);
  return box;
}

QWidget *newPanel(QWidget *parent, const char *name) {
  auto *panel = new QWidget(parent);
  panel->setObjectName(QLatin1String(name));
  return panel;
}

// A row of widgets and texts, left-aligned.
QHBoxLayout *row(std::initializer_list<std::variant<QWidget *, const char *>> items) {
  // The labels are made without a parent; they get one when the row is added to the layout of a
  // panel.
  auto *layout = new QHBoxLayout;
  for (const auto &item : items) {
    if (std::holds_alternative<QWidget *>(item))
      layout->addWidget(std::get<QWidget *>(item));
    else
      layout->addWidget(new QLabel(QString::fromUtf8(std::get<const char *>(item))));
  }
  layout->addStretch(1);
  return layout;
}

} // namespace

TScheduleDlg::TScheduleDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("ScheduleDlg"));
  setWindowTitle(QStringLiteral("Schedule"));
  TaskDetailsSP = NewStoredProc(this, "TaskDetailsSP", "TaskSchedule_ScheduleDetails_ByTaskScheduleID");

  // Must be in place before the two build methods run, since both add their panels to the layout
  // of Body().
  auto *layout = new QVBoxLayout(Body());
  layout->setContentsMargins(6, 6, 6, 6);
  buildFrequency(Body());
  buildDuration(Body());
  layout->addStretch(1);

  FrequencyCmb->setCurrentIndex(tsfMonthly);
  frequencyChanged();
  // Called by hand, as the radio buttons got their defaults before their signals were connected.
  monthFormChanged();
  endChoiceChanged();
  DurationStartDTP->SetDate(QDate::currentDate());
  resize(width(), 280);
  FormCreate();
}

void TScheduleDlg::buildFrequency(QWidget *body) {
  auto *frequency = new QGroupBox(QStringLiteral("Frequency"), body);
  frequency->setObjectName(QStringLiteral("FrequencyPanel"));
  FrequencyCmb = newList(frequency, "FrequencyCmb",
                         {QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly")});
  auto *frequencyLayout = new QVBoxLayout(frequency);
  frequencyLayout->addLayout(row({"Occurs:", FrequencyCmb}));

  DailyPanel = newPanel(body, "DailyPanel");
  DailyRecurSpin = newSpin(DailyPanel, "DailyRecurSpin", 30);
  auto *daily = new QVBoxLayout(DailyPanel);
  daily->addLayout(row({"Recurs every:", DailyRecurSpin, "day(s)"}));

  WeeklyPanel = newPanel(body, "WeeklyPanel");
  WeeklyRecurSpin = newSpin(WeeklyPanel, "WeeklyRecurSpin", 52);
  auto *weekly = new QVBoxLayout(WeeklyPanel);
  weekly->addLayout(row({"Recurs every:", WeeklyRecurSpin, "week(s) on"}));
  auto *days = new QHBoxLayout;
  for (int d = 0; d < 7; ++d) {
    WeeklyChecks[d] = new QCheckBox(QString::fromLatin1(kWeekdays[d]), WeeklyPanel);
    // The first three letters of the day go into the name, as in "WeeklyMonCheck".
    WeeklyChecks[d]->setObjectName(QStringLiteral("Weekly%1Check").arg(QString::fromLatin1(kWeekdays[d], 3)));
    days->addWidget(WeeklyChecks[d]);
  }
  weekly->addLayout(days);

  MonthlyPanel = newPanel(body, "MonthlyPanel");
  MonthDayRadio = new QRadioButton(QStringLiteral("Day"), MonthlyPanel);
  MonthDayRadio->setObjectName(QStringLiteral("MonthDayRadio"));
  // Radio buttons with the same parent exclude each other, so MonthDayRadio and MonthTheRadio are
  // one choice and its toggled signal alone covers both.
  MonthDayRadio->setChecked(true);
  MonthDayIntervalSpin = newSpin(MonthlyPanel, "MonthDayIntervalSpin", 31);
  MonthDayRecurSpin = newSpin(MonthlyPanel, "MonthDayRecurSpin", 12);
  MonthTheRadio = new QRadioButton(QStringLiteral("The"), MonthlyPanel);
  MonthTheRadio->setObjectName(QStringLiteral("MonthTheRadio"));
  // The index is what RecurSub holds for this form: 0 for First up to 4 for Last.
  MonthTheIntervalCmb = newList(MonthlyPanel, "MonthTheIntervalCmb",
                                {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third"),
                                 QStringLiteral("Fourth"), QStringLiteral("Last")});
  QStringList kinds;
  for (const char *day : kWeekdays)
    kinds << QString::fromLatin1(day);
  // These follow the seven weekdays, so RecurSubFreq holds 0 to 6 for Monday to Sunday, then 7 for
  // Day, 8 for Weekday and 9 for Weekend.
  kinds << QStringLiteral("Day") << QStringLiteral("Weekday") << QStringLiteral("Weekend");
  MonthTheSubdayCmb = newList(MonthlyPanel, "MonthTheSubdayCmb", kinds);
  MonthTheRecurSpin = newSpin(MonthlyPanel, "MonthTheRecurSpin", 12);
  auto *monthly = new QVBoxLayout(MonthlyPanel);
  monthly->addLayout(row({MonthDayRadio, MonthDayIntervalSpin, "of every", MonthDayRecurSpin, "month(s)"}));
  monthly->addLayout(
      row({MonthTheRadio, MonthTheIntervalCmb, MonthTheSubdayCmb, "of every", MonthTheRecurSpin, "month(s)"}));

  // The cast relies on the constructor having given the body a QVBoxLayout.
  auto *layout = static_cast<QVBoxLayout *>(body->layout());
  for (QWidget *w : {static_cast<QWidget *>(frequency), DailyPanel, WeeklyPanel, MonthlyPanel})
    layout->addWidget(w);

  connect(FrequencyCmb, &QComboBox::currentIndexChanged, this, [this] { frequencyChanged(); });
  connect(MonthDayRadio, &QRadioButton::toggled, this, [this] { monthFormChanged(); });
}

void TScheduleDlg::buildDuration(QWidget *body) {
  DurationPanel = new QGroupBox(QStringLiteral("Duration"), body);
  DurationPanel->setObjectName(QStringLiteral("DurationPanel"));
  DurationStartDTP = new TDateEdit(DurationPanel);
  DurationStartDTP->setObjectName(QStringLiteral("DurationStartDTP"));
  DurEndCheck = new QRadioButton(QStringLiteral("End date:"), DurationPanel);
  DurEndCheck->setObjectName(QStringLiteral("DurEndCheck"));
  DurNoEndCheck = new QRadioButton(QStringLiteral("No end date:"), DurationPanel);
  DurNoEndCheck->setObjectName(QStringLiteral("DurNoEndCheck"));
  DurNoEndCheck->setChecked(true);
  DurationEndDTP = new TDateEdit(DurationPanel);
  DurationEndDTP->setObjectName(QStringLiteral("DurationEndDTP"));
  auto *layout = new QVBoxLayout(DurationPanel);
  layout->addLayout(row({"Start date:", DurationStartDTP}));
  layout->addLayout(row({DurEndCheck, DurNoEndCheck, DurationEndDTP}));
  body->layout()->addWidget(DurationPanel);
  connect(DurEndCheck, &QRadioButton::toggled, this, [this] { endChoiceChanged(); });
}

void TScheduleDlg::frequencyChanged() {
  const int freq = FrequencyCmb->currentIndex();
  // Hidden panels keep their values, so switching the frequency and back loses nothing. The tsf
  // constants serve as positions in the list.
  DailyPanel->setVisible(freq == tsfDaily);
  WeeklyPanel->setVisible(freq == tsfWeekly);
  MonthlyPanel->setVisible(freq == tsfMonthly);
}

void TScheduleDlg::monthFormChanged() {
  const bool day = MonthDayRadio->isChecked();
  MonthDayIntervalSpin->setEnabled(day);
  MonthDayRecurSpin->setEnabled(day);
  MonthTheIntervalCmb->setEnabled(!day);
  MonthTheSubdayCmb->setEnabled(!day);
  MonthTheRecurSpin->setEnabled(!day);
}

void TScheduleDlg::endChoiceChanged() {
  const bool end = DurEndCheck->isChecked();
  DurationEndDTP->setEnabled(end);
  // Without an end date the field is emptied. Choosing one proposes today only when the field is
  // empty, so a date already there stays.
  if (!end)
    DurationEndDTP->SetDate(QDate());
  else if (DurationEndDTP->IsEmpty())
    DurationEndDTP->SetDate(QDate::currentDate());
}

void TScheduleDlg::SetConnection(TADOConnection *connection) {
  TaskDetailsSP->SetConnection(connection);
  // The row is written inside the caller's edit under the dialog's own
  // savepoint: Cancel undoes it even after an OK that the caller's use of
  // the values refused.
  Session->Borrow(connection);
  Session->Own(TaskDetailsSP, windowTitle());
  Session->Begin();
}

void TScheduleDlg::LoadTaskSchedule(qint64 taskScheduleId) {
  TaskScheduleID = taskScheduleId;
  // Kept apart from TaskScheduleID, which save() changes when it creates a row; reject() goes back
  // to this one.
  m_loadedId = taskScheduleId;
  if (taskScheduleId == 0 || !TaskDetailsSP->Connection())
    return;
  OpenWith(*TaskDetailsSP, {{"TaskScheduleID", taskScheduleId}});
  // The controls keep their defaults here. The dataset stays open and empty, which makes save()
  // report the schedule as gone.
  if (TaskDetailsSP->IsEmpty())
    return;
  const auto field = [this](const char16_t *name) -> TField & { return TaskDetailsSP->FieldByName(name); };
  FrequencyCmb->setCurrentIndex(field(u"Freq").AsInteger());
  DurationStartDTP->SetDate(field(u"StartDate").AsDate());
  const bool hasEnd = !field(u"EndDate").IsNull();
  (hasEnd ? DurEndCheck : DurNoEndCheck)->setChecked(true);
  // Set after the radio button, whose signal may just have put today's date into the field.
  DurationEndDTP->SetDate(hasEnd ? field(u"EndDate").AsDate() : QDate());
  // The list sends no signal when the stored frequency is the one already selected, so the panels
  // are matched here in either case.
  frequencyChanged();
  switch (GetFreq()) {
  case tsfDaily:
    DailyRecurSpin->setValue(field(u"Recur").AsInteger());
    break;
  case tsfWeekly: {
    WeeklyRecurSpin->setValue(field(u"Recur").AsInteger());
    // Bit 0 is Monday: 5 is 1 + 4 and ticks Monday and Wednesday.
    const int days = field(u"RecurSub").AsInteger();
    for (int d = 0; d < 7; ++d)
      WeeklyChecks[d]->setChecked(days & (1 << d));
    break;
  }
  case tsfMonthly:
    // RecurSub has two meanings for a monthly row: with this option set it is a position in the
    // First to Last list, otherwise the day of the month.
    if (field(u"RecurSubOption").AsBoolean()) {
      MonthTheRadio->setChecked(true);
      MonthTheIntervalCmb->setCurrentIndex(field(u"RecurSub").AsInteger());
      MonthTheSubdayCmb->setCurrentIndex(field(u"RecurSubFreq").AsInteger());
      MonthTheRecurSpin->setValue(field(u"Recur").AsInteger());
    } else {
      MonthDayRadio->setChecked(true);
      MonthDayIntervalSpin->setValue(field(u"RecurSub").AsInteger());
      MonthDayRecurSpin->setValue(field(u"Recur").AsInteger());
    }
    break;
  default:
    break;
  }
}

int TScheduleDlg::GetFreq() const { return FrequencyCmb->currentIndex(); }

int TScheduleDlg::GetRecur() const {
  switch (GetFreq()) {
  case tsfDaily:
    return DailyRecurSpin->value();
  case tsfWeekly:
    return WeeklyRecurSpin->value();
  case tsfMonthly:
    // Both monthly forms have a month count of their own; the checked radio button tells which one
    // applies.
    return (MonthTheRadio->isChecked() ? MonthTheRecurSpin : MonthDayRecurSpin)->value();
  default:
    return 0;
  }
}

int TScheduleDlg::GetRecurSub() const {
  switch (GetFreq()) {
  case tsfWeekly: {
    int days = 0;
    // The reverse of the loop in LoadTaskSchedule: Monday, Wednesday and Sunday give 1 + 4 + 64 =
    // 69. No day ticked gives 0.
    for (int d = 0; d < 7; ++d)
      if (WeeklyChecks[d]->isChecked())
        days |= 1 << d;
    return days;
  }
  case tsfMonthly:
    // "The Second Tuesday" gives 1 here and 1 from GetRecurSubFreq; "Day 15" gives 15.
    return MonthTheRadio->isChecked() ? MonthTheIntervalCmb->currentIndex() : MonthDayIntervalSpin->value();
  default:
    return 0;
  }
}

// The frequency is tested too, because MonthTheRadio can stay checked while its panel is hidden.
bool TScheduleDlg::GetRecurSubOption() const { return GetFreq() == tsfMonthly && MonthTheRadio->isChecked(); }

int TScheduleDlg::GetRecurSubFreq() const { return GetRecurSubOption() ? MonthTheSubdayCmb->currentIndex() : 0; }

QDate TScheduleDlg::GetStartDate() const { return DurationStartDTP->Date(); }

// An invalid date means no end, and save() writes it as null.
QDate TScheduleDlg::GetEndDate() const { return DurEndCheck->isChecked() ? DurationEndDTP->Date() : QDate(); }

void TScheduleDlg::OkClicked() {
  // The callback runs after save(), so it finds the id of a newly created row in TaskScheduleID.
  // If either step fails, the dialog stays open and the session is not saved.
  if (!RunGuarded(this, [this] {
        save();
        if (OnAccept)
          OnAccept(*this);
      }))
    return;
  // The dialog closes only when the session reports that it was saved.
  if (SaveSession())
    accept();
}

void TScheduleDlg::reject() {
  TProjectTemplateMenuBaseDlg::reject();
  // A row that a refused OK created is gone with the savepoint.
  TaskScheduleID = m_loadedId;
}

void TScheduleDlg::save() {
  // Without a connection nothing is written, but OnAccept still runs and can take the values from
  // the getters.
  if (!TaskDetailsSP->Connection())
    return;
  TDataSet &row = *TaskDetailsSP;
  // What an OK that was refused left unposted is written again from the
  // controls.
  if (row.Active() && row.State() != TDataSetState::dsBrowse)
    row.Cancel();
  // If an earlier OK posted the new row and the callback then refused, TaskScheduleID already
  // holds its key, so the next OK edits that row instead of appending a second one.
  if (TaskScheduleID == 0) {
    const int key = MainDM->GetNextID(QStringLiteral("TaskSchedule"));
    // Append and FieldByName need the dataset open, even though no existing row is to be edited.
    OpenWith(*TaskDetailsSP, {{"TaskScheduleID", -1}});
    row.Append();
    row.FieldByName(u"TaskScheduleID").SetValue(key);
  } else {
    // Usually open already from LoadTaskSchedule; its row is then edited without being read again.
    if (!TaskDetailsSP->Active()) {
      OpenWith(*TaskDetailsSP, {{"TaskScheduleID", TaskScheduleID}});
    }
    // The row was deleted before the dialog read it: editing would try to
    // make a row without its key.
    if (row.IsEmpty())
      throw Exception(kScheduleGone);
    row.Edit();
  }
  // Only the fields the frequency uses are written; the others keep what
  // they held.
  row.FieldByName(u"Freq").SetValue(GetFreq());
  row.FieldByName(u"StartDate").SetValue(GetStartDate().isValid() ? QVariant(GetStartDate()) : QVariant());
  row.FieldByName(u"EndDate").SetValue(GetEndDate().isValid() ? QVariant(GetEndDate()) : QVariant());
  // Recur is used by all three frequencies. A weekly schedule changed to daily keeps its old day
  // mask in RecurSub, which loading ignores for daily rows.
  row.FieldByName(u"Recur").SetValue(GetRecur());
  if (GetFreq() == tsfWeekly)
    row.FieldByName(u"RecurSub").SetValue(GetRecurSub());
  if (GetFreq() == tsfMonthly) {
    row.FieldByName(u"RecurSubOption").SetValue(GetRecurSubOption());
    row.FieldByName(u"RecurSub").SetValue(GetRecurSub());
    if (GetRecurSubOption())
      row.FieldByName(u"RecurSubFreq").SetValue(GetRecurSubFreq());
  }
  try {
    // A failure other than the conflict leaves the edit pending and passes to RunGuarded in
    // OkClicked; the Cancel at the top of this method clears it on the next OK.
    row.Post();
  } catch (const EUpdateConflict &) {
    // Deleted by someone else while the dialog was open.
    row.Cancel();
    throw Exception(kScheduleGone);
  }
  // Set only after a successful Post, so a new schedule whose Post failed still has id 0 and takes
  // the append path again with a new key.
  TaskScheduleID = row.FieldByName(u"TaskScheduleID").AsLargeInt();
}
