/*
 * Produces the web page as strings that the caller writes to the file. HtmlEscape rewrites
 * registry-sourced text, and WebReportHeaderLines splits the user's header into lines.
 * WebReportTop and WebReportBody are the two halves around the style sheet that the caller writes
 * between them. WebReportBody walks a ReportTable column by column, first the titles (row -1) and
 * then each row.
 */
#include "reports/web_report.h"

std::string HtmlEscape(std::string_view text) {
  std::string out;
  // Reserving the input's size fits text with nothing to escape, and each escape grows the string
  // beyond it.
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::vector<std::string> WebReportHeaderLines(std::string_view header) {
  std::vector<std::string> lines;
  if (header.empty()) return lines;
  std::size_t start = 0;
  // Position header.size() stands for the terminating NUL, which ends the last line.
  for (std::size_t at = 0; at <= header.size(); ++at) {
    // Example: "a\r\nb" cuts at the line feed (at 3) into "a\r", trimmed to "a", then reaches at 4
    // (the end) and gives "b". "a\n" gives "a" and then an empty last line.
    if (at < header.size() && header[at] != '\n') continue;
    std::string_view line = header.substr(start, at - start);
    // find gives npos when there is no carriage return, and substr(0, npos) keeps the whole line.
    line = line.substr(0, line.find('\r'));
    lines.emplace_back(line);
    start = at + 1;
  }
  return lines;
}

std::string WebReportTop(bool utf8) {
  std::string top = "<html>\n<head>\n";
  if (utf8) top += "<meta charset=\"utf-8\">\n";
  top += "<title>Software Audit Report</title>\n<style>\n";
  return top;
}

namespace {

// A null text is written as a non-breaking space, while an empty string is written as nothing.
void AppendCell(std::string& out, const char* text) {
  if (text)
    out += HtmlEscape(text);
  else
    out += "&nbsp;";
}

}  // namespace

std::string WebReportBody(std::string_view header, const ReportTable& table) {
  std::string out = "</style>\n</head>\n<body>\n";
  if (!header.empty()) {
    out += "<h3>\n";
    for (const std::string& line : WebReportHeaderLines(header)) {
      // The empty line's entity lacks its semicolon; browsers accept it and the page has always had it.
      out += line.empty() ? "&nbsp" : line;
      out += "<br>\n";
    }
    out += "</h3>\n";
  }
  out += "<table border=1 cellpadding=0 cellspacing=0 width=100%>";
  out += "<tr>\n";
  for (int c = 0; c < table.columns; ++c) {
    out += "<th>";
    // Row -1 asks the table for the column's title, which goes into the header row.
    AppendCell(out, table.cell(c, -1));
    out += "</th>\n";
  }
  out += "</tr>\n";
  for (int r = 0; r < table.rows; ++r) {
    out += "<tr>\n";
    for (int c = 0; c < table.columns; ++c) {
      out += "<td>\n";
      AppendCell(out, table.cell(c, r));
      out += "</td>\n";
    }
    out += "</tr>\n";
  }
  out += "</table>\n</body>\n</html>";
  return out;
}

std::string WebReportDefaultHeader(std::string_view computerName, std::string_view userName,
                                   std::string_view date) {
  // The lines are joined with CRLF; WebReportHeaderLines drops the carriage returns again when
  // this header goes into the page.
  std::string out = "Software Audit Report for: ";
  out += computerName;
  out += "\r\nUser Name: ";
  out += userName;
  out += "\r\nGenerated on: ";
  out += date;
  out += "\r\n\r\nCreated using: Vemo Reverezaviv 2006";
  return out;
}
