#include "qvlibrary/services/QVRegister.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/net/Services.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/core/QVSettingsFile.h"

namespace qv::QVRegister {

namespace {

struct State {
    Params params;
    engine::net::RequestHandle request;
};

State& state() {
    static State s;
    return s;
}

std::string registerURL() {
    auto config = qvConfig(kConfigName);
    engine::qvAssert(config.has_value(), "ERROR : QVRegister : getRegisterURL - configQVRegister not found!");
    return config->text(platform().android ? "android" : "iOS");
}

}  // namespace

void setParams(Params params) {
    state().params = params;
}

void register_() {
    auto& settings = QVSettings();
    if (settings.read(kRegisteredKey) == engine::Value(true) || pending()) return;
    const std::string url = registerURL();
    if (url.empty()) {
        engine::log::warning("WARNING : QVRegister : register - no url found!");
        return;
    }
    auto address = engine::net::serviceAddress("QVRegister", url);
    if (!address) return;
    state().request = engine::net::http().send(
        {.url = *address, .timeoutMs = state().params.timeoutMs}, [](const engine::net::Response& response) {
            if (response.isError()) {
                engine::log::error("ERROR : QVRegister : registerListener - Register network request error!");
                return;
            }
            QVSettings().write(kRegisteredKey, true, true);
        });
}

bool pending() {
    return state().request.pending();
}

void reset() {
    state().request.cancel();
    state() = State();
}

}  // namespace qv::QVRegister
