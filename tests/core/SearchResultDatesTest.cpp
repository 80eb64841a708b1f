// How the search panel's result grid writes dates: the server keeps many
// dates as date-times, and a day is no time of day.
#include "MaintenanceFrmFixture.h"

#include <QLocale>

namespace {

// A search whose rows hold a column of dates kept as date-times
// ("Delivered", a date search field), a column of date-times ("Seen") and
// a date column no search field names ("Made").
const char *const kSearchResultDatesProc = R"SQL(
CREATE OR REPLACE FUNCTION "Widget_DateSearch"(
  "Page" integer, "PageCount" integer, "RecordCount" integer, "MaxRecords" integer,
  "UserID" integer, "InActive" boolean,
  "Field1" varchar, "Field1Value1" varchar, "Field1Value2" varchar, "Field1Condition" varchar,
  "Field2" varchar, "Field2Value1" varchar, "Field2Value2" varchar, "Field2Condition" varchar,
  "Field3" varchar, "Field3Value1" varchar, "Field3Value2" varchar, "Field3Condition" varchar)
RETURNS TABLE ("WidgetID" bigint, "Name" varchar, "Delivered" timestamp, "Seen" timestamp, "Made" date)
LANGUAGE sql STABLE AS $$
  VALUES (1::bigint, 'Midnight'::varchar, '2025-01-01 00:00'::timestamp, '2025-01-01 00:00'::timestamp,
          '2025-01-01'::date),
         (2, 'Timed', '2025-03-04 10:30', '2025-03-04 10:30', NULL)
$$;
UPDATE "sa_SearchForm" SET "ProcName" = 'Widget_DateSearch' WHERE "FormID" = 1;
)SQL";

struct TSearchResultDateCase {
  const char *label;
  int row;
  const char *column;
  const char *shown;
};

// In the C locale, whose own short date spells the month: every column
// writes its dates in the program's one format all the same.
const TSearchResultDateCase kSearchResultDateCases[] = {
    {"a midnight in a column of dates is its date", 0, "Delivered", "01/01/2025"},
    {"a time in a column of dates stays", 1, "Delivered", "04/03/2025 10:30 AM"},
    {"a column of date-times keeps its midnight, its date as the others", 0, "Seen", "01/01/2025 12:00 AM"},
    {"a column of date-times writes its times as the column of dates", 1, "Seen", "04/03/2025 10:30 AM"},
    {"a date column is written in the program's date format", 0, "Made", "01/01/2025"},
    {"a null date is empty", 1, "Made", ""},
};

class SearchResultDatesTest : public MaintenanceFrmTest {
protected:
  void SetUp() override {
    MaintenanceFrmTest::SetUp();
    QLocale::setDefault(QLocale::c());
    Sql(QString::fromUtf8(kSearchResultDatesProc));
  }
  void TearDown() override {
    QLocale::setDefault(m_locale);
    MaintenanceFrmTest::TearDown();
  }
  QLocale m_locale;
};

} // namespace

TEST_F(SearchResultDatesTest, DatesShowWithoutTheirMidnightAndTimesStay) {
  TWidgetDetailsFrm *form = OpenForm();
  form->GoBtn->click();
  EXPECT_EQ(messages.Texts(), QStringList());
  const TDataSetModel *model = form->SearchResultsLink->Model();
  ASSERT_EQ(model->rowCount(), 2);
  for (const TSearchResultDateCase &c : kSearchResultDateCases) {
    const int column = model->ColumnOf(QString::fromLatin1(c.column));
    ASSERT_GE(column, 0) << c.label;
    // The rows in the server's order, whatever the grid's sorting.
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r)
      if (model->index(r, model->ColumnOf(QStringLiteral("WidgetID"))).data(Qt::EditRole).toInt() == c.row + 1)
        row = r;
    ASSERT_GE(row, 0) << c.label;
    EXPECT_EQ(model->index(row, column).data().toString(), QString::fromUtf8(c.shown)) << c.label;
  }
}
