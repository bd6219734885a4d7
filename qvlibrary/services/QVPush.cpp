#include "qvlibrary/services/QVPush.h"

#include "engine/core/Log.h"
#include "engine/native/Alert.h"
#include "engine/native/NotificationEvents.h"
#include "engine/native/UrlOpener.h"
#include "engine/net/Encoding.h"
#include "engine/net/Http.h"
#include "engine/net/Services.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/services/QVPushLink.h"

namespace qv::QVPush {

namespace {

struct State {
    bool loaded = false;
    engine::Table config;
    engine::Connection events;
    std::string sending;  // the token on its way; empty when none is
};

State& state() {
    static State s;
    return s;
}

std::string linkBase() {
    std::string base = state().config.text("linkBaseURL");
    if (base.empty())
        if (auto qv = qvConfig("configQV")) base = qv->text("shortLinkBaseURL");
    return base;
}

void sendToken(const std::string& token) {
    State& s = state();
    if (s.sending == token) return;
    auto base = engine::net::serviceAddress("QVPush", s.config.text("apiBaseURL"));
    if (!base) return;  // kept unsent: a later start with the service on sends it
    const std::string key = s.config.text("appKey"), secret = s.config.text("appSecret");
    if (key.empty() || secret.empty()) {
        engine::log::warning("WARNING : QVPush : registerDeviceToken - no push credentials configured");
        return;
    }
    while (!base->empty() && base->back() == '/') base->pop_back();
    engine::net::Request request{
        .method = engine::net::Method::Put,
        .url = *base + "/api/device_tokens/" + engine::net::urlEncode(token),
        .headers = {{"Authorization", engine::net::basicAuthorization(key, secret)}}};
    s.sending = token;
    engine::net::http().send(std::move(request), [token](const engine::net::Response& response) {
        State& now = state();
        if (now.sending == token) now.sending.clear();
        if (response.isError()) {
            std::string why = response.status ? "status " + std::to_string(response.status)
                                              : engine::net::failureName(response.failure);
            engine::log::warning(
                "WARNING : QVPush : deviceTokenListener - the push service did not take the "
                "device token (" +
                why + "); it is sent again at the next start");
            return;
        }
        auto& settings = QVSettings();
        if (settings.read(kUnsentTokenKey) == engine::Value(token))
            settings.write(kUnsentTokenKey, engine::nil, true);
    });
}

void onNotificationEvent(const engine::Table& event) {
    const std::string type = event.text("type");
    if (type == engine::native::kRemoteRegistration)
        registerDeviceToken(event.text("token"));
    else if (type == engine::native::kRemotePush)
        receivedNotification(
            {.alert = event.text("alert"),
             .applicationState = event.text("applicationState", engine::native::kApplicationActive)});
}

}  // namespace

void init() {
    State& s = state();
    if (s.loaded) return;
    s.loaded = true;
    s.config = qvConfigOrWarning(kConfigName, "QVPush");
    s.events = engine::runtime().addEventListener(engine::native::kNotificationEvent, onNotificationEvent);
    engine::Value unsent = QVSettings().read(kUnsentTokenKey);
    if (unsent.isText() && !unsent.asText().empty()) sendToken(unsent.asText());
}

bool isLoaded() {
    return state().loaded;
}

void reset() {
    state() = State();
}

void registerDeviceToken(const std::string& token) {
    if (token.empty()) return;
    // Kept until the service has taken it, so that a failure or a crash sends it again.
    auto& settings = QVSettings();
    if (settings.read(kUnsentTokenKey) != engine::Value(token)) settings.write(kUnsentTokenKey, token, true);
    sendToken(token);
}

std::optional<std::string> linkOf(std::string_view alert) {
    if (auto address = QVPushLink::addressWord(alert)) return address;
    const std::string pattern = state().config.text("linkRegex");
    if (!pattern.empty() && !QVPushLink::isValidPattern(pattern))
        engine::log::warning("WARNING : QVPush : linkRegex - not a valid pattern; the default applies");
    auto word = QVPushLink::linkWord(alert, pattern);
    if (!word) return std::nullopt;
    auto base = engine::net::serviceAddress("QVPush links", linkBase());
    if (!base) return std::nullopt;
    // The word is the push's text: encoded, it can only ever be one path segment of the base.
    std::string link = *base + engine::net::urlEncode(QVPushLink::slug(*word));
    if (!QVPushLink::isWebAddress(link)) {
        engine::log::warning("WARNING : QVPush : linkOf - the link base is not an http or https address");
        return std::nullopt;
    }
    return link;
}

void receivedNotification(const Push& push) {
    auto link = linkOf(push.alert);
    engine::native::showAlert({.title = kAlertTitle,
                               .message = push.alert,
                               .buttons = {"Close", "View"},
                               .listener = [link](const engine::native::AlertAnswer& answer) {
                                   if (answer.button == 1u && link) engine::native::openURL(*link);
                               }});
}

}  // namespace qv::QVPush
