#include "qvlibrary/ui/QVMovingBackground.h"

#include <cmath>

#include "engine/core/Error.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "qvlibrary/core/QVScreenDimensions.h"

namespace qv::QVMovingBackground {

using engine::DisplayObject;
using engine::DisplayObjectRef;

namespace {

constexpr const char* kFormError = "ERROR: QVMovingBackground - Images info not provided correctly";
constexpr const char* kSizeError = "ERROR: QVMovingBackground - image size must be above 0";
constexpr const char* kGapError = "ERROR: QVMovingBackground - image size plus offset must be above 0";

double halfWidth(const DisplayObject& o) {
    return o.width() * o.xScale / 2;
}
double halfHeight(const DisplayObject& o) {
    return o.height() * o.yScale / 2;
}

int sign(double v) {
    return v < 0 ? -1 : 1;
}

// The size along the band's axis of an info whose size is known before its image is made.
std::optional<double> knownLength(const ImageInfo& info, bool vertical) {
    if (!info.file.empty()) return vertical ? info.height : info.width;
    if (info.imageSheet && info.sheetInfo && !info.imageName.empty()) {
        auto [w, h] = imageFromImageSheetSize(info.imageSheet, info.sheetInfo, info.imageName);
        return vertical ? h : w;
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<MovingBackground> MovingBackground::create(Params params) {
    engine::qvAssert(!params.images.empty(), "list of images is empty");
    engine::qvAssert((params.sense.x == 0) != (params.sense.y == 0),
                     "Sense must be either vertical or horizontal");
    std::shared_ptr<MovingBackground> band(new MovingBackground());
    double length = std::hypot(params.sense.x, params.sense.y);
    band->sense_ = {params.sense.x / length, params.sense.y / length};
    band->infos_ = std::move(params.images);
    band->velocity_ = params.velocity;
    // New images come in on the side the band moves away from.
    band->lastSign_ = sign(params.velocity);
    band->side_ = sign(band->vertical() ? band->sense_.y : band->sense_.x) * band->lastSign_;

    // Images of no size, or gaps that swallow them, would never carry the band to the edge:
    // refuse them now rather than fill for ever.
    bool vertical = band->vertical();
    size_t n = band->infos_.size();
    for (size_t i = 0; i < n; ++i) {
        const ImageInfo& info = band->infos_[i];
        const ImageInfo& next = band->infos_[(i + 1) % n];
        auto here = knownLength(info, vertical), there = knownLength(next, vertical);
        if (here) engine::qvAssert(*here > 0, kSizeError);
        if (here && there)
            engine::qvAssert((vertical ? info.offsetY : info.offsetX) + *here / 2 + *there / 2 > 0,
                             kGapError);
    }
    band->initialize();
    return band;
}

std::shared_ptr<MovingBackground> create(Params params) {
    return MovingBackground::create(std::move(params));
}

const ImageInfo& MovingBackground::infoFor(int slot) const {
    return infos_[size_t(slot - 1) % infos_.size()];
}

MovingBackground::Slot MovingBackground::make(int slot) const {
    const ImageInfo& info = infoFor(slot);
    DisplayObjectRef image;
    if (!info.file.empty()) {
        image = engine::Image::create(info.file, info.width, info.height);
        // A file that cannot be read (its WARNING line is printed) keeps its place in the band.
        if (!image)
            image = engine::Rect::create({.width = info.width, .height = info.height, .fill = {0, 0, 0, 0}});
    } else if (info.imageSheet && info.sheetInfo && !info.imageName.empty()) {
        image = imageFromImageSheet(info.imageSheet, info.sheetInfo, info.imageName);
    } else if (info.newImage) {
        image = info.newImage(info);
    }
    if (!image) throw engine::QVError(kFormError);
    engine::qvAssert((vertical() ? halfHeight(*image) : halfWidth(*image)) > 0, kSizeError);
    return {image, info.offsetX, info.offsetY};
}

double MovingBackground::gap(const Slot& placed, const DisplayObject& next) const {
    if (vertical()) return placed.offsetY + halfHeight(*placed.image) + halfHeight(next);
    return placed.offsetX + halfWidth(*placed.image) + halfWidth(next);
}

bool MovingBackground::offScreen(const DisplayObject& image) const {
    double px = image.x + x, py = image.y + y;
    double hw = halfWidth(image), hh = halfHeight(image);
    return px >= screenRight() + hw || px <= screenLeft() - hw || py <= screenTop() - hh ||
           py >= screenBottom() + hh;
}

bool MovingBackground::mayMakeNext(const DisplayObject& image) const {
    double hw = halfWidth(image), hh = halfHeight(image);
    return (sense_.x > 0 && image.x + hw >= screenLeft()) ||
           (sense_.x < 0 && image.x - hw <= screenRight()) || (sense_.y > 0 && image.y + hh >= screenTop()) ||
           (sense_.y < 0 && image.y - hh <= screenBottom());
}

int MovingBackground::wrap(int slot) const {
    int n = int(slots_.size());
    if (slot < 1) return n;
    if (slot > n) return 1;
    return slot;
}

bool MovingBackground::infoToImage(int slot) {
    Slot made = make(slot);
    DisplayObject& image = *made.image;
    const Slot* previous = slot >= 2 && slot - 1 <= int(slots_.size()) ? &slots_[size_t(slot - 2)] : nullptr;
    if (previous && !previous->image) previous = nullptr;
    if (vertical()) {
        image.x = centerX();
        if (previous) {
            double step = gap(*previous, image);
            engine::qvAssert(step > 0, kGapError);
            image.y = previous->image->y - step;
        } else {
            image.y = screenBottom() - halfHeight(image);
        }
    } else {
        image.y = centerY();
        if (previous) {
            double step = gap(*previous, image);
            engine::qvAssert(step > 0, kGapError);
            image.x = previous->image->x - step;
        } else {
            image.x = screenRight() - halfWidth(image);
        }
    }
    insert(made.image);
    slots_[size_t(slot - 1)] = std::move(made);
    return offScreen(image);
}

void MovingBackground::initialize() {
    size_t n = infos_.size();
    slots_.assign(n, Slot{});  // the first cycle of slots stays empty
    size_t k = 0;              // the info to use next
    for (;;) {
        slots_.push_back(Slot{});
        k = (k + 1) % n;
        if (infoToImage(int(slots_.size()))) break;
    }
    // Complete the cycle (a whole one after the last info), so that wrapping to slot 1 goes on
    // without a seam.
    for (size_t j = k; j < n; ++j) slots_.push_back(Slot{});
}

void MovingBackground::setVelocity(double velocity) {
    if (velocity != 0 && sign(velocity) != lastSign_) {
        side_ = -side_;
        lastSign_ = sign(velocity);
    }
    velocity_ = velocity;
}

void MovingBackground::moveBackground(std::optional<double> velocity) {
    if (velocity) setVelocity(*velocity);
    int count = int(slots_.size());
    for (int i = 1; i <= count; ++i) {
        Slot& slot = slots_[size_t(i - 1)];
        if (!slot.image) {
            const Slot& previous = slots_[size_t(wrap(i - side_) - 1)];
            if (previous.image && !offScreen(*previous.image) && mayMakeNext(*previous.image)) {
                Slot made = make(i);
                DisplayObject& image = *made.image;
                double step = side_ * gap(previous, image);
                if (vertical())
                    image.x = centerX(), image.y = previous.image->y - step;
                else
                    image.x = previous.image->x - step, image.y = centerY();
                insert(made.image);
                slot = std::move(made);
            }
        } else if (offScreen(*slot.image)) {
            slot.image->removeSelf();
            slot.image.reset();
        }
        if (slot.image) {
            slot.image->x += sense_.x * velocity_;
            slot.image->y += sense_.y * velocity_;
        }
    }
}

DisplayObjectRef MovingBackground::slotImage(int slot) const {
    if (slot < 1 || slot > int(slots_.size())) return nullptr;
    return slots_[size_t(slot - 1)].image;
}

int MovingBackground::imageCount() const {
    int count = 0;
    for (const Slot& s : slots_) count += s.image ? 1 : 0;
    return count;
}

}  // namespace qv::QVMovingBackground
