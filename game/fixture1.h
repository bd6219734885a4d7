#pragma once
// The one-off data fix: at the first launch of an installation, unlock every level up to one past
// the stored current level, then mark the fix as applied in the settings store.

namespace game {

inline constexpr const char* kAppliedFixtureKey = "appliedFixture";

// Runs the fix unless "appliedFixture" is already true. Returns true when it ran.
bool applyFixture1();

}  // namespace game
