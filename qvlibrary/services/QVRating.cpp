#include "qvlibrary/services/QVRating.h"

#include <cmath>
#include <ctime>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Error.h"
#include "engine/native/Alert.h"
#include "engine/native/UrlOpener.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/core/QVSettingsFile.h"

namespace qv::QVRating {

namespace {

struct State {
    bool loaded = false;
    engine::Table config;
    engine::Table status;
    engine::Connection launches;
    bool prompting = false;  // a prompt shows or waits behind another alert
};

State& rating() {
    static State s;
    return s;
}

std::string typeName(const engine::Value& v) {
    return engine::Value::kindName(v.kind());
}

// The custom event is at one of its listed counts.
bool customDue(std::string_view name) {
    auto counts = rating().config.table("customEvents").value_or(engine::Table()).table(name);
    const engine::Value count = rating().status.get(name);
    if (!counts || !count.isNumber()) return false;
    for (const engine::Value& listed : counts->items())
        if (listed.isNumber() && listed.asNumber() == count.asNumber()) return true;
    return false;
}

// The trigger that is due, tested in order: the date, the launches, the custom events (the one
// just logged first).
std::optional<std::string> dueTrigger(std::string_view logged) {
    State& s = rating();
    if (s.status.boolean(kApplicationRated)) return std::nullopt;
    if (auto days = s.status.table(kEventDays)) {
        auto due = secondsOfLocalDate(*days);
        if (due && *due <= engine::wallClock().nowSeconds()) return kEventDays;
    }
    const engine::Value uses = s.config.get("usesToPrompt");
    if (!uses.isNil()) {
        engine::qvAssert(uses.isNumber(),
                         "ERROR : QVRating : testTriggers - number expected on "
                         "configQVRating.usesToPrompt ( got " +
                             typeName(uses) + ")!");
        const engine::Value launches = s.status.get(kEventUses);
        if (launches.isNumber() && launches.asNumber() == uses.asNumber()) return kEventUses;
    }
    if (customDue(logged)) return std::string(logged);
    std::optional<std::string> other;
    s.config.table("customEvents")
        .value_or(engine::Table())
        .forEach([&](const engine::Value& name, const engine::Value&) {
            if (!other && name.isText() && customDue(name.asText())) other = name.asText();
        });
    return other;
}

}  // namespace

void init() {
    State& s = rating();
    if (s.loaded) return;
    auto config = qvConfig(kConfigName);
    engine::qvAssert(config.has_value(), "ERROR : configQVRating - configQVRating not found!");
    s.loaded = true;
    s.config = *config;
    auto& settings = QVSettings();
    const engine::Value stored = settings.read(kStatusKey);
    if (stored.isTable()) {
        s.status = stored.asTable();
    } else {
        // Stored at once, not only once the player rates: the counts must outlive this run.
        s.status = engine::Table();
        settings.write(kStatusKey, s.status);
    }
    if (!s.status.has(kEventDays)) resetDaysEvent();
    s.launches = engine::runtime().addEventListener("system", [](const engine::Table& event) {
        const std::string type = event.text("type");
        if (type == "applicationStart" || type == "applicationResume") logEvent(kEventUses);
    });
}

bool isLoaded() {
    return rating().loaded;
}

void unload() {
    rating() = State();
}

engine::Table state() {
    return rating().status;
}

void logEvent(std::string_view name, std::optional<double> value) {
    State& s = rating();
    if (!s.loaded) return;
    const engine::Value current = s.status.get(name);
    s.status.set(name, value ? *value : (current.isNumber() ? current.asNumber() : 0) + 1);
    if (auto trigger = dueTrigger(name)) displayRateAlert(*trigger);
}

void displayRateAlert(std::string_view trigger) {
    State& s = rating();
    if (!s.loaded || s.prompting || s.status.boolean(kApplicationRated)) return;
    s.prompting = true;
    engine::native::showAlert(
        {.title = s.config.text("title"),
         .message = s.config.text("message"),
         .buttons = {s.config.text("rateLaterButton"), s.config.text("rateButton")},
         .listener = [name = std::string(trigger)](const engine::native::AlertAnswer& answer) {
             if (!rating().loaded) return;
             rating().prompting = false;
             if (answer.button == 1u) {
                 rate();
             } else {
                 // Later, or dismissed with the back key (no button): the same count prompts
                 // again when it comes round again. Leaving the count as it was would prompt at
                 // every start and resume.
                 if (name == kEventDays)
                     resetDaysEvent();
                 else
                     resetEvent(name);
             }
         }});
}

void rate() {
    State& s = rating();
    if (!s.loaded) return;
    // An address that did not open rated nothing: the prompt keeps its state and asks again.
    if (!engine::native::openURL(s.config.text(platform().android ? "androidURL" : "iOSURL"))) return;
    s.status.set(kApplicationRated, true);
    QVSettings().write(kStatusKey, s.status);
}

void reset() {
    State& s = rating();
    if (!s.loaded) return;
    s.status.set(kApplicationRated, false);
    resetDaysEvent();
    s.status.set(kEventUses, engine::nil);
    s.config.table("customEvents")
        .value_or(engine::Table())
        .forEach([&](const engine::Value& name, const engine::Value&) {
            if (name.isText()) s.status.set(name.asText(), engine::nil);
        });
}

void resetEvent(std::string_view name) {
    if (rating().loaded) rating().status.set(name, engine::nil);
}

void resetDaysEvent() {
    State& s = rating();
    if (!s.loaded) return;
    const engine::Value days = s.config.get("daysToPrompt");
    if (days.isNil()) {
        s.status.set(kEventDays, engine::nil);
        return;
    }
    engine::qvAssert(
        days.isNumber() && std::isfinite(days.asNumber()),
        "ERROR : QVRating : resetDaysEvent - number expected on configQVRating.daysToPrompt ( got " +
            typeName(days) + ")!");
    // Whole days on the local calendar (so a day across a clock change is still a day); a
    // fraction of a day in seconds.
    std::time_t now = static_cast<std::time_t>(engine::wallClock().nowSeconds());
    std::tm tm{};
    localtime_r(&now, &tm);
    const double whole = std::floor(days.asNumber());
    tm.tm_mday += static_cast<int>(whole);
    tm.tm_sec += static_cast<int>(std::lround((days.asNumber() - whole) * 86400));
    tm.tm_isdst = -1;
    s.status.set(kEventDays, localDate(static_cast<int64_t>(std::mktime(&tm))));
}

engine::Table localDate(int64_t secondsSinceEpoch) {
    std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm tm{};
    localtime_r(&t, &tm);
    return engine::Table{{"year", tm.tm_year + 1900}, {"month", tm.tm_mon + 1}, {"day", tm.tm_mday},
                         {"hour", tm.tm_hour},        {"min", tm.tm_min},       {"sec", tm.tm_sec},
                         {"wday", tm.tm_wday + 1},    {"yday", tm.tm_yday + 1}, {"isdst", tm.tm_isdst > 0}};
}

std::optional<int64_t> secondsOfLocalDate(const engine::Table& date) {
    // The record may come from the settings file: anything out of shape is no date.
    auto field = [&](const char* key, std::optional<int> fallback) -> std::optional<int> {
        const engine::Value v = date.get(key);
        if (v.isNil()) return fallback;
        if (!v.isInteger() || std::fabs(v.asNumber()) > 1e6) return std::nullopt;
        return static_cast<int>(v.asNumber());
    };
    auto year = field("year", std::nullopt), month = field("month", std::nullopt),
         day = field("day", std::nullopt);
    auto hour = field("hour", 12), min = field("min", 0), sec = field("sec", 0);
    if (!year || !month || !day || !hour || !min || !sec) return std::nullopt;
    std::tm tm{};
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = *hour;
    tm.tm_min = *min;
    tm.tm_sec = *sec;
    const engine::Value dst = date.get("isdst");
    tm.tm_isdst = dst.isBoolean() ? (dst.asBoolean() ? 1 : 0) : -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<int64_t>(t);
}

}  // namespace qv::QVRating
