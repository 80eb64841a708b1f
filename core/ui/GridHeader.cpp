#include "GridHeader.h"

#include <QStyle>
#include <QTableView>

namespace {

// Sizes kept per header: a header of long grids read again and again keeps
// the row numbers of each length it saw, and starts afresh at this many.
constexpr qsizetype kKeptSizes = 2000;

} // namespace

TGridHeader::TGridHeader(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent) {}

QSize TGridHeader::sectionSizeFromContents(int logicalIndex) const {
  // As the plain header does first: its font and style settle when polished.
  ensurePolished();
  const QAbstractItemModel *source = model();
  const Qt::Orientation way = orientation();
  if (!source || testAttribute(Qt::WA_StyleSheet) || source->headerData(logicalIndex, way, Qt::SizeHintRole).isValid() ||
      source->headerData(logicalIndex, way, Qt::FontRole).isValid() ||
      source->headerData(logicalIndex, way, Qt::DecorationRole).isValid())
    return QHeaderView::sectionSizeFromContents(logicalIndex);
  // Another font or style measures the texts otherwise.
  if (style() != m_style || font() != m_font) {
    m_sizes.clear();
    m_style = style();
    m_font = font();
  }
  // A sort indicator widens every section.
  const QString key = QString(isSortIndicatorShown() ? QLatin1Char('+') : QLatin1Char('-')) +
                      source->headerData(logicalIndex, way, Qt::DisplayRole).toString();
  if (const auto known = m_sizes.constFind(key); known != m_sizes.constEnd())
    return *known;
  const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
  if (m_sizes.size() >= kKeptSizes)
    m_sizes.clear();
  m_sizes.insert(key, size);
  return size;
}

void UseGridRowHeader(QTableView *view) {
  QHeaderView *plain = view->verticalHeader();
  auto *header = new TGridHeader(Qt::Vertical, view);
  header->setObjectName(plain->objectName());
  if (plain->isHidden())
    header->hide();
  header->setSectionsClickable(plain->sectionsClickable());
  header->setHighlightSections(plain->highlightSections());
  header->setDefaultAlignment(plain->defaultAlignment());
  view->setVerticalHeader(header);
}
