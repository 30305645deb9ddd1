// Fuzzes the database report's delimited writer against its reader: any table of any field texts,
// written with any of the three separators, with or without the title line, must read back as the
// same fields (a null field reads back as an empty one).
//
// Input: byte 0 picks the separator (mod 3) and, with bit 7, the title line; byte 1 the number of
// columns (1 to 11); the rest is the cells row by row, each ended by a NUL byte; a cell that is the
// single byte 0x01 is null.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "reports/database_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const char kSeparators[] = {'\t', ',', ';'};
  const char separator = kSeparators[data[0] % 3];
  const bool titles = (data[0] & 0x80) != 0;
  const int columns = 1 + data[1] % 11;

  std::vector<std::string> texts;
  std::vector<bool> null;
  std::string cell;
  for (std::size_t i = 2; i < size; ++i) {
    if (data[i] != 0) {
      cell += static_cast<char>(data[i]);
      continue;
    }
    null.push_back(cell == "\x01");
    texts.push_back(cell);
    cell.clear();
  }
  if (!cell.empty()) {
    null.push_back(cell == "\x01");
    texts.push_back(cell);
  }
  const int rows = texts.empty() ? 1 : static_cast<int>((texts.size() + columns - 1) / columns);
  texts.resize(static_cast<std::size_t>(rows) * columns);
  null.resize(texts.size(), true);

  ReportTable table;
  table.columns = columns;
  table.rows = rows;
  table.cell = [&](int c, int r) -> const char* {
    if (r < 0) return c == 0 ? kApplicationNameTitle : CustomFieldNames[c - 1];
    const std::size_t at = static_cast<std::size_t>(r) * columns + c;
    return null[at] ? nullptr : texts[at].c_str();
  };

  std::vector<std::vector<std::string>> expected;
  if (titles) {
    expected.emplace_back();
    for (int c = 0; c < columns; ++c) expected.back().push_back(table.cell(c, -1));
  }
  for (int r = 0; r < rows; ++r) {
    expected.emplace_back();
    for (int c = 0; c < columns; ++c) {
      const char* text = table.cell(c, r);
      expected.back().push_back(text ? text : "");
    }
  }
  if (ReadDelimited(FormatDatabaseReport(table, separator, titles), separator) != expected) std::abort();
  return 0;
}
