/*
 * Passes each entry of a completed "achievements" event to the game network and, with a login, to
 * the social network; a single connection object is the only sign of whether listening is on, so
 * init, shutdown and isListening all go through it.
 */
#include "qvlibrary/services/QVAchievementsReporter.h"

#include "engine/runtime/Runtime.h"
#include "qvlibrary/services/QVAchievementsManager.h"
#include "qvlibrary/services/QVFB.h"
#include "qvlibrary/services/QVGameNetwork.h"

namespace qv::QVAchievementsReporter {

namespace {

engine::Connection& listener() {
    static engine::Connection c;
    return c;
}

void report(const engine::Table& event) {
    if (event.text("phase") != "completed") return;
    auto entries = event.table("achievements");
    if (!entries) return;
    for (const engine::Value& item : entries->items()) {
        auto entry = item.tableOrNone();
        if (!entry) continue;
        if (const std::string id = entry->text("achievementID"); !id.empty())
            QVGameNetwork::unlockAchievement(id);
        // The login is checked as each entry is handled. An entry that arrives without one is not
        // kept here for later.
        if (const std::string url = entry->text("facebookURL"); !url.empty() && QVFB::didLogin())
            QVFB::completeAchievement(url);
    }
}

}  // namespace

void init() {
    if (isListening()) return;
    listener() = engine::runtime().addEventListener(QVAchievementsManager::kEventName, report);
}

void shutdown() {
    listener().disconnect();
}

bool isListening() {
    return listener().connected();
}

}  // namespace qv::QVAchievementsReporter
