#include "DateEdit.h"

#include "Field.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

void SetEditorInvalid(QWidget *editor, bool invalid) {
  if (!editor || editor->property("invalid").toBool() == invalid)
    return;
  editor->setProperty("invalid", invalid);
  QPalette palette = editor->palette();
  palette.setColor(QPalette::Text, invalid ? QColor(Qt::red) : QApplication::palette(editor).color(QPalette::Text));
  editor->setPalette(palette);
}

TSelectAllOnClickIn::TSelectAllOnClickIn(QLineEdit *editor) : QObject(editor), m_editor(editor) {
  editor->installEventFilter(this);
}

bool TSelectAllOnClickIn::eventFilter(QObject *watched, QEvent *event) {
  if (watched != m_editor)
    return false;
  if (event->type() == QEvent::FocusIn)
    m_clickedIn = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
  else if (event->type() == QEvent::FocusOut)
    m_clickedIn = false;
  else if (event->type() == QEvent::MouseButtonPress)
    // A box entered by Tab shows its value chosen whole: a click into it
    // keeps that choice rather than dropping the caret into the value.
    m_allChosen = !m_editor->text().isEmpty() && m_editor->selectedText() == m_editor->text();
  else if (event->type() == QEvent::MouseButtonRelease && (m_clickedIn || m_allChosen)) {
    // What a click into the box types replaces the value it shows, as a Tab
    // into it does; typed into the middle of "00:00:00" it would garble it.
    // A drag that chose part of the text keeps its choice.
    m_clickedIn = false;
    m_allChosen = false;
    if (!m_editor->hasSelectedText())
      m_editor->selectAll();
  }
  return false;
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
  new TSelectAllOnClickIn(this);
}

QSize TDateEdit::minimumSizeHint() const {
  QSize least = QLineEdit::minimumSizeHint();
  // A line edit's hint is seventeen x wide plus its margins, frame and
  // button: those, and the widest date, are the least it may be.
  const QFontMetrics metrics = fontMetrics();
  const int around = sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
  const int date = metrics.horizontalAdvance(QLocale().toString(QDate(2028, 12, 28), DisplayFormat()));
  least.setWidth(std::max(least.width(), around + date + metrics.averageCharWidth()));
  return least;
}

void TDateEdit::SetDate(QDate date) {
  setText(date.isValid() ? QLocale().toString(date, DisplayFormat()) : QString());
}

namespace {

// A short format that spells the month ("d MMM yy", the C locale's) is no
// format to type a date in: such locales type day, month and year in
// figures.
bool spellsMonth(const QString &format) { return format.contains(QLatin1String("MMM")); }

} // namespace

QString TDateEdit::DisplayFormat(const QLocale &locale) {
  QString format = locale.dateFormat(QLocale::ShortFormat);
  if (spellsMonth(format))
    return QStringLiteral("dd/MM/yyyy");
  if (!format.contains(QLatin1String("yyyy")))
    format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return format;
}

QString TDateEdit::ExpectedForm(const QLocale &locale) {
  QString shown = DisplayFormat(locale);
  shown.replace(QRegularExpression(QStringLiteral("d+")), QStringLiteral("dd"));
  shown.replace(QRegularExpression(QStringLiteral("M+")), QStringLiteral("mm"));
  return QObject::tr("Type a date as %1 or yyyy-mm-dd.").arg(shown);
}

int TDateEdit::CenturyOf(int twoDigitYear) {
  // Two digits name a year of 1950 to 2049, in every date editor alike.
  return twoDigitYear < 50 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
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
  // Three numbers parted by another of / . - than the format's are read as
  // parted by the format's own (1.2.26 where 1/2/26 is shown).
  static const QRegularExpression threeNumbers(QStringLiteral("^\\d{1,2}[/.-]\\d{1,2}[/.-]\\d{2,4}$"));
  static const QRegularExpression figuresOnly(QStringLiteral("^[dMy]+([/.-])[dMy]+\\1[dMy]+$"));
  if (threeNumbers.match(text).hasMatch())
    if (const QRegularExpressionMatch own = figuresOnly.match(lenient); own.hasMatch()) {
      QString parted = text;
      parted.replace(QRegularExpression(QStringLiteral("[/.-]")), own.captured(1));
      if (parted != text)
        return Parse(parted, locale);
    }
  QStringList formats{full, lenient};
  // The locale's own spelt form is taken as well, as it is shown elsewhere.
  if (const QString own = locale.dateFormat(QLocale::ShortFormat); spellsMonth(own)) {
    QString ownFull = own;
    if (!ownFull.contains(QLatin1String("yyyy")))
      ownFull.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    formats << ownFull;
  }
  for (const QString &format : formats)
    if (const QDate date = locale.toDate(text, format); date.isValid())
      return date;
  // Two-digit years: the text is read with the year written out, so that
  // 29/02/00 is the leap day of 2000.
  static const QRegularExpression lastTwoDigits(QStringLiteral("^(.*\\D)(\\d{2})$"));
  if (const QRegularExpressionMatch m = lastTwoDigits.match(text); m.hasMatch()) {
    const QString widened = m.captured(1) + QString::number(CenturyOf(m.captured(2).toInt()));
    if (const QDate date = locale.toDate(widened, lenient); date.isValid())
      return date;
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
  new TSelectAllOnClickIn(this);
}


void TTimeEdit::SetTime(QTime time) {
  setText(time.isValid() ? QLocale().toString(time, DisplayFormat()) : QString());
}

QString DateCellText(const QVariant &value, TFieldType type, bool datesOnly, const QLocale &locale) {
  if (value.isNull())
    return {};
  if (type == TFieldType::ftDate)
    return locale.toString(value.toDate(), TDateEdit::DisplayFormat(locale));
  if (type == TFieldType::ftTime)
    return locale.toString(value.toTime(), TTimeEdit::DisplayFormat(locale));
  if (type != TFieldType::ftDateTime)
    return {};
  const QDateTime at = value.toDateTime();
  QString text = locale.toString(at.date(), TDateEdit::DisplayFormat(locale));
  if (!datesOnly || at.time() != QTime(0, 0))
    text += QLatin1Char(' ') + locale.toString(at.time(), TTimeEdit::DisplayFormat(locale));
  return text;
}

QString TTimeEdit::DisplayFormat(const QLocale &locale) {
  // Where the dates fall back to dd/MM/yyyy, times take the same day-first
  // convention's hours and minutes.
  if (spellsMonth(locale.dateFormat(QLocale::ShortFormat)))
    return QStringLiteral("hh:mm AP");
  // Hours and minutes: a booking or a visit is not timed to the second.
  static const QRegularExpression seconds(QStringLiteral("[:.]ss?(?![a-zA-Z])"));
  QString format = locale.timeFormat(QLocale::ShortFormat);
  return format.remove(seconds);
}

QTime TTimeEdit::Parse(QStringView input, const QLocale &locale) {
  const QString text = input.trimmed().toString();
  if (text.isEmpty())
    return {};
  for (const QString &format : {DisplayFormat(locale), QStringLiteral("H:mm"), QStringLiteral("H:mm:ss"),
                                QStringLiteral("h:mm AP"), QStringLiteral("h:mmAP"), QStringLiteral("h:mm:ss AP")})
    if (const QTime time = locale.toTime(text, format); time.isValid())
      return time;
  // As people type times: hours alone, hours and minutes run together or
  // parted by a point (10, 1000, 930, 10.00, 10.00.30), with am or pm.
  static const QRegularExpression loose(
      QStringLiteral("^(\\d{1,2})(?:[:.]?(\\d{2})(?:[:.](\\d{2}))?)?\\s*(?:([ap])\\.?m?\\.?)?$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = loose.match(text);
  if (!m.hasMatch())
    return {};
  int hour = m.captured(1).toInt();
  const int minute = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
  const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
  if (const QString half = m.captured(4).toLower(); !half.isEmpty()) {
    if (hour < 1 || hour > 12)
      return {};
    hour = hour % 12 + (half == QLatin1String("p") ? 12 : 0);
  }
  return QTime(hour, minute, second); // invalid beyond 23:59:59
}
