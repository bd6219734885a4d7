/*
 * Answers for the social network on the desktop by sending HTTP requests with the configured user
 * token. A login only checks that address and token are usable; it sends nothing, and its result
 * in loggedIn_ gates every later request and dialog. Feed posts and dialogs pass through
 * confirmThenPost and reach send only when the player agrees, while other requests go there
 * directly. Results come back through the one listener_ of the latest login. Callbacks that run
 * later hold a weak reference to lifetime_ and do nothing once the object is gone.
 */
#include "engine/services/DesktopSocialSdk.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/native/Alert.h"
#include "engine/net/Encoding.h"
#include "engine/net/Http.h"
#include "engine/net/Services.h"
#include "engine/runtime/Runtime.h"

namespace engine::services {

namespace {

constexpr const char* kComponent = "SocialNetwork";

// The length is compared first because the unsigned subtraction would wrap for a text shorter than
// the ending. For "me/feed" and "/feed" the comparison starts at 7 - 5 = 2.
bool endsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A field of a form post: texts as they are, everything else as JSON.
std::string fieldText(const Value& value) {
    // Encoding a text as JSON would put quotes around it in the post. A value that cannot be
    // encoded becomes an empty field.
    if (value.isText()) return value.asText();
    return json::encode(value).text.value_or("");
}

std::string confirmationMessage(const Table& params) {
    std::string message;
    // The parts follow this fixed order, not the order in the table, with a blank line between
    // them: a name "A" and a message "B" give "A", an empty line, then "B".
    for (const char* key : {"name", "caption", "description", "message"}) {
        std::string part = params.text(key);
        if (part.empty()) continue;
        if (!message.empty()) message += "\n\n";
        message += part;
    }
    return message.empty() ? "A message will be posted to your wall." : message;
}

}  // namespace

std::unique_ptr<DesktopSocialSdk> DesktopSocialSdk::create(const Params& params) {
    auto sdk = std::unique_ptr<DesktopSocialSdk>(new DesktopSocialSdk(params));
    // Request paths are appended directly, so without the slash an address ending in "v1" and the
    // path "me/feed" would run together as "v1me/feed". An empty address stays empty.
    if (!sdk->params_.graphURL.empty() && sdk->params_.graphURL.back() != '/') sdk->params_.graphURL += '/';
    return sdk;
}

DesktopSocialSdk::~DesktopSocialSdk() = default;

bool DesktopSocialSdk::isOn() {
    // The check runs once and its verdict is kept, so repeated logins do not repeat it.
    if (!on_)
        on_ = net::serviceAddress(kComponent, params_.graphURL, params_.userToken, "user token").has_value();
    return *on_;
}

// Goes through the runtime instead of calling the listener here. The listener is looked up when
// the posted call runs, so a login made in between redirects the event to the new one.
void DesktopSocialSdk::deliver(SocialEvent event) {
    std::weak_ptr<char> alive = lifetime_;
    runtime().post([this, alive, event = std::move(event)] {
        if (alive.expired() || !listener_) return;
        auto listener = listener_;  // a login from the listener replaces it
        listener(event);
    });
}

// The listener is stored before the outcome is known, so that a failed login is heard too.
void DesktopSocialSdk::login(const SocialLoginParams& params) {
    listener_ = params.listener;
    loggedIn_ = isOn();
    deliver({.type = SocialEvent::Type::loginState, .phase = loggedIn_ ? "login" : "loginFailed"});
}

// listener_ stays set, as it still has to hear the logout.
void DesktopSocialSdk::logout() {
    loggedIn_ = false;
    deliver({.type = SocialEvent::Type::loginState, .phase = "logout"});
}

void DesktopSocialSdk::request(const SocialGraphRequest& r) {
    if (!loggedIn_) {
        deliver({.type = SocialEvent::Type::request, .error = "not logged in"});
        return;
    }
    // Only posts are held back for confirmation; reading the same feed path goes straight out.
    if (r.httpMethod == "POST" && endsWith(r.path, "/feed")) {
        confirmThenPost(r.path, r.params, SocialEvent::Type::request);
        return;
    }
    send(r, SocialEvent::Type::request);
}

void DesktopSocialSdk::showDialog(const std::string& action, const Table& params) {
    // An unknown action is refused before the login is checked, so its answer names the action
    // even when nobody is logged in.
    if (action != "feed" && action != "stream.publish") {
        deliver({.type = SocialEvent::Type::dialog, .error = "no such dialog: " + action});
        return;
    }
    if (!loggedIn_) {
        deliver({.type = SocialEvent::Type::dialog, .error = "not logged in"});
        return;
    }
    confirmThenPost("me/feed", params, SocialEvent::Type::dialog);
}

void DesktopSocialSdk::confirmThenPost(const std::string& path, const Table& params,
                                       SocialEvent::Type answerType) {
    std::weak_ptr<char> alive = lifetime_;
    native::showAlert({.title = params_.confirmTitle,
                       .message = confirmationMessage(params),
                       .buttons = {params_.cancelButton, params_.postButton},
                       .listener = [this, alive, path, params, answerType](const native::AlertAnswer& a) {
                           if (alive.expired()) return;
                           // Buttons count from 0 in the order given above, so 1 is the post
                           // button. Every other answer counts as declined.
                           if (a.button == 1u) {
                               send({.path = path, .httpMethod = "POST", .params = params}, answerType);
                           } else if (listener_) {
                               auto listener = listener_;
                               listener({.type = answerType, .cancelled = true, .error = "declined"});
                           }
                       }});
}

void DesktopSocialSdk::send(const SocialGraphRequest& r, SocialEvent::Type answerType) {
    net::Request request;
    const std::string url = params_.graphURL + r.path;
    if (r.httpMethod == "POST") {
        net::Pairs fields;
        // Form fields need a name, so entries with a non-text key, such as list positions, are
        // left out.
        r.params.forEach([&](const Value& key, const Value& value) {
            if (key.isText()) fields.emplace_back(key.asText(), fieldText(value));
        });
        request = net::formPost(url, fields);
    } else {
        request.url = url;
    }
    request.headers.emplace_back("Authorization", "Bearer " + params_.userToken);
    std::weak_ptr<char> alive = lifetime_;
    net::http().send(
        std::move(request),
        [this, alive, answerType](const net::Response& response) {
            // A logout does not cancel a request on its way: its answer still goes to whichever
            // listener is set by then.
            if (alive.expired() || !listener_) return;
            auto listener = listener_;
            listener({.type = answerType,
                      .ok = !response.isError(),
                      .status = response.status,
                      .body = response.body,
                      .error = response.error});
        },
        WeakOwner(lifetime_));
}

}  // namespace engine::services
