#pragma once
// What the game scene, its controller and its heads-up display share: where their sounds and
// analytics events go (the library's analytics), and the Game sheet. Sounds go through the audio manager once
// the game has configured it (nothing plays before); tests install a sink that records them.

#include <functional>
#include <memory>
#include <string>

#include "engine/display/ImageSheet.h"
#include "qvlibrary/QVUtil.h"

namespace game {

struct GameSoundSink {
    std::function<void(const std::string& key, double volume, double pitch)> play{};
    std::function<void(const std::string& key)> stop{};
    std::function<void(const std::string& group)> loadGroup{};
};
// An empty sink (or empty members) gives back the audio manager.
void setGameSoundSink(GameSoundSink sink);
void playGameSound(const std::string& key, double volume = 1, double pitch = 1);
void stopGameSound(const std::string& key);
void loadGameSoundGroup(const std::string& group);

void logAnalyticsEvent(const std::string& event);

struct GameSheet {
    std::shared_ptr<engine::ImageSheet> sheet;
    qv::SheetInfoRef info;
};
// The Game sheet of the current image variant, opened once; both null when it is missing.
const GameSheet& gameSheet();
void unloadGameSheet();  // tests: the next use opens it again

}  // namespace game
