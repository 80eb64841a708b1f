#pragma once

#include <QString>

class TDataSet;

// How a CSV export writes a null value: the bare word NULL (the data
// module's export), or an empty cell (files meant for other programs).
enum class TCsvNulls { Word, Empty };

// Writes the dataset from its first row as a CSV file: a line of the field
// names, then one line per row. Throws Exception when the file cannot be
// written.
void ExportDataSetToCsvFile(TDataSet &dataSet, const QString &fileName, TCsvNulls nulls);
