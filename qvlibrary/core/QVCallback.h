#pragma once
// A handler whose result tells whether it handled its event, as the library's controls and views
// take them: the buttons and labels, and the rows of the list view.

#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>

#include "engine/input/InputEvents.h"

namespace qv {

// A callback whose result tells whether it handled the touch; one that returns nothing counts
// as not handled, so the touch goes on to what lies beneath.
template <typename Event>
class Callback {
  public:
    Callback() = default;
    Callback(std::nullptr_t) {}
    template <typename F>
    requires(std::invocable<F&, const Event&> && !std::same_as<std::decay_t<F>, Callback>) Callback(F f) {
        if constexpr (requires { static_cast<bool>(f); })
            if (!static_cast<bool>(f)) return;  // an empty function is no callback
        if constexpr (std::is_void_v<std::invoke_result_t<F&, const Event&>>)
            fn_ = [f = std::move(f)](const Event& e) mutable {
                f(e);
                return false;
            };
        else
            fn_ = [f = std::move(f)](const Event& e) mutable { return static_cast<bool>(f(e)); };
    }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    bool operator()(const Event& e) const { return fn_ ? fn_(e) : false; }

  private:
    std::function<bool(const Event&)> fn_;
};

using TouchCallback = Callback<engine::input::TouchEvent>;

}  // namespace qv
