// Every search field of every search definition is searched on an index:
// for each field and each of its conditions the condition the server builds
// ("sa_Search_Filter") is planned over the form's search relation with every
// plan but an index's priced out (no sequential scan, and no index read
// whole in place of one: only bitmap scans, which need an index condition),
// and the searched value must be part of an index condition. The
// definitions are read from the catalogue, so a field added later is
// covered the day it is declared.

#include "LoginFixture.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Fields whose value the search relation computes from other rows (a count,
// a sum, a list): no index holds them. Each is checked to be still computed,
// so that it leaves this list when it gets a column of its own.
const QSet<QString> kComputed{
    QStringLiteral("Document Details/Keywords"),   // the document's keywords joined into one text
    QStringLiteral("Inventory Details/QtyOnHand"), // the sum over the stock levels of its positions
    QStringLiteral("Key Details/KeysOut"),         // the count of copies not returned
    QStringLiteral("Store Details/Positions"),     // the count of the store's positions
};

// One row per field and condition: whether the searched value reached an
// index condition, and the plan's index conditions and filters.
const char *const kPlans = R"SQL(
CREATE FUNCTION pg_temp.search_plans()
RETURNS TABLE (form text, field text, kind text, cond text, indexed boolean, plan text)
LANGUAGE plpgsql AS $$
DECLARE
  r record;
  c text;
  v text;
  lit text;
  f record;
  p text;
  idx text;
  filt text;
BEGIN
  SET LOCAL enable_seqscan = off;
  SET LOCAL enable_indexscan = off;
  SET LOCAL enable_indexonlyscan = off;
  -- A filter's cost outweighs an index's, as on a table of many rows.
  SET LOCAL cpu_operator_cost = 10;
  FOR r IN
    SELECT fm."FormCaption" AS form, s."ProcName" AS field, lower(s."FieldType") AS kind,
           to_regclass(format('%I', substring(pr.prosrc from 'sa_Search_Rows"\(NULL::(?:public\.)?"([^"]+)"')))
             AS source
    FROM "sa_SearchField" s
    JOIN "sa_SearchForm" fm ON fm."FormID" = s."FormID"
    JOIN pg_proc pr ON pr.proname = fm."ProcName" AND pr.pronamespace = 'public'::regnamespace
    ORDER BY 1, 2
  LOOP
    -- Strings: starts with, ends with, contains, equals.
    FOREACH c IN ARRAY CASE r.kind WHEN 'string' THEN ARRAY['0', '1', '2', '4'] ELSE ARRAY['0'] END LOOP
      v := CASE r.kind WHEN 'string' THEN 'qzxw' WHEN 'number' THEN '4242' WHEN 'date' THEN '2031-07-13'
                       WHEN 'lookup' THEN '4242' ELSE '1' END;
      -- What an index condition shows of the value: a day's range shows its
      -- bounds, a flag its column.
      lit := CASE r.kind WHEN 'date' THEN '2031-07-1' WHEN 'bit' THEN r.field ELSE v END;
      form := r.form; field := r.field; kind := r.kind; cond := c;
      IF r.source IS NULL THEN
        indexed := false;
        plan := 'no search relation found in ' || r.form;
        RETURN NEXT;
        CONTINUE;
      END IF;
      SELECT * INTO f FROM "sa_Search_Filter"(r.form, r.source, r.field, c, v, NULL, NULL, NULL, NULL, NULL,
                                               NULL, NULL, NULL, NULL, true);
      EXECUTE format('EXPLAIN (FORMAT JSON) SELECT 1 FROM %s t WHERE %s', r.source, f."WhereClause")
        INTO p USING f."Args"[1], f."Args"[2], f."Args"[3], f."Args"[4], f."Args"[5], f."Args"[6];
      SELECT string_agg(m[1], ' ') INTO idx
      FROM regexp_matches(p, '"(?:Index Cond|Recheck Cond)": "((?:[^"\\]|\\.)*)"', 'g') m;
      SELECT string_agg(m[1], ' ') INTO filt
      FROM regexp_matches(p, '"(?:Filter|Join Filter|Hash Cond|Merge Cond)": "((?:[^"\\]|\\.)*)"', 'g') m;
      indexed := coalesce(idx, '') LIKE '%' || lit || '%';
      plan := 'index: ' || coalesce(idx, '-') || '; filter: ' || coalesce(filt, '-');
      RETURN NEXT;
    END LOOP;
  END LOOP;
END
$$;
)SQL";

class SearchIndexCatalogueTest : public LoginFixture {};

TEST_F(SearchIndexCatalogueTest, EverySearchFieldIsSearchedOnAnIndex) {
  const auto c = Connect();
  c->Execute(QString::fromUtf8(kPlans));
  const PgResult r = c->Exec(QStringLiteral("SELECT form, field, kind, cond, indexed, plan FROM pg_temp.search_plans()"));
  QSet<QString> fields, computedSeen;
  for (int row = 0; row < r.Rows(); ++row) {
    const QString name = QString::fromUtf8(r.Value(row, 0)) + QLatin1Char('/') + QString::fromUtf8(r.Value(row, 1));
    const bool indexed = QByteArray(r.Value(row, 4)) == "t";
    fields.insert(name);
    const QString what = QStringLiteral("%1 (%2, condition %3): %4")
                             .arg(name, QString::fromUtf8(r.Value(row, 2)), QString::fromUtf8(r.Value(row, 3)),
                                  QString::fromUtf8(r.Value(row, 5)));
    if (kComputed.contains(name)) {
      EXPECT_FALSE(indexed) << "now searched on an index, leave the list of computed fields: "
                            << what.toStdString();
      computedSeen.insert(name);
      continue;
    }
    EXPECT_TRUE(indexed) << "searched without an index: " << what.toStdString();
  }
  // The registers' definitions are all there: the check ran over them.
  EXPECT_GE(fields.size(), 70) << "search fields checked";
  EXPECT_EQ(computedSeen, kComputed);
}

// A contains search of two characters matches a great share of a large
// table, and no trigram holds two characters: the search can only read its
// relation in the order it lists and stop at its limit, which an index of
// that order lets it do. Planned with sorting priced out, a search whose
// order no index holds still sorts.
const char *const kOrders = R"SQL(
CREATE FUNCTION pg_temp.search_orders()
RETURNS TABLE (form text, plan text)
LANGUAGE plpgsql AS $$
DECLARE
  r record;
  q record;
  p text;
  orders text[];
BEGIN
  SET LOCAL enable_sort = off;
  SET LOCAL enable_incremental_sort = off;
  SET LOCAL enable_seqscan = off;
  FOR r IN
    SELECT fm."FormCaption" AS form,
           (SELECT s."ProcName" FROM "sa_SearchField" s
            WHERE s."FormID" = fm."FormID" AND lower(s."FieldType") = 'string' ORDER BY s."SortOrder" LIMIT 1) AS field,
           to_regclass(quote_ident(m[1])) AS source,
           m[2] AS orders
    FROM "sa_SearchForm" fm
    JOIN pg_proc pr ON pr.proname = fm."ProcName" AND pr.pronamespace = 'public'::regnamespace
    CROSS JOIN LATERAL regexp_match(pr.prosrc,
      'sa_Search_Rows"\(NULL::(?:public\.)?"([^"]+)",\s*''[^'']*'',\s*(ARRAY\[[^\]]*\]|''\{[^}]*\}''::text\[\])') m
    ORDER BY 1
  LOOP
    CONTINUE WHEN r.field IS NULL OR r.source IS NULL;
    EXECUTE 'SELECT ' || r.orders || '::text[]' INTO orders;
    SELECT * INTO q FROM "sa_Search_Query"(r.source, r.form, orders, r.field, '99', NULL, '2',
                                            NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, true);
    EXECUTE 'EXPLAIN (FORMAT JSON) ' || q."Statement" INTO p USING q."Args"[1], q."Args"[2], q."Args"[3], q."Args"[4],
                                                     q."Args"[5], q."Args"[6];
    form := r.form || ' by ' || array_to_string(orders, ', ');
    plan := p;
    RETURN NEXT;
  END LOOP;
END
$$;
)SQL";

TEST_F(SearchIndexCatalogueTest, ASearchReadsItsRelationInTheOrderItLists) {
  const auto c = Connect();
  c->Execute(QString::fromUtf8(kOrders));
  c->BeginTrans();
  const PgResult r = c->Exec(QStringLiteral("SELECT form, plan FROM pg_temp.search_orders()"));
  c->RollbackTrans();
  for (int row = 0; row < r.Rows(); ++row)
    EXPECT_FALSE(QByteArray(r.Value(row, 1)).contains("Sort\""))
        << "a contains search sorts: " << r.Value(row, 0) << ": " << r.Value(row, 1);
  EXPECT_GE(r.Rows(), 15) << "searches checked";
}

} // namespace
