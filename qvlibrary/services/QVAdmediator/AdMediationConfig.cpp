/*
 * Reads the mediation settings from JSON text into a checked struct. Only a text that is not a
 * JSON object or lacks a positive adDelay is refused; other bad fields fall back to a default or
 * stay absent. The small helpers number, flag and object carry that rule by giving nothing for a
 * value of the wrong kind. The networks keep the order of the text.
 */
#include "qvlibrary/services/QVAdmediator/AdMediationConfig.h"

#include <algorithm>

#include "engine/core/Json.h"

namespace qv {

namespace {

// No conversion is made: the number 30 is taken, the text "30" counts as absent.
std::optional<double> number(const engine::Table& t, std::string_view key) {
    engine::Value v = t.get(key);
    if (!v.isNumber()) return std::nullopt;
    return v.asNumber();
}

std::optional<bool> flag(const engine::Table& t, std::string_view key) {
    engine::Value v = t.get(key);
    if (!v.isBoolean()) return std::nullopt;
    return v.asBoolean();
}

// A JSON object (an array decodes to a list).
std::optional<engine::Table> object(const engine::Value& v) {
    if (!v.isTable() || v.asTable().length() > 0) return std::nullopt;
    return v.asTable();
}

}  // namespace

std::optional<AdMediationConfig> parseAdMediationConfig(std::string_view text, std::string* why) {
    // Writes the reason only when the caller passed a place for it. After a success *why is left
    // untouched.
    auto fail = [&](const char* reason) -> std::optional<AdMediationConfig> {
        if (why) *why = reason;
        return std::nullopt;
    };
    auto decoded = engine::json::decode(text);
    if (!decoded.value) return fail("not JSON");
    auto root = object(*decoded.value);
    if (!root) return fail("not a JSON object");
    AdMediationConfig c;
    auto delay = number(*root, "adDelay");
    // Zero and negative delays fail here, and the negated comparison would also catch NaN. Code
    // that uses adDelay can rely on it being above 0.
    if (!delay || !(*delay > 0)) return fail("no positive adDelay");
    c.adDelay = *delay;
    c.x = number(*root, "x");
    c.y = number(*root, "y");
    c.useWebView = flag(*root, "useWebView").value_or(false);
    // Stays optional, unlike useWebView above, so that an absent setting can be told from an
    // explicit false.
    c.dontScaleOnIPAD = flag(*root, "dontScaleOnIPAD");
    c.xscale = number(*root, "xscale");
    c.yscale = number(*root, "yscale");
    if (auto animation = object(root->get("animation"))) {
        c.animation.enabled = flag(*animation, "enabled").value_or(false);
        c.animation.targetx = number(*animation, "targetx").value_or(0);
        c.animation.targety = number(*animation, "targety").value_or(0);
        c.animation.duration = std::max(0.0, number(*animation, "duration").value_or(0));
    }
    // A configuration without networks is still valid and has an empty list.
    if (auto networks = root->table("networks")) {
        for (const engine::Value& item : networks->items()) {
            auto entry = object(item);
            if (!entry || !entry->get("name").isText()) continue;
            AdNetworkEntry n;
            n.name = entry->text("name");
            // Disabled entries stay in the list with their flag, so whoever uses the list has to
            // skip them.
            n.enabled = flag(*entry, "enabled");
            n.backfillpriority = number(*entry, "backfillpriority").value_or(0);
            // A weight of -5 becomes 0, while 40 stays 40; a draw that adds up the weights
            // therefore never meets a negative share.
            n.weight = std::max(0.0, number(*entry, "weight").value_or(0));
            n.networkParams = entry->get("networkParams");
            c.networks.push_back(std::move(n));
        }
    }
    return c;
}

}  // namespace qv
