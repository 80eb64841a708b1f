#include "DateEdit.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

void SetEditorInvalid(QWidget *editor, bool invalid) {
  if (!editor || editor->property("invalid").toBool() == invalid)
    return;
  editor->setProperty("invalid", invalid);
  QPalette palette = editor->palette();
  palette.setColor(QPalette::Text, invalid ? QColor(Qt::red) : QApplication::palette(editor).color(QPalette::Text));
  editor->setPalette(palette);
}

// --- date -----------------------------------------------------------------------

TDateEdit::TDateEdit(QWidget *parent) : QLineEdit(parent) {
  // One icon for every date editor: a form has several, and making the
  // icon decodes its images each time. Kept to the end of the process, so
  // that no image outlives the application object in a static destructor.
  static const QIcon *const arrow = new QIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  QAction *drop = addAction(*arrow, QLineEdit::TrailingPosition);
  connect(drop, &QAction::triggered, this, &TDateEdit::ShowCalendar);
  connect(this, &QLineEdit::textChanged, this, [this] { SetEditorInvalid(this, !IsValid()); });
}

void TDateEdit::SetDate(QDate date) {
  setText(date.isValid() ? QLocale().toString(date, DisplayFormat()) : QString());
}

QString TDateEdit::DisplayFormat(const QLocale &locale) {
  QString format = locale.dateFormat(QLocale::ShortFormat);
  if (!format.contains(QLatin1String("yyyy")))
    format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return format;
}

QDate TDateEdit::Parse(QStringView input, const QLocale &locale) {
  const QString text = input.trimmed().toString();
  if (text.isEmpty())
    return {};
  const QString full = DisplayFormat(locale);
  // Days and months with or without a leading zero.
  QString lenient = full;
  lenient.replace(QRegularExpression(QStringLiteral("(?<!d)dd(?!d)")), QStringLiteral("d"));
  lenient.replace(QRegularExpression(QStringLiteral("(?<!M)MM(?!M)")), QStringLiteral("M"));
  for (const QString &format : {full, lenient})
    if (const QDate date = locale.toDate(text, format); date.isValid())
      return date;
  QString shortYear = lenient;
  shortYear.replace(QLatin1String("yyyy"), QLatin1String("yy"));
  if (QDate date = locale.toDate(text, shortYear); date.isValid()) {
    // Two digits name the year nearest to this one.
    const int thisYear = QDate::currentDate().year();
    int year = thisYear / 100 * 100 + date.year() % 100;
    if (year > thisYear + 50)
      year -= 100;
    else if (year <= thisYear - 50)
      year += 100;
    return QDate(year, date.month(), date.day());
  }
  return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

void TDateEdit::ShowCalendar() {
  if (isReadOnly() || !isEnabled())
    return;
  if (!m_popup) {
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    m_calendar = new QCalendarWidget(m_popup);
    layout->addWidget(m_calendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate date) {
      m_popup->hide();
      SetDate(date);
      Q_EMIT datePicked(date);
    });
    connect(m_calendar, &QCalendarWidget::activated, m_calendar, &QCalendarWidget::clicked);
  }
  m_calendar->setSelectedDate(Date().isValid() ? Date() : QDate::currentDate());
  m_popup->move(mapToGlobal(rect().bottomLeft()));
  m_popup->show();
  m_calendar->setFocus();
}

void TDateEdit::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
    ShowCalendar();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// --- time -----------------------------------------------------------------------

TTimeEdit::TTimeEdit(QWidget *parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] { SetEditorInvalid(this, !IsValid()); });
}

void TTimeEdit::SetTime(QTime time) {
  setText(time.isValid() ? QLocale().toString(time, DisplayFormat()) : QString());
}

QString TTimeEdit::DisplayFormat(const QLocale &locale) { return locale.timeFormat(QLocale::ShortFormat); }

QTime TTimeEdit::Parse(QStringView input, const QLocale &locale) {
  const QString text = input.trimmed().toString();
  if (text.isEmpty())
    return {};
  for (const QString &format : {DisplayFormat(locale), QStringLiteral("H:mm"), QStringLiteral("H:mm:ss"),
                                QStringLiteral("h:mm AP"), QStringLiteral("h:mmAP"), QStringLiteral("h:mm:ss AP")})
    if (const QTime time = locale.toTime(text, format); time.isValid())
      return time;
  return {};
}
