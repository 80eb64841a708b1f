/*
 * Works out one value for each declared column and keeps them in m_values as pairs of model column
 * and value. Signals of the model, a new format or a new source of totals lead to Recalculate,
 * which rebuilds the list, rewrites the footer's spans and then emits changed. Total and Text only
 * read the stored values.
 */
#include "ColumnTotals.h"

#include "DataSet.h"
#include "DataSetModel.h"
#include "GridStrip.h"
#include "Field.h"

#include <QAbstractItemModel>

namespace {

// Calls back with each filled cell of a column, in order: over a dataset's
// grid read straight from the dataset, not cell by cell through indexes.
template <typename Visit> void eachFilledCell(const QAbstractItemModel &model, int column, Visit visit) {
  if (const auto *grid = qobject_cast<const TDataSetModel *>(&model)) {
    const TField *field = grid->FieldOf(column);
    const TDataSet *dataSet = grid->DataSet();
    if (!field || !dataSet)
      return;
    const int f = field->Index();
    const int rows = grid->rowCount();
    const int records = dataSet->RecordCount();
    for (int row = 0; row < rows; ++row) {
      // The grid may show fewer rows than the dataset holds, so each grid row is mapped to its
      // dataset row first; a row without one is skipped.
      const int at = grid->DataSetRowOf(row);
      if (at < 0 || at >= records || dataSet->IsNullAt(at, f))
        continue;
      if (const QVariant value = dataSet->ValueAt(at, f); !value.isNull())
        visit(value);
    }
    return;
  }
  const int rows = model.rowCount();
  for (int row = 0; row < rows; ++row)
    if (const QVariant value = model.index(row, column).data(Qt::EditRole); !value.isNull())
      visit(value);
}

} // namespace

// Without a parent the totals belong to the model and go with it.
TColumnTotals::TColumnTotals(QAbstractItemModel *model, std::vector<TColumnTotal> totals, QObject *parent)
    : QObject(parent ? parent : model), m_model(model), m_totals(std::move(totals)) {
  const auto again = [this] { Recalculate(); };
  connect(model, &QAbstractItemModel::dataChanged, this, again);
  connect(model, &QAbstractItemModel::rowsInserted, this, again);
  connect(model, &QAbstractItemModel::rowsRemoved, this, again);
  connect(model, &QAbstractItemModel::modelReset, this, again);
  connect(model, &QAbstractItemModel::layoutChanged, this, again);
  connect(model, &QAbstractItemModel::columnsInserted, this, again);
  connect(model, &QAbstractItemModel::columnsRemoved, this, again);
  Recalculate();
}

int TColumnTotals::columnOf(const TColumnTotal &total) const {
  // A declared place wins over the field name.
  if (total.Column >= 0)
    return total.Column;
  // Other models are searched by the field name their header gives under Qt::UserRole, in any
  // letter case.
  if (const auto *grid = qobject_cast<const TDataSetModel *>(m_model.data()))
    return grid->ColumnOf(total.Field);
  for (int c = 0; m_model && c < m_model->columnCount(); ++c)
    if (m_model->headerData(c, Qt::Horizontal, Qt::UserRole).toString().compare(total.Field, Qt::CaseInsensitive) ==
        0)
      return c;
  return -1;
}

void TColumnTotals::Recalculate() {
  m_values.clear();
  if (!m_model)
    return;
  for (const TColumnTotal &total : m_totals) {
    const int column = columnOf(total);
    if (column < 0)
      continue;
    // With an outside source the rows are not read and Kind plays no part: the source gets the
    // field name and its answer is kept as it is.
    if (m_totalsFrom) {
      if (const QVariant value = m_totalsFrom(total.Field); !value.isNull())
        m_values.emplace_back(column, value);
      continue;
    }
    if (total.Kind == TTotalKind::Count) {
      qint64 count = 0;
      eachFilledCell(*m_model, column, [&count](const QVariant &) { ++count; });
      m_values.emplace_back(column, count);
      continue;
    }
    TMoney money;
    double number = 0;
    // Stays true while each filled cell holds TMoney, so a column without filled cells gives a
    // money total as well.
    bool isMoney = true;
    eachFilledCell(*m_model, column, [&](const QVariant &value) {
      if (value.metaType() == QMetaType::fromType<TMoney>()) {
        money += value.value<TMoney>();
      } else {
        // Money met before or after is kept apart and joined at the end: 10.00 in money and a
        // plain 2.5 give the double 12.5.
        isMoney = false;
        number += value.toDouble();
      }
    });
    // A column of money adds exactly; any other number turns the sum into one.
    if (isMoney)
      m_values.emplace_back(column, QVariant::fromValue(money));
    else
      m_values.emplace_back(column, number + money.ToDouble());
  }
  // Filled after m_values is complete, because Text looks its value up there. Each total gets a
  // span one column wide.
  if (m_footer) {
    std::vector<TGridStrip::TSpan> spans;
    for (const auto &[column, value] : m_values)
      spans.push_back({column, column, Text(column)});
    m_footer->SetSpans(std::move(spans));
  }
  Q_EMIT changed();
}

QVariant TColumnTotals::Total(int column) const {
  for (const auto &[c, value] : m_values)
    if (c == column)
      return value;
  return {};
}

QVariant TColumnTotals::Total(const QString &field) const {
  // The first declaration of the field decides, even if another one follows.
  for (const TColumnTotal &total : m_totals)
    if (total.Field.compare(field, Qt::CaseInsensitive) == 0)
      return Total(columnOf(total));
  return {};
}

QString TColumnTotals::Text(int column) const {
  const QVariant value = Total(column);
  // A column without a total has an empty text, and the format is not called for it.
  if (value.isNull())
    return {};
  if (m_format)
    return m_format(value);
  // As the cells above write their values.
  if (value.metaType() == QMetaType::fromType<TMoney>())
    return DisplayTextOf(value, TFieldType::ftCurrency);
  return DisplayTextOf(value.toDouble(), TFieldType::ftFloat);
}

void TColumnTotals::SetFormat(std::function<QString(const QVariant &)> format) {
  // The footer holds finished texts, so a new format needs them written again.
  m_format = std::move(format);
  Recalculate();
}

void TColumnTotals::SetTotalsFrom(std::function<QVariant(const QString &)> totals) {
  m_totalsFrom = std::move(totals);
  Recalculate();
}

void TColumnTotals::ShowIn(TGridStrip *footer) {
  m_footer = footer;
  Recalculate();
}
