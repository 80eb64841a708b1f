// The "Booking" page of the application settings: the booking calendar's
// options on the options row ("General"), and the week days' default
// booking times with the closed special days ("Booking Time"), edited in
// the dialog's transaction like the rest of it.

#include "DlgApplicationDetails.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "DateEdit.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "GridLink.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Captions, names and column names in this file all go through here as Latin-1, so a literal must
// keep to that character set to be shown correctly.
QString Latin(const char *text) { return QString::fromLatin1(text); }

QLabel *BoldHeading(QWidget *parent, const char *text) {
  auto *label = new QLabel(Latin(text), parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

} // namespace

// Both lists come from buildPages, which shares them with other pages; here they are only handed
// to combos. No data is read in this method. It makes the controls and their bindings, and
// openData later opens the lists, BookingDaySP and BookingClosedTimeSP once the session has begun.
void TApplicationDetailsDlg::buildBookingPage(TADOStoredProc *jobTypes, TADOStoredProc *priorities) {
  QFormLayout *page = addPage(Latin("Booking"), "BookingTS");
  BookingPageCtrl = new QTabWidget(page->parentWidget());
  BookingPageCtrl->setObjectName(Latin("BookingPageCtrl"));
  page->addRow(BookingPageCtrl);

  auto *generalPage = new QWidget(BookingPageCtrl);
  generalPage->setObjectName(Latin("BookingGeneralTS"));
  auto *general = new QFormLayout(generalPage);
  // A number of minutes, its unit after it.
  const auto minutes = [this, general](const char *caption, const char *column) {
    // The form layout was made on generalPage, so parentWidget() gives that page, and the edit has
    // its proper owner before the row that holds it is added.
    auto *edit = new QLineEdit(general->parentWidget());
    edit->setObjectName(Latin(column));
    PlendrikFields->Number(edit, Latin(column));
    // The row layout is made without a parent, and addRow hands it to the form. The stretch at its
    // end keeps the unit beside the edit when the page grows wider.
    auto *row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(new QLabel(Latin("minutes"), general->parentWidget()));
    row->addStretch();
    general->addRow(Latin(caption), row);
  };
  const auto timeOfDay = [this, general](const char *caption, const char *column) {
    auto *edit = new TTimeEdit(general->parentWidget());
    edit->setObjectName(Latin(column));
    PlendrikFields->Time(edit, Latin(column));
    general->addRow(Latin(caption), edit);
  };
  minutes("Calendar Interval", "CalendarInterval");
  timeOfDay("Day View Start Time", "CalendarStartTime");
  timeOfDay("Day View End Time", "CalendarEndTime");
  number(general, Latin("Max Entry To Show"), "BookingMaxEntry");
  lookup(general, Latin("Job Type"), "BookingJobTypeID", jobTypes, "JobTypeID", "JobTypeDesc");
  lookup(general, Latin("Job Priority"), "BookingJobPriorityID", priorities, "JobPriorityID", "JobPriorityDesc");
  lookup(general, Latin("Calendar Theme"), "CalendarThemeID", list("LU_CalendarThemeSP", "LU_CalendarTheme_All"),
         "CalendarThemeID", "ThemeDesc");
  lookup(general, Latin("Default View"), "CalendarDefaultView", list("LU_CalendarViewSP", "LU_CalendarView_All"), "ID",
         "Caption");
  minutes("Booking Interval", "BookingInterval");
  check(general, Latin("View by Periods"), "CalendarEnablePeriod");
  check(general, Latin("Allow Overlapping Bookings"), "CalendarOverlapBooking");
  check(general, Latin("Day Block Booking"), "BookingDayBlock");
  BookingPageCtrl->addTab(generalPage, Latin("General"));

  // The seven days are edited in place; the closed times are added and
  // removed with the buttons.
  BookingDaySP = NewStoredProc(this, "BookingDaySP", "LU_BookingDay_All", PlendrikConnection);
  Session->Own(BookingDaySP, Latin("Default Booking Time"));
  // These four columns are locked as soon as the rows are there. The grid below is made editable
  // as a whole, so without this lock the week day's name could be typed over; as it is, StartTime
  // and EndTime are the two grid columns left to change.
  BookingDaySP->AfterOpen = [](TDataSet &rows) {
    for (const char16_t *fixed : {u"BookingDayID", u"WeekDayDesc", u"OrderID", u"InActive"})
      rows.FieldByName(fixed).ReadOnly = true;
  };
  BookingClosedTimeSP = NewStoredProc(this, "BookingClosedTimeSP", "Booking_ClosedTimeDetails", PlendrikConnection);
  Session->Own(BookingClosedTimeSP, Latin("Unavailable Booking Time"));
  // Grid() returns the view and hands its link back through this pointer. The link is needed to
  // reach the model, where editing is switched on.
  TGridLink *days = nullptr;
  BookingDayGrid = Parts().Grid({.Name = Latin("BookingDayGrid"),
                                 .DataSet = BookingDaySP,
                                 .Columns = {{Latin("WeekDayDesc"), 120, Latin("Week Day")},
                                             {Latin("StartTime"), 120, Latin("Default Start Time")},
                                             {Latin("EndTime"), 120, Latin("Default End Time")}}},
                                &days);
  days->Model()->SetEditable(true);
  TGridLink *closed = nullptr;
  BookingClosedTimeGrid = Parts().Grid({.Name = Latin("BookingClosedTimeGrid"),
                                        .DataSet = BookingClosedTimeSP,
                                        .Columns = {{Latin("Description"), 200, Latin("Description")},
                                                    {Latin("CloseDate"), 100, Latin("Close Date")},
                                                    {Latin("AllDay"), 60, Latin("All Day")},
                                                    {Latin("StartTime"), 100, Latin("Start Time")},
                                                    {Latin("EndTime"), 100, Latin("End Time")}},
                                        .FocusesNewRow = true},
                                       &closed);
  closed->Model()->SetEditable(true);

  auto *timePage = new QWidget(BookingPageCtrl);
  timePage->setObjectName(Latin("BookingTimeTS"));
  AddBookingClosedTimeBtn = new QPushButton(Latin("Add"), timePage);
  AddBookingClosedTimeBtn->setObjectName(Latin("AddBookingClosedTimeBtn"));
  // Push buttons in a dialog are auto-default unless told otherwise, so Enter pressed elsewhere in
  // the dialog could press Add. The Remove button below is set the same way.
  AddBookingClosedTimeBtn->setAutoDefault(false);
  RemoveBookingClosedTimeBtn = new QPushButton(Latin("Remove"), timePage);
  RemoveBookingClosedTimeBtn->setObjectName(Latin("RemoveBookingClosedTimeBtn"));
  RemoveBookingClosedTimeBtn->setAutoDefault(false);
  // Running the handler through RunGuarded keeps a failed append or a refused key from leaving the
  // slot as an exception.
  connect(AddBookingClosedTimeBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { AddBookingClosedTimeBtnClick(); }); });
  connect(RemoveBookingClosedTimeBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { RemoveBookingClosedTimeBtnClick(); }); });
  // Both grids were made before timePage. Adding them to this layout makes them children of the
  // page.
  auto *column = new QVBoxLayout(timePage);
  column->addWidget(BoldHeading(timePage, "Default Booking Time"));
  column->addWidget(BookingDayGrid);
  column->addWidget(BoldHeading(timePage, "Unavailable Booking Time (Special Days)"));
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(AddBookingClosedTimeBtn);
  buttons->addWidget(RemoveBookingClosedTimeBtn);
  buttons->addStretch();
  column->addLayout(buttons);
  // The stretch factor gives spare height to the special days, whose number can grow, while the
  // week days keep their own size.
  column->addWidget(BookingClosedTimeGrid, 1);
  BookingPageCtrl->addTab(timePage, Latin("Booking Time"));
}

// A new closed time, not all day, typed in the grid.
void TApplicationDetailsDlg::AddBookingClosedTimeBtnClick() {
  BookingClosedTimeSP->Append();
  // The key is fetched while the row is still being inserted, since the grid has no column where
  // it could be typed. The row is not posted here: it stays open so that the description, date and
  // times can be filled in first.
  BookingClosedTimeSP->FieldByName(u"BookingClosedTimeID").SetAsLargeInt(MainDM->GetNextID(Latin("BookingClosedTime")));
  BookingClosedTimeSP->FieldByName(u"AllDay").SetAsBoolean(false);
}

// Leaves an empty list alone and deletes the current row only on Yes; both checks are made in
// deleteAfterAsking.
void TApplicationDetailsDlg::RemoveBookingClosedTimeBtnClick() {
  deleteAfterAsking(*BookingClosedTimeSP, Latin("Are you sure you would like to delete the selected time?"));
}
