// Page layout of the printed list, in twips (1/1440 inch), measured rightward from the physical
// page's left edge and downward from its top edge: margins by orientation, the title band at the
// top, the page-number band at the bottom, the list area between them cut into as many columns as
// the average name width allows, and the flow of word-wrapped names down the columns and pages.
// A name is never split: one that does not fit in the rest of its column moves whole to the next
// column, or to the next page after the last column; one taller than the list area is left out.
// A word wider than its column is broken at the column's edge, so nothing is drawn over the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct PrintPage {
  int width = 0;  // physical size
  int height = 0;
  int offsetX = 0;  // the device's unprintable strips at the left and at the top
  int offsetY = 0;
};

constexpr int kPrintBandHeight = 480;  // title band and page-number band
constexpr int kPrintColumnGap = 600;
constexpr int kPrintEntryGap = 40;

struct PrintLayout {
  bool landscape = false;
  int marginX = 0;  // left and right
  int marginY = 0;  // top and bottom
  int width = 0;    // printable width W
  int height = 0;   // printable height H
  int listTop = 0;
  int listHeight = 0;  // B
  int columns = 1;
  int columnWidth = 0;

  int TitleTop() const { return marginY; }
  int PageNumberTop() const { return marginY + height - kPrintBandHeight; }
  int ColumnLeft(int column) const { return marginX + (column - 1) * (columnWidth + kPrintColumnGap); }
};

// The average of the names' widths; 0 for no names. The sum is taken in 64 bits: 4096 long names
// add up past the range of an int.
int Print_AverageWidth(std::int64_t sumOfWidths, int count);

// The layout of a page for names of the given average width. With no names (count 0) the list gets
// one column the width of the page.
PrintLayout Print_ComputeLayout(const PrintPage& page, int averageNameWidth, int count);

// The width of a piece of text as the printer's font draws it.
using PrintMeasure = std::function<int(std::string_view)>;

// The name as it is to be drawn word-wrapped in a column `width` wide: words wrap at blanks as the
// platform's word-breaking does, and a word wider than the column is cut at the column's edge, each
// cut ending a line ("\r\n"). Every line then fits, so the drawing breaks nowhere else and its
// measured height counts every line. Cuts fall between characters (never inside a UTF-8 sequence);
// a single character wider than the column stands alone on its line.
std::string Print_BreakName(std::string_view name, int width, const PrintMeasure& measure);

// Where the names go, one after another.
class PrintFlow {
 public:
  enum class Step { kSkip, kHere, kNextColumn, kNextPage };

  explicit PrintFlow(const PrintLayout& layout) : columns_(layout.columns), listHeight_(layout.listHeight) {}

  // Finds the place of a name h twips high: afterwards page(), column() and top() say where it goes
  // (top from the list area's top). kSkip: it fits on no page and is left out.
  Step Place(int h);
  // After the name is drawn: the drawn height and the gap below it are used up.
  void Advance(int drawnHeight) { used_ += drawnHeight + kPrintEntryGap; }

  int page() const { return page_; }
  int column() const { return column_; }
  int top() const { return used_; }

 private:
  int columns_;
  int listHeight_;
  int page_ = 1;
  int column_ = 1;
  int used_ = 0;
};
