/*
 * Looks a type up by linear search, and hands out the one table whose identity marks an empty
 * cell.
 */
#include "game/Constants.h"

#include <algorithm>

namespace game {

bool isTypeIn(const std::string& type, const TypeList& types) {
    return !type.empty() && std::find(types.begin(), types.end(), type) != types.end();
}

const engine::Table& kEmpty() {
    static const engine::Table empty;
    return empty;
}

}  // namespace game
