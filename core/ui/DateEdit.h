#pragma once

#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTime>

class QCalendarWidget;
class QFrame;
enum class TFieldType;

// Shows an editor's text as not (yet) a valid value.
void SetEditorInvalid(QWidget *editor, bool invalid);
// A click that brings the focus into the editor, or lands in it while its
// whole text is chosen, chooses its whole text once the button is let go.
// Lives as long as the editor.
class TSelectAllOnClickIn : public QObject {
  Q_OBJECT
public:
  explicit TSelectAllOnClickIn(QLineEdit *editor);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QLineEdit *m_editor;
  bool m_clickedIn = false;
  bool m_allChosen = false;
};

// A date editor that can be empty, which QDateEdit cannot. Null, empty and
// invalid stay apart: an empty editor holds no date, a half-typed one holds
// an invalid text and shows so. Alt+Down, F4 or its button drop a calendar.
class TDateEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TDateEdit(QWidget *parent = nullptr);

  // Null when empty or invalid.
  QDate Date() const { return Parse(text()); }
  // A null date empties the editor.
  void SetDate(QDate date);
  bool IsEmpty() const { return text().trimmed().isEmpty(); }
  bool IsValid() const { return IsEmpty() || Date().isValid(); }
  void ShowCalendar();
  QCalendarWidget *Calendar() const { return m_calendar; }
  // Never narrower than a whole date beside its button.
  QSize minimumSizeHint() const override;

  // The locale's short date with a four-digit year; dd/MM/yyyy where the
  // locale spells the month (the C locale).
  static QString DisplayFormat(const QLocale &locale = QLocale());
  // That format, with two-digit years (1950 to 2049), the locale's own
  // spelt form, or yyyy-MM-dd; null for anything else.
  static QDate Parse(QStringView text, const QLocale &locale = QLocale());
  // "Type a date as dd/mm/yyyy or yyyy-mm-dd."
  static QString ExpectedForm(const QLocale &locale = QLocale());
  // The year of 1950 to 2049 that two digits name.
  static int CenturyOf(int twoDigitYear);

Q_SIGNALS:
  void datePicked(QDate date);

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  QPointer<QFrame> m_popup;
  QCalendarWidget *m_calendar = nullptr;
};

// A date, time or date-time as a grid cell shows it, in the program's date
// and time formats whatever the column, so that the columns of one grid read
// alike: a date as its date; a time as its hours and minutes; a date-time
// as its date and time, save that a column of dates shows a midnight as its
// date alone. Null for a null value and for other types, which the dataset
// writes itself.
QString DateCellText(const QVariant &value, TFieldType type, bool datesOnly, const QLocale &locale = QLocale());

// A time editor that can be empty, the same way.
class TTimeEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TTimeEdit(QWidget *parent = nullptr);

  QTime Time() const { return Parse(text()); }
  void SetTime(QTime time);
  bool IsEmpty() const { return text().trimmed().isEmpty(); }
  bool IsValid() const { return IsEmpty() || Time().isValid(); }

  // The locale's short time in hours and minutes; hh:mm AP where the dates
  // fall back to dd/MM/yyyy (the C locale).
  static QString DisplayFormat(const QLocale &locale = QLocale());
  // The locale's short time, 24-hour "H:mm" and "H:mm:ss", or with AM/PM;
  // also hours alone and hours and minutes run together or parted by a
  // point ("10", "1000", "930", "10.00").
  static QTime Parse(QStringView text, const QLocale &locale = QLocale());
};
