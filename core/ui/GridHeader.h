#pragma once

#include <QHash>
#include <QHeaderView>

class QTableView;

// A grid's header that measures each section's text once. A plain header
// measures its sections again after every reset of its model (the first and
// last hundred row numbers of a long grid), and laying the texts out is
// most of the work of showing a grid's rows. Sections whose
// model gives them a size, font or icon of their own, and headers under a
// style sheet, are measured as a plain header measures them. Without a
// meta-object of its own it is a QHeaderView to Qt, for the fonts and
// styles given by class name too.
class TGridHeader : public QHeaderView {
public:
  explicit TGridHeader(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
  QSize sectionSizeFromContents(int logicalIndex) const override;

private:
  // The sizes measured in this font and style.
  mutable QHash<QString, QSize> m_sizes;
  mutable QFont m_font;
  mutable const QStyle *m_style = nullptr;
};

// Gives a table view just made a row header of that kind, set up as the
// view's own was. (Its row numbers are the sections a long grid measures
// by the hundred; its captions are few.)
void UseGridRowHeader(QTableView *view);
