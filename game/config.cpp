/*
 * Builds the display and notification settings as one nested table at the first call and returns
 * that same table from then on.
 */
#include "game/config.h"

namespace game {

const engine::Table& contentSettings() {
    // The lambda fills the nested tables step by step, yet the finished table is const.
    static const engine::Table settings = [] {
        using engine::Table;
        Table content{{"width", 320},       {"height", 480},      {"scale", "letterbox"},
                      {"xAlign", "center"}, {"yAlign", "center"}, {"fps", 60}};
        content.set("imageSuffix", Table{{"-ipad", 1.5}, {"-ipadhd", 4}});
        content.set("imageFactor", Table{{"-ipad", 2}, {"-ipadhd", 4}});
        Table notification;
        notification.set("iphone", Table{{"types", Table::list({"badge", "sound", "alert"})}});
        return Table{{"content", content}, {"notification", notification}};
    }();
    return settings;
}

}  // namespace game
