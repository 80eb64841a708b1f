#include "DlgSelectDate.h"

#include "DateEdit.h"
#include "MessageService.h"

#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

TSelectDateDlg *SelectDateDlg = nullptr;

TSelectDateDlg::TSelectDateDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("SelectDateDlg"));
  setWindowTitle(tr("Select Date"));
  SelectLabel = new QLabel(Body());
  SelectLabel->setObjectName(QStringLiteral("SelectLabel"));
  SelectDateDTP = new TDateEdit(Body());
  SelectDateDTP->setObjectName(QStringLiteral("SelectDateDTP"));
  SelectDateDTP->SetDate(QDate::currentDate());
  auto *layout = new QVBoxLayout(Body());
  layout->setContentsMargins(12, 12, 12, 4);
  layout->addWidget(SelectLabel);
  layout->addWidget(SelectDateDTP);
  layout->addStretch();
  connect(SelectDateDTP, &QLineEdit::editingFinished, this, [this] { settleDate(); });
  resize(220, 130);
}

QDate TSelectDateDlg::ReadDate(QStringView input, const QLocale &locale) {
  const QString text = input.trimmed().toString();
  // Which of the numbers in the text is the year: its place among the
  // numeric sections of the editor's format (day and month names are none).
  static const QRegularExpression sections(QStringLiteral("d+|M+|y+"));
  int yearAt = -1;
  int place = 0;
  for (auto it = sections.globalMatch(TDateEdit::DisplayFormat(locale)); it.hasNext();) {
    const QString section = it.next().captured();
    if (section.startsWith(QLatin1Char('y'))) {
      yearAt = place;
      break;
    }
    if (section.size() <= 2)
      ++place;
  }
  // Two digits there become the year of 1950 to 2049 before the text is read,
  // so that 29/02/00 is a day of 2000 and not an impossible one of 1900.
  static const QRegularExpression numbers(QStringLiteral("\\d+"));
  place = 0;
  for (auto it = numbers.globalMatch(text); it.hasNext(); ++place) {
    const QRegularExpressionMatch number = it.next();
    if (place != yearAt)
      continue;
    if (number.capturedLength() == 2) {
      const int year = number.captured().toInt();
      QString windowed = text;
      windowed.replace(number.capturedStart(), 2, QString::number(year < 50 ? 2000 + year : 1900 + year));
      if (const QDate date = TDateEdit::Parse(windowed, locale); date.isValid())
        return date;
    }
    break;
  }
  return TDateEdit::Parse(text, locale);
}

bool TSelectDateDlg::settleDate() {
  const QDate date = ReadDate(SelectDateDTP->text());
  if (date.isValid())
    SelectDateDTP->SetDate(date);
  return date.isValid();
}

void TSelectDateDlg::OkClicked() {
  if (!settleDate()) {
    MessageDlg(tr("'%1' is not a valid date").arg(SelectDateDTP->text().trimmed()), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
    SelectDateDTP->setFocus();
    return;
  }
  accept();
}
