#pragma once
// QVFB: the library's social-network client, on the device's SDK (engine/services/SocialSdk).
// Every operation becomes a queued SocialRequest; requests run one at a time, each after the one
// before was answered, with a login put in front automatically while the player is not logged in
// this run. Lists that come in pages are collected into one list before the caller hears of them.
// Scores and achievements go straight to the graph address as form posts carrying the
// application's token in the body (never in the address, never in a log line).
//
// Every callback hears whether its request succeeded: only a 2xx answer without an error record
// does. A failed or cancelled login, and a logout, answer every waiting request with its failure;
// an error notice ends the request in flight with its failure, so the queue always goes on.
//
// Configuration "configQVFB": appId, appToken (the id, "%7C", the secret), permissions, graphURL
// (the graph interface's base address), shareInfo and shareScore (share records).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace qv::QVFB {

inline constexpr const char* kConfigName = "configQVFB";
inline constexpr const char* kQVFBDidLogin = "kQVFBDidLogin";  // settings key of the stored login flag

struct Result {
    bool ok = false;          // a 2xx answer without an error record (a login: logged in)
    engine::Value data = {};  // the result buffer: a list, or a user's record
    std::string error = {};   // why it failed, for a WARNING line
    bool cancelled = false;   // the player declined
};
using Callback = std::function<void(const Result&)>;

struct SocialRequest {
    enum class Type { login = 1, logout = 2, graph = 3, dialog = 4 };
    // How an answer becomes the result.
    enum class Processing { none, object, list, filteredList };

    Type type = Type::graph;
    std::string appId = {};                 // login
    std::vector<std::string> permission{};  // login
    std::string path = {};                  // graph: relative to graphURL, with its query
    std::string httpMethod = {};            // graph: "POST" or empty (a read)
    engine::Table params{};                 // graph or dialog
    std::string action = {};                // dialog
    Callback callback{};
    bool cleanbuffer = false;  // the buffer starts as a new empty list when dispatched
    Processing processResponse = Processing::none;
    engine::Table processResponseParams{};  // the filter of a filtered list
};

// Sets configQVFB to an empty record when the game defined none.
void load();

// Runs the request, or queues it behind the one in flight (a login first, when logged out).
void dispatch(std::shared_ptr<SocialRequest> request);

void login(Callback callback = {}, std::optional<std::vector<std::string>> permissions = std::nullopt);
void logout(Callback callback = {});
// A post to the user's wall ("me" by default). Without a callback, the player hears
// "Message posted!" after a real success, and that it could not be posted after a failure.
void postToWall(std::optional<engine::Table> params = std::nullopt, Callback callback = {},
                const std::string& userId = "me");
void postPhotoToWall(std::optional<engine::Table> params = std::nullopt, Callback callback = {},
                     const std::string& userId = "me");
void showDialog();
void getPlatformInfo();
void getUserInfo(Callback callback, const std::string& userId = "me");
void getUserFriends(Callback callback, const std::string& userId = "me");
// Only the friends whose `installed` is true.
void getUserFriendsWithApp(Callback callback, const std::string& userId = "me");
void likeObject(const std::string& objectId, Callback callback = {});
// The callback hears whether the score was taken.
void setScore(double score, std::function<void(bool ok)> callback = {});
// The callback gets {didComplete}: true when taken, or when the network says the player already
// has it (error 3501).
void completeAchievement(const std::string& achievementUrl,
                         std::function<void(const engine::Table&)> callback = {});
// The stored login flag (of this run or an earlier one); false when absent.
bool didLogin();

// Module state, for tests.
bool isLoggedIn();
bool hasRequestInFlight();
size_t queuedCount();
const std::string& userId();
// Forgets the module's state (tests; a new run in-process).
void reset();

}  // namespace qv::QVFB
