/*
 * Keeps the one SDK of the process and lets a test act as the network: login() stores a listener,
 * and the answer functions pass events to it on the caller's own stack.
 */
#include "engine/services/SocialSdk.h"

#include "engine/native/Installed.h"

namespace engine::services {

namespace {

// Built on first use, so it is ready even for code that runs during static initialisation.
native::Installed<SocialSdk, RecordingSocialSdk>& installed() {
    static native::Installed<SocialSdk, RecordingSocialSdk> slot;
    return slot;
}

}  // namespace

void RecordingSocialSdk::login(const SocialLoginParams& params) {
    calls_.push_back({.kind = Call::Kind::login, .appId = params.appId, .permissions = params.permissions});
    listener_ = params.listener;
}

void RecordingSocialSdk::answer(const SocialEvent& event) {
    // The listener may log in again, replacing itself.
    auto listener = listener_;
    // Empty until a login brings a listener; calling an empty std::function would throw.
    if (listener) listener(event);
}

void RecordingSocialSdk::answerLogin(const std::string& phase) {
    answer({.type = SocialEvent::Type::loginState, .phase = phase});
}

void RecordingSocialSdk::answerRequest(const std::string& body, bool ok, int status) {
    answer({.type = SocialEvent::Type::request, .ok = ok, .status = status, .body = body});
}

SocialSdk& socialSdk() {
    return installed().get();
}

std::unique_ptr<SocialSdk> setSocialSdk(std::unique_ptr<SocialSdk> sdk) {
    return installed().set(std::move(sdk));
}

}  // namespace engine::services
