/*
 * Decides which waiting rows get their icons first and whether a worker's answer may be used. All
 * arithmetic is on doubled coordinates in 64 bits, so centres stay whole and squared distances
 * cannot overflow.
 */
#include "shell/icon_order.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace {

bool Overlaps(const IconArea& a, const IconArea& b) {
  // Edges are exclusive: rectangles that only touch do not overlap, and an empty rectangle
  // overlaps nothing.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Twice the centre, so that halves need no rounding.
std::int64_t CentreX2(const IconArea& a) { return std::int64_t{a.left} + a.right; }
std::int64_t CentreY2(const IconArea& a) { return std::int64_t{a.top} + a.bottom; }

}  // namespace

std::vector<int> IconOrder_NearestFirst(const std::vector<IconRowPlace>& rows, const IconArea& view,
                                        int anchorItemId) {
  // The fallback anchor is the corner, doubled to match the doubled centres. If the anchor id
  // appears on several visible rows, the last one wins.
  std::int64_t anchorX = 2 * std::int64_t{view.left}, anchorY = 2 * std::int64_t{view.top};
  for (const IconRowPlace& row : rows) {
    if (row.itemId == anchorItemId && Overlaps(row.place, view)) {
      anchorX = CentreX2(row.place);
      anchorY = CentreY2(row.place);
    }
  }
  struct Ranked {
    std::int64_t distance;
    int top, left, itemId;
  };
  std::vector<Ranked> ranked;
  for (const IconRowPlace& row : rows) {
    if (!Overlaps(row.place, view)) continue;
    const std::int64_t dx = CentreX2(row.place) - anchorX, dy = CentreY2(row.place) - anchorY;
    // This is the squared distance in doubled units: centres 10 apart vertically give dy 20 and
    // distance 400. The order is the same as with true distances.
    ranked.push_back({dx * dx + dy * dy, row.place.top, row.place.left, row.itemId});
  }
  // Rows equal in distance, top and left keep their input order.
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return std::tie(a.distance, a.top, a.left) < std::tie(b.distance, b.top, b.left);
  });
  std::vector<int> order;
  order.reserve(ranked.size());
  for (const Ranked& r : ranked) order.push_back(r.itemId);
  return order;
}

IconAnswer IconOrder_Judge(bool itemListed, IconSizes extractedAt, IconSizes now, unsigned jobEpoch,
                           unsigned loadEpoch) {
  // The checks run in this order, so a removed item is reported as gone even if the sizes and the
  // epoch changed too.
  if (!itemListed) return IconAnswer::ItemGone;
  if (extractedAt.large != now.large || extractedAt.small != now.small) return IconAnswer::SizeChanged;
  if (jobEpoch != loadEpoch) return IconAnswer::Outdated;
  return IconAnswer::Use;
}
