/*
 * Reports achievements and scores to a web service, keeps scores in a local JSON file, and shows
 * achievements and leaderboards as HTML pages in a web pop-up. Requests are built by request and
 * sent by send, where verdict turns the response into one ok-or-error answer for the callback. A
 * score is kept locally before it is sent, and the leaderboard view falls back on those scores
 * when the network is off or a board cannot be read. viewGeneration_ ties delayed work to the view
 * that began it, so a late answer cannot bring back a closed or replaced view.
 */
#include "engine/services/DesktopGameNetwork.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/native/WebAddress.h"
#include "engine/native/WebPopup.h"
#include "engine/net/Encoding.h"
#include "engine/net/Services.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"

namespace engine::services {

namespace {

constexpr const char* kComponent = "GameNetwork";
// Limits the scores taken from a network answer; the device's own lists are limited by
// params_.keptScores instead.
constexpr size_t kMaxReadScores = 100;

void warn(const std::string& operation, const std::string& what) {
    log::warning(kComponent, operation, what);
}

// The answer's verdict: only a 2xx answer without an "error" member is taken.
GameNetworkAnswer verdict(const net::Response& response, std::optional<Table>* decodedOut = nullptr) {
    auto decoded = json::decode(response.body);
    std::optional<Table> object;
    if (decoded.value && decoded.value->isTable()) object = decoded.value->asTable();
    if (decodedOut) *decodedOut = object;
    // Tested before the HTTP status, so a refusal with a body is reported in the network's own
    // words. A table under "error" gives its "message", another value its text: {"error":
    // {"message": "no board"}} yields "the network refused it: no board".
    if (object && object->has("error")) {
        Value error = object->get("error");
        std::string message = error.isTable() ? error.asTable().text("message") : error.asText();
        return {false, "the network refused it" + (message.empty() ? std::string() : ": " + message)};
    }
    if (response.isError()) return {false, response.error};
    // A body that is not a JSON object still passes, which is enough for reports. start and
    // showLeaderboards need the object, so they test for it as well.
    return {true, {}};
}

}  // namespace

std::unique_ptr<DesktopGameNetwork> DesktopGameNetwork::create(const Params& params) {
    auto network = std::unique_ptr<DesktopGameNetwork>(new DesktopGameNetwork(params));
    // Request paths are appended without a slash of their own, so the address must end in one: a
    // base ending in "api" becomes "api/", and "session" then gives "api/session". An empty
    // address stays empty, so isOn still sees that none was set.
    if (!network->params_.address.empty() && network->params_.address.back() != '/')
        network->params_.address += '/';
    return network;
}

DesktopGameNetwork::~DesktopGameNetwork() = default;

// The check runs once and its result is kept in on_, so later calls repeat neither the check nor
// anything it reports.
bool DesktopGameNetwork::isOn() {
    if (!on_)
        on_ =
            net::serviceAddress(kComponent, params_.address, params_.playerToken, "player token").has_value();
    return *on_;
}

// The body is used for Post only; for other methods it is ignored. One that cannot be encoded is
// sent as "{}".
net::Request DesktopGameNetwork::request(net::Method method, const std::string& path, const Table& body) {
    net::Request r;
    if (method == net::Method::Post) {
        r = net::jsonPost(params_.address + path, json::encode(body).text.value_or("{}"));
    } else {
        r.method = method;
        r.url = params_.address + path;
    }
    r.headers.emplace_back("Authorization", "Bearer " + params_.playerToken);
    return r;
}

// done receives the decoded object next to the verdict, and the object may be present even when
// the verdict is a failure. Binding the request to lifetime_ makes its owner count as dead once
// this object has released it.
void DesktopGameNetwork::send(net::Request r, AnswerDone done) {
    net::http().send(
        std::move(r),
        [done = std::move(done)](const net::Response& response) {
            std::optional<Table> body;
            GameNetworkAnswer answer = verdict(response, &body);
            done(body, answer);
        },
        WeakOwner(lifetime_));
}

// Answers through the runtime's queue, so a caller gets its result by callback even when nothing
// is sent. An empty done posts nothing.
void DesktopGameNetwork::answerLater(GameNetworkDone done, GameNetworkAnswer answer) {
    if (!done) return;
    std::weak_ptr<char> alive = lifetime_;
    runtime().post([alive, done = std::move(done), answer = std::move(answer)] {
        if (!alive.expired()) done(answer);
    });
}

// When the network is off this returns silently: onSignIn is not called and signInFailed_ stays
// unset.
void DesktopGameNetwork::start(GameNetworkStartParams params) {
    if (!isOn()) return;
    Table body{{"network", gameNetworkName(params.network)}};
    if (params.network == GameNetworkKind::openFeint) {
        body.set("productKey", params.productKey);
        body.set("secret", params.secret);
        body.set("displayName", params.displayName);
        body.set("appId", params.appId);
    }
    auto onSignIn = std::move(params.onSignIn);
    std::weak_ptr<char> alive = lifetime_;
    send(request(net::Method::Post, "session", body),
         [this, alive, onSignIn](const std::optional<Table>& answer, const GameNetworkAnswer& v) {
             if (alive.expired()) return;
             auto player = answer ? answer->table("player") : std::nullopt;
             // A sign-in counts only with a player that has a non-empty id; the alias falls back
             // to that id.
             if (!v.ok || !player || player->text("id").empty()) {
                 signInFailed_ = true;
                 warn("signIn", v.ok ? std::string("the answer names no player") : v.error);
                 if (refreshView_) refreshView_();
                 return;
             }
             signInFailed_ = false;
             player_ = GameNetworkPlayer{player->text("id"), player->text("alias", player->text("id"))};
             // The state is updated before the refresh because the rebuilt page reads it through
             // status().
             if (refreshView_) refreshView_();
             if (onSignIn) onSignIn(*player_);
         });
}

void DesktopGameNetwork::reportAchievement(const AchievementReport& report, GameNetworkDone done) {
    if (!isOn()) return answerLater(std::move(done), {false, "the game network is off"});
    Table body{{"percentComplete", report.percentComplete},
               {"showsCompletionBanner", report.showsCompletionBanner}};
    send(request(net::Method::Post, "achievements/" + net::urlEncode(report.identifier), body),
         [done = std::move(done)](const std::optional<Table>&, const GameNetworkAnswer& answer) {
             // done is optional, and calling an empty std::function would throw.
             if (done) done(answer);
         });
}

void DesktopGameNetwork::reportScore(const ScoreReport& report, GameNetworkDone done) {
    // Comes before the network check, so the score is on the device whether the network is off,
    // refuses it or never answers.
    keepScore(report);
    if (!isOn()) return answerLater(std::move(done), {false, "the game network is off"});
    Table body{{"score", report.score}};
    if (!report.displayText.empty()) body.set("displayText", report.displayText);
    send(request(net::Method::Post, "leaderboards/" + net::urlEncode(report.leaderboard) + "/scores", body),
         [done = std::move(done)](const std::optional<Table>&, const GameNetworkAnswer& answer) {
             if (done) done(answer);
         });
}

// --- scores kept on the device

Table& DesktopGameNetwork::scores() {
    if (scores_) return *scores_;
    const std::string path = paths().pathForFile(params_.scoresFile);
    // Set before reading, so a missing file leaves an empty table and is not looked for again.
    scores_ = Table();
    if (auto text = files::read(path)) {
        auto decoded = json::decode(*text);
        // A table with list entries came from a JSON array, not from an object keyed by board, so
        // [1, 2] is turned away. Moving the file aside keeps its content from being overwritten by
        // the next save.
        if (decoded.value && decoded.value->isTable() && decoded.value->asTable().length() == 0) {
            scores_ = decoded.value->asTable();
        } else {
            auto moved = files::moveAside(path);
            warn("load", "the scores file " + path + " is not a JSON object" +
                             (moved ? "; moved it aside as " + *moved : std::string()) +
                             " and started empty");
        }
    }
    return *scores_;
}

std::vector<LeaderboardScore> DesktopGameNetwork::deviceScores(const std::string& board) {
    return leaderboardScoresFrom(scores().get(board), params_.keptScores);
}

void DesktopGameNetwork::keepScore(const ScoreReport& report) {
    // A NaN would also break the ordering that the sort below relies on.
    if (report.leaderboard.empty() || !std::isfinite(report.score)) return;
    auto kept = deviceScores(report.leaderboard);
    kept.push_back({.player = player_ ? player_->alias : "You",
                    .score = report.score,
                    .displayText = report.displayText});
    // Highest first; being stable, the sort leaves a new score behind equal older ones. With
    // keptScores 3 and 90, 70, 70 kept, a new 80 pushes out the last 70, while a new 70 lands
    // fourth and is cut itself.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.score > b.score; });
    if (kept.size() > params_.keptScores) kept.resize(params_.keptScores);
    Table list;
    for (const auto& s : kept) {
        Table entry{{"player", s.player}, {"score", s.score}};
        if (!s.displayText.empty()) entry.set("displayText", s.displayText);
        list.append(entry);
    }
    // The table in memory changes first, so after a failed write the score still shows in this run
    // and goes out with the next save, which writes every board.
    scores().set(report.leaderboard, list);
    const std::string path = paths().pathForFile(params_.scoresFile);
    auto encoded = json::encode(scores());
    if (auto written =
            encoded.text ? files::writeAtomic(path, *encoded.text) : files::Result::failure(encoded.error);
        !written)
        warn("reportScore", "cannot keep the score on the device: " + written.error);
}

// --- views

std::string DesktopGameNetwork::status() {
    if (!isOn()) return "The game network is off: everything stays on this device.";
    // player_ is tested before signInFailed_, so a player from an earlier sign-in is still named
    // if a later one fails.
    if (player_) return "Signed in as " + player_->alias;
    if (signInFailed_) return "Not signed in: unlocks are sent after the next sign-in.";
    return "Signing in...";
}

void DesktopGameNetwork::showPage(const std::string& name, const std::string& html) {
    // The pop-up names its local page by a file address, which wants an absolute path.
    std::error_code ec;
    std::string folder = std::filesystem::absolute(paths().temporary(), ec).string();
    // Falls back to the folder as given when it cannot be made absolute.
    if (ec) folder = paths().temporary();
    const std::string path = folder + "/" + name;
    if (auto written = files::writeAtomic(path, html); !written) {
        warn("show", "cannot write the page: " + written.error);
        return;
    }
    pagePath_ = path;
    const ContentScaling& s = display().scaling();
    std::weak_ptr<char> alive = lifetime_;
    native::webPopup().show({.x = s.screenX(),
                             .y = s.screenY(),
                             .width = s.screenWidth(),
                             .height = s.screenHeight(),
                             .url = name,
                             .baseFolder = folder,
                             .hasBackground = true,
                             .listener =
                                 [this, alive, path](const native::WebPopupRequest& r) {
                                     // The pop-up may still hold this listener after the object is
                                     // gone, so alive is tested before this is used.
                                     if (alive.expired()) return false;
                                     if (r.errorCode) {
                                         // Nothing to show: no blank page stays over the game.
                                         warn("show", "the page did not load: " + r.errorMessage);
                                         closeView();
                                         return false;
                                     }
                                     // Tested before the path comparison, so a close link on the
                                     // view's own page closes it instead of being judged as a page
                                     // load.
                                     if (native::splitAddress(r.url).fragment == kGameNetworkCloseFragment) {
                                         closeView();
                                         return false;
                                     }
                                     // Only the view's own page loads; the page has no other links.
                                     return native::filePathOf(r.url) == path;
                                 },
                             .onBackKey =
                                 [this, alive] {
                                     if (!alive.expired()) closeView();
                                 }});
}

void DesktopGameNetwork::closeView() {
    // Makes leaderboard reads still under way stale: their finish sees another generation and
    // shows nothing.
    ++viewGeneration_;
    refreshView_ = nullptr;
    native::webPopup().cancel();
}

// build runs now and again at each refresh, so it must fetch changing text such as status()
// itself. Callers raise viewGeneration_ beforehand; the refresh captures that value and does
// nothing once another view has opened.
void DesktopGameNetwork::showView(const std::string& name, std::function<std::string()> build) {
    showPage(name, build());
    // The page says how signing in stands; once it has ended, an open view says so too.
    refreshView_ = [this, generation = viewGeneration_, name, build = std::move(build)] {
        if (generation == viewGeneration_ && native::webPopup().isShowing()) showPage(name, build());
    };
}

void DesktopGameNetwork::showAchievements(const AchievementsView& view) {
    ++viewGeneration_;
    showView("gamenetwork-achievements.html",
             [this, view] { return achievementsPage(view, status(), params_.style); });
}

void DesktopGameNetwork::showLeaderboards(const LeaderboardsView& view) {
    const uint64_t generation = ++viewGeneration_;
    const std::string title = view.boards.size() == 1 ? view.boards.front().name : "LEADERBOARDS";
    const std::string page = "gamenetwork-leaderboards.html";

    // Shared by the answer callbacks and finish, and kept alive by them. boards has one entry for
    // each board of the view, in the same order, so an index into one fits the other.
    struct Reading {
        std::vector<LeaderboardScores> boards;
        size_t waiting = 0;
    };
    auto reading = std::make_shared<Reading>();
    const bool on = isOn();
    for (const auto& board : view.boards) {
        LeaderboardScores shown{.name = board.name};
        if (board.identifier.empty()) {
            shown.note = "Not on this game network.";
        } else if (!on) {
            shown.scores = deviceScores(board.identifier);
            shown.note = "Scores on this device.";
        } else {
            ++reading->waiting;
        }
        reading->boards.push_back(std::move(shown));
    }
    // Called after every answer but acts only on the last. With three boards, one lacking an
    // identifier, waiting starts at 2: the first answer leaves 1 and shows nothing, the second
    // leaves 0 and shows the page.
    auto finish = [this, reading, generation, title, page] {
        if (reading->waiting > 0 || generation != viewGeneration_) return;
        showView(page, [this, boards = reading->boards, title] {
            return leaderboardsPage(boards, title, status(), params_.style);
        });
    };
    // Nothing to read: the network is off, or no board has an identifier. The page appears without
    // a loading page.
    if (reading->waiting == 0) return finish();

    // Uses showPage, not showView, so no refresh is set up for the loading page. One left by an
    // earlier view has an older generation and does nothing.
    showPage(page, loadingPage(title, params_.style));
    const char* scope = view.timeScope == LeaderboardsView::TimeScope::week ? "week" : "all";
    std::weak_ptr<char> alive = lifetime_;
    // waiting was counted in full above, so even an answer arriving during this loop cannot finish
    // the page early. The loop must skip the same boards that were not counted.
    for (size_t i = 0; i < view.boards.size(); ++i) {
        const std::string& id = view.boards[i].identifier;
        if (id.empty()) continue;
        net::Request r = request(net::Method::Get, "leaderboards/" + net::urlEncode(id) + "?scope=" + scope);
        r.timeoutMs = params_.readTimeoutMs;
        // id is copied into the callback, since view may be gone when the answer arrives.
        send(std::move(r), [this, alive, reading, i, id, finish](const std::optional<Table>& decoded,
                                                                 const GameNetworkAnswer& answer) {
            if (alive.expired()) return;
            LeaderboardScores& shown = reading->boards[i];
            if (answer.ok && decoded) {
                shown.scores = leaderboardScoresFrom(decoded->get("scores"), kMaxReadScores);
            } else {
                warn("showLeaderboards", "cannot read the board: " + (answer.ok ? "not JSON" : answer.error));
                shown.scores = deviceScores(id);
                shown.note = "The game network did not answer: scores on this device.";
            }
            // Counted down after failures too, so one unreadable board does not hold back the
            // others.
            --reading->waiting;
            finish();
        });
    }
}

}  // namespace engine::services
