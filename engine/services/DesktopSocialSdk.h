#pragma once
// The desktop's social-network SDK, in a window and headless alike. Logging in takes the user
// token of the services settings (it stands in for the account a phone's SDK would ask for): with
// no token, or no graph address, every login fails cleanly ("loginFailed"). Graph requests go to
// the graph address with "Authorization: Bearer {token}" (https only; plain http to this machine,
// for tests): reads as GET, posts as form bodies.
//
// Nothing reaches the player's wall unasked: a post to a ".../feed" path and the feed dialogs
// ("feed", "stream.publish") first show an in-game confirmation with the message; declining it
// answers as cancelled, without a request.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Value.h"
#include "engine/services/SocialSdk.h"

namespace engine::services {

class DesktopSocialSdk : public SocialSdk {
  public:
    struct Params {
        std::string graphURL{};   // ends in "/" or gets one
        std::string userToken{};  // never logged, never in an address
        std::string confirmTitle = "Post to your wall?";
        std::string cancelButton = "Cancel";
        std::string postButton = "Post";
    };
    static std::unique_ptr<DesktopSocialSdk> create(const Params& params);
    ~DesktopSocialSdk() override;

    void login(const SocialLoginParams& params) override;
    void logout() override;
    void request(const SocialGraphRequest& request) override;
    void showDialog(const std::string& action, const Table& params) override;

    bool isOn();
    bool loggedIn() const { return loggedIn_; }

  private:
    explicit DesktopSocialSdk(const Params& params) : params_(params) {}
    void deliver(SocialEvent event);
    // Asks the player; on yes, posts params to me/feed and answers as that type.
    void confirmThenPost(const std::string& path, const Table& params, SocialEvent::Type answerType);
    void send(const SocialGraphRequest& request, SocialEvent::Type answerType);

    Params params_;
    std::optional<bool> on_;
    bool loggedIn_ = false;
    SocialListener listener_;
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};

}  // namespace engine::services
