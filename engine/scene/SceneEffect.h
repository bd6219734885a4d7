#pragma once
// The effects of scene changes and overlays: what each does to the views involved. An effect
// moves a view from a start placement to an end placement ("alpha", "x", "y") over part of the
// effect's time. Names: "fade" (the old view fades out, then the new one fades in), "crossFade"
// (both at once), "slideLeft", "slideRight", "slideUp", "slideDown" (the new view pushes the old
// one out in that direction), "fromLeft", "fromRight", "fromTop", "fromBottom" (the new view
// slides in over the old one, which stays), and "" or "none" for a change without effect.

#include <optional>
#include <string_view>

#include "engine/runtime/Easing.h"
#include "engine/runtime/Transition.h"

namespace engine {

struct ViewMotion {
    PropertyValues from;  // set when the effect starts
    PropertyValues to;    // reached at the end
    double delay = 0;
    double time = 0;
    Easing easing{};
};

struct EffectPlan {
    bool known = true;                   // false for an unknown name (which then runs as no effect)
    std::optional<ViewMotion> outgoing;  // the view that leaves
    std::optional<ViewMotion> incoming;  // the view that arrives
    bool none() const { return !outgoing && !incoming; }
};

// A change of scene; width and height are the visible screen's, in content points.
EffectPlan planSceneChange(std::string_view effect, double time, double width, double height);
// An overlay arriving (incoming) or leaving (outgoing) above its scene, which stays.
EffectPlan planOverlayShow(std::string_view effect, double time, double width, double height);
EffectPlan planOverlayHide(std::string_view effect, double time, double width, double height);

}  // namespace engine
