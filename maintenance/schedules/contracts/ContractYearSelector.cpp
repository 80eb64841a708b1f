/*
 * Shows the financial years in a combo box with a button either way, and reports the key of the
 * year the user picks. The list and both buttons end in choose, which runs Chosen, while Fill and
 * SetYear change the selection silently. The owner can therefore set a year from within its own
 * handling without being called back.
 */
#include "ContractYearSelector.h"

#include "ADODataSet.h"
#include "Utf8.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

TContractYearSelector::TContractYearSelector(const QString &name, QWidget *parent) : QWidget(parent) {
  setObjectName(name);
  auto *box = new QHBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(2);
  YearCmb = new QComboBox(this);
  YearCmb->setObjectName(name + S("Cmb"));
  YearCmb->setMinimumContentsLength(11);
  UpBtn = new QToolButton(this);
  UpBtn->setObjectName(name + S("UpBtn"));
  UpBtn->setArrowType(Qt::UpArrow);
  DownBtn = new QToolButton(this);
  DownBtn->setObjectName(name + S("DownBtn"));
  DownBtn->setArrowType(Qt::DownArrow);
  box->addWidget(YearCmb);
  box->addWidget(UpBtn);
  box->addWidget(DownBtn);
  box->addStretch();
  // The activated signal comes only from the user's own choice, even of the entry already shown,
  // and not from setCurrentIndex.
  connect(YearCmb, &QComboBox::activated, this, [this](int index) { choose(index); });
  connect(UpBtn, &QToolButton::clicked, this, [this] { Move(-1); });
  connect(DownBtn, &QToolButton::clicked, this, [this] { Move(1); });
}

void TContractYearSelector::Fill(TDataSet &years) {
  const QSignalBlocker quiet(YearCmb);
  YearCmb->clear();
  if (!years.Active())
    return;
  const QDate today = QDate::currentDate();
  int current = -1;
  // The walk below moves the cursor of a data set that others share, so the position is kept and
  // put back afterwards.
  const int at = years.RecNo();
  for (years.First(); !years.Eof(); years.Next()) {
    const QDate start = years.FieldByName(u"StartDate").AsDate();
    const QDate end = years.FieldByName(u"EndDate").AsDate();
    YearCmb->addItem(QString::number(start.year()) + S(" - ") + QString::number(end.year()),
                     years.FieldByName(u"FinancialYearID").AsString());
    // Both ends count as inside the year. Without a match the index stays -1 and no year is
    // chosen.
    if (start <= today && today <= end)
      current = YearCmb->count() - 1;
  }
  if (at > 0)
    years.SetRecNo(at);
  YearCmb->setCurrentIndex(current);
}

QString TContractYearSelector::Year() const {
  return YearCmb->currentIndex() < 0 ? QString() : YearCmb->currentData().toString();
}

bool TContractYearSelector::SetYear(const QString &year) {
  const int index = YearCmb->findData(year);
  if (index < 0)
    return false;
  const QSignalBlocker quiet(YearCmb);
  YearCmb->setCurrentIndex(index);
  return true;
}

void TContractYearSelector::Move(int step) {
  const int index = YearCmb->currentIndex() + step;
  // With nothing chosen the index is -1, and a step down would reach entry 0. The first test stops
  // that, so the buttons work only from a chosen year.
  if (YearCmb->currentIndex() < 0 || index < 0 || index >= YearCmb->count())
    return;
  {
    // The block ends before choose runs, so the move is reported once, by choose.
    const QSignalBlocker quiet(YearCmb);
    YearCmb->setCurrentIndex(index);
  }
  choose(index);
}

void TContractYearSelector::choose(int index) {
  if (index >= 0 && Chosen)
    Chosen(YearCmb->itemData(index).toString());
}
