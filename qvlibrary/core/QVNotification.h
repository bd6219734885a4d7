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
//  - a callback given by reference (CallbackRef, ObserverCallbackRef) is held weakly, its caller
//    keeps it; once nobody does, its registration is dropped at the next notify that meets it. A
//    plain callback belongs to its registration. A callback given by reference can be named again
//    to deregister it, with or without its observer.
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
    template <typename T>
    using ObserverCallbackRef = std::shared_ptr<const ObserverCallback<T>>;

    QVNotification();
    ~QVNotification();
    QVNotification(const QVNotification&) = delete;
    QVNotification& operator=(const QVNotification&) = delete;

    // The application's shared centre.
    static QVNotification& shared();
    // A new private centre with its own registry.
    static std::unique_ptr<QVNotification> create() { return std::make_unique<QVNotification>(); }
    static CallbackRef makeCallback(Callback fn) { return std::make_shared<const Callback>(std::move(fn)); }
    template <typename T>
    static ObserverCallbackRef<T> makeObserverCallback(ObserverCallback<T> fn) {
        return std::make_shared<const ObserverCallback<T>>(std::move(fn));
    }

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
    template <typename T>
    engine::Connection registerObserver(std::string name, const std::shared_ptr<T>& observer,
                                        const ObserverCallbackRef<T>& callback) {
        std::weak_ptr<const ObserverCallback<T>> weak = callback;
        return addObserver(
            std::move(name), std::weak_ptr<void>(observer),
            [weak](void* o, QVNotification& centre, const Values& values) {
                if (auto cb = weak.lock()) (*cb)(*static_cast<T*>(o), centre, values);
            },
            std::weak_ptr<const void>(callback));
    }

    // Drops the name's whole list: a later notify of it calls nothing.
    void deregister(std::string_view name);
    // Removes every registration of the observer under the name (also once it is gone). The
    // observer is the object pointed to, not its owner: an aliasing pointer that shares its
    // owner's control block removes only its own registrations.
    void deregister(std::string_view name, const std::weak_ptr<void>& observer);
    // Removes every registration of the callback under the name, with an observer or without.
    template <typename F>
    void deregister(std::string_view name, const std::shared_ptr<const F>& callback) {
        if (callback) deregisterMatching(name, nullptr, std::weak_ptr<const void>(callback));
    }
    // Removes the registrations of that observer with that callback under the name.
    template <typename F>
    void deregister(std::string_view name, const std::weak_ptr<void>& observer,
                    const std::shared_ptr<const F>& callback) {
        if (callback) deregisterMatching(name, &observer, std::weak_ptr<const void>(callback));
    }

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
    engine::Connection addObserver(std::string name, std::weak_ptr<void> observer, ObserverCall call,
                                   std::weak_ptr<const void> callbackId = {});
    // Removes the name's registrations of the callback (and, when given, of the observer).
    void deregisterMatching(std::string_view name, const std::weak_ptr<void>* observer,
                            const std::weak_ptr<const void>& callback);
    engine::Connection add(std::string name, std::shared_ptr<Entry> entry);

    std::shared_ptr<State> state_;
};

}  // namespace qv
