#pragma once
// What the game scene, its controller and its heads-up display share: where their sounds and
// analytics events go (the library's analytics), and the Game sheet. Sounds go through the audio manager once
// the game has configured it (nothing plays before); tests install a sink that records them.

#include <functional>
#include <memory>
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/display/ImageSheet.h"
#include "qvlibrary/core/QVTransitionImproved.h"
#include "qvlibrary/core/QVUtil.h"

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

// A shake from side to side (ten 50 ms steps 2 points either way of (restX, restY), then back
// there), by tweens of the owner's controls; done runs when it is over (not when the owner stops).
// With a key, a new shake under the same key replaces one still running.
void shake(qv::ImprovedTransitionControls& tweens, const std::shared_ptr<engine::DisplayObject>& object,
           double restX, double restY, std::function<void()> done = {}, std::string key = {});

struct GameSheet {
    std::shared_ptr<engine::ImageSheet> sheet;
    qv::SheetInfoRef info;
};
// The Game sheet of the current image variant, opened once; both null when it is missing.
const GameSheet& gameSheet();
void unloadGameSheet();  // tests: the next use opens it again

}  // namespace game
