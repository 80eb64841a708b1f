#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QTableView;

// A strip above or below a grid whose cells follow the grid's columns as
// they are sized and scrolled: the bands over a banded grid's columns (a
// second header level, its spans set at run time from the data), or the
// totals under them.
class TGridStrip : public QWidget {
  Q_OBJECT
public:
  struct TSpan {
    int First = 0;
    int Last = 0;
    QString Text;
  };
  explicit TGridStrip(QTableView *grid, QWidget *parent = nullptr);

  void SetSpans(std::vector<TSpan> spans);
  // A span of one column.
  void SetText(int column, const QString &text);
  // The text over or under a column; empty when none.
  QString Text(int column) const;
  const std::vector<TSpan> &Spans() const { return m_spans; }
  // Bands over the grid's columns as its model has them now and after every
  // change of its columns: bandOf names a column's band (empty: none).
  void FollowBands(std::function<QString(int column)> bandOf);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void rebuildBands();

  QTableView *m_grid;
  std::vector<TSpan> m_spans;
  std::function<QString(int)> m_bandOf;
};

// The bands of columns in order, each a run of neighbouring columns with one
// band name; a column of no band (an empty name) gets a span of its own with
// no text. bandOf gives a column's band.
std::vector<TGridStrip::TSpan> BandSpans(int columns, const std::function<QString(int column)> &bandOf);
