#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QToolButton;
class TDataSet;

// A financial year chosen for one tab of the contract form: a list of the
// years ("2024 - 2025") with an up button to the year before and a down
// button to the year after. Choosing or moving tells the form, which
// reloads the tab and remembers the year for the other tabs.
class TContractYearSelector : public QWidget {
  Q_OBJECT
public:
  TContractYearSelector(const QString &name, QWidget *parent = nullptr);

  QComboBox *YearCmb = nullptr;
  QToolButton *UpBtn = nullptr;
  QToolButton *DownBtn = nullptr;
  // Run with the year's key as text after the user chose or moved.
  std::function<void(const QString &year)> Chosen{};

  // One entry per year of the list, in its order; the years holding today
  // are chosen (the last of them wins). Nothing is told.
  void Fill(TDataSet &years);
  // The chosen year's key as text; empty when none is chosen.
  QString Year() const;
  // Chooses the year without telling; false when the list lacks it.
  bool SetYear(const QString &year);
  // The entry before (up) or after; nothing at either end.
  void Move(int step);

private:
  void choose(int index);
};
