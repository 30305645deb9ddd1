// The database report: the report table as delimited text, one line per program, lines joined by
// CR LF with no line end after the last one, and optionally a first line of column titles.
//
// Fields are written as they are, except one that holds the separator, a double quote, a CR or a LF:
// that one is put in double quotes with its inner quotes doubled, the usual delimited-text rule that
// spreadsheets and database importers read, so the file reads back as the same table. Files of
// ordinary data are unchanged by the rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reports/report_fields.h"

// Starts a delimited file that holds text outside ASCII, written in UTF-8: spreadsheets take a file
// without it for one in the machine's own code page. A file of plain ASCII has none, as it always had.
constexpr const char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// One field as the file holds it; a null field is written as nothing.
std::string DelimitedField(std::string_view text, char separator);

std::string FormatDatabaseReport(const ReportTable& table, char separator, bool fieldTitles);

// Reads delimited text back into records of fields: records end at CR LF outside quotes, a field
// that begins with a double quote runs to the closing quote ("" inside stands for one quote). The
// empty text is one record with one empty field. For tests and checks of written files.
std::vector<std::vector<std::string>> ReadDelimited(std::string_view text, char separator);
