#pragma once
// Local notifications and the application icon's badge.
//
// A notification is scheduled for a wall-clock time (whole seconds since the epoch) with the text
// it shows, the badge number it sets and its sound; cancelAll takes every scheduled one away. When
// a notification's time comes it is delivered once: the icon's badge becomes its number and the
// platform shows it. Scheduled notifications belong to the platform, not to the caller: they live
// on from one run to the next.
//
// Implementations:
// - FileLocalNotifications (the desktop and headless runs): keeps the schedule and the badge in a
//   file of the documents folder, written atomically at every change, and delivers what is due
//   while the game runs, also in the background (the application runner asks at every turn of its
//   loop); the desktop shows it through the desktop's notification service, headless runs print
//   one line. A desktop has no icon badge: it is kept and reported (badge()) only.
// - RecordingLocalNotifications (tests): the same schedule in memory; what it delivers is kept.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine::native {

struct LocalNotification {
    std::string name{};   // the caller's name for it, shown in log lines
    int64_t fireAt = 0;   // wall-clock seconds since the epoch
    std::string alert{};  // the text shown
    int64_t badge = 0;    // the icon's badge number once it is delivered
    std::string sound{};  // "default": the platform's sound

    bool operator==(const LocalNotification&) const = default;
};

class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;

    virtual void schedule(LocalNotification notification) = 0;
    virtual void cancelAll() = 0;
    // Every notification still to come, earliest first (in scheduling order at equal times).
    virtual std::vector<LocalNotification> scheduled() = 0;

    virtual void setBadge(int64_t number) = 0;
    virtual int64_t badge() = 0;

    // Delivers every notification whose time has come by the wall clock.
    virtual void deliverDue() = 0;
};

// The schedule and the badge in memory, and the delivery of what is due: what both
// implementations share.
class NotificationSchedule : public LocalNotifications {
  public:
    void schedule(LocalNotification notification) override;
    void cancelAll() override;
    std::vector<LocalNotification> scheduled() override;
    void setBadge(int64_t number) override;
    int64_t badge() override;

    // Takes out every notification whose time is not later than nowSeconds, earliest first, and
    // sets the badge to the last one's number; they are returned for showing.
    std::vector<LocalNotification> takeDue(int64_t nowSeconds);

  protected:
    // Called after every change of the schedule or the badge.
    virtual void changed() {}
    // Called before the first read or change, once.
    virtual void loadOnce() {}

    std::vector<LocalNotification> list_;
    int64_t badge_ = 0;
};

class RecordingLocalNotifications : public NotificationSchedule {
  public:
    void deliverDue() override;
    // Every notification delivered, in order.
    const std::vector<LocalNotification>& delivered() const { return delivered_; }

  private:
    std::vector<LocalNotification> delivered_;
};

// Shows one delivered notification; the desktop's or a headless one.
using NotificationPresenter = std::function<void(const LocalNotification&)>;

struct FileLocalNotificationsParams {
    std::string path{};  // the schedule's file; read at the first use
    NotificationPresenter presenter{};
};

class FileLocalNotifications : public NotificationSchedule {
  public:
    static constexpr const char* kFileName = "localNotifications.json";

    static std::unique_ptr<FileLocalNotifications> create(FileLocalNotificationsParams params);
    // Through the presenter.
    void deliverDue() override;

  protected:
    void changed() override;
    void loadOnce() override;

  private:
    explicit FileLocalNotifications(FileLocalNotificationsParams params) : params_(std::move(params)) {}

    FileLocalNotificationsParams params_;
    bool loaded_ = false;
    log::OnceWarnings warnings_;
};

// The desktop's notification service: shows the notification there, or prints one line when the
// desktop has none.
NotificationPresenter desktopNotificationPresenter();
// Headless runs: one line per notification, saying it was not shown.
NotificationPresenter headlessNotificationPresenter();

// The process's local notifications: a RecordingLocalNotifications until another is installed.
// setLocalNotifications returns the one it replaces; nullptr puts a fresh recording one back.
LocalNotifications& localNotifications();
std::unique_ptr<LocalNotifications> setLocalNotifications(std::unique_ptr<LocalNotifications> next);

}  // namespace engine::native
