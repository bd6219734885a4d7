#pragma once
// The level-selection screen: the levels of the levels mode as numbered buttons on pages of four
// rows of four, in a snapping row of pages with page dots below; a locked level shows grey and
// does nothing, any other starts the game on that level. BACK (and the back key) returns to the
// game modes. Every visit builds the pages anew from the current lock flags.

#include <memory>
#include <vector>

#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "engine/widget/PushButton.h"
#include "game/Screens/ScreenLevelSelection/PageIndicator.h"
#include "game/Screens/ScreenLevelSelection/PagedScrollList.h"
#include "game/Screens/Style.h"
#include "qvlibrary/ui/QVStateButton.h"

namespace game {

// Registers the screen under levelSelectionScreenModule.
void registerScreenLevelSelection();

namespace ScreenLevelSelection {

inline constexpr int kLevelsPerPage = 16;
inline constexpr double kSceneChangeMs = 250;
inline constexpr double kPageTurnVolume = 0.3;

// The pieces of the visit in front; all empty while the screen has no view.
struct Parts {
    std::shared_ptr<engine::Group> background;
    std::shared_ptr<engine::Group> border;
    std::shared_ptr<Style::ScreenTitle> title;
    std::shared_ptr<engine::Sprite> leftBlock, rightBlock;
    std::shared_ptr<PagedScrollList> tableView;
    std::shared_ptr<PageIndicator> indicator;
    // The level buttons in level order.
    std::vector<std::shared_ptr<qv::QVStateButton::StateButton>> levelButtons;
    std::shared_ptr<engine::widget::PushButton> backButton;
};
const Parts& parts();

}  // namespace ScreenLevelSelection
}  // namespace game
