#include "reports/print_layout.h"

#include <algorithm>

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
