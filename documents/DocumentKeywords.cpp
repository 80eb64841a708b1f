#include "DocumentKeywords.h"

#include "DMMain.h"
#include "DataSet.h"

QStringList SplitKeywords(const QString &text) {
  QStringList items;
  QString item;
  bool quoted = false;
  const auto flush = [&] {
    const QString keyword = item.trimmed();
    if (!keyword.isEmpty())
      items << keyword;
    item.clear();
  };
  for (const QChar c : text) {
    if (c == u'"')
      quoted = !quoted;
    else if (c == u',' && !quoted)
      flush();
    else if (c.category() != QChar::Other_Control)
      item += c;
  }
  flush();
  return items;
}

void StoreKeywords(TDataSet &keywordRows, qint64 documentId, const QString &text) {
  const QStringList keywords = SplitKeywords(text);
  const auto listed = [&](const QString &keyword) { return keywords.contains(keyword, Qt::CaseInsensitive); };
  keywordRows.First();
  while (!keywordRows.Eof()) {
    if (listed(keywordRows.FieldByName(u"Keyword").AsString()))
      keywordRows.Next();
    else
      keywordRows.Delete();
  }
  QStringList held;
  for (keywordRows.First(); !keywordRows.Eof(); keywordRows.Next())
    held << keywordRows.FieldByName(u"Keyword").AsString();
  for (const QString &keyword : keywords) {
    if (held.contains(keyword, Qt::CaseInsensitive))
      continue;
    keywordRows.Append();
    keywordRows.FieldByName(u"DocumentKeywordID").SetValue(MainDM->GetNextID(QStringLiteral("DocumentKeyword")));
    keywordRows.FieldByName(u"DocumentID").SetValue(documentId);
    keywordRows.FieldByName(u"Keyword").SetValue(keyword);
    keywordRows.Post();
    held << keyword;
  }
}
