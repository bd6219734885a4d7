/*
 * Keeps pending notifications ordered by time together with a badge number, in memory or mirrored
 * to a JSON file. The operations call loadOnce() before touching the list or badge, and changed()
 * after altering them; the file-backed class reads its file in the first and rewrites it in the
 * second. Delivery takes the due entries off the front of the list, which works only while the
 * order holds.
 */
#include "engine/native/LocalNotifications.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/native/Installed.h"
#include "engine/storage/Files.h"

namespace engine::native {

// --- the schedule in memory

void NotificationSchedule::schedule(LocalNotification notification) {
    // Must come before the insertion: loading from a file replaces list_ as a whole, and an entry
    // added earlier would be lost.
    loadOnce();
    // Earliest first; a later one at the same time goes after those already there.
    auto at = std::upper_bound(list_.begin(), list_.end(), notification.fireAt,
                               [](int64_t t, const LocalNotification& n) { return t < n.fireAt; });
    list_.insert(at, std::move(notification));
    changed();
}

void NotificationSchedule::cancelAll() {
    loadOnce();
    // An empty list causes no write; the badge is left as it was in either case.
    if (list_.empty()) return;
    list_.clear();
    changed();
}

std::vector<LocalNotification> NotificationSchedule::scheduled() {
    loadOnce();
    return list_;
}

void NotificationSchedule::setBadge(int64_t number) {
    loadOnce();
    if (badge_ == number) return;
    badge_ = number;
    changed();
}

int64_t NotificationSchedule::badge() {
    loadOnce();
    return badge_;
}

std::vector<LocalNotification> NotificationSchedule::takeDue(int64_t nowSeconds) {
    loadOnce();
    // The order makes the due entries a prefix. With times 10, 20 and 30 and a clock at 20, end
    // points at 30, so 10 and 20 are taken.
    auto end = std::find_if(list_.begin(), list_.end(),
                            [nowSeconds](const LocalNotification& n) { return n.fireAt > nowSeconds; });
    if (end == list_.begin()) return {};
    std::vector<LocalNotification> due(std::make_move_iterator(list_.begin()), std::make_move_iterator(end));
    list_.erase(list_.begin(), end);
    // The latest due entry decides the badge, overriding the earlier ones. back() needs the empty
    // case to have returned above.
    badge_ = due.back().badge;
    // The removal is recorded before the caller sees the entries, so once saved they are not
    // delivered again after a restart.
    changed();
    return due;
}

void RecordingLocalNotifications::deliverDue() {
    for (auto& n : takeDue(wallClock().nowSeconds())) delivered_.push_back(std::move(n));
}

// --- the schedule in a file

namespace {

Table toTable(const LocalNotification& n) {
    return Table{
        {"name", n.name}, {"fireAt", n.fireAt}, {"alert", n.alert}, {"badge", n.badge}, {"sound", n.sound}};
}

// Whole seconds that fit in an int64; anything else is not a time.
std::optional<int64_t> wholeNumber(const Value& v) {
    // The bound lies below 2^53, where a double still holds each whole number exactly, and keeps
    // the cast defined. A fraction is cut toward zero: 12.7 gives 12.
    if (!v.isNumber() || !std::isfinite(v.asNumber()) || std::fabs(v.asNumber()) > 9e15) return std::nullopt;
    return static_cast<int64_t>(v.asNumber());
}

}  // namespace

std::unique_ptr<FileLocalNotifications> FileLocalNotifications::create(FileLocalNotificationsParams params) {
    return std::unique_ptr<FileLocalNotifications>(new FileLocalNotifications(std::move(params)));
}

void FileLocalNotifications::loadOnce() {
    if (loaded_) return;
    // Set before reading, so a missing or unreadable file is not tried again on each call.
    loaded_ = true;
    auto text = files::read(params_.path);
    if (!text) return;  // nothing scheduled yet
    auto decoded = json::decode(*text);
    auto table = decoded.value ? decoded.value->tableOrNone() : std::nullopt;
    // changed() writes only named keys at the top level, so a table with list items there is not a
    // schedule.
    if (!table || table->length() > 0) {
        // Without the move, the next changed() would overwrite the unreadable content.
        auto moved = files::moveAside(params_.path);
        log::warning("WARNING : LocalNotifications : load - " + params_.path + " does not hold a schedule; " +
                     (moved ? "moved it aside and " : "") + "started empty");
        return;
    }
    badge_ = wholeNumber(table->get("badge")).value_or(0);
    auto list = table->table("scheduled");
    if (!list) return;
    std::vector<LocalNotification> kept;
    for (const Value& item : list->items()) {
        auto entry = item.tableOrNone();
        auto fireAt = entry ? wholeNumber(entry->get("fireAt")) : std::nullopt;
        if (!fireAt) continue;  // an entry without a time can never be delivered
        kept.push_back({.name = entry->text("name"),
                        .fireAt = *fireAt,
                        .alert = entry->text("alert"),
                        .badge = wholeNumber(entry->get("badge")).value_or(0),
                        .sound = entry->text("sound")});
    }
    // takeDue() relies on this order, which the file does not guarantee. Stable, so equal times
    // keep their file order, as schedule() does.
    std::stable_sort(kept.begin(), kept.end(), [](const LocalNotification& a, const LocalNotification& b) {
        return a.fireAt < b.fireAt;
    });
    list_ = std::move(kept);
}

void FileLocalNotifications::changed() {
    Table list;
    for (const auto& n : list_) list.append(toTable(n));
    Table file{{"badge", badge_}, {"scheduled", list}};
    auto encoded = json::encode(file, true);
    files::Result written = encoded.text ? files::writeAtomicIfChanged(params_.path, *encoded.text)
                                         : files::Result::failure(encoded.error);
    // Said once a run: every later change fails the same way, often with another temporary name.
    if (!written)
        warnings_.warning(
            "save", "LocalNotifications", "save",
            "the schedule was not written: " + written.error + " (later failures this run are not reported)");
}

// Before the first load an empty list_ proves nothing, so the shortcut also requires loaded_;
// otherwise takeDue() reads the file.
void FileLocalNotifications::deliverDue() {
    // Most turns of the loop have nothing due: no copy, no file.
    if (loaded_ && (list_.empty() || list_.front().fireAt > wallClock().nowSeconds())) return;
    // The loop runs over a vector of its own, so a presenter may schedule or cancel meanwhile.
    // Without a presenter the due entries are still removed.
    for (const auto& n : takeDue(wallClock().nowSeconds()))
        if (params_.presenter) params_.presenter(n);
}

NotificationPresenter headlessNotificationPresenter() {
    return [](const LocalNotification& n) {
        log::print("LocalNotifications : " + n.name + " - " + n.alert + " (headless, not shown)");
    };
}

// --- the process's instance

namespace {

// Built on first use, so it does not depend on the initialization order of globals in other files.
Installed<LocalNotifications, RecordingLocalNotifications>& installed() {
    static Installed<LocalNotifications, RecordingLocalNotifications> slot;
    return slot;
}

}  // namespace

LocalNotifications& localNotifications() {
    return installed().get();
}

// The caller owns the result, which is null if no instance had been made yet. References obtained
// earlier from localNotifications() end with it.
std::unique_ptr<LocalNotifications> setLocalNotifications(std::unique_ptr<LocalNotifications> next) {
    return installed().set(std::move(next));
}

}  // namespace engine::native
