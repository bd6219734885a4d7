/*
 * Converts a loosely typed game table into the engine's typed settings, starting from the engine's
 * defaults and replacing only what the table gives in usable form. Fields with a single supported
 * value go through expect, which warns and stores nothing.
 */
#include "qvlibrary/core/QVContentSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace qv {

namespace {

// An absent field counts as agreement, so only a value that is present and different is reported.
void expect(const engine::Table& content, const char* key, const engine::Value& supported) {
    const engine::Value v = content.get(key);
    if (!v.isNil() && !(v == supported))
        engine::log::warning(std::string("WARNING : contentSettings : content.") + key + " - only " +
                             supported.describe() + " is supported; " + v.describe() + " is ignored");
}

// Zero, negative, infinite, NaN and non-numeric values all yield the fallback, so sizes and scales
// stay finite and above zero.
double positive(const engine::Value& v, double fallback) {
    return v.isNumber() && std::isfinite(v.asNumber()) && v.asNumber() > 0 ? v.asNumber() : fallback;
}

}  // namespace

engine::ContentSettings contentSettingsFromTable(const engine::Table& contentSettings) {
    engine::ContentSettings settings;
    const engine::Table content = contentSettings.table("content").value_or(engine::Table());
    settings.width = positive(content.get("width"), settings.width);
    settings.height = positive(content.get("height"), settings.height);
    expect(content, "scale", "letterbox");
    expect(content, "xAlign", "center");
    expect(content, "yAlign", "center");
    expect(content, "fps", 60);

    if (auto suffixes = content.table("imageSuffix")) {
        const engine::Table factors = content.table("imageFactor").value_or(engine::Table());
        // The presence of imageSuffix, even an empty one, drops the default variants.
        settings.variants.clear();
        suffixes->forEach([&](const engine::Value& suffix, const engine::Value& minScale) {
            if (!suffix.isText() || !minScale.isNumber()) return;
            // The scale doubles as the fallback factor: a suffix with minScale 1.5 gets factor 1.5
            // unless imageFactor has a positive number for it, say 2.
            const double scale = positive(minScale, 1);
            settings.variants.push_back({.suffix = suffix.asText(),
                                         .minScale = scale,
                                         .factor = positive(factors.get(suffix), scale)});
        });
        // Puts the variants in ascending minScale, whatever order forEach visited them in.
        std::sort(settings.variants.begin(), settings.variants.end(),
                  [](const engine::ImageVariant& a, const engine::ImageVariant& b) {
                      return a.minScale < b.minScale;
                  });
    }
    return settings;
}

}  // namespace qv
