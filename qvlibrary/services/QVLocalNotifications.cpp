#include "qvlibrary/services/QVLocalNotifications.h"

#include <cmath>
#include <ctime>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Error.h"
#include "engine/native/LocalNotifications.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVSettingsFile.h"

namespace qv {

namespace {

struct State {
    bool loaded = false;
    engine::Table config;
    std::optional<bool> isEnabled;
};

State& state() {
    static State s;
    return s;
}

engine::native::LocalNotification optionsOfNotif(std::string_view name) {
    auto options = state().config.table(name);
    engine::qvAssert(
        options.has_value(),
        "ERROR : QVLocalNotifications : getOptionsOfNotif - Local Notification not found for title '" +
            std::string(name) + "'!");
    return {.name = std::string(name),
            .alert = options->text("alert"),
            .badge = static_cast<int64_t>(options->number("badge")),
            .sound = options->text("sound")};
}

int64_t wholeSeconds(double seconds) {
    engine::qvAssert(std::isfinite(seconds),
                     "ERROR : QVLocalNotifications : register - time in seconds expected!");
    return static_cast<int64_t>(std::llround(seconds));
}

// Whether the platform holds only this reminder, due at most kRescheduleSlackSeconds before where
// it would go now. Moving it by so little is not worth rewriting the schedule: a restart soon after
// a start then writes nothing, and the reminder still comes that long after the latest start,
// give or take the slack.
constexpr int64_t kRescheduleSlackSeconds = 60;

bool reminderInPlace(std::string_view name, double delaySeconds) {
    const auto scheduled = engine::native::localNotifications().scheduled();
    if (scheduled.size() != 1) return false;
    engine::native::LocalNotification wanted = optionsOfNotif(name);
    wanted.fireAt = engine::wallClock().nowSeconds() + wholeSeconds(delaySeconds);
    engine::native::LocalNotification have = scheduled.front();
    if (have.fireAt > wanted.fireAt || have.fireAt < wanted.fireAt - kRescheduleSlackSeconds) return false;
    have.fireAt = wanted.fireAt;
    return have == wanted;
}

}  // namespace

namespace QVLocalNotifications {

void load() {
    State& s = state();
    if (s.loaded) return;
    s.loaded = true;
    s.config = qvConfigOrWarning(kConfigName, "QVLocalNotifications");
    initEnableLocalNotifications();
}

bool isLoaded() {
    return state().loaded;
}

void reset() {
    state() = State();
}

void register_(std::string_view name, const NotificationTime& time, std::optional<int64_t> repeatCount,
               std::optional<double> repeatInterval) {
    engine::native::LocalNotification notification = optionsOfNotif(name);
    const bool repeats = repeatCount && repeatInterval && *repeatCount > 0;
    if (const auto* date = std::get_if<UTCDate>(&time)) {
        engine::qvAssert(
            !repeats,
            "ERROR : QVLocalNotifications : register - repeats need a time in seconds, not a date!");
        notification.fireAt = secondsOfUTCDate(*date);
    } else {
        notification.fireAt = engine::wallClock().nowSeconds() + wholeSeconds(std::get<double>(time));
    }
    auto& platform = engine::native::localNotifications();
    const int64_t first = notification.fireAt;
    platform.schedule(notification);
    if (!repeats) return;
    const int64_t interval = wholeSeconds(*repeatInterval);
    for (int64_t i = 1; i <= *repeatCount; ++i) {
        notification.fireAt = first + interval * i;
        platform.schedule(notification);
    }
}

void registerIfEnabled(std::string_view name, const NotificationTime& time,
                       std::optional<int64_t> repeatCount, std::optional<double> repeatInterval) {
    if (getEnableLocalNotifications()) register_(name, time, repeatCount, repeatInterval);
}

void registerUTC(std::string_view name, const UTCDate& date) {
    register_(name, date);
}

void unregisterAll() {
    engine::native::localNotifications().cancelAll();
}

UTCDate formatUTCDate(int64_t secondsSinceEpoch) {
    std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return {.year = tm.tm_year + 1900,
            .month = tm.tm_mon + 1,
            .day = tm.tm_mday,
            .hour = tm.tm_hour,
            .minute = tm.tm_min,
            .second = tm.tm_sec,
            .weekday = tm.tm_wday + 1,
            .yearDay = tm.tm_yday + 1,
            .isDST = false};
}

UTCDate getUTCDate() {
    return formatUTCDate(engine::wallClock().nowSeconds());
}

int64_t secondsOfUTCDate(const UTCDate& date) {
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = date.hour;
    tm.tm_min = date.minute;
    tm.tm_sec = date.second;
    return static_cast<int64_t>(timegm(&tm));
}

void clearBadge() {
    engine::native::localNotifications().setBadge(0);
}

engine::Connection rescheduleAtLaunch(std::string name, double delaySeconds, bool onlyIfEnabled) {
    return engine::runtime().addEventListener("system", [=](const engine::Table& event) {
        const std::string type = event.text("type");
        if (type != "applicationStart" && type != "applicationResume") return;
        clearBadge();
        if ((!onlyIfEnabled || getEnableLocalNotifications()) && reminderInPlace(name, delaySeconds)) return;
        unregisterAll();
        if (onlyIfEnabled)
            registerIfEnabled(name, delaySeconds, 0, 0.0);
        else
            register_(name, delaySeconds, 0, 0.0);
    });
}

bool initEnableLocalNotifications() {
    engine::Value stored = QVSettings().read(kEnabledKey);
    const bool on = stored.isBoolean() ? stored.asBoolean() : true;
    state().isEnabled = on;
    return on;
}

bool getEnableLocalNotifications() {
    if (!state().isEnabled) return initEnableLocalNotifications();
    return *state().isEnabled;
}

void setEnableLocalNotifications(bool flag, bool force) {
    if (!force && flag == getEnableLocalNotifications()) return;
    state().isEnabled = flag;
    QVSettings().write(kEnabledKey, flag);
    if (!flag) unregisterAll();
}

}  // namespace QVLocalNotifications

}  // namespace qv
