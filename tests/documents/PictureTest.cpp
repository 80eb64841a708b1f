/*
 * Checks how dm shrinks a picture to the size limits kept in the database and compresses it to
 * JPEG, and how it loads a stored picture into a label. The scaling test takes the full path
 * through the options row and also calls TMainDM::ScaledImageSize directly, so a wrong size can be
 * traced to the calculation or to what surrounds it. The loading test uses a table in memory and
 * needs no stored row.
 */
#include "DataSet.h"
#include "DocumentsFixture.h"
#include "Exceptions.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

struct ScaleCase {
  const char *label;
  QSize picture;
  int maxWidth, maxHeight;
  QSize expected;
};
void PrintTo(const ScaleCase &c, std::ostream *os) { *os << c.label; }

class PictureScaleTest : public DocumentsTest, public ::testing::WithParamInterface<ScaleCase> {};

// The whole road: the options from the database, the picture shrunk and
// compressed, the JPEG read back.
TEST_P(PictureScaleTest, ShrinksToTheImageOptions) {
  const ScaleCase &c = GetParam();
  // Set before the conversion, which takes no limits as arguments and has to get them from this
  // table.
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"ImageWidth\" = $1, \"ImageHeight\" = $2"),
      {Int(c.maxWidth), Int(c.maxHeight)});
  QImage picture(c.picture, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  const QByteArray jpeg = dm->ImageToJpegStream(picture);
  QImage back;
  ASSERT_TRUE(back.loadFromData(jpeg, "JPEG"));
  EXPECT_EQ(back.size(), c.expected);
  EXPECT_EQ(TMainDM::ScaledImageSize(c.picture, c.maxWidth, c.maxHeight), c.expected);
}

// The tighter limit decides and the other side follows: 700 x 900 within 800 x 800 gives 700 * 800
// / 900 = 622.2, so 622. Exact halves go to the even number: a height of 1005 gives 502.5 and 1003
// gives 501.5, and both become 502. A limit of 0 in the width switches off the height limit too.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureScaleTest,
    ::testing::Values(ScaleCase{"landscape", {4000, 3000}, 800, 800, {800, 600}},
                      ScaleCase{"portrait", {3000, 4000}, 800, 800, {600, 800}},
                      ScaleCase{"small_enough", {600, 400}, 800, 800, {600, 400}},
                      ScaleCase{"square_too_big", {1000, 1000}, 800, 500, {500, 500}},
                      ScaleCase{"only_too_high", {700, 900}, 800, 800, {622, 800}},
                      ScaleCase{"half_rounds_down_to_even", {1600, 1005}, 800, 800, {800, 502}},
                      ScaleCase{"half_rounds_up_to_even", {1600, 1003}, 800, 800, {800, 502}},
                      ScaleCase{"no_width_limit", {4000, 3000}, 0, 800, {4000, 3000}},
                      ScaleCase{"no_limits", {4000, 3000}, 0, 0, {4000, 3000}}),
    [](const auto &info) { return std::string(info.param.label); });

QByteArray Encoded(const QImage &image, const char *format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

TEST_F(DocumentsTest, LoadImageFromBlobReadsJpegAndBitmapAndClearsOnEmpty) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  TMemTable table;
  table.AddField(QStringLiteral("Picture"), TFieldType::ftBlob);
  table.Open();
  QLabel label;
  for (const char *format : {"JPEG", "BMP"}) {
    SCOPED_TRACE(format);
    table.Append();
    table.FieldByName(u"Picture").SetValue(Encoded(picture, format));
    table.Post();
    // Cleared so that the picture of the previous format cannot pass for this one.
    label.clear();
    dm->LoadImageFromBlob(table.FieldByName(u"Picture"), &label);
    EXPECT_EQ(label.pixmap().size(), QSize(40, 30));
  }
  // This record gets no value. The label still shows the bitmap from the loop, so a null pixmap
  // proves that it was cleared.
  table.Append();
  table.Post();
  dm->LoadImageFromBlob(table.FieldByName(u"Picture"), &label);
  EXPECT_TRUE(label.pixmap().isNull());

  table.Append();
  table.FieldByName(u"Picture").SetValue(QByteArray("not a picture"));
  table.Post();
  // Bytes that are present but unreadable are an error, unlike an empty field, which only clears
  // the label.
  EXPECT_THROW(dm->LoadImageFromBlob(table.FieldByName(u"Picture"), &label), Exception);
}

} // namespace
