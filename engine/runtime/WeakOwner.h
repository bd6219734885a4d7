#pragma once
// The owner of a timer or listener, held weakly: once the owner is gone (its last shared_ptr
// released, or, for a property target such as a display object, removed), whatever it owns is
// dropped without another call. An unbound WeakOwner never dies.

#include <memory>
#include <type_traits>

#include "engine/runtime/PropertyTarget.h"

namespace engine {

class WeakOwner {
  public:
    WeakOwner() = default;
    template <typename T>
    WeakOwner(const std::shared_ptr<T>& owner) : bound_(true), ref_(owner) {
        if constexpr (std::is_base_of_v<PropertyTarget, T>) target_ = owner;
    }
    template <typename T>
    WeakOwner(const std::weak_ptr<T>& owner) : WeakOwner(owner.lock()) {
        bound_ = true;  // an owner that has already died is bound and dead, not unbound
    }

    bool bound() const { return bound_; }
    bool alive() const {
        if (!bound_) return true;
        if (ref_.expired()) return false;
        auto target = target_.lock();
        return !target || target->isAlive();
    }

  private:
    bool bound_ = false;
    std::weak_ptr<const void> ref_;
    std::weak_ptr<PropertyTarget> target_;
};

}  // namespace engine
