/*
 * Translates an effect name, a duration and a screen size into start and end placements for the
 * views involved, without touching a view itself. The name is matched whole for fades, or split
 * into "slide" or "from" plus a direction that sideOf() turns into an offset. A plan with no
 * motions means an immediate change, and known tells an unrecognised name from a deliberate lack
 * of effect.
 */
#include "engine/scene/SceneEffect.h"

namespace engine {

namespace {

// Where a view stands off screen on the side a direction name points to.
struct Offset {
    double x = 0, y = 0;
};

// The match is exact and case-sensitive; both names of a vertical side are accepted after either
// prefix.
std::optional<Offset> sideOf(std::string_view direction, double w, double h) {
    if (direction == "Left") return Offset{-w, 0};
    if (direction == "Right") return Offset{w, 0};
    if (direction == "Up" || direction == "Top") return Offset{0, -h};
    if (direction == "Down" || direction == "Bottom") return Offset{0, h};
    return std::nullopt;
}

ViewMotion fade(double from, double to, double time, double delay = 0) {
    return {{{"alpha", from}}, {{"alpha", to}}, delay, time, easing::linear};
}

ViewMotion move(Offset from, Offset to, double time) {
    return {{{"x", from.x}, {"y", from.y}}, {{"x", to.x}, {"y", to.y}}, 0, time, easing::outQuad};
}

Offset opposite(Offset o) {
    return {-o.x, -o.y};
}

EffectPlan unknownEffect() {
    EffectPlan plan;
    plan.known = false;
    return plan;
}

}  // namespace

EffectPlan planSceneChange(std::string_view effect, double time, double w, double h) {
    EffectPlan plan;
    // Checked before the name, so with no time to run even an unknown name gives an empty plan
    // that counts as known.
    if (effect.empty() || effect == "none" || time <= 0) return plan;
    if (effect == "fade") {
        // One after the other: with a time of 500 the old view fades from 0 to 250, and the new
        // one waits 250, then fades until 500.
        plan.outgoing = fade(1, 0, time / 2);
        plan.incoming = fade(0, 1, time / 2, time / 2);
    } else if (effect == "crossFade") {
        plan.outgoing = fade(1, 0, time);
        plan.incoming = fade(0, 1, time);
    } else if (effect.starts_with("slide")) {
        // slideLeft: everything moves left, so the new view comes from the right.
        auto towards = sideOf(effect.substr(5), w, h);
        if (!towards) return unknownEffect();
        // For "slideLeft" on a width of 320, the old view goes from x 0 to -320 while the new one
        // goes from 320 to 0, edge to edge.
        plan.outgoing = move({}, *towards, time);
        plan.incoming = move(opposite(*towards), {}, time);
    } else if (effect.starts_with("from")) {
        auto side = sideOf(effect.substr(4), w, h);
        if (!side) return unknownEffect();
        // No outgoing motion, so the old view keeps its place while the new one covers it.
        plan.incoming = move(*side, {}, time);
    } else {
        plan.known = false;
    }
    return plan;
}

EffectPlan planOverlayShow(std::string_view effect, double time, double w, double h) {
    EffectPlan plan = planSceneChange(effect, time, w, h);
    plan.outgoing.reset();  // the scene below stays where it is
    // A scene's fade spends the first half on the old view. Nothing fades out here, so the overlay
    // takes the full time without the delay. The check on incoming keeps a plan without effect
    // empty.
    if (effect == "fade" && plan.incoming) plan.incoming = fade(0, 1, time);
    return plan;
}

EffectPlan planOverlayHide(std::string_view effect, double time, double w, double h) {
    EffectPlan plan;
    if (effect.empty() || effect == "none" || time <= 0) return plan;
    // Only one view is involved, so both names come to the same fade over the full time.
    if (effect == "fade" || effect == "crossFade") {
        plan.outgoing = fade(1, 0, time);
    } else if (effect.starts_with("slide")) {
        auto towards = sideOf(effect.substr(5), w, h);
        if (!towards) return unknownEffect();
        plan.outgoing = move({}, *towards, time);
    } else if (effect.starts_with("from")) {
        // Leaves the way it came.
        auto side = sideOf(effect.substr(4), w, h);
        if (!side) return unknownEffect();
        plan.outgoing = move({}, *side, time);
    } else {
        plan.known = false;
    }
    return plan;
}

}  // namespace engine
