/*
 * Reads a report layout from JSON into bands and their elements, and lists the data names it uses.
 * Parse takes the title, margins and base font first, then each band and through elementOf each
 * element, which inherits that font. The first unacceptable value ends the reading with an
 * Exception, so a caller gets a whole layout or none. Where words the position of a band or
 * element for these messages.
 */
#include "ReportLayout.h"

#include "Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// The table is built once and returned by reference, so iterators from separate calls belong to
// the same hash and can be compared, as Parse does with cend. Names must match exactly: "Detail"
// is not "detail".
const QHash<QString, TReportBand::Kind> &bandKinds() {
  using K = TReportBand::Kind;
  static const QHash<QString, K> kinds{{QStringLiteral("title"), K::Title},
                                       {QStringLiteral("pageHeader"), K::PageHeader},
                                       {QStringLiteral("pageFooter"), K::PageFooter},
                                       {QStringLiteral("groupHeader"), K::GroupHeader},
                                       {QStringLiteral("detail"), K::Detail},
                                       {QStringLiteral("groupFooter"), K::GroupFooter},
                                       {QStringLiteral("summary"), K::Summary}};
  return kinds;
}

const QHash<QString, TReportElement::Kind> &elementKinds() {
  using K = TReportElement::Kind;
  static const QHash<QString, K> kinds{{QStringLiteral("text"), K::Text},   {QStringLiteral("field"), K::Field},
                                       {QStringLiteral("sum"), K::Sum},     {QStringLiteral("count"), K::Count},
                                       {QStringLiteral("line"), K::Line},   {QStringLiteral("box"), K::Box},
                                       {QStringLiteral("picture"), K::Picture}};
  return kinds;
}

// A number of the layout within the range it can sensibly take; the layout
// is data anyone with the right may edit, and one absurd figure ("decimals":
// 1e9, a font of a million points) would take the renderer's memory.
double numberOf(const QJsonObject &o, const char *key, double fallback, double lowest, double highest,
                const QString &where) {
  const QJsonValue value = o.value(QLatin1String(key));
  // A missing or null value takes the fallback, which is not itself held against the range.
  if (value.isUndefined() || value.isNull())
    return fallback;
  // Text, booleans and other non-numbers become NaN. The test is written as a negated "inside the
  // range" because every comparison with NaN is false; asking for "below or above" would let it
  // pass. So "decimals": "2", given as text, is refused.
  const double number = value.toDouble(std::numeric_limits<double>::quiet_NaN());
  if (!(number >= lowest && number <= highest))
    throw Exception(QStringLiteral("The report layout's \"%1\" in %2 is %3; it must be a number from %4 to %5.")
                        .arg(QLatin1String(key), where,
                             value.isDouble() ? QString::number(value.toDouble()) : QStringLiteral("not a number"))
                        .arg(lowest)
                        .arg(highest));
  return number;
}

// Millimetres: far beyond any page, yet small enough to lay out.
constexpr double kMaxLength = 10000;

Qt::Alignment alignOf(const QString &text) {
  if (text == QLatin1String("right"))
    return Qt::AlignRight;
  if (text == QLatin1String("center"))
    return Qt::AlignHCenter;
  // Missing and unknown words also end up here and mean left.
  return Qt::AlignLeft;
}

// Starts from the base font and changes only what the object names: {"italic": true} on a bold 9
// point base gives bold italic at 9 points. An empty object returns the base as it is.
QFont fontOf(const QJsonObject &o, const QFont &base, const QString &where) {
  QFont font = base;
  if (o.contains(QLatin1String("family")))
    font.setFamily(o.value(QLatin1String("family")).toString());
  if (o.contains(QLatin1String("size")))
    font.setPointSizeF(numberOf(o, "size", base.pointSizeF(), 1, 500, QStringLiteral("the font of ") + where));
  font.setBold(o.value(QLatin1String("bold")).toBool(base.bold()));
  font.setItalic(o.value(QLatin1String("italic")).toBool(base.italic()));
  return font;
}

TReportElement elementOf(const QJsonObject &o, const QFont &baseFont, const QString &where) {
  TReportElement e;
  const QString type = o.value(QLatin1String("type")).toString();
  const auto kind = elementKinds().constFind(type);
  // An entry that is not an object arrives here as an empty one, so its type is empty and it is
  // refused as unknown.
  if (kind == elementKinds().cend())
    throw Exception(QStringLiteral("The report layout's %2 has the unknown type \"%1\".").arg(type, where));
  e.kind = *kind;
  e.x = numberOf(o, "x", 0, -kMaxLength, kMaxLength, where);
  e.y = numberOf(o, "y", 0, -kMaxLength, kMaxLength, where);
  // Negative sizes are let through the range on purpose, to be refused below with a plainer
  // message: -5 is reported as a negative size, -20000 as out of range. For x and y a negative
  // value is valid.
  e.w = numberOf(o, "w", 0, -kMaxLength, kMaxLength, where);
  e.h = numberOf(o, "h", 0, -kMaxLength, kMaxLength, where);
  e.text = o.value(QLatin1String("text")).toString();
  e.field = o.value(QLatin1String("field")).toString();
  e.data = o.value(QLatin1String("data")).toString();
  e.format = o.value(QLatin1String("format")).toString();
  // -1 marks that no number of decimals was given. A fraction is cut off by the cast, so 2.7
  // becomes 2.
  e.decimals = static_cast<int>(numberOf(o, "decimals", -1, -1, 15, where));
  e.align = alignOf(o.value(QLatin1String("align")).toString());
  e.wrap = o.value(QLatin1String("wrap")).toBool();
  e.font = fontOf(o.value(QLatin1String("font")).toObject(), baseFont, where);
  // Without the key the colour keeps the default of TReportElement; the same goes for the fill.
  if (o.contains(QLatin1String("color")))
    e.color = QColor(o.value(QLatin1String("color")).toString());
  if (o.contains(QLatin1String("fill")))
    e.fill = QColor(o.value(QLatin1String("fill")).toString());
  e.penWidth = numberOf(o, "penWidth", 0.2, -100, 100, where);
  if (e.w < 0 || e.h < 0 || e.penWidth < 0)
    throw Exception(QStringLiteral("The report layout's %1 has a negative size.").arg(where));
  if (o.contains(QLatin1String("image"))) {
    // A picture that does not load would print as nothing at all.
    const QByteArray bytes = QByteArray::fromBase64(o.value(QLatin1String("image")).toString().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (bytes.isEmpty() || !e.image.loadFromData(bytes))
      throw Exception(QStringLiteral("The picture of the report layout's %1 cannot be read.").arg(where));
  }
  // A count may go without a field; only fields and sums have to name one.
  if ((e.kind == TReportElement::Kind::Field || e.kind == TReportElement::Kind::Sum) && e.field.isEmpty())
    throw Exception(QStringLiteral("The report layout's %1 (%2) names no field.").arg(where, type));
  return e;
}

} // namespace

// Reads the whole layout, checking as it goes. Keys it does not know are passed over without a
// message.
TReportLayout TReportLayout::Parse(const QByteArray &json) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError)
    throw Exception(QStringLiteral("The report layout is not valid JSON: %1 at character %2.")
                        .arg(error.errorString())
                        .arg(error.offset));
  if (!doc.isObject())
    throw Exception(QStringLiteral("The report layout is not a JSON object."));
  const QJsonObject root = doc.object();
  TReportLayout layout;
  layout.title = root.value(QLatin1String("title")).toString();
  const QJsonArray margins = root.value(QLatin1String("margins")).toArray();
  // Margins count only as a list of exactly four, in the order left, top, right, bottom; otherwise
  // the defaults of TReportLayout stay.
  if (margins.size() == 4) {
    // numberOf looks values up by key, so the list is first turned into an object with readable
    // names. For [10, 10, "x", 10] the message then speaks of the "right margin".
    QJsonObject named;
    const char *const sides[] = {"left margin", "top margin", "right margin", "bottom margin"};
    for (int i = 0; i < 4; ++i)
      named.insert(QLatin1String(sides[i]), margins.at(i));
    const QString where = QStringLiteral("its margins");
    layout.marginLeft = numberOf(named, sides[0], 0, 0, kMaxLength, where);
    layout.marginTop = numberOf(named, sides[1], 0, 0, kMaxLength, where);
    layout.marginRight = numberOf(named, sides[2], 0, 0, kMaxLength, where);
    layout.marginBottom = numberOf(named, sides[3], 0, 0, kMaxLength, where);
  }
  QFont baseFont(QStringLiteral("DejaVu Sans"));
  baseFont.setPointSizeF(9);
  // The layout's font overrides this 9 point default, and the result is the base that each
  // element's own font starts from.
  baseFont = fontOf(root.value(QLatin1String("font")).toObject(), baseFont, QStringLiteral("the layout"));

  const QJsonArray bands = root.value(QLatin1String("bands")).toArray();
  int n = 0;
  for (const QJsonValue &value : bands) {
    // Bands and elements are numbered from 1, for the messages.
    ++n;
    const QJsonObject o = value.toObject();
    const QString type = o.value(QLatin1String("type")).toString();
    const auto kind = bandKinds().constFind(type);
    if (kind == bandKinds().cend())
      throw Exception(QStringLiteral("Band %1 of the report layout has the unknown type \"%2\".").arg(n).arg(type));
    TReportBand band;
    band.kind = *kind;
    band.type = type;
    band.data = o.value(QLatin1String("data")).toString();
    band.group = o.value(QLatin1String("group")).toString();
    band.height = numberOf(o, "height", 0, -kMaxLength, kMaxLength, QStringLiteral("band %1").arg(n));
    band.pageBreak = o.value(QLatin1String("pageBreak")).toBool();
    if (band.height < 0)
      throw Exception(QStringLiteral("The report layout's %1 has a negative height.").arg(Where(band, n)));
    // Bands that repeat with the data need a connection; title, page header, page footer and
    // summary may do without. The two group bands must also name the field they group by.
    const bool needsData = band.kind == TReportBand::Kind::Detail || band.kind == TReportBand::Kind::GroupHeader ||
                           band.kind == TReportBand::Kind::GroupFooter;
    if (needsData && band.data.isEmpty())
      throw Exception(QStringLiteral("Band %1 of the report layout (%2) names no data connection.").arg(n).arg(type));
    if ((band.kind == TReportBand::Kind::GroupHeader || band.kind == TReportBand::Kind::GroupFooter) &&
        band.group.isEmpty())
      throw Exception(QStringLiteral("Band %1 of the report layout (%2) names no group field.").arg(n).arg(type));
    int m = 0;
    for (const QJsonValue &element : o.value(QLatin1String("elements")).toArray())
      band.elements.push_back(elementOf(element.toObject(), baseFont, Where(band, n, ++m)));
    layout.bands.push_back(std::move(band));
  }
  // A missing "bands" key reads as an empty list and ends here too.
  if (layout.bands.empty())
    throw Exception(QStringLiteral("The report layout has no bands."));
  return layout;
}

QString TReportLayout::Where(const TReportBand &band, int bandNo, int elementNo) {
  const QString bandText = QStringLiteral("band %1 (%2)").arg(bandNo).arg(band.type);
  // Element 2 of the third band reads "element 2 of band 3 (detail)"; with element number 0 only
  // "band 3 (detail)" is given.
  return elementNo > 0 ? QStringLiteral("element %1 of %2").arg(elementNo).arg(bandText) : bandText;
}

// Collects the names from bands and their elements in order of first appearance. Case is ignored
// and the first spelling wins: "Main", "main", "Lines" gives "Main", "Lines". Empty names are left
// out.
QStringList TReportLayout::DataNames() const {
  QStringList names;
  const auto add = [&names](const QString &name) {
    if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
      names << name;
  };
  for (const TReportBand &band : bands) {
    add(band.data);
    for (const TReportElement &e : band.elements)
      add(e.data);
  }
  return names;
}
