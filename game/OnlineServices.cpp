/*
 * Builds the desktop game network and social SDK from their own settings sections, makes them the
 * engine's current ones, and then links the high-score table to the library's game network.
 */
#include "game/OnlineServices.h"

#include "engine/services/DesktopGameNetwork.h"
#include "engine/services/DesktopSocialSdk.h"
#include "game/HighScoreManager.h"
#include "game/Screens/Style.h"
#include "qvlibrary/services/QVGameNetwork.h"

namespace game {

void installOnlineServices(const engine::Table& services) {
    const engine::Table network = services.get("gameNetwork").asTable();
    engine::services::setGameNetwork(
        engine::services::DesktopGameNetwork::create({.address = network.text("address"),
                                                      .playerToken = network.text("playerToken"),
                                                      .style = {.font = Style::defaultFont()}}));
    const engine::Table facebook = services.get("facebook").asTable();
    engine::services::setSocialSdk(engine::services::DesktopSocialSdk::create(
        {.graphURL = facebook.text("graphURL"), .userToken = facebook.text("userToken")}));
    // The lambda captures nothing, so it keeps no reference to the settings or to the objects
    // created above; the leaderboard name and score are passed on unchanged.
    HighScoreManager::setLeaderboardPoster([](const std::string& leaderboard, double score) {
        qv::QVGameNetwork::postHighScore(leaderboard, score);
    });
}

}  // namespace game
