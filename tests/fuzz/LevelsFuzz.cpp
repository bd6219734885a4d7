// The level definitions: any text parses to a list of levels or to none, and a list that parses
// makes a game-levels manager and a game configuration for each of its levels.

#include <cstdint>

#include "engine/storage/Paths.h"
#include "game/GameLevels.h"
#include "game/Screens/ScreenGame/GameConfiguration.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLogs();
    engine::paths().setDocuments(fuzzsupport::privateFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Table levels = game::GameLevels::parse(fuzzsupport::text(data, size));
    if (levels.empty()) return 0;
    // A fresh store each time: nothing of one input reaches the next.
    qv::clearQVConfigs();
    qv::QVSettingsFile::resetShared();
    auto manager = game::createGameLevelsManager(levels);
    qv::QVSettings().write("currentGameMode", "kGameModeLevels");
    qv::QVSettings().write("currentGameDifficulty", "kGameDifficultyMedium");
    for (int64_t i = 1; i <= manager->count(); ++i) {
        manager->setLevel(i);
        (void)game::GameConfiguration::create();
    }
    manager->goToNextLevel(true);
    manager->goToPreviousLevel(false);
    game::setGameLevelsManager(nullptr);
    return 0;
}
