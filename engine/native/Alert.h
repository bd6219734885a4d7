#pragma once
// Alerts: a title, a message and buttons; the player's answer is the index of the button chosen.
//
// One alert shows at a time: an alert asked for while another is open waits until that one is
// answered. The listener is called once per alert, after it has left the screen, so it may show
// the next one; an alert cancelled by the program is answered with no button.
//
// The game draws its alerts itself (InGameAlerts), in a window and headless alike, so a script
// can tap them and a screenshot shows them; tests can install a RecordingAlerts and answer by hand.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Text.h"

namespace engine::native {

struct AlertAnswer {
    // The button chosen, from 0 in the order given; absent when the alert went without a choice.
    std::optional<size_t> button;
};

using AlertListener = std::function<void(const AlertAnswer&)>;

struct AlertParams {
    std::string title{};
    std::string message{};
    std::vector<std::string> buttons{};  // none: a single "OK"
    AlertListener listener{};
};

using AlertId = uint64_t;  // 0 is no alert

class Alerts {
  public:
    virtual ~Alerts() = default;
    // Shows the alert, or queues it behind the one that is open.
    virtual AlertId show(AlertParams params) = 0;
    // Takes the alert away (or out of the queue); its listener hears no button. Nothing for an
    // alert already answered.
    virtual void cancel(AlertId id) = 0;
    // The alert on the screen; 0 when none is.
    virtual AlertId current() const = 0;
};

// How the game draws its alerts: the fonts are the game's own (set at start-up), found through
// fontconfig like every text.
struct AlertStyle {
    std::string font = kSystemFont;
    std::string boldFont = kSystemFontBold;
};
AlertStyle& alertStyle();

// The process's alerts: a RecordingAlerts until another is installed. setAlerts returns the one it
// replaces; nullptr puts a fresh recording one back.
Alerts& alerts();
std::unique_ptr<Alerts> setAlerts(std::unique_ptr<Alerts> alerts);

// Shorthand: alerts().show(...).
inline AlertId showAlert(AlertParams params) {
    return alerts().show(std::move(params));
}

}  // namespace engine::native
