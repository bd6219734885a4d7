#include "game/QV.h"

#include <functional>

#include "engine/core/Log.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVCredits.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/core/QVLogger.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVUtil.h"
#include "qvlibrary/services/QVAchievementsManager.h"
#include "qvlibrary/services/QVAchievementsReporter.h"
#include "qvlibrary/services/QVAds.h"
#include "qvlibrary/services/QVAnalytics.h"
#include "qvlibrary/services/QVFB.h"
#include "qvlibrary/services/QVGameNetwork.h"
#include "qvlibrary/services/QVPush.h"
#include "qvlibrary/services/QVRating.h"
#include "qvlibrary/services/QVRegister.h"
#include "qvlibrary/ui/QVStage.h"

namespace game::QV {

namespace {

Options& options() {
    static Options o;
    return o;
}

struct Step {
    std::string name;
    std::function<void()> load;  // empty: not part of this build
};

const std::vector<Step>& steps() {
    // Components that only offer operations load with nothing to do here.
    static const auto nothing = [] {};
    static const std::vector<Step> list = {
        {"QVUtil", [] { qv::loadUtil({.seed = options().seed}); }},  // seeds the generator, picks the variant
        {"QVScreenDimensions", [] { qv::loadScreenDimensions(); }},
        {"QVDevices",
         [] {
             if (!options().platform.empty()) qv::setPlatformOverride(options().platform);
             qv::loadDevices();
         }},
        {"QVAnalytics", [] { qv::QVAnalytics::load(); }},  // starts the service with this platform's key
        {"QVTimer", nothing},
        {"QVTransition", nothing},
        {"QVTransitionImproved", nothing},
        {"QVUI", nothing},
        {"QVSettingsFile", [] { qv::QVSettings(); }},  // reads its file, merges defaults, saves on suspend
        {"QVLogger", [] { qv::QVLogger::load(); }},    // reads the debug switch
        {"QVRating", [] { qv::QVRating::init(); }},
        {"QVMoreGames", nothing},
        {"QVAds", [] { qv::QVAds::init(); }},  // fetches the mediation configuration
        {"QVAudio", [] { qv::QVAudio::load(); }},  // reads the music and effects switches
        {"QVPush", [] { qv::QVPush::init(); }},
        {"QVRegister", [] { qv::QVRegister::register_(); }},
        {"QVFB", [] { qv::QVFB::load(); }},
        {"QVCredits", [] { qv::QVCredits::shared(); }},  // reads its file
        {"QVStateMachine", nothing},
        {"QVStage", [] { qv::QVStage::load(); }},  // takes its window from the visible screen
        {"QVCache", nothing},
        {"QVStateButton", nothing},
        {"QVDebug", nothing},
        {"QVScoreNormalizer", nothing},
        {"QVGameNetwork", [] { qv::QVGameNetwork::loadAchievements(); }},      // opens its table, signs in
        {"QVAchievementsManager", [] { qv::QVAchievementsManager::init(); }},  // merges its file
        {"QVAchievementsReporter", [] { qv::QVAchievementsReporter::init(); }},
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

void setOptions(Options o) {
    options() = std::move(o);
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
