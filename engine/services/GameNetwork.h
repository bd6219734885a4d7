#pragma once
// The device's game network: the service that keeps a player's achievements and leaderboard
// scores and shows them in its own views. A phone has one of two networks (chosen by the caller):
// gameCenter, which signs the local player in and answers every report, or openFeint, started
// with the application's credentials. The library's game-network client talks to whichever is
// installed here.
//
// Every report is answered once, on the event thread (never before the call returns), with
// whether the network took it. Sign-ins are told to the listener given at start.
//
// The desktop's network (DesktopGameNetwork) speaks a small JSON protocol to the game-network
// address of the services settings and keeps scores on the device; tests install a
// RecordingGameNetwork and answer by hand.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::services {

enum class GameNetworkKind { gameCenter, openFeint };
const char* gameNetworkName(GameNetworkKind kind);  // "gamecenter", "openfeint"

struct GameNetworkPlayer {
    std::string id;
    std::string alias;
};

struct GameNetworkStartParams {
    GameNetworkKind network = GameNetworkKind::gameCenter;
    // openFeint: the application's product key, secret, display name and id.
    std::string productKey{};
    std::string secret{};
    std::string displayName{};
    std::string appId{};
    // Called each time the player has signed in.
    std::function<void(const GameNetworkPlayer&)> onSignIn{};
};

struct GameNetworkAnswer {
    bool ok = false;         // the network took the report
    std::string error = {};  // why not, for a WARNING line
};
using GameNetworkDone = std::function<void(const GameNetworkAnswer&)>;

struct AchievementReport {
    std::string identifier;  // the achievement's id on the network
    double percentComplete = 100;
    bool showsCompletionBanner = true;
};

struct ScoreReport {
    std::string leaderboard;  // the board's id on the network
    double score = 0;
    std::string displayText = {};  // how the network shows it ("880 pts"); empty: the number
};

// What the achievements view shows: every achievement of the game, in order.
struct AchievementsView {
    struct Entry {
        std::string id;
        std::string name;
        double points = 0;
        bool unlocked = false;
    };
    std::vector<Entry> entries;
};

// What the leaderboards view shows: the game's boards, or one of them.
struct LeaderboardsView {
    struct Board {
        std::string identifier;  // on the network; empty: a board this network does not hold
        std::string name;
    };
    enum class TimeScope { allTime, week };
    std::vector<Board> boards;
    TimeScope timeScope = TimeScope::allTime;
};

class GameNetwork {
  public:
    virtual ~GameNetwork() = default;
    virtual void start(GameNetworkStartParams params) = 0;
    virtual void reportAchievement(const AchievementReport& report, GameNetworkDone done) = 0;
    virtual void reportScore(const ScoreReport& report, GameNetworkDone done) = 0;
    virtual void showAchievements(const AchievementsView& view) = 0;
    virtual void showLeaderboards(const LeaderboardsView& view) = 0;
};

// Keeps every call; answers only when the test says so.
class RecordingGameNetwork : public GameNetwork {
  public:
    struct PendingAchievement {
        AchievementReport report;
        GameNetworkDone done;
    };
    struct PendingScore {
        ScoreReport report;
        GameNetworkDone done;
    };

    void start(GameNetworkStartParams params) override { starts_.push_back(std::move(params)); }
    void reportAchievement(const AchievementReport& report, GameNetworkDone done) override {
        achievements_.push_back({report, std::move(done)});
    }
    void reportScore(const ScoreReport& report, GameNetworkDone done) override {
        scores_.push_back({report, std::move(done)});
    }
    void showAchievements(const AchievementsView& view) override { achievementViews_.push_back(view); }
    void showLeaderboards(const LeaderboardsView& view) override { leaderboardViews_.push_back(view); }

    const std::vector<GameNetworkStartParams>& starts() const { return starts_; }
    const std::vector<PendingAchievement>& achievements() const { return achievements_; }
    const std::vector<PendingScore>& scores() const { return scores_; }
    const std::vector<AchievementsView>& achievementViews() const { return achievementViews_; }
    const std::vector<LeaderboardsView>& leaderboardViews() const { return leaderboardViews_; }

    // The player signs in: every start's listener hears it.
    void signIn(const GameNetworkPlayer& player = {"player-1", "Player"});
    // Answers the report at that position (in order of arrival).
    void answerAchievement(size_t index, GameNetworkAnswer answer);

  private:
    std::vector<GameNetworkStartParams> starts_;
    std::vector<PendingAchievement> achievements_;
    std::vector<PendingScore> scores_;
    std::vector<AchievementsView> achievementViews_;
    std::vector<LeaderboardsView> leaderboardViews_;
};

// The process's game network: a RecordingGameNetwork until another is installed. setGameNetwork
// returns the one it replaces; nullptr puts a fresh recording one back.
GameNetwork& gameNetwork();
std::unique_ptr<GameNetwork> setGameNetwork(std::unique_ptr<GameNetwork> network);

}  // namespace engine::services
