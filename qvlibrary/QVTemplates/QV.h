#pragma once
// The template's library loader: the game's loader without the components a new game may not
// need (improved transitions, state machine, stage, cache, state button, debug overlay, game
// network, achievements and the game-levels manager). A second load() runs nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvtemplate::QV {

struct Options {
    std::optional<uint64_t> seed = {};  // --seed; absent: the wall clock
    std::string platform = {};          // --platform; empty: this machine's
};

void load(const Options& options = {});
// The components in loading order, and those of them that have loaded.
const std::vector<std::string>& order();
const std::vector<std::string>& loaded();
// Forgets that the loader ran (tests).
void reset();

}  // namespace qvtemplate::QV
