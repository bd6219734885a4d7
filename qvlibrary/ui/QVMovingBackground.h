#pragma once
// QVMovingBackground: an endless band of images sliding along one axis of the screen, taken in
// turn from a cyclic list. The owner calls moveBackground once per frame; each call moves every
// image by one step, makes the next image as soon as the band needs it on the side from which
// content comes in, and drops each image once it has wholly left the screen, so only about a
// screenful of images exists at any time.
//
//   auto band = QVMovingBackground::create({.images = {{.file = "cloud.png", .width = 200,
//                                                       .height = 80}},
//                                           .sense = {-1, 0}, .velocity = 2});
//   stage->insert(band);  // then band->moveBackground() every frame
//
// Slots: slot i (from 1) always stands for image info ((i - 1) mod n) + 1, and the number of
// slots is a multiple of n, so wrapping from the last slot to the first continues the cycle.
// Slot numbers grow towards the top of the screen on a vertical band and towards the left on a
// horizontal one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Geometry.h"
#include "engine/display/Group.h"
#include "engine/display/ImageSheet.h"
#include "qvlibrary/core/QVUtil.h"

namespace qv::QVMovingBackground {

// One image of the band, in the first form that applies: a file shown at width x height; a
// frame of a sheet; or whatever newImage makes. offsetX (offsetY on a vertical band) is the gap
// left after this image when the next one is placed from it.
struct ImageInfo {
    std::string file{};
    double width = 0;
    double height = 0;
    std::shared_ptr<engine::ImageSheet> imageSheet{};
    SheetInfoRef sheetInfo{};
    std::string imageName{};
    std::function<engine::DisplayObjectRef(const ImageInfo&)> newImage{};
    double offsetX = 0;
    double offsetY = 0;
};

struct Params {
    std::vector<ImageInfo> images{};  // at least one; repeated in list order
    engine::Point sense{-1, 0};       // direction of motion; exactly one component non-zero
    double velocity = 1;              // points moved per step
};

class MovingBackground : public engine::Group {
  public:
    // The band after its first fill. Fails its assertion for an empty list of images or a sense
    // that is not vertical or horizontal; an image info of no form, and images whose size and
    // gap would never carry the band forward, fail with their errors.
    static std::shared_ptr<MovingBackground> create(Params params);

    // One step; a given velocity (0 included) goes through setVelocity first.
    void moveBackground(std::optional<double> velocity = std::nullopt);
    // Sets the velocity; a change of direction also moves the side where new images are made.
    void setVelocity(double velocity);
    // The first fill, run once by create.
    void initialize();
    // Makes and places the image of a slot during the first fill; whether it is off-screen.
    bool infoToImage(int slot);

    double velocity() const { return velocity_; }
    engine::Point sense() const { return sense_; }
    int creationSide() const { return side_; }  // +1 or -1, in slot numbers
    int slotCount() const { return int(slots_.size()); }
    // The image in a slot (from 1), or null.
    engine::DisplayObjectRef slotImage(int slot) const;
    // How many slots hold an image.
    int imageCount() const;

  private:
    MovingBackground() = default;
    struct Slot {
        engine::DisplayObjectRef image;
        double offsetX = 0, offsetY = 0;  // the gaps of the info it was made from
    };
    const ImageInfo& infoFor(int slot) const;
    Slot make(int slot) const;
    bool vertical() const { return sense_.y != 0; }
    bool offScreen(const engine::DisplayObject& image) const;
    bool mayMakeNext(const engine::DisplayObject& image) const;
    // The distance between the centres of a placed image and the next one.
    double gap(const Slot& placed, const engine::DisplayObject& next) const;
    int wrap(int slot) const;

    std::vector<ImageInfo> infos_;
    std::vector<Slot> slots_;
    engine::Point sense_;
    double velocity_ = 0;
    int side_ = 1;
    int lastSign_ = 1;  // direction of the last non-zero velocity
};

std::shared_ptr<MovingBackground> create(Params params);

}  // namespace qv::QVMovingBackground
