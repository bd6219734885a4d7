/*
 * Registers the home scene and builds its contents when the scene is created. build() fills the
 * new view from the background up and leaves a weak reference to the title, which
 * ScreenHome::title() turns back into a usable pointer while the text still exists.
 */
#include "qvlibrary/QVTemplates/ScreenHome.h"

#include "engine/display/Group.h"
#include "engine/display/Shapes.h"
#include "engine/scene/SceneManager.h"
#include "qvlibrary/QVTemplates/Constants.h"
#include "qvlibrary/core/QVScreenDimensions.h"

namespace qvtemplate {

namespace {

// Weak, so that this static never keeps the title alive after its view has let go of it.
std::weak_ptr<engine::Text>& shownTitle() {
    static std::weak_ptr<engine::Text> title;
    return title;
}

void build(engine::Group& view) {
    // Inserted first, because it covers the whole screen and has to lie behind the panel and the
    // texts.
    view.insert(engine::Rect::create({.x = qv::centerX(),
                                      .y = qv::centerY(),
                                      .width = qv::screenWidth(),
                                      .height = qv::screenHeight(),
                                      .fill = {38, 44, 78, 255}}));
    // The panel reaches from centerY() - 95 to centerY() + 55, so the title at -45 and the line at
    // +5 both fall inside it.
    view.insert(engine::RoundedRect::create({.x = qv::centerX(),
                                             .y = qv::centerY() - 20,
                                             .width = 260,
                                             .height = 150,
                                             .cornerRadius = 18,
                                             .fill = {252, 250, 245, 255}}));
    auto title = engine::Text::create({.text = "SUPER GAME",
                                       .font = engine::kSystemFontBold,
                                       .size = 32,
                                       .color = {66, 152, 232, 255},
                                       .x = qv::centerX(),
                                       .y = qv::centerY() - 45});
    view.insert(title);
    view.insert(engine::Text::create({.text = "Your game starts here",
                                      .size = 16,
                                      .color = {82, 84, 98, 255},
                                      .x = qv::centerX(),
                                      .y = qv::centerY() + 5}));
    shownTitle() = title;
}

}  // namespace

void registerScreenHome() {
    auto& scenes = engine::sceneManager();
    // A repeated call keeps the scene that is already registered, with its handlers.
    if (scenes.hasScene(homeScreenModule)) return;
    auto screen = scenes.newScene();
    // Captures nothing and fills the view it is given, so a scene created again gets its contents
    // anew.
    screen->handlers.sceneCreated = [](engine::Screen& s, const engine::SceneEvent&) { build(*s.view()); };
    scenes.registerScene(homeScreenModule, screen);
}

std::shared_ptr<engine::Text> ScreenHome::title() {
    return shownTitle().lock();
}

}  // namespace qvtemplate
