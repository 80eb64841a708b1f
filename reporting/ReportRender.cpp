// Lays out a report's bands on A4 pages and paints them into a PDF in
// memory. Layout runs first so that every page knows the page count.
#include "ReportLayout.h"

#include "DataSet.h"
#include "Exceptions.h"
#include "Money.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <utility>

namespace {

constexpr double kPageWidth = 210.0; // A4, mm
constexpr double kPageHeight = 297.0;
constexpr int kResolution = 300;     // dots per inch of the PDF's coordinates

using Band = TReportBand;
using Element = TReportElement;

// One band placed on a page: the rows it stands for ([row, rowEnd): the
// current row of a detail, the rows of a group or of the whole data).
struct Placed {
  // Points into the caller's layout, which must outlive the rendering and keep its bands in place.
  const Band *band;
  // Null for a band that names no data connection.
  const TDataSet *data;
  // Field and Picture elements read this row; Sum and Count run over the whole range.
  int row;
  int rowEnd;
  // Top of the band in mm from the upper edge of the paper, top margin included.
  double y;
};

// Works in two passes over one layout: Run fills m_pages with placed bands, then paint draws them.
// It holds only references to the layout and the data.
class Renderer {
public:
  Renderer(const TReportLayout &layout, const TReportData &data) : m_layout(layout), m_data(data) {
    for (const Band &b : layout.bands) {
      if (b.kind == Band::Kind::PageHeader)
        m_pageHeaders.push_back(&b);
      if (b.kind == Band::Kind::PageFooter) {
        m_pageFooters.push_back(&b);
        // The height of all footer bands is needed before any band is placed, because it sets the
        // lower limit for the body of every page.
        m_footerHeight += b.height;
      }
    }
    m_top = layout.marginTop;
    // With margins of 15 mm and footers of 10 mm in total the body runs from 15 to 272 mm.
    m_bottom = kPageHeight - layout.marginBottom - m_footerHeight;
    if (m_bottom - m_top < 10)
      throw Exception(QStringLiteral("The report layout's margins and page footers leave no room on the page."));
  }

  QByteArray Run() {
    // Called only for its exception, so a missing connection is reported before any page is laid
    // out.
    for (const QString &name : m_layout.DataNames())
      dataNamed(name);
    checkFields();
    // Title bands at the very start stand above the first page's header.
    size_t first = 0;
    while (first < m_layout.bands.size() && m_layout.bands[first].kind == Band::Kind::Title)
      ++first;
    // Has to be set before newPage, which places these bands and resets the count.
    m_leading = first;
    newPage();
    for (size_t i = first; i < m_layout.bands.size(); ++i) {
      const Band &b = m_layout.bands[i];
      switch (b.kind) {
      case Band::Kind::Title:
      case Band::Kind::Summary: {
        const TDataSet *ds = b.data.isEmpty() ? nullptr : dataNamed(b.data);
        // The band stands for all rows of its data, so a Sum in a summary covers them all. Without
        // data the range is empty.
        place(b, ds, 0, ds ? ds->RecordCount() : 0);
        break;
      }
      case Band::Kind::Detail:
        layoutDetail(b);
        break;
      // Page headers come from newPage, page footers from paint and group bands from layoutDetail.
      default:
        break;
      }
    }
    return paint();
  }

private:
  const TDataSet *dataNamed(const QString &name) const {
    // The hash compares names exactly, so the connections are gone through to match without case.
    // A null dataset is treated like a missing one.
    for (auto it = m_data.cbegin(); it != m_data.cend(); ++it)
      if (it.key().compare(name, Qt::CaseInsensitive) == 0 && it.value())
        return it.value();
    throw Exception(QStringLiteral("The report's data connection \"%1\" has no data procedure.").arg(name));
  }

  // Every field the layout names is looked for before anything is drawn,
  // so a wrong name is found whether the data has rows or not.
  void checkFields() const {
    int bandNo = 0;
    for (const Band &b : m_layout.bands) {
      // Bands and elements are counted from 1, as Where prints them.
      ++bandNo;
      const TDataSet *bandData = b.data.isEmpty() ? nullptr : dataNamed(b.data);
      if (!b.group.isEmpty() && bandData && !bandData->FindField(b.group))
        throw Exception(QStringLiteral("The report's data \"%1\" has no field \"%2\" (the group of %3).")
                            .arg(b.data, b.group, TReportLayout::Where(b, bandNo)));
      int elementNo = 0;
      for (const Element &e : b.elements) {
        ++elementNo;
        if (e.field.isEmpty() || e.kind == Element::Kind::Text || e.kind == Element::Kind::Count ||
            e.kind == Element::Kind::Line || e.kind == Element::Kind::Box)
          continue;
        // A field element may read the first row of another connection.
        const bool other = e.kind == Element::Kind::Field && !e.data.isEmpty();
        const QString dataName = other ? e.data : b.data;
        const TDataSet *ds = other ? dataNamed(e.data) : bandData;
        if (!ds)
          throw Exception(QStringLiteral("The report layout's %1 shows the field \"%2\" in a band without data.")
                              .arg(TReportLayout::Where(b, bandNo, elementNo), e.field));
        if (!ds->FindField(e.field))
          throw Exception(QStringLiteral("The report's data \"%1\" has no field \"%2\" (%3).")
                              .arg(dataName, e.field, TReportLayout::Where(b, bandNo, elementNo)));
      }
    }
  }

  // Resolves a column name to the index ValueAt takes. A null dataset ends in the same exception
  // as an unknown field.
  static int fieldIndex(const TDataSet *ds, const QString &field, const QString &dataName) {
    const TField *f = ds ? ds->FindField(field) : nullptr;
    if (!f)
      throw Exception(QStringLiteral("The report's data \"%1\" has no field \"%2\".").arg(dataName, field));
    return f->Index();
  }

  // Starts a page and sets m_y below its header bands. On the first page the leading titles are
  // placed before them.
  void newPage() {
    m_pages.emplace_back();
    m_y = m_top;
    // Reads the count and clears it in one step, so later pages get only the page headers.
    const size_t leading = std::exchange(m_leading, 0);
    for (size_t i = 0; i < leading; ++i) {
      const Band &b = m_layout.bands[i];
      const TDataSet *ds = b.data.isEmpty() ? nullptr : dataNamed(b.data);
      m_pages.back().push_back({&b, ds, 0, ds ? ds->RecordCount() : 0, m_y});
      m_y += b.height;
    }
    for (const Band *b : m_pageHeaders) {
      const TDataSet *ds = b->data.isEmpty() ? nullptr : dataNamed(b->data);
      m_pages.back().push_back({b, ds, 0, ds ? ds->RecordCount() : 0, m_y});
      m_y += b->height;
    }
    // Where the body begins. place compares with this to see whether anything stands on the page
    // yet.
    m_pageStart = m_y;
  }

  // Puts a band at the current height, on a new page if it does not fit. With the limit at 272 mm,
  // a band of 6 mm at 268 would end at 274 and moves on.
  void place(const Band &b, const TDataSet *ds, int row, int rowEnd) {
    // On an unused page no break is made. A band taller than the page is thus placed once instead
    // of causing blank pages, and a page break on the first band leaves no empty page.
    const bool pageUsed = m_y > m_pageStart;
    if (pageUsed && (b.pageBreak || m_y + b.height > m_bottom))
      newPage();
    m_pages.back().push_back({&b, ds, row, rowEnd, m_y});
    m_y += b.height;
  }

  // The detail's rows with the group bands of its data: a group starts where
  // its field (or an outer group's) changes value.
  void layoutDetail(const Band &detail) {
    const TDataSet *ds = dataNamed(detail.data);
    struct Level {
      QString field;
      int index = -1;
      std::vector<const Band *> headers, footers;
      // First row of the group now open at this level.
      int start = 0;
    };
    // Ordered from the outermost group to the innermost, by where each group field first appears
    // among the bands of this data.
    std::vector<Level> levels;
    // The returned reference holds only until the next call, as adding a level may move the
    // vector.
    const auto levelOf = [&](const QString &field) -> Level & {
      for (Level &l : levels)
        if (l.field.compare(field, Qt::CaseInsensitive) == 0)
          return l;
      levels.push_back({field, fieldIndex(ds, field, detail.data), {}, {}, 0});
      return levels.back();
    };
    for (const Band &b : m_layout.bands) {
      if (b.data.compare(detail.data, Qt::CaseInsensitive) != 0)
        continue;
      if (b.kind == Band::Kind::GroupHeader)
        levelOf(b.group).headers.push_back(&b);
      else if (b.kind == Band::Kind::GroupFooter)
        levelOf(b.group).footers.push_back(&b);
    }
    const int rows = ds->RecordCount();
    // Closes the open groups from the innermost out to level from. Counting down with the
    // decrement in the test lets the unsigned index stop correctly at 0.
    const auto closeFrom = [&](size_t from, int end) {
      for (size_t l = levels.size(); l-- > from;)
        for (const Band *f : levels[l].footers)
          place(*f, ds, levels[l].start, end);
    };
    for (int r = 0; r < rows; ++r) {
      // The outermost level whose value differs from the row before. It and all levels inside it
      // are closed and opened again. For groups Region and City with rows (N,A), (N,B), (S,B), row
      // 1 restarts City only, while row 2 restarts both although City is still B.
      size_t changed = levels.size();
      // Only neighbouring rows are compared, so rows of one group that do not stand together make
      // several groups. The data must come sorted by its group fields.
      for (size_t l = 0; l < levels.size(); ++l)
        if (r == 0 || ds->ValueAt(r, levels[l].index) != ds->ValueAt(r - 1, levels[l].index)) {
          changed = l;
          break;
        }
      // Footers go out before the new headers and cover the rows up to, but not including, r. In
      // the example above row 2 closes City with [1,2) and then Region with [0,2).
      if (r > 0)
        closeFrom(changed, r);
      for (size_t l = changed; l < levels.size(); ++l) {
        levels[l].start = r;
        for (const Band *h : levels[l].headers)
          place(*h, ds, r, r + 1);
      }
      place(detail, ds, r, r + 1);
    }
    // The last groups have no following row to close them. With no rows neither group bands nor
    // details are placed.
    if (rows > 0)
      closeFrom(0, rows);
  }

  QByteArray paint() {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // The paper's margins are zero because the layout's own are added to the coordinates.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(kResolution);
    writer.setTitle(m_layout.title);
    writer.setCreator(QStringLiteral("Tavimor"));
    QPainter painter;
    if (!painter.begin(&writer))
      throw Exception(QStringLiteral("The report's PDF could not be started."));
    m_painter = &painter;
    m_pageCount = int(m_pages.size());
    // Taken once, so {date} and {time} are the same on all pages.
    m_now = QDateTime::currentDateTime();
    for (int p = 0; p < m_pageCount; ++p) {
      // The writer starts with its first page open, so a new one is asked for only from the second
      // on.
      if (p > 0)
        writer.newPage();
      m_pageNo = p + 1;
      for (const Placed &item : m_pages[size_t(p)])
        paintBand(item);
      // Footers are not among the placed bands. They are painted on each page from the lower end
      // of the body downwards, whatever space the body left.
      double y = kPageHeight - m_layout.marginBottom - m_footerHeight;
      for (const Band *b : m_pageFooters) {
        const TDataSet *ds = b->data.isEmpty() ? nullptr : dataNamed(b->data);
        paintBand({b, ds, 0, ds ? ds->RecordCount() : 0, y});
        y += b->height;
      }
    }
    // Ending the painter finishes the document, so pdf is complete only after this.
    painter.end();
    m_painter = nullptr;
    return pdf;
  }

  // Converts through inches: 25.4 mm make 300 dots, and 10 mm about 118.1.
  static double dots(double mm) { return mm * kResolution / 25.4; }

  QRectF rectOf(const Element &e, double bandY) const {
    // Only the left margin is added, since bandY already contains the top one.
    return QRectF(dots(m_layout.marginLeft + e.x), dots(bandY + e.y), dots(e.w), dots(e.h));
  }

  static double numberAt(const TDataSet *ds, int row, int field) {
    const QVariant v = ds->ValueAt(row, field);
    // Money values are a type of their own in the variant and are converted by TMoney itself.
    // Otherwise null or text that is no number counts as 0.
    if (v.metaType() == QMetaType::fromType<TMoney>())
      return v.value<TMoney>().ToDouble();
    return v.toDouble();
  }

  static QString formatNumber(double value, int decimals) {
    return QLocale().toString(value, 'f', decimals < 0 ? 0 : decimals);
  }

  QString fieldText(const Element &e, const TDataSet *ds, int row, const QString &bandData) const {
    const QString dataName = e.data.isEmpty() ? bandData : e.data;
    if (!e.data.isEmpty()) {
      ds = dataNamed(e.data);
      row = 0;
    }
    if (!ds)
      throw Exception(QStringLiteral("The report layout's field \"%1\" stands in a band without data.").arg(e.field));
    // A band over a connection without rows still has row 0, and its field stays blank.
    if (row >= ds->RecordCount())
      return {};
    const int f = fieldIndex(ds, e.field, dataName);
    const QVariant v = ds->ValueAt(row, f);
    // Tested before the formats, so a missing value prints as nothing and not as 0.
    if (v.isNull())
      return {};
    if (e.format == QLatin1String("number"))
      return formatNumber(numberAt(ds, row, f), e.decimals);
    // Money defaults to 2 decimals where "number" defaults to none.
    if (e.format == QLatin1String("money"))
      return formatNumber(numberAt(ds, row, f), e.decimals < 0 ? 2 : e.decimals);
    if (e.format == QLatin1String("date"))
      return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    if (e.format == QLatin1String("datetime"))
      return QLocale().toString(v.toDateTime(), QLocale::ShortFormat);
    return ds->DisplayTextAt(row, f);
  }

  QString sumText(const Element &e, const Placed &item) const {
    if (!item.data)
      throw Exception(QStringLiteral("The report layout's sum of \"%1\" stands in a band without data.").arg(e.field));
    const int f = fieldIndex(item.data, e.field, item.band->data);
    double sum = 0;
    for (int r = item.row; r < item.rowEnd; ++r)
      sum += numberAt(item.data, r, f);
    // Without decimals in the layout a currency column shows 2 and other columns none.
    const bool money = item.data->Fields(f).DataType() == TFieldType::ftCurrency;
    return formatNumber(sum, e.decimals >= 0 ? e.decimals : (money ? 2 : 0));
  }

  QString substitute(QString text) const {
    if (!text.contains(QLatin1Char('{')))
      return text;
    text.replace(QLatin1String("{page}"), QString::number(m_pageNo));
    text.replace(QLatin1String("{pages}"), QString::number(m_pageCount));
    text.replace(QLatin1String("{date}"), QLocale().toString(m_now.date(), QLocale::ShortFormat));
    text.replace(QLatin1String("{time}"), QLocale().toString(m_now.time(), QLocale::ShortFormat));
    // Replaced last, so a title that itself contains {page} is printed as it stands.
    text.replace(QLatin1String("{title}"), m_layout.title);
    return text;
  }

  void drawText(const Element &e, const QRectF &rect, const QString &text) {
    if (text.isEmpty())
      return;
    QPainter &p = *m_painter;
    p.setFont(e.font);
    p.setPen(e.color);
    const int flags = int(e.align) | (e.wrap ? int(Qt::AlignTop | Qt::TextWordWrap) : int(Qt::AlignVCenter));
    if (e.wrap) {
      // The clip cuts off lines that run below the element and must be undone, or it would also
      // cut the elements drawn afterwards.
      p.save();
      p.setClipRect(rect);
      p.drawText(rect, flags, text);
      p.restore();
      return;
    }
    // Measured for the PDF device, because font sizes in points give other widths at the screen's
    // resolution.
    const QFontMetricsF metrics(e.font, p.device());
    const QString shown =
        metrics.horizontalAdvance(text) > rect.width() ? metrics.elidedText(text, Qt::ElideRight, rect.width()) : text;
    p.drawText(rect, flags, shown);
  }

  void paintBand(const Placed &item) {
    QPainter &p = *m_painter;
    for (const Element &e : item.band->elements) {
      const QRectF rect = rectOf(e, item.y);
      switch (e.kind) {
      case Element::Kind::Text:
        drawText(e, rect, substitute(e.text));
        break;
      case Element::Kind::Field:
        drawText(e, rect, fieldText(e, item.data, item.row, item.band->data));
        break;
      case Element::Kind::Sum:
        drawText(e, rect, sumText(e, item));
        break;
      case Element::Kind::Count:
        // Counts the rows of the band's range: all rows in a summary, those of the group in a
        // group footer, 1 in a detail.
        drawText(e, rect, QLocale().toString(item.rowEnd - item.row));
        break;
      case Element::Kind::Line:
        p.setPen(QPen(e.color, dots(e.penWidth)));
        // Runs from corner to corner, so h = 0 gives a horizontal line and w = 0 a vertical one.
        p.drawLine(rect.topLeft(), rect.bottomRight());
        break;
      case Element::Kind::Box:
        // A pen of width 0 would still draw a hairline in Qt, so no border needs NoPen.
        p.setPen(e.penWidth > 0 ? QPen(e.color, dots(e.penWidth)) : QPen(Qt::NoPen));
        p.setBrush(e.fill.isValid() ? QBrush(e.fill) : QBrush(Qt::NoBrush));
        p.drawRect(rect);
        p.setBrush(Qt::NoBrush);
        break;
      case Element::Kind::Picture: {
        QImage image = e.image;
        // A picture from the data replaces the fixed one. If its bytes cannot be read the image
        // becomes null and nothing is drawn.
        if (!e.field.isEmpty() && item.data && item.row < item.data->RecordCount())
          image.loadFromData(item.data->ValueAt(item.row, fieldIndex(item.data, e.field, item.band->data)).toByteArray());
        if (!image.isNull()) {
          // Fitted inside the element without distortion and kept at its upper left corner: an
          // image of 400 x 200 in a square of 60 comes out as 60 x 30.
          const QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
          p.drawImage(QRectF(rect.topLeft(), size), image);
        }
        break;
      }
      }
    }
  }

  const TReportLayout &m_layout;
  const TReportData &m_data;
  std::vector<const Band *> m_pageHeaders, m_pageFooters;
  double m_footerHeight = 0;
  size_t m_leading = 0; // title bands placed before the first page header
  // All in mm from the upper edge of the paper; m_y is where the next band goes.
  double m_top = 0, m_bottom = 0, m_y = 0, m_pageStart = 0;
  // The placed bands of each page, without the page footers.
  std::vector<std::vector<Placed>> m_pages;
  // Set only while paint runs; the drawing methods must not be called outside it.
  QPainter *m_painter = nullptr;
  int m_pageNo = 0, m_pageCount = 0;
  QDateTime m_now;
};

} // namespace

// The renderer lives only for this call, so its references to the arguments stay valid throughout.
QByteArray RenderReportPdf(const TReportLayout &layout, const TReportData &data) {
  return Renderer(layout, data).Run();
}
