/*
 * Holds the data of the block types and drives each block through one of three state machines
 * shared between blocks. Block::create copies the type's values, builds the sprite and labels,
 * picks the machine and enters its first state; from then on inputs move the block, and the state
 * actions call back into its animation methods. A callback travels inside an input's parameters,
 * then waits in pending_ while a sprite sequence runs or goes along with a tween. Timers and
 * tweens hold the block weakly, since the block owns them. Sounds pass through one replaceable
 * player.
 */
#include "game/Screens/ScreenGame/Block.h"

#include <map>

#include "engine/core/Error.h"
#include "engine/core/Random.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenGame/GameShared.h"
#include "game/Sprites/SpriteBlock.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVConfigRegistry.h"

namespace game {
namespace {

using Machine = BlockTypeRecord::Machine;
using States = qv::StateMachine<Block>::States;

// The game's font family, which the screen kit also uses by default.
constexpr const char* kNumberFont = "Comic Neue";

constexpr engine::Color kIncompleteStroke{200, 200, 200, 255};
constexpr engine::Color kNoStroke{0, 0, 0, 0};
constexpr engine::Color kBackgroundFill{220, 175, 255, 100};

// Builds the record of a plain coloured type: no sound on appearing, 100 points, an increment of
// 100, an extra of 50 and no bonus time. The values are matched by position, so their order must
// follow BlockTypeRecord.
BlockTypeRecord colour(const char* stand, const char* selected, const char* sound, engine::Color stroke) {
    return {stand, selected, "", sound, stroke, kIncompleteStroke, 100, 100, 50, 0, Machine::normal};
}

// The table is built on first use and lives until the program ends, which lets a block keep a bare
// pointer to its record. std::less<> allows a lookup by string_view without building a string.
const std::map<std::string, BlockTypeRecord, std::less<>>& records() {
    static const std::map<std::string, BlockTypeRecord, std::less<>> table = {
        {kBlockType1, colour("red", "red_selected", kRedPieceSound, {255, 80, 55, 255})},
        {kBlockType2, colour("orange", "orange_selected", kOrangePieceSound, {255, 170, 40, 255})},
        {kBlockType3, colour("green", "green_selected", kGreenPieceSound, {185, 255, 65, 255})},
        {kBlockType4, colour("blue", "blue_selected", kBluePieceSound, {80, 215, 255, 255})},
        {kBlockType5, colour("purple", "purple_selected", kPurplePieceSound, {255, 135, 240, 255})},
        {kBlockType6, colour("aqua", "aqua_selected", "", {180, 255, 228, 255})},
        {kDoubleBlockType1,
         {"white",
          "white_selected",
          kWhitePieceSound,
          kWhitePieceSound,
          {255, 255, 255, 255},
          kIncompleteStroke,
          500,
          100,
          200,
          1000,
          Machine::normal}},
        {kDoubleBlockType2,
         {"black",
          "black_selected",
          kBlackPieceSound,
          kBlackPieceSound,
          {155, 155, 155, 255},
          kIncompleteStroke,
          800,
          100,
          300,
          2000,
          Machine::normal}},
        {kTripleBlockType1,
         {"gold",
          "gold",
          kGoldenPieceSound,
          kGoldenPieceSound,
          {255, 255, 190, 255},
          kIncompleteStroke,
          1500,
          100,
          500,
          5000,
          Machine::normal}},
        {kJokerType,
         {"joker",
          "joker_selected",
          kJokerSound2,
          kJokerSound2,
          {255, 255, 190, 255},
          kIncompleteStroke,
          0,
          0,
          0,
          0,
          Machine::normal}},
        {kBrickType1,
         {"purple_brick", "", "", kBrickSound, kNoStroke, kNoStroke, 0, 0, 0, 0, Machine::brick}},
        {kBrickType2, {"grey_brick", "", "", kBrickSound, kNoStroke, kNoStroke, 0, 0, 0, 0, Machine::brick}},
        {kCapsuleType,
         {"capsule", "capsule_selected", "", kPillSound1, kNoStroke, kNoStroke, 0, 0, 0, 0,
          Machine::capsule}},
    };
    return table;
}

// Reads back what Block::withCallback packed. Anything other than a table with a function under
// "callback" gives an empty callback, so an input may come without parameters.
Block::Callback callbackOf(const engine::Value& params) {
    if (!params.isTable()) return {};
    engine::Value fn = params.asTable().get("callback");
    if (!fn.isFunction()) return {};
    return [fn] { fn(); };
}

// Calling an empty std::function throws, so optional callbacks go through here.
void call(const Block::Callback& callback) {
    if (callback) callback();
}

// ---------------------------------------------------------------- the three machines

std::shared_ptr<const States> normalStates() {
    // One set of states serves the normal blocks together: the actions capture nothing and get
    // their block as an argument, so no data of a single block may be kept in them.
    static const auto states = std::make_shared<const States>(States{
        {kBlockStateInitial,
         {.onEnter =
              [](Block& b, const engine::Value&) {
                  // The completion runs after this action has returned. It holds the block weakly,
                  // because a strong reference would let the block's own tween keep it alive.
                  std::weak_ptr<Block> weak = std::static_pointer_cast<Block>(b.self());
                  b.popIn(Block::drawAnimationTime(), [weak] {
                      if (auto block = weak.lock()) block->transitionWithInput(kBlockInputStand);
                  });
                  b.makeStandAnimation();
                  b.play(b.record().appearSound);
              },
          .transitionTable = {{kBlockInputStand, kBlockStateStand}}}},
        {kBlockStateStand,
         {.onEnter =
              [](Block& b, const engine::Value& params) {
                  b.breathe();
                  b.makeStandAnimation(callbackOf(params));
              },
          .onExit =
              [](Block& b, const engine::Value&) {
                  // breathe() starts itself again after each tween, so leaving the state has to
                  // cancel it. The tween may stop midway, hence the reset of the scale to 1.
                  b.tweenControls().cancelAllTransitions();
                  b.resetSpriteScale();
              },
          .transitionTable = {{kBlockInputSelect, kBlockStateSelected},
                              {kBlockInputCollect, kBlockStateCollected},
                              {kBlockInputSelectIncomplete, kBlockStateSelectedIncomplete}}}},
        {kBlockStateSelected,
         {.onEnter =
              [](Block& b, const engine::Value& params) {
                  b.makeSelectedAnimation(callbackOf(params));
                  b.showBackground(b.record().highlightStroke);
                  b.play(b.record().selectSound);
              },
          .onExit =
              [](Block& b, const engine::Value&) {
                  // This also runs a callback that is still pending, so the select callback of a
                  // looping sequence fires when the state is left.
                  b.stopAnimation();
                  b.hideBackground();
              },
          .transitionTable = {{kBlockInputDeselect, kBlockStateStand},
                              {kBlockInputCollect, kBlockStateCollected},
                              {kBlockInputSelectIncomplete, kBlockStateSelectedIncomplete}}}},
        {kBlockStateSelectedIncomplete,
         {.onEnter =
              [](Block& b, const engine::Value&) {
                  // An incomplete selection shows the same sequence as a full one but has its own
                  // stroke and no sound. The state lists no collect input: the block must first be
                  // selected or deselected.
                  b.makeSelectedAnimation();
                  b.showBackground(b.record().incompleteStroke);
              },
          .onExit =
              [](Block& b, const engine::Value&) {
                  b.stopAnimation();
                  b.hideBackground();
              },
          .transitionTable = {{kBlockInputSelect, kBlockStateSelected},
                              {kBlockInputDeselect, kBlockStateStand}}}},
        {kBlockStateCollected,
         {.onEnter =
              [](Block& b, const engine::Value& params) {
                  // A final state without transitions. The callback runs after both shrink tweens,
                  // 200 to 600 ms after the input.
                  b.shrink(Block::drawAnimationTime(), callbackOf(params));
              }}},
    });
    return states;
}

// One blink: the stand sequence, then the next blink after 100 to 5100 ms.
void blink(Block& b) {
    b.makeStandAnimation();
    std::weak_ptr<Block> weak = std::static_pointer_cast<Block>(b.self());
    // A random value of 0.5 puts the next blink 2600 ms away, so capsules made together do not
    // blink in step. The timer has a name so that the exit of the stand state can stop it.
    b.timerControls().startTimer("blinkTimer", 100 + 5000 * engine::random().real(), [weak] {
        if (auto block = weak.lock()) blink(*block);
    });
}

// Capsules neither pop in nor breathe: they stand at once and blink at random intervals. A
// selected capsule shakes and then goes back to standing by itself, unless it was collected
// meanwhile.
std::shared_ptr<const States> capsuleStates() {
    static const auto states = std::make_shared<const States>(States{
        {kBlockStateInitial,
         {.onEnter = [](Block& b, const engine::Value&) { b.transitionWithInput(kBlockInputStand); },
          .transitionTable = {{kBlockInputStand, kBlockStateStand}}}},
        {kBlockStateStand,
         {.onEnter = [](Block& b, const engine::Value&) { blink(b); },
          .onExit = [](Block& b, const engine::Value&) { b.timerControls().stopTimer("blinkTimer"); },
          .transitionTable = {{kBlockInputSelect, kBlockStateSelected},
                              {kBlockInputCollect, kBlockStateCollected}}}},
        {kBlockStateSelected,
         {.onEnter =
              [](Block& b, const engine::Value&) {
                  b.play(kPillSound1);
                  b.makeSelectedAnimation();
                  // Block::shake takes the sprite's current position as the place to shake around.
                  // The sprite is centred first, since an earlier shake cut short could have left
                  // it off centre.
                  if (b.sprite) b.sprite->x = b.size().width / 2, b.sprite->y = b.size().height / 2;
                  b.tweenControls().cancelAllTransitions();
                  std::weak_ptr<Block> weak = std::static_pointer_cast<Block>(b.self());
                  b.shake([weak] {
                      auto block = weak.lock();
                      // Leaving the selected state does not cancel the shake, so its end can come
                      // after a collect; the check keeps a collected capsule from standing up
                      // again. setState is used because no input leads from here to stand.
                      if (block && block->state() == kBlockStateSelected) block->setState(kBlockStateStand);
                  });
              },
          .onExit =
              [](Block& b, const engine::Value&) {
                  b.stopAnimation();
                  b.hideBackground();
              },
          .transitionTable = {{kBlockInputCollect, kBlockStateCollected}}}},
        {kBlockStateCollected,
         {.onEnter =
              [](Block& b, const engine::Value& params) {
                  b.play(kPillSound2);
                  b.shrink(Block::drawAnimationTime(), callbackOf(params));
              }}},
    });
    return states;
}

// The brick's stand sequence every 2000 ms for as long as the block lives.
void standLoop(Block& b) {
    b.makeStandAnimation();
    std::weak_ptr<Block> weak = std::static_pointer_cast<Block>(b.self());
    // No state action stops this loop, so it goes on while the brick is selected; Block::stop()
    // ends it with the other timers.
    b.timerControls().startTimer(2000, [weak] {
        if (auto block = weak.lock()) standLoop(*block);
    });
}

// Bricks have no collected state and do not pop in or shrink. A selection plays a sound, and the
// brick returns to standing on a deselect.
std::shared_ptr<const States> brickStates() {
    static const auto states = std::make_shared<const States>(States{
        {kBlockStateInitial,
         {.onEnter =
              [](Block& b, const engine::Value&) {
                  // The loop starts here and not on entering stand, because a brick comes back to
                  // stand after each deselect and would start one more loop each time.
                  standLoop(b);
                  b.transitionWithInput(kBlockInputStand);
              },
          .transitionTable = {{kBlockInputStand, kBlockStateStand}}}},
        {kBlockStateStand,
         {.onExit =
              [](Block& b, const engine::Value&) {
                  b.tweenControls().cancelAllTransitions();
                  b.resetSpriteScale();
              },
          .transitionTable = {{kBlockInputSelect, kBlockStateSelected}}}},
        {kBlockStateSelected,
         {.onEnter =
              [](Block& b, const engine::Value& params) {
                  b.play(b.record().selectSound);
                  // A brick has no selected sequence to wait for, so the callback runs at once,
                  // while the input is still being handled.
                  call(callbackOf(params));
              },
          .transitionTable = {{kBlockInputDeselect, kBlockStateStand}}}},
    });
    return states;
}

// The player starts empty, which playBlockSound takes as the default route through the audio
// manager.
BlockSoundPlayer& soundPlayer() {
    static BlockSoundPlayer player;
    return player;
}

}  // namespace

// ---------------------------------------------------------------- types and sounds

const BlockTypeRecord& blockTypeRecord(std::string_view type) {
    auto it = records().find(type);
    engine::qvAssert(it != records().end(), "ERROR : Block : new - unknown block type " + std::string(type));
    return it->second;
}

// Answers without raising an error, unlike blockTypeRecord, so an unknown name can be tested for.
bool isBlockType(std::string_view type) {
    return records().count(type) > 0;
}

void setBlockSoundPlayer(BlockSoundPlayer player) {
    soundPlayer() = std::move(player);
}

void playBlockSound(const std::string& key, double volume) {
    // A type without a sound carries an empty key, as aqua does for its selection.
    if (key.empty()) return;
    if (soundPlayer()) return soundPlayer()(key, volume);
    // Without its table the audio manager refuses to start; the blocks stay silent until then.
    if (qv::qvConfig(qv::QVAudio::kConfigName)) qv::QVAudio::shared().playSound(key, volume);
}

// ---------------------------------------------------------------- the block

std::shared_ptr<Block> Block::create(const BlockParams& params) {
    // The lookup comes before the block is built, so an unknown type fails with nothing half made.
    const BlockTypeRecord& record = blockTypeRecord(params.type);
    std::shared_ptr<Block> block(new Block());
    Block& b = *block;
    b.type_ = params.type;
    b.capsule_ = b.type_ == kCapsuleType;
    b.brick_ = isTypeIn(b.type_, kStillBlockTypes);
    b.sound_ = params.sound;
    b.number_ = params.number;
    b.size_ = params.size;
    b.record_ = &record;
    b.points_ = record.points;
    b.pointIncrement_ = record.pointIncrement;
    b.pointExtra_ = record.pointExtra;
    b.time_ = record.time;
    b.defaultSequence_ = record.standSequence;
    b.selectedSequence_ = record.selectedSequence;

    const double w = params.size.width, h = params.size.height;
    b.background = engine::RoundedRect::create({.width = w,
                                                .height = h,
                                                .cornerRadius = 5,
                                                .fill = kBackgroundFill,
                                                .stroke = record.highlightStroke,
                                                .strokeWidth = 2,
                                                .referencePoint = engine::ReferencePoint::topLeft});
    b.background->isVisible = false;
    b.insert(b.background);

    b.sprite = SpriteBlock::create();
    // Without a sprite, startAnimation, scaleTween and shake run their callbacks at once, so the
    // machine still moves on.
    if (b.sprite) {
        b.sprite->x = w / 2;
        b.sprite->y = h / 2;
        b.insert(b.sprite);
        // The block holds the sprite and the sprite holds this listener; a strong reference here
        // would close a cycle and neither would be freed.
        std::weak_ptr<Block> weak = block;
        b.spriteListener_ = b.sprite->addListener([weak](engine::Sprite&, const engine::SpriteEvent&) {
            if (auto self = weak.lock()) self->animationEnded();
        });
    }

    if (params.number) {
        const std::string text = std::to_string(*params.number);
        b.numberLabelShadow = engine::Text::create(
            {.text = text, .font = kNumberFont, .size = 20, .color = {0, 0, 0, 255}, .x = 29, .y = 26});
        b.numberLabel =
            engine::Text::create({.text = text, .font = kNumberFont, .size = 20, .x = 30, .y = 25});
        b.insert(b.numberLabelShadow);
        b.insert(b.numberLabel);
    }

    std::shared_ptr<const States> states = record.machine == Machine::capsule ? capsuleStates()
                                           : record.machine == Machine::brick ? brickStates()
                                                                              : normalStates();
    b.addStateMachine(b, {.initialState = kBlockStateInitial, .states = std::move(states)});
    // This comes last because it enters the first state at once, and the state actions use the
    // sprite, the record, the sequences and a shared pointer to the block.
    b.resetState();
    return block;
}

Block::~Block() = default;

// Wraps the callback as a function value under the key that callbackOf looks up. An empty callback
// is accepted and does nothing when called.
engine::Value Block::withCallback(Callback callback) {
    return engine::Table{
        {"callback", engine::Value::function([cb = std::move(callback)](const engine::ValueList&) {
             if (cb) cb();
             return engine::Value();
         })}};
}

void Block::startAnimation(std::string_view sequence, Callback callback) {
    // Stopping first delivers the callback of the animation being replaced, before the new one
    // takes its slot.
    stopAnimation();
    // A missing sprite or a sequence that cannot be set counts as finished, so the caller is not
    // left waiting for an end that never comes.
    if (sequence.empty() || !sprite || !sprite->setSequence(std::string(sequence))) return call(callback);
    pending_ = std::move(callback);
    // Set before play(), so that an end reported during that call is not ignored.
    waiting_ = true;
    sprite->play();
}

void Block::stopAnimation() {
    if (sprite) sprite->pause();
    waiting_ = false;
    // The slot is emptied before the call because the callback may start another animation;
    // clearing it afterwards would wipe out the new pending callback.
    Callback callback = std::exchange(pending_, {});
    call(callback);
}

void Block::animationEnded() {
    // Ignores events that nobody waits for, such as one arriving after stopAnimation has already
    // delivered the callback.
    if (!waiting_) return;
    waiting_ = false;
    Callback callback = std::exchange(pending_, {});
    call(callback);
}

// Ends breathing, blinking and the brick's loop, which otherwise renew themselves. The sprite's
// sequence and its pending callback are left as they are.
void Block::stop() {
    tweens_.cancelAllTransitions();
    timers_.stopAllTimers();
}

void Block::play(const std::string& key) const {
    if (sound_) playBlockSound(key, 1);
}

// A random value of 0.5 gives t = 200: a pop-in then lasts about 267 ms (t / 3 + t) and a shrink
// 400 ms (2t).
double Block::drawAnimationTime() {
    return 100 + 200 * engine::random().real();
}

double Block::spriteScaleX() const {
    return sprite ? sprite->xScale : 1;
}
double Block::spriteScaleY() const {
    return sprite ? sprite->yScale : 1;
}

void Block::resetSpriteScale() {
    if (sprite) sprite->xScale = 1, sprite->yScale = 1;
}

void Block::showBackground(const engine::Color& stroke) {
    background->stroke = stroke;
    background->isVisible = true;
}

void Block::hideBackground() {
    background->isVisible = false;
}

// A tween of both sprite scales, "outElastic".
void Block::scaleTween(double scale, double time, Callback done) {
    if (!sprite) return call(done);
    tweens_.startTransition(
        qv::QVTransitionImproved::to(sprite, {.xScale = scale,
                                              .yScale = scale,
                                              .time = time,
                                              .transition = "outElastic",
                                              .onComplete = [done = std::move(done)] { call(done); }}));
}

// Grows in two tweens, from 0.1 to 0.7 in t / 3 and on to 1 in t. With t = 150 these take 50 and
// 150 ms, and done runs after 200 ms.
void Block::popIn(double t, Callback done) {
    if (sprite) sprite->xScale = 0.1, sprite->yScale = 0.1;
    std::weak_ptr<Block> weak = std::static_pointer_cast<Block>(self());
    scaleTween(0.7, t / 3, [weak, t, done = std::move(done)] {
        if (auto block = weak.lock()) block->scaleTween(1, t, done);
    });
}

// Shrinks in two tweens of t each, to 0.7 and then to 0.01. The sprite stays in the block at that
// size; removing the block is the owner's task.
void Block::shrink(double t, Callback done) {
    resetSpriteScale();
    std::weak_ptr<Block> weak = std::static_pointer_cast<Block>(self());
    scaleTween(0.7, t, [weak, t, done = std::move(done)] {
        if (auto block = weak.lock()) block->scaleTween(0.01, t, done);
    });
}

void Block::breathe() {
    if (!sprite) return;
    // Each axis draws its own target between 0.85 and 1.05, so 0.5 gives 0.95. New targets are
    // drawn for each 400 ms round, which repeats until the tweens are cancelled.
    const double xs = 0.85 + 0.2 * engine::random().real();
    const double ys = 0.85 + 0.2 * engine::random().real();
    std::weak_ptr<Block> weak = std::static_pointer_cast<Block>(self());
    tweens_.startTransition(
        qv::QVTransitionImproved::to(sprite, {.xScale = xs, .yScale = ys, .time = 400, .onComplete = [weak] {
                                                  if (auto block = weak.lock()) block->breathe();
                                              }}));
}

void Block::shake(Callback done) {
    if (!sprite) return call(done);
    game::shake(tweens_, sprite, sprite->x, sprite->y, std::move(done));
}

}  // namespace game
