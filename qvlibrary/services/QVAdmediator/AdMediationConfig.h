#pragma once
// The mediation configuration: a JSON object fetched from the ads facade's address that says
// where the banner goes, how often it changes and over which ad networks.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace qv {

// One entry of `networks`.
struct AdNetworkEntry {
    std::string name;               // the adapter: "admediator_admob", "admediator_tapit", ...
    std::optional<bool> enabled{};  // absent: true
    double backfillpriority = 0;    // fallback order, smaller first
    double weight = 0;              // share of the draw, in percent of 100 (never below 0)
    engine::Value networkParams{};  // the adapter's own parameters
};

struct AdAnimation {
    bool enabled = false;
    double targetx = 0, targety = 0;  // where the banner slides to
    double duration = 0;              // ms for the way out and back together
};

struct AdMediationConfig {
    std::optional<double> x{}, y{};  // absent: the current position
    double adDelay = 0;              // seconds between two rotation ticks
    bool useWebView = false;
    std::optional<bool> dontScaleOnIPAD{};
    std::optional<double> xscale{}, yscale{};
    AdAnimation animation{};
    std::vector<AdNetworkEntry> networks{};
};

// The configuration in the text; nothing (with the reason in *why) when it is not a JSON object
// with a positive number `adDelay`. Fields of the wrong kind count as absent; entries of
// `networks` without a text `name` are left out.
std::optional<AdMediationConfig> parseAdMediationConfig(std::string_view text, std::string* why = nullptr);

}  // namespace qv
