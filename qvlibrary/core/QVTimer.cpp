/*
 * Starts delayed calls on the engine's timers and notes them as weak references in one registry,
 * which cancelAll() empties and cancels. TimerControls starts its timers through the same
 * delayedCall() but holds them strongly in two maps by key; pausing or resuming moves a timer from
 * one map to the other. Finished timers are swept lazily, so a stored timer may already be done.
 */
#include "qvlibrary/core/QVTimer.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"

namespace qv {

const std::string& ControlKey::text() const {
    static const std::string kEmpty;
    const auto* s = std::get_if<std::string>(&key_);
    return s ? *s : kEmpty;
}

int64_t ControlKey::index() const {
    const auto* i = std::get_if<int64_t>(&key_);
    return i ? *i : 0;
}

namespace {

// The registry holds timers weakly: the platform keeps a timer until it is done, and a finished
// or cancelled one that nobody else holds leaves by itself.
struct Registry {
    std::vector<std::weak_ptr<engine::Timer>> timers;
    size_t sweepAt = 64;

    void add(const engine::TimerRef& timer) {
        // Sweeping only at a threshold that doubles with the survivors keeps adding cheap: with 50
        // left the next sweep waits for 100 entries, with 10 left for the minimum of 64.
        if (timers.size() >= sweepAt) {
            std::erase_if(timers, [](const auto& w) {
                auto t = w.lock();
                return !t || t->isDone();
            });
            sweepAt = std::max<size_t>(64, timers.size() * 2);
        }
        timers.push_back(timer);
    }
    void remove(const engine::Timer* timer) {
        for (auto it = timers.rbegin(); it != timers.rend(); ++it) {
            auto t = it->lock();
            if (t.get() == timer) {
                // A reverse iterator's base() points one past its element, hence the step by
                // std::next before erasing.
                timers.erase(std::next(it).base());
                return;
            }
        }
    }
};

// Never destroyed: owners with static storage may still cancel their timers at exit.
Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

}  // namespace

void TimerHandle::cancel() const {
    if (!timer_) return;
    timer_->cancel();
    registry().remove(timer_.get());
}

void TimerHandle::pause() const {
    if (timer_) timer_->pause();
}

void TimerHandle::resume() const {
    if (timer_) timer_->resume();
}

namespace QVTimer {

TimerHandle delayedCall(double delayMs, TimerCallback listener, int64_t iterations, bool registered) {
    engine::TimerRef timer = engine::timer::performWithDelay(delayMs, std::move(listener).take(), iterations);
    // Must come before the move below, which leaves timer empty.
    if (registered) registry().add(timer);
    return TimerHandle(std::move(timer));
}

void cancel(const TimerHandle& handle) {
    cancel(handle.timer());
}

void cancel(const engine::TimerRef& timer) {
    if (timer) timer->cancel();
}

void cancelAll() {
    // The list is taken out first, so a timer registered while the cancels run goes into the fresh
    // list and is not cancelled by this walk.
    auto timers = std::move(registry().timers);
    registry().timers.clear();
    for (auto& w : timers) {
        if (auto t = w.lock()) t->cancel();
    }
}

std::vector<engine::TimerRef> registered() {
    std::vector<engine::TimerRef> out;
    for (auto& w : registry().timers) {
        auto t = w.lock();
        if (t && !t->isDone()) out.push_back(std::move(t));
    }
    return out;
}

size_t registeredCount() {
    return registered().size();
}

}  // namespace QVTimer

TimerControls::~TimerControls() {
    stopAllTimers();
}

// Const because timers() calls it, which is why running_ is mutable. Paused timers are not swept:
// one cancelled meanwhile stays in paused_ until it is resumed, stopped or displaced.
void TimerControls::dropFinished() const {
    std::erase_if(running_, [](const auto& entry) { return entry.second->isDone(); });
}

void TimerControls::place(std::map<ControlKey, engine::TimerRef>& into, const ControlKey& key,
                          engine::TimerRef timer) {
    auto [it, inserted] = into.try_emplace(key, timer);
    if (inserted) return;
    if (it->second != timer) QVTimer::cancel(it->second);
    it->second = std::move(timer);
}

void TimerControls::startTimer(std::string key, double delayMs, TimerCallback listener, int64_t iterations) {
    dropFinished();
    ControlKey k(std::move(key));
    auto it = running_.find(k);
    if (it != running_.end()) {
        // Cancelled before the new one starts, so the old listener never fires again.
        QVTimer::cancel(it->second);
        // The emplace() below would leave an existing entry as it is and the new timer out of the
        // map, so the old one has to go first.
        running_.erase(it);
    }
    running_.emplace(std::move(k), QVTimer::delayedCall(delayMs, std::move(listener), iterations).timer());
}

void TimerControls::startTimer(double delayMs, TimerCallback listener, int64_t iterations) {
    dropFinished();
    // An index never equals a text key: index 1 and the text "1" are separate entries.
    ControlKey k(nextIndex_++);
    running_.emplace(std::move(k), QVTimer::delayedCall(delayMs, std::move(listener), iterations).timer());
}

void TimerControls::pauseTimer(const ControlKey& key) {
    dropFinished();
    auto it = running_.find(key);
    if (it == running_.end()) return;
    engine::TimerRef timer = std::move(it->second);
    running_.erase(it);
    timer->pause();
    // The newly paused timer wins over one already paused under key: start "a", pause, start "a",
    // pause again, and the first timer is cancelled here.
    place(paused_, key, std::move(timer));
}

void TimerControls::resumeTimer(const ControlKey& key) {
    auto it = paused_.find(key);
    if (it == paused_.end()) return;
    engine::TimerRef timer = std::move(it->second);
    paused_.erase(it);
    // A timer cancelled meanwhile (QVTimer::cancelAll) does not come back to life.
    timer->resume();
    dropFinished();
    // A timer started under key since the pause is cancelled in favour of the resumed one; if the
    // resumed one is done, the running one is left alone.
    if (!timer->isDone()) place(running_, key, std::move(timer));
}

void TimerControls::stopTimer(const ControlKey& key) {
    if (auto it = running_.find(key); it != running_.end()) {
        QVTimer::cancel(it->second);
        running_.erase(it);
    }
    if (auto it = paused_.find(key); it != paused_.end()) {
        QVTimer::cancel(it->second);
        paused_.erase(it);
    }
}

void TimerControls::pauseAllTimers() {
    dropFinished();
    auto running = std::move(running_);
    running_.clear();
    for (auto& [key, timer] : running) {
        timer->pause();
        place(paused_, key, std::move(timer));
    }
}

void TimerControls::resumeAllTimers() {
    auto paused = std::move(paused_);
    paused_.clear();
    dropFinished();
    for (auto& [key, timer] : paused) {
        timer->resume();
        if (!timer->isDone()) place(running_, key, std::move(timer));
    }
}

void TimerControls::stopAllTimers() {
    auto running = std::move(running_);
    auto paused = std::move(paused_);
    // Both maps are empty before the first cancel, so whatever a cancel sets off finds no
    // half-stopped entries here.
    running_.clear();
    paused_.clear();
    for (auto& [key, timer] : running) QVTimer::cancel(timer);
    for (auto& [key, timer] : paused) QVTimer::cancel(timer);
}

// The reference is to the live map, so starting, pausing or stopping a timer while walking it can
// invalidate the iterator in use.
const std::map<ControlKey, engine::TimerRef>& TimerControls::timers() const {
    dropFinished();
    return running_;
}

}  // namespace qv
