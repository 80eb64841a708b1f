#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <vector>

class QAbstractItemModel;
class TGridStrip;

enum class TTotalKind { Sum, Count };

// One total under a grid's column: the column by its field name (a grid
// over a dataset) or by its place (-1: by name).
struct TColumnTotal {
  QString Field{};
  TTotalKind Kind = TTotalKind::Sum;
  int Column = -1;
};

// The totals of declared columns over a grid's rows, kept up to date while
// rows are typed, added and removed. A sum of money stays exact; a sum of
// other numbers is a double; a count counts the rows whose cell is filled.
class TColumnTotals : public QObject {
  Q_OBJECT
public:
  TColumnTotals(QAbstractItemModel *model, std::vector<TColumnTotal> totals, QObject *parent = nullptr);

  // The total under a model column; null when the column has none.
  QVariant Total(int column) const;
  QVariant Total(const QString &field) const;
  // Its text as the footer shows it.
  QString Text(int column) const;
  // How a sum is written; by default as the grid's cells write their
  // values, in the program's locale.
  void SetFormat(std::function<QString(const QVariant &)> format);
  // Totals worked out elsewhere (by the server, over rows the grid has not
  // read yet), by field name; a null value leaves that column without one.
  // Unset: the sums of the grid's rows.
  void SetTotalsFrom(std::function<QVariant(const QString &field)> totals);
  // Shows the totals in the footer under the grid, kept up to date.
  void ShowIn(TGridStrip *footer);
  // The totals again (done by itself when the model's rows change).
  void Recalculate();

Q_SIGNALS:
  void changed();

private:
  int columnOf(const TColumnTotal &total) const;

  QPointer<QAbstractItemModel> m_model;
  std::vector<TColumnTotal> m_totals;
  std::vector<std::pair<int, QVariant>> m_values;
  std::function<QString(const QVariant &)> m_format;
  std::function<QVariant(const QString &)> m_totalsFrom;
  QPointer<TGridStrip> m_footer;
};
