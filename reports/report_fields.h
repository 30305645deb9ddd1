// The report columns shared by the web and the database report: the fixed first column (the
// program's name) and the ten optional fields the user picks from, by number. The table a report
// writes is read through one cell accessor, so the formatting code never sees the uninstall list.
#pragma once

#include <functional>

constexpr int kReportFieldCount = 10;

extern const char kApplicationNameTitle[];  // title of the fixed first column
// Titles of the optional fields, by field number.
extern const char* const CustomFieldNames[kReportFieldCount];

// A table as the reports see it: columns and rows, and the text of cell (column, row), where row -1
// is the title row. A cell may be null (the program lacks that value).
struct ReportTable {
  int columns = 0;
  int rows = 0;
  std::function<const char*(int column, int row)> cell;
};
