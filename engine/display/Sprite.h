#pragma once
// Sprite: an image that plays sequences of an image sheet's frames. Sprites run on the sprite
// clock (SpriteManager), which the frame loop advances once per frame; a finite sequence reports
// its end to the sprite's listeners, a removed sprite reports nothing more.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Color.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/ImageSheet.h"
#include "engine/runtime/Connection.h"

namespace engine {

class Clock;
class Runtime;

enum class LoopDirection { forward, bounce };

struct SpriteSequence {
    std::string name{};
    std::vector<int> frames{};  // sheet frame numbers (from 1) in playing order; may repeat
    int start = 0;              // used when `frames` is empty: `count` frames from `start` on
    int count = 0;
    double time = 1000;  // ms for one pass
    int loopCount = 0;   // passes; 0 plays for ever
    // A bounce pass runs the frames forward and back (1..n..2), and a finite bounce ends on the
    // first frame; a forward pass runs 1..n and a finite one ends on the last frame.
    LoopDirection loopDirection = LoopDirection::forward;
};

struct SpriteEvent {
    enum class Phase { ended };
    Phase phase = Phase::ended;
    std::string sequence;
};

// Sequences checked against a sheet once and shared by every sprite made from them, so that
// making a sprite copies none of them.
class SpriteSequences {
  public:
    // Frame numbers that the sheet lacks are dropped with one WARNING line.
    static std::shared_ptr<const SpriteSequences> prepare(const ImageSheet& sheet,
                                                          std::vector<SpriteSequence> sequences);

  private:
    friend class Sprite;
    struct Sequence {
        SpriteSequence spec;
        int steps = 1;  // steps in one pass
    };
    std::vector<Sequence> list_;
};

class Sprite : public DisplayObject {
  public:
    using Listener = std::function<void(Sprite&, const SpriteEvent&)>;

    // The first sequence is selected, on its first frame, not playing. Frame numbers that the
    // sheet lacks are dropped with one WARNING line; a missing sheet gives nullptr.
    static std::shared_ptr<Sprite> create(std::shared_ptr<ImageSheet> sheet,
                                          std::vector<SpriteSequence> sequences);
    // The same with sequences prepared for this sheet.
    static std::shared_ptr<Sprite> create(std::shared_ptr<ImageSheet> sheet,
                                          std::shared_ptr<const SpriteSequences> sequences);
    ~Sprite() override;

    // Selects a sequence by name, on its first frame, paused. An unknown name prints one WARNING
    // line and changes nothing (false).
    bool setSequence(const std::string& name);
    // Plays from where it was paused; a finished finite sequence starts over.
    void play();
    void pause();
    bool isPlaying() const { return playing_ && isAlive(); }
    // Shows a frame of the current sequence (1-based) and pauses.
    void setFrame(int index);

    const std::string& sequence() const;
    int currentFrame() const { return frameIndex_ + 1; }  // 1-based, within the sequence
    int numFrames() const;                                // frames of the current sequence
    int sheetFrame() const;                               // the sheet's frame number shown; 0 for none

    int addListener(Listener listener);  // returns an id for removeListener
    void removeListener(int id);

    // Content points per pixel of the sheet's frames, taken from the sheet when the sprite is
    // made. It sizes the frames, so xScale and yScale stay logical: 1 shows a frame at its size
    // in points whatever the image variant.
    double frameScale = 1;

    // Size of the current frame (untrimmed) in points, before xScale and yScale; setting it
    // scales the sprite.
    double width() const override;
    double height() const override;
    void setWidth(double w) override;
    void setHeight(double h) override;

    Color tint{255, 255, 255, 255};
    void drawSelf(DrawContext& context, const Affine& toPixels, double alpha) override;

  private:
    friend class SpriteManager;
    Sprite() = default;
    using Sequence = SpriteSequences::Sequence;
    const std::vector<Sequence>& sequences() const { return sequences_->list_; }
    const Sequence* current() const;
    int frameAtStep(long step) const;
    // Moves the sprite to the clock's time; true when a finite sequence just ended.
    bool update(double nowMs);
    void dispatch(const SpriteEvent& event);

    std::shared_ptr<ImageSheet> sheet_;
    std::shared_ptr<const SpriteSequences> sequences_;
    size_t sequence_ = 0;
    int frameIndex_ = 0;
    bool playing_ = false;
    bool finished_ = false;
    double startMs_ = 0;    // clock time at which the current play began, less time already played
    double elapsedMs_ = 0;  // time played when paused
    struct Entry {
        int id;
        Listener listener;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> listeners_;
    int nextListener_ = 1;
};

// The sprite clock. The frame loop calls advance(nowMs) once per frame, before drawing; sprites
// created or played between frames start at the last advanced time (or at the clock's time when
// one is set).
class SpriteManager {
  public:
    void advance(double nowMs);
    double now() const;
    void setClock(const Clock* clock) { clock_ = clock; }
    size_t size() const { return sprites_.size(); }
    void clear();

  private:
    friend class Sprite;
    void add(const std::shared_ptr<Sprite>& sprite) { sprites_.push_back(sprite); }

    std::vector<std::weak_ptr<Sprite>> sprites_;
    std::vector<std::shared_ptr<Sprite>> ended_;
    double now_ = 0;
    const Clock* clock_ = nullptr;
};

// Advances the display's sprite clock on every frame of the runtime (its "enterFrame" phase, with
// the frame's time) until the connection goes.
Connection runSpritesOnFrames(Runtime& runtime);

}  // namespace engine
