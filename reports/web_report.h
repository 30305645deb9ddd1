// The web report page: a small HTML document with an optional header block and one table row per
// program. The page is written in two parts around its style sheet, which the program carries as a
// resource: WebReportTop ends with "<style>\n", WebReportBody starts with "</style>\n".
//
// Titles and cells come from whatever installers wrote into the registry, and the page is opened in a
// browser, so they are HTML-escaped. The header is the user's own text and may hold markup: it is
// written as typed, one "<br>" line per header line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reports/report_fields.h"

// "&", "<", ">" and '"' as character references; every other byte unchanged.
std::string HtmlEscape(std::string_view text);

// The header's lines as the page shows them. A line feed (or the end) ends a line; a carriage
// return ends the line's text, and what follows it up to the line feed is dropped. A header ending
// in a line end thus has a last, empty line. An empty header has no lines at all.
std::vector<std::string> WebReportHeaderLines(std::string_view header);

// utf8: the page holds text outside ASCII, written in UTF-8, and says so to the browser. A page of
// plain ASCII declares nothing, as it always did.
std::string WebReportTop(bool utf8 = false);
std::string WebReportBody(std::string_view header, const ReportTable& table);

// The header the dialog offers: the computer, the user and the date, and the program's name.
std::string WebReportDefaultHeader(std::string_view computerName, std::string_view userName,
                                   std::string_view date);
