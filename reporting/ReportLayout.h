#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <vector>

class TDataSet;

// A report layout in our JSON format (described in LAYOUT.md), read into
// bands of elements placed in millimetres.
struct TReportElement {
  enum class Kind { Text, Field, Sum, Count, Line, Box, Picture };
  Kind kind = Kind::Text;
  double x = 0, y = 0, w = 0, h = 0; // mm within the band
  QString text;                      // Text: with {page}, {pages}, {date}, {time}, {title}
  QString field;                     // Field, Sum, Picture: the column
  QString data;                      // Field: another data connection's first row
  QString format;                    // "", "number", "money", "date", "datetime"
  int decimals = -1;
  Qt::Alignment align = Qt::AlignLeft;
  bool wrap = false;
  QFont font;
  QColor color = Qt::black;
  QColor fill;                       // Box: no fill when invalid
  double penWidth = 0.2;             // mm, Line and Box
  QImage image;                      // Picture: a fixed picture
};

struct TReportBand {
  enum class Kind { Title, PageHeader, PageFooter, GroupHeader, Detail, GroupFooter, Summary };
  Kind kind = Kind::Title;
  QString type;        // as written in the layout ("detail", ...), for messages
  QString data;        // the data connection (RPDSName) it belongs to
  QString group;       // group bands: the field whose change starts a group
  double height = 0;   // mm
  bool pageBreak = false; // start on a new page
  std::vector<TReportElement> elements;
};

struct TReportLayout {
  QString title;
  double marginLeft = 15, marginTop = 15, marginRight = 15, marginBottom = 15;
  std::vector<TReportBand> bands;

  // Throws Exception with a clear text, naming the band and element, for
  // invalid JSON, an unknown band or element type, a negative size, a field
  // element without its field or a picture that cannot be read.
  static TReportLayout Parse(const QByteArray &json);
  // How messages name an element: "element 2 of band 3 (detail)".
  static QString Where(const TReportBand &band, int bandNo, int elementNo = 0);
  // The data connections the bands name, each once, in order.
  QStringList DataNames() const;
};

// The data connections of a run: name (RPDSName) to its opened rows.
using TReportData = QHash<QString, const TDataSet *>;

// Renders the layout with the data onto A4 pages of a PDF held in memory.
// A data connection the layout names without rows given is an error.
QByteArray RenderReportPdf(const TReportLayout &layout, const TReportData &data);
