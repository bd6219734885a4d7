/*
 * Builds the nested content settings table on the first call and gives every caller a reference to
 * that one constant table, which lives until the program ends.
 */
#include "qvlibrary/QVTemplates/config.h"

namespace qvtemplate {

const engine::Table& contentSettings() {
    static const engine::Table settings = [] {
        using engine::Table;
        Table content{{"width", 320},       {"height", 480},      {"scale", "letterbox"},
                      {"xAlign", "center"}, {"yAlign", "center"}, {"fps", 60}};
        content.set("imageSuffix", Table{{"-ipad", 1.5}, {"-ipadhd", 4}});
        content.set("imageFactor", Table{{"-ipad", 2}, {"-ipadhd", 4}});
        return Table{{"content", content}};
    }();
    return settings;
}

}  // namespace qvtemplate
