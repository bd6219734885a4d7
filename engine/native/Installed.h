#pragma once
// The process's one instance of a replaceable service (alerts, the web pop-up, analytics...): a
// default one until another is installed; installing nothing puts a fresh default back.

#include <memory>

namespace engine::native {

template <typename Interface, typename Default>
class Installed {
  public:
    Interface& get() {
        if (!current_) current_ = std::make_unique<Default>();
        return *current_;
    }
    // Returns the one replaced.
    std::unique_ptr<Interface> set(std::unique_ptr<Interface> next) {
        auto previous = std::move(current_);
        current_ = next ? std::move(next) : std::make_unique<Default>();
        return previous;
    }

  private:
    std::unique_ptr<Interface> current_;
};

}  // namespace engine::native
