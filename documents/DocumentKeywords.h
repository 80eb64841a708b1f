#pragma once

#include <QStringList>

class TDataSet;

// The keywords of a text: items between commas, trimmed; a double-quoted
// item may hold commas. Empty items are dropped, so "fire exit, roof" is
// two keywords.
QStringList SplitKeywords(const QString &text);

// Makes a document's keyword rows (Document_GetKeyword_ByDocumentID, open)
// hold exactly the keywords of the text, compared without case: rows not in
// the text are deleted, missing ones appended with keys from GetNextID.
void StoreKeywords(TDataSet &keywordRows, qint64 documentId, const QString &text);
