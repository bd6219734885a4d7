#include "qvlibrary/services/QVInternet.h"

#include <deque>
#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/net/Services.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVConfigRegistry.h"

namespace qv {

namespace {

using engine::native::WebPopup;
using engine::native::WebPopupParams;

// The platform's pop-up, or a grey rectangle in its frame while the simulator flag is on.
class SimulatedWebPopup : public WebPopup {
  public:
    explicit SimulatedWebPopup(std::unique_ptr<WebPopup> old) : old_(std::move(old)) {}

    void show(const WebPopupParams& params) override {
        if (!simulator()) return old_->show(params);
        removeRectangle();
        auto stage = engine::input::router().root();
        if (!stage) return;
        rectangle_ = engine::Rect::create({.x = params.x + params.width / 2,
                                           .y = params.y + params.height / 2,
                                           .width = params.width,
                                           .height = params.height,
                                           .fill = {100, 100, 100, 255}});
        stage->insert(rectangle_);
    }
    void cancel() override {
        if (rectangle_) return removeRectangle();
        old_->cancel();
    }
    bool isShowing() const override { return rectangle_ || old_->isShowing(); }

    WebPopup* old() const { return old_.get(); }
    std::unique_ptr<WebPopup> release() {
        removeRectangle();
        return std::move(old_);
    }

  private:
    void removeRectangle() {
        if (rectangle_) rectangle_->removeSelf();
        rectangle_.reset();
    }

    std::unique_ptr<WebPopup> old_;
    std::shared_ptr<engine::Rect> rectangle_;
};

struct Waiting {
    std::function<void()> yes, no;
};

struct State {
    bool loaded = false;
    std::optional<bool> answer;
    std::deque<Waiting> waiting;
    std::string address;  // the probe's; empty: none usable
    SimulatedWebPopup* popup = nullptr;
    std::shared_ptr<char> probing;  // owns the probe on its way
    engine::Connection offline, lifecycle;
};

State& state() {
    static State s;
    return s;
}

void setAnswer(bool up) {
    State& s = state();
    s.answer = up;
    // Callers queued while unknown run now, first asked first; one that asks again runs at once.
    auto waiting = std::move(s.waiting);
    s.waiting.clear();
    for (auto& w : waiting) {
        auto& call = up ? w.yes : w.no;
        if (call) call();
    }
}

}  // namespace

std::optional<bool> internet() {
    return state().answer;
}

std::optional<bool> executeIfInternet(std::function<void()> yes, std::function<void()> no) {
    const auto answer = state().answer;
    if (!answer) {
        state().waiting.push_back({std::move(yes), std::move(no)});
        return std::nullopt;
    }
    auto& call = *answer ? yes : no;
    if (call) call();
    return answer;
}

bool& simulator() {
    static bool on = false;
    return on;
}

namespace QVInternet {

void load() {
    State& s = state();
    if (s.loaded) return;
    s.loaded = true;

    // The platform's pop-up moves into the wrapper that takes its place.
    (void)engine::native::webPopup();  // the default one, when none was installed
    auto wrapper = std::make_unique<SimulatedWebPopup>(engine::native::setWebPopup(nullptr));
    s.popup = wrapper.get();
    engine::native::setWebPopup(std::move(wrapper));

    const std::string configured = qvConfig(kConfigName).value_or(engine::Table()).text("url");
    if (configured.empty())
        engine::log::warning("WARNING : QVInternet : load - configQVInternet has no url: working as offline");
    else if (auto address = engine::net::serviceAddress("QVInternet", configured))
        s.address = *address;

    s.offline = engine::net::http().addOfflineListener([](bool offline) {
        if (offline)
            setAnswer(false);
        else
            probe();
    });
    s.lifecycle = engine::runtime().addEventListener("system", [](const engine::Table& e) {
        if (e.text("type") == "applicationResume") probe();
    });
    probe();
}

void probe() {
    State& s = state();
    if (!s.loaded || s.probing) return;  // one probe at a time
    if (s.address.empty()) return setAnswer(false);
    s.probing = std::make_shared<char>();
    engine::net::http().get(
        s.address,
        [](const engine::net::Response& r) {
            state().probing.reset();
            setAnswer(!r.isError());
        },
        engine::WeakOwner(s.probing));
}

WebPopup* oldWebPopup() {
    return state().popup ? state().popup->old() : nullptr;
}

void reset() {
    State& s = state();
    // The platform's pop-up goes back, unless another took the wrapper's place meanwhile.
    if (s.popup && &engine::native::webPopup() == s.popup) engine::native::setWebPopup(s.popup->release());
    s.offline.disconnect();
    s.lifecycle.disconnect();
    s = State();
    simulator() = false;
}

}  // namespace QVInternet

}  // namespace qv
