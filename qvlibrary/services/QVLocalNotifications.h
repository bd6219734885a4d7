#pragma once
// QVLocalNotifications: local notifications scheduled by their configured name, with optional
// repeats, the player's on/off switch for them, and the application icon's badge.
//
// "configQVLocalNotifications" maps a notification's name to {alert, badge, sound}; it is taken
// when the module loads. The switch lives in the settings store under
// "kQVLocalNotificationsEnabled" (absent counts as on) and is cached in the module. Scheduled
// notifications belong to the platform (engine/native/LocalNotifications.h): the module keeps no
// list of them.
//
//   QVLocalNotifications::load();
//   QVLocalNotifications::unregisterAll();
//   QVLocalNotifications::registerIfEnabled("BasicLocalNotification", 604800.0, 0, 0);  // a week on

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/runtime/Connection.h"

namespace qv {

// A date and time in Coordinated Universal Time, as the platform's date record has it.
struct UTCDate {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 5;     // 1 = Sunday to 7 = Saturday
    int yearDay = 1;     // 1 to 366
    bool isDST = false;  // never, in UTC

    bool operator==(const UTCDate&) const = default;
};

// When a notification fires: seconds from now, or a UTC date.
using NotificationTime = std::variant<double, UTCDate>;

namespace QVLocalNotifications {

inline constexpr const char* kConfigName = "configQVLocalNotifications";
inline constexpr const char* kEnabledKey = "kQVLocalNotificationsEnabled";

// Takes the configuration and reads the switch (initEnableLocalNotifications). Once per run.
void load();
bool isLoaded();
// Forgets the configuration and the cached switch (tests).
void reset();

// Schedules the named notification at time; when both repeatCount and repeatInterval (seconds)
// are given, also at time + repeatInterval * i for i = 1 to repeatCount. A name the configuration
// lacks fails "ERROR : QVLocalNotifications : getOptionsOfNotif - Local Notification not found
// for title '<name>'!"; repeats after a UTC date fail too. (`register` itself is a C++ keyword.)
void register_(std::string_view name, const NotificationTime& time, std::optional<int64_t> repeatCount = {},
               std::optional<double> repeatInterval = {});
// register_ while the switch is on; nothing otherwise.
void registerIfEnabled(std::string_view name, const NotificationTime& time,
                       std::optional<int64_t> repeatCount = {}, std::optional<double> repeatInterval = {});
void registerUTC(std::string_view name, const UTCDate& date);
// Cancels every scheduled local notification of the application.
void unregisterAll();

UTCDate formatUTCDate(int64_t secondsSinceEpoch);
UTCDate getUTCDate();  // of now, by the wall clock
// Seconds since the epoch of a UTC date (weekday and day of the year are not read).
int64_t secondsOfUTCDate(const UTCDate& date);

// Sets the icon's badge number to 0.
void clearBadge();

// A start-up's reminder: at every application start and resume, clearBadge, unregisterAll, then
// the named notification delaySeconds from that moment (through registerIfEnabled when
// onlyIfEnabled), so that it fires only after that long without the game. A reminder already
// due within a minute of that moment is left where it is (a quick restart rewrites nothing).
// Listens until the connection goes.
engine::Connection rescheduleAtLaunch(std::string name, double delaySeconds, bool onlyIfEnabled);

// Reads the switch from the settings store (absent: on), caches it and returns it.
bool initEnableLocalNotifications();
// The cached switch; read first when nothing is cached.
bool getEnableLocalNotifications();
// When flag differs from the cached switch, or with force: caches and stores it (saved with the
// store's next save), and when it is off cancels every scheduled notification.
void setEnableLocalNotifications(bool flag, bool force = false);

}  // namespace QVLocalNotifications

}  // namespace qv
