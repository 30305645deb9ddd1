#include "reports/print_layout.h"

#include <algorithm>
#include <vector>

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The end of the longest start of `word` that fits `width`: at least one whole character.
std::size_t FittingPrefix(std::string_view word, int width, const PrintMeasure& measure) {
  std::vector<std::size_t> ends;  // where each character ends
  for (std::size_t i = 1; i <= word.size(); ++i)
    if (i == word.size() || !IsContinuationByte(word[i])) ends.push_back(i);
  // Widths only grow with the text: the last end that fits, by halving; the first always counts.
  std::size_t low = 0, high = ends.size() - 1;
  while (low < high) {
    const std::size_t mid = low + (high - low + 1) / 2;
    if (measure(word.substr(0, ends[mid])) <= width) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return ends[low];
}

// One paragraph (no line ends in it) as its lines.
void BreakParagraph(std::string_view text, int width, const PrintMeasure& measure,
                    std::vector<std::string_view>* lines) {
  std::size_t lineStart = 0, lineEnd = 0;  // the line so far is text[lineStart, lineEnd)
  bool lineEmpty = true;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t wordStart = text.find_first_not_of(' ', at);
    if (wordStart == std::string_view::npos) break;
    std::size_t wordEnd = text.find(' ', wordStart);
    if (wordEnd == std::string_view::npos) wordEnd = text.size();
    at = wordEnd;
    if (!lineEmpty && measure(text.substr(lineStart, wordEnd - lineStart)) <= width) {
      lineEnd = wordEnd;
      continue;
    }
    if (!lineEmpty) lines->push_back(text.substr(lineStart, lineEnd - lineStart));
    // The word starts a line of its own; while it is wider than the column, its fitting start fills one.
    std::string_view word = text.substr(wordStart, wordEnd - wordStart);
    while (measure(word) > width) {
      const std::size_t cut = FittingPrefix(word, width, measure);
      if (cut >= word.size()) break;
      lines->push_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    lineStart = static_cast<std::size_t>(word.data() - text.data());
    lineEnd = wordEnd;
    lineEmpty = false;
  }
  if (!lineEmpty) lines->push_back(text.substr(lineStart, lineEnd - lineStart));
}

}  // namespace

std::string Print_BreakName(std::string_view name, int width, const PrintMeasure& measure) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = name.find_first_of("\r\n", at);
    const std::size_t before = lines.size();
    BreakParagraph(name.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at), width,
                   measure, &lines);
    if (lines.size() == before) lines.push_back(std::string_view());  // an empty line stays a line
    if (end == std::string_view::npos) break;
    at = end + (name.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  std::string broken;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) broken += "\r\n";
    broken.append(lines[i].data(), lines[i].size());
  }
  return broken;
}

int Print_AverageWidth(std::int64_t sumOfWidths, int count) {
  if (count <= 0) return 0;
  return static_cast<int>(sumOfWidths / count);
}

PrintLayout Print_ComputeLayout(const PrintPage& page, int averageNameWidth, int count) {
  PrintLayout l;
  l.landscape = page.width > page.height;
  l.marginX = std::max(page.offsetX, l.landscape ? 500 : 640);
  l.marginY = std::max(page.offsetY, l.landscape ? 640 : 500);
  l.width = page.width - 2 * l.marginX;
  l.height = page.height - 2 * l.marginY;
  l.listTop = l.marginY + kPrintBandHeight;
  l.listHeight = l.height - 2 * kPrintBandHeight;

  const std::int64_t a = std::max(averageNameWidth, 0);
  std::int64_t columns = 1;
  if (count > 0 && l.width > 0) {
    columns = l.width / (a + kPrintColumnGap);
    // The last column needs no gap after it.
    if (a * (columns + 1) + std::int64_t{kPrintColumnGap} * columns <= l.width) ++columns;
    columns = std::max<std::int64_t>(columns, 1);
  }
  l.columns = static_cast<int>(columns);
  l.columnWidth = l.columns == 1 ? l.width : (l.width - kPrintColumnGap * (l.columns - 1)) / l.columns;
  return l;
}

PrintFlow::Step PrintFlow::Place(int h) {
  if (h > listHeight_) return Step::kSkip;
  if (used_ + h <= listHeight_) return Step::kHere;
  used_ = 0;
  if (column_ < columns_) {
    ++column_;
    return Step::kNextColumn;
  }
  column_ = 1;
  ++page_;
  return Step::kNextPage;
}
