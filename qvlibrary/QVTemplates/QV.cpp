/*
 * Starts the library's components in a fixed order and records how far it got. load() walks a
 * table of names and functions: a name enters order before its step runs and loaded after it, so
 * if a step throws, the last name in order is the one that failed.
 */
#include "qvlibrary/QVTemplates/QV.h"

#include <functional>

#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVCredits.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/core/QVLogger.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVUtil.h"
#include "qvlibrary/services/QVAds.h"
#include "qvlibrary/services/QVAnalytics.h"
#include "qvlibrary/services/QVFB.h"
#include "qvlibrary/services/QVPush.h"
#include "qvlibrary/services/QVRating.h"
#include "qvlibrary/services/QVRegister.h"

namespace qvtemplate::QV {

namespace {

struct State {
    bool done = false;
    std::vector<std::string> order, loaded;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void load(const Options& options) {
    State& s = state();
    if (s.done) return;
    // Set before the steps run, so a load() from within a step returns at once. After a step that
    // throws, load() stays without effect until reset().
    s.done = true;
    static const auto nothing = [] {};  // components that only offer operations
    // The lambdas capture options by reference, which holds because the table is run and dropped
    // before load() returns.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"QVUtil", [&] { qv::loadUtil({.seed = options.seed}); }},
        {"QVScreenDimensions", [] { qv::loadScreenDimensions(); }},
        {"QVDevices",
         [&] {
             // The override goes in first, so that loadDevices() and the steps after it run with
             // it.
             if (!options.platform.empty()) qv::setPlatformOverride(options.platform);
             qv::loadDevices();
         }},
        {"QVAnalytics", [] { qv::QVAnalytics::load(); }},  // starts the service with this platform's key
        {"QVTimer", nothing},
        {"QVTransition", nothing},
        {"QVUI", nothing},
        {"QVSettingsFile", [] { qv::QVSettings(); }},
        {"QVLogger", [] { qv::QVLogger::load(); }},
        {"QVRating", [] { qv::QVRating::init(); }},
        {"QVMoreGames", nothing},
        {"QVAds", [] { qv::QVAds::init(); }},  // fetches the mediation configuration
        {"QVAudio", [] { qv::QVAudio::load(); }},
        {"QVPush", [] { qv::QVPush::init(); }},
        {"QVRegister", [] { qv::QVRegister::register_(); }},
        {"QVFB", [] { qv::QVFB::load(); }},
        {"QVCredits", [] { qv::QVCredits::shared(); }},
        {"QVScoreNormalizer", nothing},
    };
    for (const auto& [name, run] : steps) {
        s.order.push_back(name);
        run();
        s.loaded.push_back(name);
    }
}

const std::vector<std::string>& order() {
    return state().order;
}
const std::vector<std::string>& loaded() {
    return state().loaded;
}
void reset() {
    // Only the record is cleared; the components are not unloaded, so the next load() runs their
    // steps again.
    state() = State();
}

}  // namespace qvtemplate::QV
