// The splash screen's one rule of time: it stays up for at least a quarter of a second.
#pragma once

constexpr unsigned long kSplashMinimumMs = 250;

// How long to wait before hiding a splash shown at tick `shownAt` when the tick count is `now`
// (32-bit milliseconds that wrap). An elapsed time of 1 to 249 ms waits for the rest of the 250;
// 0 ms (no tick has passed, or the clock says nothing) and 250 ms or more do not wait.
unsigned long SplashRemainingWait(unsigned long shownAt, unsigned long now);
