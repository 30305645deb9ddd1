#include "app/splash_timing.h"

unsigned long SplashRemainingWait(unsigned long shownAt, unsigned long now) {
  // The mask keeps the difference 32-bit: shownAt 0xFFFFFF00 and now 0x50 give 336, so no wait.
  const unsigned long elapsed = (now - shownAt) & 0xFFFFFFFFul;
  if (elapsed == 0 || elapsed >= kSplashMinimumMs) return 0;
  return kSplashMinimumMs - elapsed;
}
