// A grid's row header measures each section's text once, and measures it as
// a plain header does: the same sizes over long grids, with a sort
// indicator and in another font.
#include "DataSet.h"
#include "DataSetModel.h"
#include "GridHeader.h"

#include <QHeaderView>
#include <cctype>
#include <memory>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One run of the comparison. The label names the case in failure messages and, stripped to letters
// and digits, in the test's name; setUp may be empty and is tested before it is called.
struct TGridHeaderCase {
  const char *label;
  int rows;
  std::function<void(QTableView &)> setUp;
};

const TGridHeaderCase kGridHeaderCases[] = {
    {"a long grid's row numbers", 1000, {}},
    {"an empty grid", 0, {}},
    {"rows under a sort indicator", 120,
     [](QTableView &view) { view.verticalHeader()->setSortIndicatorShown(true); }},
    {"a larger font set after the first measuring", 250,
     [](QTableView &view) {
       (void)view.horizontalHeader()->sizeHint();
       (void)view.verticalHeader()->sizeHint();
       // Both headers have been asked for their size by now, so a size kept from the old font
       // would show up as a mismatch with the plain header.
       QFont larger = view.font();
       larger.setPointSize(larger.pointSize() + 6);
       larger.setBold(true);
       view.setFont(larger);
     }},
};

class GridHeaderTest : public ::testing::TestWithParam<TGridHeaderCase> {
protected:
  void SetUp() override {
    lines.AddField(QStringLiteral("Description"), TFieldType::ftString, 40);
    lines.AddField(QStringLiteral("Amount"), TFieldType::ftCurrency);
    lines.Open();
    for (int row = 0; row < GetParam().rows; ++row) {
      lines.Append();
      lines.FieldByName(u"Description").SetValue(QStringLiteral("Line %1").arg(row));
      lines.Post();
    }
  }

  // A view over the lines with the grid's headers or the plain ones.
  std::unique_ptr<QTableView> view(TDataSetModel &model, bool gridHeaders) {
    auto made = std::make_unique<QTableView>();
    if (gridHeaders)
      UseGridRowHeader(made.get());
    // The row header is exchanged before the model is set, and the case's setUp runs last, so it
    // works on the header under test with its sections already there. The view does not own the
    // model, which has to outlive it.
    made->setModel(&model);
    if (GetParam().setUp)
      GetParam().setUp(*made);
    return made;
  }

  TMemTable lines;
};

} // namespace

TEST_P(GridHeaderTest, SectionsMeasureAsThePlainHeadersDo) {
  const TGridHeaderCase &c = GetParam();
  TDataSetModel model(&lines);
  model.SetColumns({{.FieldName = QStringLiteral("Description"), .Caption = QStringLiteral("Job\nDescription")},
                    {.FieldName = QStringLiteral("Amount"), .Caption = QStringLiteral("Cost\n(Ex Tax)")}});
  const auto measured = view(model, true);
  // Without this check a header that was never exchanged would be compared with its own kind and
  // pass.
  ASSERT_NE(dynamic_cast<TGridHeader *>(measured->verticalHeader()), nullptr);
  ASSERT_EQ(measured->verticalHeader()->count(), c.rows) << c.label;
  // A plain header made now, in the font and with the indicator the grid's
  // row header has come to.
  QTableView plain;
  plain.setFont(measured->font());
  plain.verticalHeader()->setSortIndicatorShown(measured->verticalHeader()->isSortIndicatorShown());
  plain.setModel(&model);
  // The lambda returns void because ASSERT_ macros need that. A failed one leaves the lambda
  // alone, not the test that calls it.
  const auto sameSections = [&c](const QHeaderView &ours, const QHeaderView &theirs) {
    ASSERT_EQ(ours.count(), theirs.count()) << c.label;
    // The bound comes from the header itself, so for an empty grid the equal counts are the whole
    // check.
    for (int section = 0; section < ours.count(); ++section)
      ASSERT_EQ(ours.sectionSizeHint(section), theirs.sectionSizeHint(section)) << c.label << ", section " << section;
  };
  for (int round = 0; round < 2; ++round) {
    sameSections(*measured->verticalHeader(), *plain.verticalHeader());
    // Read again: a reset measures the sections anew.
    lines.Close();
    lines.Open();
  }
}

TEST(GridHeaderSetUpTest, TheGridsRowHeaderIsSetUpAsTheViewsOwnWas) {
  for (const bool hidden : {false, true}) {
    QTableView view;
    // Whatever the new header is expected to take over is set or read before the exchange, since
    // the old header is gone afterwards.
    view.verticalHeader()->setHidden(hidden);
    view.verticalHeader()->setObjectName(QStringLiteral("RowsHeader"));
    QHeaderView *captions = view.horizontalHeader();
    const int rowHeight = view.verticalHeader()->defaultSectionSize();
    const int fewestPixels = view.verticalHeader()->minimumSectionSize();
    UseGridRowHeader(&view);
    QHeaderView *rows = view.verticalHeader();
    ASSERT_NE(dynamic_cast<TGridHeader *>(rows), nullptr);
    EXPECT_EQ(rows->isHidden(), hidden);
    EXPECT_EQ(rows->objectName(), QStringLiteral("RowsHeader"));
    EXPECT_EQ(rows->orientation(), Qt::Vertical);
    // A bare QHeaderView starts with both of these off and QTableView turns them on for its own
    // headers, so a replacement needs them set again.
    EXPECT_TRUE(rows->sectionsClickable());
    EXPECT_TRUE(rows->highlightSections());
    EXPECT_EQ(rows->defaultSectionSize(), rowHeight) << "rows as high as the plain header's";
    EXPECT_EQ(rows->minimumSectionSize(), fewestPixels);
    EXPECT_EQ(rows->parent(), &view);
    EXPECT_EQ(view.horizontalHeader(), captions) << "the captions keep their header";
    // No events run between the exchange and this count, so the old header must have left the view
    // by the time UseGridRowHeader returns.
    EXPECT_EQ(view.findChildren<QHeaderView *>().size(), 2) << "the plain row header is gone";
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, GridHeaderTest, ::testing::ValuesIn(kGridHeaderCases),
                         [](const auto &info) {
                           std::string name;
                           // Test names take no spaces or punctuation: "an empty grid" becomes
                           // "anemptygrid". The cast matters because isalnum is undefined for a
                           // negative char.
                           for (const char *p = info.param.label; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p)))
                               name += *p;
                           return name;
                         });

