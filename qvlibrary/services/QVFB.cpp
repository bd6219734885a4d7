/*
 * Runs social network requests one at a time. dispatch() starts a request on the SDK, queues it
 * behind the one in flight, or queues it and logs in first; the SDK's events arrive in listen(),
 * and complete() ends the request, calls back and starts the next. Scores and achievements use the
 * queue only to learn the user id and then post over HTTP on their own. state() holds the session,
 * the queue and the buffer that callbacks receive as data, and generation() changes at each reset
 * so that guarded callbacks from before it fall silent.
 */
#include "qvlibrary/services/QVFB.h"

#include <deque>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/native/Alert.h"
#include "engine/net/Encoding.h"
#include "engine/net/Http.h"
#include "engine/net/Services.h"
#include "engine/services/SocialSdk.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVUtil.h"

namespace qv::QVFB {

namespace {

using engine::Table;
using engine::Value;
using engine::services::SocialEvent;
using Request = std::shared_ptr<SocialRequest>;

const std::vector<std::string> kDefaultPermissions = {"publish_stream", "user_likes", "friends_likes",
                                                      "publish_actions"};
constexpr int kAlreadyCompleted = 3501;

struct State {
    bool loggedIn = false;
    std::string userId;
    Request inFlight;
    std::deque<Request> queue;
    // Outlives the request that filled it: only a request with cleanbuffer set empties it at its
    // start, so one without it can hand its callback the data of an earlier answer.
    Value buffer;
};

State& state() {
    static State s;
    return s;
}

// A callback captures the number when it is made and compares it when it runs; a difference means
// reset() came in between and the state it was made for is gone.
uint64_t& generation() {
    static uint64_t g = 0;
    return g;
}

void warn(const char* operation, const std::string& what) {
    engine::log::warning("QVFB", operation, what);
}

Table config() {
    return qvConfig(kConfigName).value_or(Table());
}

// The closing slash lets postToGraph append a path directly and makes the prefix test in
// processFilteredList end at a path boundary. An address that is not configured stays empty, which
// callers take as none.
std::string graphURL() {
    std::string url = config().text("graphURL");
    if (!url.empty() && url.back() != '/') url += '/';
    return url;
}

void storeLoginFlag(bool value) {
    QVSettings().write(kQVFBDidLogin, value);
}

// The error record of a decoded answer, when it has one.
std::optional<Table> errorRecord(const Value& decoded) {
    // An error that is not a table is wrapped in one with only a message, so callers can read
    // "message" in both cases; such a record has no "code".
    if (!decoded.isTable() || !decoded.asTable().has("error")) return std::nullopt;
    Value error = decoded.asTable().get("error");
    return error.isTable() ? error.asTable() : Table{{"message", error.asText("error")}};
}

Result failure(std::string error, bool cancelled = false) {
    return {.ok = false, .data = state().buffer, .error = std::move(error), .cancelled = cancelled};
}

void listen(const SocialEvent& event);

// The listener given at login is the only one handed to the SDK here, and listen() handles the
// events of graph requests, dialogs and logouts too. It ignores events once a reset has changed
// the generation.
void startOnSdk(const SocialRequest& r) {
    auto& sdk = engine::services::socialSdk();
    switch (r.type) {
        case SocialRequest::Type::login: {
            const uint64_t run = generation();
            sdk.login(
                {.appId = r.appId, .permissions = r.permission, .listener = [run](const SocialEvent& e) {
                     if (run == generation()) listen(e);
                 }});
            break;
        }
        case SocialRequest::Type::logout:
            sdk.logout();
            break;
        case SocialRequest::Type::graph:
            sdk.request({.path = r.path, .httpMethod = r.httpMethod, .params = r.params});
            break;
        case SocialRequest::Type::dialog:
            sdk.showDialog(r.action, r.params);
            break;
    }
}

void becomeInFlight(const Request& r) {
    State& s = state();
    // Set before the SDK is called, so that an answer arriving during the call already finds its
    // request.
    s.inFlight = r;
    if (r->cleanbuffer) s.buffer = Table();
    startOnSdk(*r);
}

// Ends the request in flight with the result and runs the next one.
void complete(Result result) {
    // The callback runs while its request still counts as in flight, so whatever it dispatches
    // joins the queue instead of starting in the middle of this function. The comparison with done
    // afterwards leaves a changed state alone, for instance after a reset() in the callback. With
    // nothing in flight the function just starts the next waiting request.
    State& s = state();
    Request done = s.inFlight;
    if (done && done->callback) {
        result.data = s.buffer;
        done->callback(result);
    }
    if (s.inFlight == done) s.inFlight = nullptr;
    if (!s.inFlight && !s.queue.empty()) {
        Request next = s.queue.front();
        s.queue.pop_front();
        dispatch(next);
    }
}

// Logged out: every waiting request hears its failure, after the one in flight has.
void loggedOut(Result inFlightResult, const std::string& why) {
    State& s = state();
    s.loggedIn = false;
    std::deque<Request> dropped;
    // The queue is emptied before complete() runs; otherwise complete() would dispatch the first
    // waiting request, which would log in again. Requests that the callback in flight adds go to
    // the new queue and are not failed with the old ones.
    dropped.swap(s.queue);
    storeLoginFlag(false);
    // Read now, because the result is moved away on the next line.
    const bool cancelled = inFlightResult.cancelled;
    complete(std::move(inFlightResult));
    for (const Request& r : dropped)
        if (r->callback) r->callback({.ok = false, .data = s.buffer, .error = why, .cancelled = cancelled});
}

// Serves both list kinds: entries that are not tables are skipped, and each pair in
// processResponseParams must match. With installed = true, an entry lacking that field is dropped;
// with no pairs every table entry is kept. The request's callback hears nothing until the last
// page or a failure.
void processFilteredList(const Request& r, const Table& answer) {
    State& s = state();
    if (!s.buffer.isTable()) s.buffer = Table();
    Table buffer = s.buffer.asTable();
    if (auto data = answer.table("data")) {
        for (const Value& item : data->items()) {
            auto entry = item.tableOrNone();
            if (!entry) continue;
            bool keep = true;
            r->processResponseParams.forEach([&](const Value& key, const Value& wanted) {
                if (!(entry->get(key) == wanted)) keep = false;
            });
            if (keep) buffer.append(item);
        }
    }
    auto paging = answer.table("paging");
    const std::string next = paging ? paging->text("next") : std::string();
    if (next.empty()) return complete({.ok = true});
    const std::string base = graphURL();
    // The next page must come from the same graph address: the user's token goes with it.
    if (base.empty() || next.compare(0, base.size(), base) != 0 || next.size() == base.size()) {
        warn("getUserFriends", "the next page is not on the graph address; stopped after this page");
        return complete(failure("the next page is not on the graph address"));
    }
    // What is left after the base is the path of the next page: from "base/" and
    // "base/me/friends?after=x" comes "me/friends?after=x". Clearing cleanbuffer keeps
    // becomeInFlight from emptying the buffer between pages.
    r->path = next.substr(base.size());
    r->cleanbuffer = false;
    // Without this, dispatch() would queue the request behind itself and it would never run. While
    // logged in, the next page starts at once, ahead of the requests already waiting.
    s.inFlight = nullptr;
    dispatch(r);
}

void onRequestAnswer(const SocialEvent& event) {
    State& s = state();
    // This copy keeps the request alive: processFilteredList takes it by reference and clears
    // s.inFlight while still using it.
    Request r = s.inFlight;
    if (!r) return;
    if (!event.ok)
        return complete(failure(event.error.empty() ? "the request failed" : event.error, event.cancelled));
    auto decoded = engine::json::decode(event.body);
    // A body that cannot be decoded becomes an empty Value and can still end with ok, which is why
    // getUserInfo checks that the data is a table.
    Value answer = decoded.value.value_or(Value());
    // Tested before any processing, so an error record does not get into the buffer.
    if (auto error = errorRecord(answer)) return complete(failure(error->text("message", "an error answer")));
    switch (r->processResponse) {
        case SocialRequest::Processing::none:
            return complete({.ok = true});
        case SocialRequest::Processing::object:
            s.buffer = answer;
            return complete({.ok = true});
        case SocialRequest::Processing::list:
        case SocialRequest::Processing::filteredList:
            return processFilteredList(r, answer.isTable() ? answer.asTable() : Table());
    }
}

void listen(const SocialEvent& event) {
    State& s = state();
    switch (event.type) {
        case SocialEvent::Type::error:
            engine::native::showAlert({.title = "FB-Error", .message = event.text, .buttons = {"OK"}});
            // The request in flight will hear nothing more: it ends here, so later ones don't wait.
            if (s.inFlight && s.inFlight->type == SocialRequest::Type::login)
                loggedOut(failure(event.text), event.text);
            else if (s.inFlight)
                complete(failure(event.text));
            return;
        case SocialEvent::Type::loginState:
            // "login" ends the request in flight and lets the queue run. "logout" is a success for
            // that request but a failure for those waiting. Any other phase counts as a failed
            // login, with the phase as its error text, and only "loginCancelled" is marked as
            // cancelled.
            if (event.phase == "login") {
                s.loggedIn = true;
                storeLoginFlag(true);
                return complete({.ok = true});
            }
            if (event.phase == "logout") return loggedOut({.ok = true}, "logged out");
            return loggedOut(failure(event.phase, event.phase == "loginCancelled"), event.phase);
        case SocialEvent::Type::request:
            return onRequestAnswer(event);
        case SocialEvent::Type::dialog:
            if (!s.inFlight) return;
            return event.ok ? complete({.ok = true}) : complete(failure(event.error, event.cancelled));
    }
}

Request graph(std::string path, std::string method, Table params, Callback callback, bool cleanbuffer,
              SocialRequest::Processing processing = SocialRequest::Processing::none) {
    return std::make_shared<SocialRequest>(SocialRequest{.type = SocialRequest::Type::graph,
                                                         .path = std::move(path),
                                                         .httpMethod = std::move(method),
                                                         .params = std::move(params),
                                                         .callback = std::move(callback),
                                                         .cleanbuffer = cleanbuffer,
                                                         .processResponse = processing});
}

// Used by postToWall when the caller gives no callback. A cancelled post shows nothing.
void postedAlert(const Result& result) {
    if (result.ok)
        engine::native::showAlert(
            {.title = "Share on Facebook", .message = "Message posted!", .buttons = {"Ok"}});
    else if (!result.cancelled)
        engine::native::showAlert(
            {.title = "Share on Facebook", .message = "The message could not be posted.", .buttons = {"Ok"}});
}

// Runs then() once the user id is known: at once, or after asking for "me" through the queue.
void withUserId(std::function<void(bool known)> then) {
    // A known id calls then() before this function returns; otherwise it runs later, after a
    // request that may itself have to log in first. It receives false when the id is still unknown
    // after that.
    if (!state().userId.empty()) return then(true);
    const uint64_t run = generation();
    getUserInfo([run, then = std::move(then)](const Result&) {
        if (run == generation()) then(!state().userId.empty());
    });
}

// A form post to the graph address for the user: the token travels in the body, over https.
void postToGraph(const char* operation, const std::string& what, engine::net::Pairs fields,
                 std::function<void(const engine::net::Response&)> answered) {
    const std::string base = graphURL();
    // A refused address is answered on the spot with a made-up failed response, so callers need
    // only one path for errors.
    if (!engine::net::serviceAddress("SocialNetwork", base)) {
        engine::net::Response none;
        none.failure = engine::net::Failure::Refused;
        none.error = "the social network is off";
        return answered(none);
    }
    fields.emplace_back("access_token", engine::net::percentDecode(config().text("appToken")));
    auto request = engine::net::formPost(base + engine::net::urlEncode(state().userId) + "/" + what, fields);
    request.carriesCredential = true;
    const uint64_t run = generation();
    engine::net::http().send(
        std::move(request), [run, operation, answered = std::move(answered)](const engine::net::Response& r) {
            // After a reset the answer is dropped without a warning or a call back. A failed post
            // is warned about and still passed on, since the caller has to report it.
            if (run != generation()) return;
            if (r.isError()) warn(operation, r.error);
            answered(r);
        });
}

}  // namespace

void load() {
    if (!qvConfig(kConfigName)) setQVConfig(kConfigName, Table());
}

void dispatch(Request r) {
    if (!r) return;
    State& s = state();
    if (s.inFlight) {
        s.queue.push_back(std::move(r));
    } else if (s.loggedIn || r->type == SocialRequest::Type::login) {
        becomeInFlight(r);
    } else {
        // Queued before login() is called, so that the request is already waiting when the login
        // completes and complete() takes the next one. login() dispatches a request of type login,
        // which starts directly and does not come back to this branch.
        s.queue.push_back(std::move(r));
        login();
    }
}

void login(Callback callback, std::optional<std::vector<std::string>> permissions) {
    std::vector<std::string> asked;
    // The first source present wins, even when it is empty: the caller's list, then the configured
    // table, then the defaults. An empty configured table therefore asks for no permissions, not
    // for the default ones.
    if (permissions) {
        asked = *permissions;
    } else if (auto configured = config().table("permissions")) {
        for (const Value& p : configured->items())
            if (p.isText()) asked.push_back(p.asText());
    } else {
        asked = kDefaultPermissions;
    }
    dispatch(std::make_shared<SocialRequest>(SocialRequest{.type = SocialRequest::Type::login,
                                                           .appId = config().text("appId"),
                                                           .permission = std::move(asked),
                                                           .callback = std::move(callback)}));
}

// Takes its turn in the queue. Requests waiting behind it when the logout is reported fail with
// "logged out".
void logout(Callback callback) {
    dispatch(std::make_shared<SocialRequest>(
        SocialRequest{.type = SocialRequest::Type::logout, .callback = std::move(callback)}));
}

void postToWall(std::optional<Table> params, Callback callback, const std::string& userId) {
    // The buffer is not emptied for a post, so result.data may hold an earlier answer; a callback
    // should go by result.ok.
    dispatch(graph(engine::net::urlEncode(userId) + "/feed", "POST", params.value_or(Table()),
                   callback ? std::move(callback) : Callback(postedAlert), false));
}

void postPhotoToWall(std::optional<Table> params, Callback callback, const std::string& userId) {
    postToWall(std::move(params), std::move(callback), userId);
}

void showDialog() {
    dispatch(std::make_shared<SocialRequest>(
        SocialRequest{.type = SocialRequest::Type::dialog, .params = Table(), .action = "stream.publish"}));
}

void getPlatformInfo() {
    dispatch(graph("platform", "", Table(), {}, true));
}

void getUserInfo(Callback callback, const std::string& userId) {
    const uint64_t run = generation();
    dispatch(graph(
        engine::net::urlEncode(userId), "", Table(),
        [run, callback = std::move(callback)](const Result& result) {
            if (run != generation()) return;
            if (result.ok && result.data.isTable()) {
                Value id = result.data.asTable().get("id");
                // The id may arrive as text or as a number and is kept as text. It is stored
                // before the callback runs because withUserId reads it there.
                if (id.isText() || id.isNumber()) state().userId = textForm(id);
            }
            if (callback) callback(result);
        },
        true, SocialRequest::Processing::object));
}

void getUserFriends(Callback callback, const std::string& userId) {
    dispatch(graph(engine::net::urlEncode(userId) + "/friends", "", Table(), std::move(callback), true,
                   SocialRequest::Processing::list));
}

// The path asks for the installed field and the filter then keeps the friends that have it as
// true. The filter is set on the request before dispatch(), which may start it at once.
void getUserFriendsWithApp(Callback callback, const std::string& userId) {
    auto r = graph(engine::net::urlEncode(userId) + "/friends?fields=name,installed", "", Table(),
                   std::move(callback), true, SocialRequest::Processing::filteredList);
    r->processResponseParams = Table{{"installed", true}};
    dispatch(r);
}

void likeObject(const std::string& objectId, Callback callback) {
    dispatch(graph(engine::net::urlEncode(objectId) + "/likes", "POST", Table(), std::move(callback), true));
}

void setScore(double score, std::function<void(bool)> callback) {
    withUserId([score, callback = std::move(callback)](bool known) {
        if (!known) {
            if (callback) callback(false);
            return;
        }
        postToGraph("setScore", "scores", {{"score", textForm(score)}},
                    [callback](const engine::net::Response& r) {
                        auto decoded = engine::json::decode(r.body);
                        // Success needs both a response without an error and a body without an
                        // error record.
                        const bool ok = !r.isError() && !errorRecord(decoded.value.value_or(Value()));
                        if (callback) callback(ok);
                    });
    });
}

void completeAchievement(const std::string& achievementUrl, std::function<void(const Table&)> callback) {
    withUserId([achievementUrl, callback = std::move(callback)](bool known) {
        auto answer = [callback](bool done) {
            if (callback) callback(Table{{"didComplete", done}});
        };
        if (!known) return answer(false);
        postToGraph("completeAchievement", "achievements", {{"achievement", achievementUrl}},
                    [answer](const engine::net::Response& r) {
                        auto decoded = engine::json::decode(r.body);
                        // The player already has it: done all the same.
                        if (auto error = errorRecord(decoded.value.value_or(Value())))
                            return answer(error->get("code") == Value(kAlreadyCompleted));
                        answer(!r.isError());
                    });
    });
}

// Reads the stored flag, which reset() does not touch and a failed login or a logout clears;
// isLoggedIn() tells of the current session only. A flag never written reads as false.
bool didLogin() {
    return QVSettings().read(kQVFBDidLogin).asBoolean(false);
}

bool isLoggedIn() {
    return state().loggedIn;
}
bool hasRequestInFlight() {
    return state().inFlight != nullptr;
}
size_t queuedCount() {
    return state().queue.size();
}
const std::string& userId() {
    return state().userId;
}

// Requests in flight and waiting are dropped without their callbacks being called, and the new
// generation silences answers still on their way.
void reset() {
    state() = State();
    ++generation();
}

}  // namespace qv::QVFB
