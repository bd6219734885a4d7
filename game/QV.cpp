#include "game/QV.h"

#include <functional>

#include "engine/core/Log.h"
#include "qvlibrary/QVConfigRegistry.h"
#include "qvlibrary/QVCredits.h"
#include "qvlibrary/QVSettingsFile.h"

namespace game::QV {

namespace {

struct Step {
    std::string name;
    std::function<void()> load;  // empty: not part of this build
};

const std::vector<Step>& steps() {
    // Components that only offer operations load with nothing to do here.
    static const auto nothing = [] {};
    static const std::vector<Step> list = {
        {"QVUtil", {}},
        {"QVScreenDimensions", {}},
        {"QVDevices", {}},
        {"QVAnalytics", {}},
        {"QVTimer", nothing},
        {"QVTransition", nothing},
        {"QVTransitionImproved", nothing},
        {"QVUI", {}},
        {"QVSettingsFile", [] { qv::QVSettings(); }},  // reads its file, merges defaults, saves on suspend
        {"QVLogger", {}},
        {"QVRating", {}},
        {"QVMoreGames", {}},
        {"QVAds", {}},
        {"QVAudio", {}},
        {"QVPush", {}},
        {"QVRegister", {}},
        {"QVFB", {}},
        {"QVCredits", [] { qv::QVCredits::shared(); }},  // reads its file
        {"QVStateMachine", nothing},
        {"QVStage", {}},
        {"QVCache", {}},
        {"QVStateButton", {}},
        {"QVDebug", {}},
        {"QVScoreNormalizer", {}},
        {"QVGameNetwork", {}},
        {"QVAchievementsManager", {}},
        {"QVAchievementsReporter", {}},
        {"QVGameLevelsManager", nothing},
    };
    return list;
}

struct State {
    bool done = false;
    std::vector<std::string> order, loaded, skipped;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void load() {
    State& s = state();
    if (s.done) return;
    s.done = true;
    for (const Step& step : steps()) {
        s.order.push_back(step.name);
        if (!step.load) {
            s.skipped.push_back(step.name);
            if (qv::qvDebug()) engine::log::print("QV : load - " + step.name + " is not part of this build");
            continue;
        }
        step.load();
        s.loaded.push_back(step.name);
    }
}

bool isLoaded() {
    return state().done;
}
const std::vector<std::string>& order() {
    return state().order;
}
const std::vector<std::string>& loaded() {
    return state().loaded;
}
const std::vector<std::string>& skipped() {
    return state().skipped;
}
void reset() {
    state() = State();
}

}  // namespace game::QV
