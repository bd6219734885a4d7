#pragma once
// The library loader: brings qvlibrary up by loading its components in one fixed order. Several
// components start working when they load (the stores read their files, the audio manager reads its
// switches), so this order is the library's start-up order. A component is loaded once per run; a
// second load() runs nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game::QV {

// What the run asks of the components that set up the platform when they load.
struct Options {
    std::optional<uint64_t> seed = {};  // --seed; absent: the wall clock
    std::string platform = {};          // --platform; empty: this machine's
};
void setOptions(Options options);

// Loads every component in order; components this build does not have are skipped by name.
void load();
bool isLoaded();

// The components in loading order, and which of them were loaded or skipped.
const std::vector<std::string>& order();
const std::vector<std::string>& loaded();
const std::vector<std::string>& skipped();

// Forgets that the loader ran (tests).
void reset();

}  // namespace game::QV
