#include "engine/native/InGameAlerts.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace engine::native {

std::unique_ptr<InGameAlerts> InGameAlerts::create(const Params& params) {
    return std::unique_ptr<InGameAlerts>(new InGameAlerts(params));
}

InGameAlerts::~InGameAlerts() {
    if (view_) view_->removeSelf();
}

AlertId InGameAlerts::show(AlertParams params) {
    if (params.buttons.empty()) params.buttons = {"OK"};
    queue_.push_back({next_++, std::move(params)});
    AlertId id = queue_.back().id;
    if (!view_) present();
    return id;
}

void InGameAlerts::present() {
    if (view_ || queue_.empty()) return;
    std::weak_ptr<char> alive = lifetime_;
    view_ = AlertView::create(queue_.front().params, alertStyle(), [this, alive](size_t button) {
        if (!alive.expired()) finish({button});
    });
    if (layer_) layer_->dialogs()->insert(view_);
    // The back key is the alert's while it shows: its release dismisses it with no choice, as a
    // phone's back key does a dialog, and nothing under it hears the key.
    backKey_ = input::takeBackKey([this, alive] {
        if (!alive.expired()) finish({});
    });
}

void InGameAlerts::finish(AlertAnswer answer) {
    if (queue_.empty()) return;
    AlertListener listener = std::move(queue_.front().params.listener);
    queue_.pop_front();
    backKey_.disconnect();
    if (view_) view_->removeSelf();
    view_.reset();
    std::weak_ptr<char> alive = lifetime_;
    if (listener) listener(answer);
    // The listener may have shown the next alert itself, or ended this object.
    if (!alive.expired()) present();
}

void InGameAlerts::cancel(AlertId id) {
    auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Pending& p) { return p.id == id; });
    if (it == queue_.end()) return;
    if (it == queue_.begin() && view_) {
        finish({});
        return;
    }
    AlertListener listener = std::move(it->params.listener);
    queue_.erase(it);
    if (listener) listener({});
}

}  // namespace engine::native
