// virtual_time.h: runs the headless desktop on a clock the test sets and advances, so a face
// can be drawn at a fixed local time and ticks can be fired without waiting.
#pragma once

#include <stdint.h>

namespace virtual_time {
// Installs the headless backend with its time sources replaced; call before any window call.
void Install(int year, int month, int day, int dayOfWeek, int hour, int minute, int second,
             uint32_t tickCount);
// Moves the local time and the tick count on (also what Sleep does on this desktop).
void Advance(uint32_t ms);
} // namespace virtual_time
