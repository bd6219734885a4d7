/*
 * Plays sequences of sheet frames against a clock. SpriteSequences::prepare cleans the frame lists
 * and counts the steps of one loop. A sprite stores its start time while playing and its elapsed
 * time while stopped, and update derives the frame from the time passed, so a slow frame skips
 * steps rather than delaying the animation. SpriteManager updates the live sprites first and then
 * tells the listeners of those that ended.
 */
#include "engine/display/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/Image.h"
#include "engine/runtime/Runtime.h"

namespace engine {

std::shared_ptr<const SpriteSequences> SpriteSequences::prepare(const ImageSheet& sheet,
                                                                std::vector<SpriteSequence> sequences) {
    auto prepared = std::make_shared<SpriteSequences>();
    int dropped = 0;
    for (auto& spec : sequences) {
        // An explicit frame list wins over start and count; start 5 with count 3 gives 5, 6, 7.
        if (spec.frames.empty())
            for (int i = 0; i < spec.count; ++i) spec.frames.push_back(spec.start + i);
        // Removing unknown numbers here, in order, lets sprites later look frames up in this sheet
        // without checking. A sequence left with no frames stays in the list.
        auto bad =
            std::remove_if(spec.frames.begin(), spec.frames.end(), [&](int f) { return !sheet.hasFrame(f); });
        dropped += int(spec.frames.end() - bad);
        spec.frames.erase(bad, spec.frames.end());
        int n = int(spec.frames.size());
        // A bounce does not repeat its end frames: 4 frames give 6 steps, 0 1 2 3 2 1. The minimum
        // of 1 keeps later divisions by steps valid.
        int steps = spec.loopDirection == LoopDirection::bounce && n > 1 ? 2 * n - 2 : std::max(n, 1);
        prepared->list_.push_back({std::move(spec), steps});
    }
    if (dropped)
        log::warning("WARNING : Sprite : newSprite - " + std::to_string(dropped) +
                     " frame numbers are not in the image sheet \"" + sheet.texture()->name() + "\"");
    return prepared;
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<ImageSheet> sheet,
                                       std::vector<SpriteSequence> sequences) {
    if (!sheet) {
        log::warning("WARNING : Sprite : newSprite - no image sheet");
        return nullptr;
    }
    auto prepared = SpriteSequences::prepare(*sheet, std::move(sequences));
    return create(std::move(sheet), std::move(prepared));
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<ImageSheet> sheet,
                                       std::shared_ptr<const SpriteSequences> sequences) {
    if (!sheet) {
        log::warning("WARNING : Sprite : newSprite - no image sheet");
        return nullptr;
    }
    std::shared_ptr<Sprite> sprite(new Sprite());
    // Null sequences are replaced by an empty set.
    sprite->sequences_ = sequences ? std::move(sequences) : std::make_shared<const SpriteSequences>();
    // Copied once, so a later setFrameScale on the sheet does not resize this sprite.
    sprite->frameScale = sheet->frameScale();
    sprite->sheet_ = std::move(sheet);
    display().sprites().add(sprite);
    return sprite;
}

Sprite::~Sprite() = default;

// Gives nullptr when the index is past the list, as with an empty set, so callers check it first.
const Sprite::Sequence* Sprite::current() const {
    return sequence_ < sequences().size() ? &sequences()[sequence_] : nullptr;
}

// Picks the first sequence with the name, rewinds it and leaves it stopped until play is called.
// An unknown name changes nothing.
bool Sprite::setSequence(const std::string& name) {
    for (size_t i = 0; i < sequences().size(); ++i) {
        if (sequences()[i].spec.name != name) continue;
        sequence_ = i;
        frameIndex_ = 0;
        playing_ = false;
        finished_ = false;
        elapsedMs_ = 0;
        return true;
    }
    log::warning("WARNING : Sprite : setSequence - unknown sequence \"" + name + "\"");
    return false;
}

void Sprite::play() {
    if (playing_ || !isAlive()) return;
    // Playing again after the end starts over from the first frame.
    if (finished_) elapsedMs_ = 0, finished_ = false, frameIndex_ = 0;
    // The start is set back by the time already played: paused at 250 ms and resumed at 1000, it
    // becomes 750, so the animation carries on where it stopped.
    startMs_ = display().sprites().now() - elapsedMs_;
    playing_ = true;
}

void Sprite::pause() {
    if (!playing_) return;
    elapsedMs_ = std::max(0.0, display().sprites().now() - startMs_);
    playing_ = false;
}

void Sprite::setFrame(int index) {
    const Sequence* s = current();
    if (!s || s->spec.frames.empty()) return;
    int n = int(s->spec.frames.size());
    index = std::clamp(index, 1, n);
    // pause stores the elapsed time, so it must come before the new value is written below. The
    // sprite stays stopped afterwards.
    pause();
    frameIndex_ = index - 1;
    finished_ = false;
    // Playing on continues from this frame.
    double step = std::max(1.0, s->spec.time / s->steps);
    // For 4 forward frames lasting 800 ms a step is 200 ms, so index 3 resumes at 400 ms. The step
    // has the same 1 ms minimum as in update.
    elapsedMs_ = frameIndex_ * step;
}

const std::string& Sprite::sequence() const {
    // The name is returned by reference, so the empty one has to outlive the call.
    static const std::string none;
    return current() ? current()->spec.name : none;
}

int Sprite::numFrames() const {
    return current() ? int(current()->spec.frames.size()) : 0;
}

int Sprite::sheetFrame() const {
    const Sequence* s = current();
    // Sheet frames are numbered from 1, which leaves 0 free to mean no frame.
    if (!s || s->spec.frames.empty()) return 0;
    return s->spec.frames[size_t(std::clamp(frameIndex_, 0, int(s->spec.frames.size()) - 1))];
}

// Maps a running step count to an index into the frame list. The caller must have a current
// sequence with frames. For a 4-frame bounce, step 4 gives 8 - 2 - 4 = 2, step 5 gives 1, and step
// 6 wraps to 0.
int Sprite::frameAtStep(long step) const {
    const Sequence* s = current();
    int n = int(s->spec.frames.size());
    int j = int(step % s->steps);
    if (s->spec.loopDirection == LoopDirection::bounce && n > 1) return j < n ? j : 2 * n - 2 - j;
    return std::min(j, n - 1);
}

// Returns true just once per run, on the update that finishes the last loop; the manager uses this
// to send the ended event.
bool Sprite::update(double nowMs) {
    const Sequence* s = current();
    if (!playing_ || !s || s->spec.frames.empty()) return false;
    // play can read a clock that is ahead of this frame's time, so a negative difference counts as
    // 0.
    double e = std::max(0.0, nowMs - startMs_);
    double step = std::max(1.0, s->spec.time / s->steps);
    long k = long(std::floor(e / step));
    // A loop count of 0 or less runs on without end. Two loops of 4 steps finish at step 8.
    if (s->spec.loopCount > 0 && k >= long(s->spec.loopCount) * s->steps) {
        int n = int(s->spec.frames.size());
        // A bounce comes to rest on the first frame, where its loop closes; other sequences rest
        // on their last.
        frameIndex_ = s->spec.loopDirection == LoopDirection::bounce ? 0 : n - 1;
        playing_ = false;
        finished_ = true;
        elapsedMs_ = s->spec.loopCount * s->spec.time;
        return true;
    }
    frameIndex_ = frameAtStep(k);
    return false;
}

int Sprite::addListener(Listener listener) {
    int id = nextListener_++;
    listeners_.push_back(std::make_shared<Entry>(Entry{id, std::move(listener)}));
    return id;
}

void Sprite::removeListener(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        // The flag reaches a dispatch that is already running, whose snapshot shares this entry.
        if ((*it)->id != id) continue;
        (*it)->removed = true;
        listeners_.erase(it);
        return;
    }
}

void Sprite::dispatch(const SpriteEvent& event) {
    // Iterating a copy lets listeners add or remove others. One added now waits for the next
    // event, and the rest are skipped once the sprite is removed.
    auto snapshot = listeners_;
    for (auto& entry : snapshot) {
        if (!isAlive()) return;
        if (!entry->removed) entry->listener(*this, event);
    }
}

// The size before xScale, taken from the frame now showing, so it can change as the animation
// plays.
double Sprite::width() const {
    int f = sheetFrame();
    return f ? sheet_->frame(f).fullWidth() * frameScale : 0;
}

double Sprite::height() const {
    int f = sheetFrame();
    return f ? sheet_->frame(f).fullHeight() * frameScale : 0;
}

// Resizes through the scale: with a frame 50 points wide, asking for 100 sets xScale to 2. Without
// a frame nothing changes.
void Sprite::setWidth(double w) {
    if (width() > 0) xScale = w / width();
}

void Sprite::setHeight(double h) {
    if (height() > 0) yScale = h / height();
}

void Sprite::drawSelf(DrawContext& ctx, const Affine& m, double alpha) {
    int f = sheetFrame();
    if (!f) return;
    drawFrame(ctx, m, *sheet_->texture(), sheet_->frame(f), width(), height(), tint, alpha);
}

// Drops sprites that are gone or removed by moving the kept ones forward, which preserves their
// order.
void SpriteManager::advance(double nowMs) {
    now_ = nowMs;
    ended_.clear();
    size_t kept = 0;
    for (size_t i = 0; i < sprites_.size(); ++i) {
        auto sprite = sprites_[i].lock();
        if (!sprite || !sprite->isAlive()) continue;
        sprites_[kept++] = sprites_[i];
        // ended_ holds a strong reference, so a finished sprite lasts until its listeners have
        // run.
        if (sprite->update(nowMs)) ended_.push_back(std::move(sprite));
    }
    sprites_.resize(kept);
    // Listeners run after every sprite has moved; they may create, play or remove sprites.
    auto ended = std::move(ended_);
    // The list was moved to a local, so a listener that reaches clear does not disturb this loop.
    // An earlier listener may have removed a later sprite, hence the check.
    for (auto& sprite : ended)
        if (sprite->isAlive()) sprite->dispatch(SpriteEvent{SpriteEvent::Phase::ended, sprite->sequence()});
    // Handing the emptied vector back lets its storage be reused on the next frame.
    ended.clear();
    ended_ = std::move(ended);
}

// Without a clock, time stands at the last advance.
double SpriteManager::now() const {
    return clock_ ? clock_->nowMs() : now_;
}

void SpriteManager::clear() {
    sprites_.clear();
    ended_.clear();
    now_ = 0;
    clock_ = nullptr;
}

// Drives the sprites from the runtime's frame events, using the event's time field as the current
// time.
Connection runSpritesOnFrames(Runtime& rt) {
    return rt.addFrameListener([](const Table& event) { display().sprites().advance(event.number("time")); });
}

}  // namespace engine
