#include "game/fixture1.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "game/GameLevels.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "qvlibrary/core/QVSettingsFile.h"

namespace game {

bool applyFixture1() {
    auto& settings = qv::QVSettings();
    if (settings.read(kAppliedFixtureKey).truthy()) {
        engine::log::print("Already applied fixture");
        return false;
    }
    auto manager = gameLevelsManager();
    engine::Value record = manager ? settings.read(manager->key()) : engine::Value();
    engine::Value current = record.isTable() ? record.asTable().get("currentLevel") : engine::Value();
    if (manager && current.isInteger()) {
        // Never past the last level: an index without a level would change nothing but the log.
        int64_t last = std::min<int64_t>(current.asInteger() + 1, manager->count());
        for (int64_t i = 1; i <= last; ++i) {
            engine::log::print("Unlocking level " + std::to_string(i));
            manager->setLevelLockedByIndex(i, false);
        }
    } else {
        engine::log::print("no last level played");
    }
    settings.write(kAppliedFixtureKey, true);
    // Saved at once, so a crash before the next suspend does not run the fix a second time.
    settings.save();
    return true;
}

}  // namespace game
