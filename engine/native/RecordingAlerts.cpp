/*
 * Stores each alert twice: in shown_, a log that only grows, and in queue_, which holds those
 * still waiting. Each way of ending the front alert goes through finish().
 */
#include "engine/native/RecordingAlerts.h"

#include <algorithm>

namespace engine::native {

AlertId RecordingAlerts::show(AlertParams params) {
    if (params.buttons.empty()) params.buttons = {"OK"};
    Shown s{next_++, std::move(params)};
    shown_.push_back(s);
    queue_.push_back(std::move(s));
    return queue_.back().id;
}

void RecordingAlerts::finish(AlertAnswer answer) {
    // The queue must not be empty here. The listener is moved out and the alert popped before the
    // call, so a listener can show or cancel alerts and finds the next one in front.
    AlertListener listener = std::move(queue_.front().params.listener);
    queue_.pop_front();
    if (listener) listener(answer);
}

void RecordingAlerts::cancel(AlertId id) {
    auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Shown& s) { return s.id == id; });
    if (it == queue_.end()) return;
    if (it == queue_.begin()) {
        finish({});
        return;
    }
    AlertListener listener = std::move(it->params.listener);
    queue_.erase(it);
    if (listener) listener({});
}

bool RecordingAlerts::answer(size_t button) {
    if (queue_.empty() || button >= queue_.front().params.buttons.size()) return false;
    finish({button});
    return true;
}

bool RecordingAlerts::dismiss() {
    if (queue_.empty()) return false;
    finish({});
    return true;
}

}  // namespace engine::native
