/*
 * Holds the one network the process uses and plays the answers of the recording network. Both
 * global functions go through the same static slot, which is built on first use.
 */
#include "engine/services/GameNetwork.h"

#include "engine/native/Installed.h"

namespace engine::services {

namespace {

native::Installed<GameNetwork, RecordingGameNetwork>& installed() {
    static native::Installed<GameNetwork, RecordingGameNetwork> slot;
    return slot;
}

}  // namespace

const char* gameNetworkName(GameNetworkKind kind) {
    return kind == GameNetworkKind::gameCenter ? "gamecenter" : "openfeint";
}

void RecordingGameNetwork::signIn(const GameNetworkPlayer& player) {
    // A listener may start the network again; walk a copy.
    auto starts = starts_;
    for (const auto& s : starts)
        if (s.onSignIn) s.onSignIn(player);
}

void RecordingGameNetwork::answerAchievement(size_t index, GameNetworkAnswer answer) {
    // The callback is taken out before it is called, so a report is answered once even if the
    // callback answers the same index again or adds reports.
    if (index >= achievements_.size() || !achievements_[index].done) return;
    auto done = std::move(achievements_[index].done);
    achievements_[index].done = nullptr;
    done(answer);
}

GameNetwork& gameNetwork() {
    return installed().get();
}

std::unique_ptr<GameNetwork> setGameNetwork(std::unique_ptr<GameNetwork> network) {
    return installed().set(std::move(network));
}

}  // namespace engine::services
