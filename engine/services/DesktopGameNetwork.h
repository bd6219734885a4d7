#pragma once
// The desktop's game network, in a window and headless alike. It speaks JSON over HTTP to the
// game-network address of the services settings, as the player whose token the settings give
// (that token stands in for the device's signed-in account):
//
//   POST {address}session                      {"network": "gamecenter" | "openfeint",
//                                               openfeint: "productKey", "secret", "displayName",
//                                               "appId"}
//        -> {"player": {"id": ..., "alias": ...}}                 the player has signed in
//   POST {address}achievements/{id}            {"percentComplete": 100, "showsCompletionBanner": true}
//   POST {address}leaderboards/{id}/scores     {"score": 880, "displayText": "880 pts"}
//   GET  {address}leaderboards/{id}?scope=week|all
//        -> {"scores": [{"player": ..., "score": ..., "displayText": ...}, ...]}  best first
//
// Every request carries "Authorization: Bearer {token}" and goes only over https (plain http to
// this machine, for tests); ids in paths are percent-encoded. A request succeeds only on a 2xx
// answer whose body has no "error" member.
//
// With no address (or a placeholder) or no token the network is off: nothing is sent, reports
// are answered as not taken (so the caller keeps them for later), and the views show what the
// device holds. Either way every posted score is also kept on the device (the best few per
// board, in a JSON file of the documents folder), so the leaderboards show real scores offline.
//
// The views are pages in the web pop-up, over the whole screen, with a CLOSE link.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/net/Http.h"
#include "engine/services/GameNetwork.h"
#include "engine/services/GameNetworkPages.h"

namespace engine::services {

class DesktopGameNetwork : public GameNetwork {
  public:
    struct Params {
        std::string address{};      // ends in "/" or gets one
        std::string playerToken{};  // never logged, never in an address
        std::string scoresFile = "GameNetworkScores.json";
        size_t keptScores = 10;  // per board, on the device
        GameNetworkPageStyle style{};
        double readTimeoutMs = 5000;  // of a board read for the view
    };
    static std::unique_ptr<DesktopGameNetwork> create(const Params& params);
    ~DesktopGameNetwork() override;

    void start(GameNetworkStartParams params) override;
    void reportAchievement(const AchievementReport& report, GameNetworkDone done) override;
    void reportScore(const ScoreReport& report, GameNetworkDone done) override;
    void showAchievements(const AchievementsView& view) override;
    void showLeaderboards(const LeaderboardsView& view) override;

    // Sends to the network (an address and a token are configured).
    bool isOn();
    // The player of the last sign-in.
    const std::optional<GameNetworkPlayer>& player() const { return player_; }
    // The scores kept on the device for a board, best first.
    std::vector<LeaderboardScore> deviceScores(const std::string& board);
    // The file of the page shown last (the temporary folder).
    const std::string& pagePath() const { return pagePath_; }

  private:
    explicit DesktopGameNetwork(const Params& params) : params_(params) {}
    net::Request request(net::Method method, const std::string& path, const Table& body = Table());
    // Sends the request; done hears the answer's JSON object (when it is one) and its verdict.
    using AnswerDone = std::function<void(const std::optional<Table>& body, const GameNetworkAnswer&)>;
    void send(net::Request request, AnswerDone done);
    void answerLater(GameNetworkDone done, GameNetworkAnswer answer);
    Table& scores();
    void keepScore(const ScoreReport& report);
    std::string status();
    void showPage(const std::string& name, const std::string& html);
    // Shows a view's page, and shows it again with the sign-in's outcome while it stays open.
    void showView(const std::string& name, std::function<std::string()> build);
    void closeView();

    Params params_;
    std::optional<bool> on_;
    std::optional<GameNetworkPlayer> player_;
    bool signInFailed_ = false;
    std::optional<Table> scores_;
    std::string pagePath_;
    uint64_t viewGeneration_ = 0;
    std::function<void()> refreshView_;
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};

}  // namespace engine::services
