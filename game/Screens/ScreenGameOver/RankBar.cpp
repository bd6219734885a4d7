/*
 * Shows the player's rank and slides a fill image to the share of experience gained towards the
 * next one. build() lays out label, frame and fill from the stored level record, and
 * setPercentComplete() then drives each move. One fill runs at a time: isBusy_ marks it, calls
 * made meanwhile wait in actionBuffer_, and the completion handler takes out the oldest. levelUp()
 * chains two fills, one to 100 and one back to 0, with the new rank shown in between.
 */
#include "game/Screens/ScreenGameOver/RankBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/display/Mask.h"
#include "game/Constants.h"
#include "game/LevelManager.h"
#include "game/QVConfig.h"
#include "game/Screens/Style.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVUtil.h"

namespace game {

namespace {

constexpr double kMsPerPercent = 12;
const engine::Color kLabelColor{225, 120, 255, 255};

double number(const engine::Table& t, const char* key) {
    const engine::Value v = t.get(key);
    return v.isNumber() && std::isfinite(v.asNumber()) ? v.asNumber() : 0;
}

// A stored record may be damaged: out-of-range progress shows as an empty or full bar.
double percentOf(double delta, double toLevelUp) {
    // The negated test refuses NaN as well as zero and negative values. 30 of 120 gives 25; 150 of
    // 120 is cut to 100.
    if (!(toLevelUp > 0)) return 0;
    return std::clamp(100 * delta / toLevelUp, 0.0, 100.0);
}

}  // namespace

std::shared_ptr<RankBar> RankBar::create() {
    auto bar = std::shared_ptr<RankBar>(new RankBar());
    // build() needs the shared_ptr to exist already, because setPercentComplete() calls
    // weakSelf().
    bar->build();
    return bar;
}

RankBar::~RankBar() = default;

// The handlers are stored in the bar's own queue and transitions, so a shared pointer inside them
// would keep the bar alive.
std::weak_ptr<RankBar> RankBar::weakSelf() {
    return std::static_pointer_cast<RankBar>(self());
}

void RankBar::build() {
    for (const char* sound : {kLevelUpBarSound, kLevelUpSound}) qv::QVAudio::shared().loadSound(sound);
    const engine::Table record = LevelManager::get();
    const double p0 =
        percentOf(number(record, "currentExperienceDelta"), number(record, "experienceDeltaToLevelUp"));

    label_ = engine::Text::create({.text = "RANK 00",
                                   .font = Style::defaultFont(),
                                   .size = 20,
                                   .color = kLabelColor,
                                   .referencePoint = engine::ReferencePoint::centerRight});
    insert(label_);
    setLevelString(engine::toInteger(number(record, "currentLevel")));

    const auto& sheet = Style::generalSheet();
    const auto& info = Style::generalSheetInfo();
    frame_ = qv::imageFromImageSheet(sheet, info, std::string("lvlup_back"));
    double frameWidth = 146;
    if (frame_) {
        frameWidth = frame_->width();
        frame_->x = label_->x + frameWidth / 2 + 5;
        frame_->y = label_->y - 3;
        insert(frame_);
    }
    // Set beforehand so that setPercentComplete(p0) below finds no distance to cover and takes
    // zero time.
    currentPercent_ = p0;

    fillGroup_ = engine::Group::create();
    fill_ = qv::imageFromImageSheet(sheet, info, std::string("lvlup_bar"));
    if (fill_) fillGroup_->insert(fill_);
    fillGroup_->setMask(engine::Mask::create(std::string(generalResourcesFolder) + "mask_level_fill.png"));
    fillGroup_->x = label_->x + frameWidth / 2 + 5;
    fillGroup_->y = label_->y - 3;
    insert(0, fillGroup_);

    maxX_ = 0;
    // For a fill 146 wide, 0 % is x -146, 25 % is x -109.5 and 100 % is x 0.
    minX_ = -(fill_ ? fill_->width() : frameWidth);
    if (fill_) fill_->x = minX_;

    setPercentComplete(p0);
}

void RankBar::setLevelString(int64_t level) {
    char text[32];
    std::snprintf(text, sizeof text, "RANK %02lld", static_cast<long long>(level));
    const double x = label_->x, y = label_->y;
    label_->setText(text);
    label_->setReferencePoint(engine::ReferencePoint::centerRight);
    label_->x = x;
    label_->y = y;
}

double RankBar::fillX(double percent) const {
    return minX_ + percent / 100 * (maxX_ - minX_);
}

void RankBar::setPercentComplete(double percent, Callback onComplete) {
    if (isBusy_) {
        addCallbackToActionBuffer([weak = weakSelf(), percent, onComplete]() {
            if (auto bar = weak.lock()) bar->setPercentComplete(percent, onComplete);
        });
        return;
    }
    isBusy_ = true;
    transitions_.cancelAllTransitions();
    qv::QVAudio::shared().playSound(kLevelUpBarSound);
    // Downwards (or standing still) the time is zero: the fill jumps there at the next frame.
    const double time = std::max(0.0, kMsPerPercent * (percent - currentPercent_));
    auto done = [weak = weakSelf(), onComplete]() {
        auto bar = weak.lock();
        if (!bar) return;
        // Cleared before onComplete runs, so that onComplete can start a fill at once instead of
        // queueing it. Such a fill goes ahead of the calls already waiting.
        bar->isBusy_ = false;
        qv::QVAudio::shared().stopSound(kLevelUpBarSound);
        if (onComplete) onComplete();
        // A completion that started no fill of its own must not leave the queue stalled.
        if (!bar->isBusy_)
            if (auto next = bar->getCallbackFromActionBuffer()) next();
    };
    transitions_.startTransition(
        kFillTransition,
        qv::QVTransitionImproved::to(fill_, {.x = fillX(percent), .time = time, .onComplete = done}));
    // Holds the target while the fill is still moving. It must be set before done() can run below,
    // because the next call measures its time from it: 40 to 100 takes 720 ms.
    currentPercent_ = percent;
    // Without a fill image there is nothing to animate: finish as a zero-time fill would.
    if (!fill_) done();
}

void RankBar::levelUp(int64_t level) {
    // The rank-up is queued as a whole, so that no waiting call gets between the full bar and its
    // reset to empty.
    if (isBusy_) {
        addCallbackToActionBuffer([weak = weakSelf(), level]() {
            if (auto bar = weak.lock()) bar->levelUp(level);
        });
        return;
    }
    setPercentComplete(100, [weak = weakSelf(), level]() {
        auto bar = weak.lock();
        if (!bar) return;
        qv::QVAudio::shared().playSound(kLevelUpSound);
        bar->setLevelString(level);
        bar->setPercentComplete(0);
    });
}

void RankBar::addCallbackToActionBuffer(Callback call) {
    actionBuffer_.push_back(std::move(call));
}

RankBar::Callback RankBar::getCallbackFromActionBuffer() {
    if (actionBuffer_.empty()) return {};
    Callback call = std::move(actionBuffer_.front());
    actionBuffer_.erase(actionBuffer_.begin());
    return call;
}

void RankBar::stop() {
    // Neither isBusy_ nor the queue is reset here, so a bar stopped in mid-fill is not ready for
    // new fills.
    transitions_.cancelAllTransitions();
}

}  // namespace game
