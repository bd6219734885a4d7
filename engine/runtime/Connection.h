#pragma once
// A registration handle (a listener, a hook) that unregisters itself when it goes away, so a
// screen or object that disappears leaves nothing behind. Move-only. release() keeps the
// registration for the rest of the run and forgets the handle.

#include <memory>

namespace engine {

// What a registry hands out a Connection for.
class ConnectionSlot {
  public:
    virtual ~ConnectionSlot() = default;
    virtual void disconnect() = 0;
    virtual bool connected() const = 0;
};

class [[nodiscard]] Connection {
  public:
    Connection() = default;
    explicit Connection(std::weak_ptr<ConnectionSlot> slot) : slot_(std::move(slot)) {}
    Connection(Connection&& other) noexcept = default;
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            disconnect();
            slot_ = std::move(other.slot_);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    // Removes the registration; safe to call twice, or after the registry itself went away.
    void disconnect() {
        if (auto s = slot_.lock()) s->disconnect();
        slot_.reset();
    }
    // Keeps the registration for good; the handle no longer refers to it.
    void release() { slot_.reset(); }
    bool connected() const {
        auto s = slot_.lock();
        return s && s->connected();
    }

  private:
    std::weak_ptr<ConnectionSlot> slot_;
};

}  // namespace engine
