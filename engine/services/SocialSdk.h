#pragma once
// The device's social-network SDK: log in with permissions, log out, graph requests and dialogs.
// Every answer reaches the one listener given at the latest login, on the event thread and never
// before the call returns, as one SocialEvent:
//   - an error notice with a text;
//   - a login-state event with a phase: "login", "logout", "loginFailed" or "loginCancelled";
//   - a request answer: whether a 2xx answer came, its status and its body (JSON text);
//   - a dialog answer.
//
// The desktop's SDK (DesktopSocialSdk) logs in with a user token from the services settings and
// asks the player before anything is posted to their wall; tests install a RecordingSocialSdk and
// answer by hand.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace engine::services {

struct SocialEvent {
    enum class Type { error, loginState, request, dialog };
    Type type = Type::request;
    std::string text = {};   // error: the notice
    std::string phase = {};  // loginState
    // request and dialog answers
    bool ok = false;         // a 2xx answer came (a dialog: it was completed)
    int status = 0;          // the HTTP status; 0 when none came
    std::string body = {};   // the answer's body, JSON text as a rule
    bool cancelled = false;  // the player declined (the dialog, or the confirmation of a post)
    std::string error = {};  // why it failed, for a WARNING line
};
using SocialListener = std::function<void(const SocialEvent& event)>;

struct SocialLoginParams {
    std::string appId{};
    std::vector<std::string> permissions{};
    SocialListener listener{};
};

struct SocialGraphRequest {
    std::string path{};           // relative to the graph address, ids percent-encoded, with its query
    std::string httpMethod = {};  // "POST", or empty for a read
    Table params{};               // the fields of a post
};

class SocialSdk {
  public:
    virtual ~SocialSdk() = default;
    virtual void login(const SocialLoginParams& params) = 0;
    virtual void logout() = 0;
    virtual void request(const SocialGraphRequest& request) = 0;
    virtual void showDialog(const std::string& action, const Table& params) = 0;
};

// Keeps every call; the test plays the network's side through answer().
class RecordingSocialSdk : public SocialSdk {
  public:
    struct Call {
        enum class Kind { login, logout, request, dialog };
        Kind kind = Kind::request;
        std::string appId = {};                  // login
        std::vector<std::string> permissions{};  // login
        SocialGraphRequest request{};            // request
        std::string action = {};                 // dialog
        Table params{};                          // dialog
    };

    void login(const SocialLoginParams& params) override;
    void logout() override { calls_.push_back({.kind = Call::Kind::logout}); }
    void request(const SocialGraphRequest& request) override {
        calls_.push_back({.kind = Call::Kind::request, .request = request});
    }
    void showDialog(const std::string& action, const Table& params) override {
        calls_.push_back({.kind = Call::Kind::dialog, .action = action, .params = params});
    }

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // Sends the event to the listener of the latest login.
    void answer(const SocialEvent& event);
    void answerLogin(const std::string& phase = "login");
    void answerRequest(const std::string& body, bool ok = true, int status = 200);

  private:
    std::vector<Call> calls_;
    SocialListener listener_;
};

// The process's SDK: a RecordingSocialSdk until another is installed. setSocialSdk returns the one
// it replaces; nullptr puts a fresh recording one back.
SocialSdk& socialSdk();
std::unique_ptr<SocialSdk> setSocialSdk(std::unique_ptr<SocialSdk> sdk);

}  // namespace engine::services
