#pragma once
// The online services of this machine, put in place at start-up from the services settings: the
// desktop's game network and social-network SDK (each off, and saying so once, while its address
// or token is missing), and the high-score table's leaderboard poster.

#include "engine/core/Value.h"

namespace game {

void installOnlineServices(const engine::Table& services);

}  // namespace game
