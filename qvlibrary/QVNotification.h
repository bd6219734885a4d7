#pragma once
// A notification centre: components call one another by notification name without holding each
// other. QVNotification::shared() is the application's centre; further private centres are plain
// objects (or create()).
//
// A registration is a handle (engine::Connection) that removes it when it goes away, so a screen
// or object that disappears leaves nothing behind; release() keeps it for the rest of the run.
// The centre owns neither observers nor callbacks given by reference:
//  - an observer is held weakly; once it is gone its registration is skipped (and still counts)
//    until it is removed;
//  - a callback given as a CallbackRef is held weakly, its caller keeps it; once nobody does, its
//    registration is dropped at the next notify that meets it. A plain Callback belongs to its
//    registration.
// notify calls the newest registration first. Registrations and removals during a notify are
// safe: the walk does not call what was added meanwhile, nor what was removed meanwhile.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Value.h"
#include "engine/runtime/Connection.h"

namespace qv {

class QVNotification {
  public:
    using Values = engine::ValueList;
    // Called as callback(centre, values...) for a registration without observer.
    using Callback = std::function<void(QVNotification& centre, const Values& values)>;
    using CallbackRef = std::shared_ptr<const Callback>;
    // Called as callback(observer, centre, values...).
    template <typename T>
    using ObserverCallback = std::function<void(T& observer, QVNotification& centre, const Values& values)>;

    QVNotification();
    ~QVNotification();
    QVNotification(const QVNotification&) = delete;
    QVNotification& operator=(const QVNotification&) = delete;

    // The application's shared centre.
    static QVNotification& shared();
    // A new private centre with its own registry.
    static std::unique_ptr<QVNotification> create() { return std::make_unique<QVNotification>(); }
    static CallbackRef makeCallback(Callback fn) { return std::make_shared<const Callback>(std::move(fn)); }

    // Appends a registration to the name's list. The same callback may be registered twice and is
    // then called twice.
    engine::Connection registerCallback(std::string name, Callback callback);
    engine::Connection registerCallback(std::string name, CallbackRef callback);
    template <typename T>
    engine::Connection registerObserver(std::string name, const std::shared_ptr<T>& observer,
                                        std::type_identity_t<ObserverCallback<T>> callback) {
        return addObserver(std::move(name), std::weak_ptr<void>(observer),
                           [cb = std::move(callback)](void* o, QVNotification& centre, const Values& values) {
                               cb(*static_cast<T*>(o), centre, values);
                           });
    }

    // Drops the name's whole list: a later notify of it calls nothing.
    void deregister(std::string_view name);
    // Removes every registration of the observer under the name (also once it is gone).
    void deregister(std::string_view name, const std::weak_ptr<void>& observer);
    // Removes every registration of the callback under the name.
    void deregister(std::string_view name, const CallbackRef& callback);

    // Calls the name's registrations, newest first.
    void notify(std::string_view name, const Values& values = {});

    // Registrations listed under the name, those of observers that are gone included.
    size_t registrationCount(std::string_view name) const;

    // A function that, called with values, calls fn(object, argument, values...) and returns its result.
    static engine::Value signal(const engine::Value& object, const engine::Value& fn,
                                const engine::Value& argument);

  private:
    struct Entry;
    struct State;
    using ObserverCall = std::function<void(void* observer, QVNotification& centre, const Values& values)>;
    engine::Connection addObserver(std::string name, std::weak_ptr<void> observer, ObserverCall call);
    engine::Connection add(std::string name, std::shared_ptr<Entry> entry);

    std::shared_ptr<State> state_;
};

}  // namespace qv
