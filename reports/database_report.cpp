/*
 * Turns the report table into delimited text and reads such text back. FormatDatabaseReport writes
 * an optional title record and then one record per row, each through AppendRecord and
 * DelimitedField. ReadDelimited undoes that quoting, so a written file can be compared with its
 * table.
 */
#include "reports/database_report.h"

std::string DelimitedField(std::string_view text, char separator) {
  // Only these four characters force quotes. With ',' as separator, a,b becomes "a,b" and say "hi"
  // becomes "say ""hi""". A field without them is copied unchanged.
  if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos)
    return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

namespace {

void AppendRecord(std::string& out, const ReportTable& table, int row, char separator) {
  for (int c = 0; c < table.columns; ++c) {
    if (c > 0) out += separator;
    // A null cell adds nothing, but its separator is still written, so every record keeps the
    // table's column count.
    if (const char* text = table.cell(c, row)) out += DelimitedField(text, separator);
  }
}

}  // namespace

std::string FormatDatabaseReport(const ReportTable& table, char separator, bool fieldTitles) {
  std::string out;
  if (fieldTitles) {
    // Row -1 is asked for the title record.
    AppendRecord(out, table, -1, separator);
    out += "\r\n";
  }
  for (int r = 0; r < table.rows; ++r) {
    // The CR LF goes before each row but the first, so the last row has no line end. With titles
    // and zero rows, the output ends in the titles' CR LF.
    if (r > 0) out += "\r\n";
    AppendRecord(out, table, r, separator);
  }
  return out;
}

std::vector<std::vector<std::string>> ReadDelimited(std::string_view text, char separator) {
  std::vector<std::vector<std::string>> records(1);
  std::string field;
  std::size_t at = 0;
  bool quoted = false;
  bool fieldStart = true;
  while (at < text.size()) {
    const char c = text[at];
    if (quoted) {
      // Inside quotes, "" yields one quote and a single " closes the field. Characters after the
      // closing quote, up to the separator, join the field unquoted.
      if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
        field += '"';
        at += 2;
        continue;
      }
      if (c == '"')
        quoted = false;
      else
        field += c;
      ++at;
      continue;
    }
    if (fieldStart && c == '"') {
      quoted = true;
      fieldStart = false;
      ++at;
      continue;
    }
    if (c == separator) {
      records.back().push_back(std::move(field));
      field.clear();
      fieldStart = true;
      ++at;
      continue;
    }
    // Only a CR LF pair ends a record. A lone CR or LF outside quotes stays in the field.
    if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      records.back().push_back(std::move(field));
      field.clear();
      records.emplace_back();
      fieldStart = true;
      at += 2;
      continue;
    }
    field += c;
    fieldStart = false;
    ++at;
  }
  records.back().push_back(std::move(field));
  return records;
}
