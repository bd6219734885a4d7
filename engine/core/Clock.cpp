/*
 * Keeps a borrowed pointer to the installed wall clock, which must outlive its use; null selects
 * the system clock.
 */
#include "engine/core/Clock.h"

namespace engine {

namespace {
WallClock*& installedWallClock() {
    static WallClock* clock = nullptr;
    return clock;
}
}  // namespace

WallClock& wallClock() {
    static SystemWallClock system;
    WallClock* c = installedWallClock();
    return c ? *c : system;
}

void setWallClock(WallClock* clock) {
    installedWallClock() = clock;
}

}  // namespace engine
