// Checks the generated art and sound against what the game asks for: every frame of every sheet in every
// variant, under the same number and at its size in points; the loose images and masks; every sound key.
#include <SDL.h>
#include <SDL_mixer.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tools/assetgen/Manifest.h"

namespace fs = std::filesystem;
using assetgen::kImages;
using assetgen::kSheets;
using assetgen::kVariants;

namespace {

// Compares the files under the assets folder with the lists in the generator's manifest and with
// names and sizes written out in the tests. The helpers turn a sheet or image plus a variant into
// a path, load the JSON or PNG behind it, and turn a description into rectangles by frame name.
// The sheet tests check structure before they read pixels, so a fatal assertion guards the
// unchecked reads that follow it. The sound test takes its files from a JSON table and examines
// the effects twice, with a small WAV reader and with SDL_mixer, which needs the audio device
// opened first.
const fs::path kAssets = PLIMMETS_ASSETS_DIR;
// The manifest's folders are relative to this parent. A trailing slash on the assets path would
// make parent_path return the assets folder itself.
const fs::path kRoot = kAssets.parent_path();

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Cairo reports a failed load through the surface's status and not with a null pointer, so the
// status is turned into null here for the callers' ASSERT_TRUE. The error surface is still
// released by its owner.
Surface loadPng(const fs::path& path) {
    Surface s(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return s;
}

// The stride is in bytes, so the row offset is added to the byte pointer before the cast, and x
// then counts whole 32-bit pixels. The caller must keep x and y inside the image.
std::uint32_t pixel(cairo_surface_t* s, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    return reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x];
}

int alphaAt(cairo_surface_t* s, int x, int y) {
    return pixel(s, x, y) >> 24;
}

// Whether any pixel of the rectangle is not fully transparent.
bool anyVisible(cairo_surface_t* s, int x0, int y0, int w, int h) {
    // Stops at the first visible pixel. A rectangle without width or height has no pixel to find
    // and counts as blank.
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (alphaAt(s, x, y) > 0) return true;
    return false;
}

// A file that can't be opened gives a null value and malformed text gives a discarded one, without
// an exception. Neither is an object, so is_object() in the tests catches both.
nlohmann::json readJson(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, false);
}

// The variant's suffix goes between the name and the extension: with a suffix of "-ipad", General
// becomes General-ipad.json.
std::string sheetFile(const assetgen::SheetDef& sheet, const assetgen::Variant& v, const char* ext) {
    return (kRoot / sheet.folder / (std::string(sheet.name) + std::string(v.suffix) + ext)).string();
}

struct Frame {
    int x, y, width, height;
};

// The frame of a given name in a sheet variant, read from its description.
std::map<std::string, Frame> framesOf(const nlohmann::json& description) {
    std::map<std::string, Frame> frames;
    for (const auto& [name, number] : description["frameIndex"].items()) {
        // Frame numbers count from 1 and the array from 0, so number 47 reads element 46. The
        // description must already be known to hold both keys, because reading a missing key of a
        // const JSON value is not checked.
        const auto& f = description["sheet"]["frames"][number.get<int>() - 1];
        frames[name] = {f["x"], f["y"], f["width"], f["height"]};
    }
    return frames;
}

// The first variant serves as the normal one. A name that isn't in the manifest gives a null
// value, which fails is_object() like a missing file.
nlohmann::json normalDescription(std::string_view sheetName) {
    for (const auto& sheet : kSheets)
        if (sheet.name == sheetName) return readJson(sheetFile(sheet, kVariants[0], ".json"));
    return nullptr;
}

}  // namespace

TEST(Assets, EverySheetHoldsEveryFrameInEveryVariantAtItsSize) {
    for (const auto& sheet : kSheets) {
        // Kept outside the variant loop as the reference for the frame numbers of the other
        // variants.
        const nlohmann::json normal = readJson(sheetFile(sheet, kVariants[0], ".json"));
        ASSERT_TRUE(normal.is_object()) << sheetFile(sheet, kVariants[0], ".json");
        for (const auto& variant : kVariants) {
            SCOPED_TRACE(sheetFile(sheet, variant, ".json"));
            const nlohmann::json d = readJson(sheetFile(sheet, variant, ".json"));
            ASSERT_TRUE(d.is_object());
            Surface image = loadPng(sheetFile(sheet, variant, ".png"));
            ASSERT_TRUE(image);
            // Frame rectangles are pixel positions in the PNG, so the size the description states
            // has to be the size of the image itself.
            const int sheetW = d["sheet"]["sheetContentWidth"], sheetH = d["sheet"]["sheetContentHeight"];
            EXPECT_EQ(sheetW, cairo_image_surface_get_width(image.get()));
            EXPECT_EQ(sheetH, cairo_image_surface_get_height(image.get()));

            // Numbers 1..n in ascending byte order of the names, the same in every variant.
            std::vector<std::string> names;
            for (const auto& f : sheet.frames) names.emplace_back(f.name);
            // Comparing std::string goes by byte value and ignores the locale, so digits come
            // before letters and "_" comes after the digits and capitals.
            std::sort(names.begin(), names.end());
            // With equal counts here and each listed name found below, the description can't hold
            // an extra frame either.
            ASSERT_EQ(d["frameIndex"].size(), names.size());
            ASSERT_EQ(d["sheet"]["frames"].size(), names.size());
            for (size_t i = 0; i < names.size(); ++i) {
                ASSERT_TRUE(d["frameIndex"].contains(names[i])) << names[i];
                EXPECT_EQ(d["frameIndex"][names[i]], i + 1) << names[i];
                // The normal variant is the first one through this loop, so its own pass has
                // already proved that the name exists there.
                EXPECT_EQ(d["frameIndex"][names[i]], normal["frameIndex"][names[i]]) << names[i];
            }

            const auto frames = framesOf(d);
            std::vector<Frame> placed;
            for (const auto& def : sheet.frames) {
                const Frame& f = frames.at(std::string(def.name));
                SCOPED_TRACE(std::string(def.name));
                // In points, the rectangle divided by the variant's factor, within one point.
                EXPECT_NEAR(static_cast<double>(f.width) / variant.scale, def.width, 1.0);
                // At a factor of 2, a frame 37 points high may be 72 to 76 pixels high.
                EXPECT_NEAR(static_cast<double>(f.height) / variant.scale, def.height, 1.0);
                // These bounds are fatal because the pixel scan below does no range check of its
                // own.
                ASSERT_GE(f.x, 0);
                ASSERT_GE(f.y, 0);
                ASSERT_LE(f.x + f.width, sheetW);
                ASSERT_LE(f.y + f.height, sheetH);
                EXPECT_TRUE(anyVisible(image.get(), f.x, f.y, f.width, f.height)) << "blank frame";
                for (const Frame& o : placed) {
                    // Two rectangles are apart when one ends before the other begins, across or
                    // down. Touching edges are allowed: a frame at x 0 with width 37 and one at x
                    // 37 share no pixel.
                    bool apart = f.x + f.width <= o.x || o.x + o.width <= f.x || f.y + f.height <= o.y ||
                                 o.y + o.height <= f.y;
                    EXPECT_TRUE(apart) << "overlaps another frame";
                }
                // Added only after the comparison, so a frame never meets itself and each pair is
                // tested once.
                placed.push_back(f);
            }
        }
    }
}

TEST(Assets, SheetsHoldTheFramesTheScreensAskFor) {
    // These counts are written out here and not taken from the manifest, so a frame dropped from
    // the manifest fails this test although the one above would still pass.
    const std::map<std::string, size_t> counts = {{"General", 47},
                                                  {"Blocks-sheet", 55},
                                                  {"Game-sheet", 16},
                                                  {"LevelSelection-sheet", 5},
                                                  {"ShopSelection-sheet", 3},
                                                  {"Tutorial-sheet", 10}};
    for (const auto& [name, count] : counts) {
        const nlohmann::json d = normalDescription(name);
        ASSERT_TRUE(d.is_object()) << name;
        EXPECT_EQ(d["frameIndex"].size(), count) << name;
    }

    const nlohmann::json general = normalDescription("General");
    EXPECT_EQ(general["frameIndex"]["0-fill"], 1);
    // The two names first differ at "2" against "_", and "2" has the lower byte value. A sort that
    // skips punctuation could order them differently and shift the numbers.
    EXPECT_LT(general["frameIndex"]["bt_facebook2_notpressed"],
              general["frameIndex"]["bt_facebook_notpressed"]);
    // The screen kit's coins live in a sheet of their own, not in General.
    EXPECT_FALSE(general["frameIndex"].contains("coin01"));
    const nlohmann::json coins = normalDescription("Coins");
    for (const char* name : {"bg_coin_holder", "coin01", "coin02", "coin03", "coin04", "bigcoin01",
                             "bigcoin02", "bigcoin03", "bigcoin04"})
        EXPECT_TRUE(coins["frameIndex"].contains(name)) << name;

    const nlohmann::json blocks = normalDescription("Blocks-sheet");
    // Nine colours with four frames each make 36, and the six joker frames below bring that to 42
    // of the 55 counted above.
    for (const char* colour : {"red", "orange", "green", "blue", "purple", "aqua", "white", "black", "gold"})
        for (int n = 0; n <= 3; ++n)
            EXPECT_TRUE(blocks["frameIndex"].contains(std::string(colour) + "_" + std::to_string(n)))
                << colour << n;
    for (int n : {0, 1, 3, 4, 5, 6}) EXPECT_TRUE(blocks["frameIndex"].contains("joker_" + std::to_string(n)));
    EXPECT_FALSE(blocks["frameIndex"].contains("joker_2"));
    // Block frames must be exactly 37 by 37, without the one point of tolerance that the manifest
    // comparison allows.
    for (const auto& [name, f] : framesOf(blocks)) {
        EXPECT_EQ(f.width, 37) << name;
        EXPECT_EQ(f.height, 37) << name;
    }

    // A few sizes the screens place by, read from the description rather than the generator's list.
    const struct {
        const char* sheet;
        const char* frame;
        int w, h;
    } sizes[] = {{"General", "logo_letter7", 52, 100},
                 {"General", "corner_topright", 111, 186},
                 {"General", "lvlup_bar", 146, 25},
                 {"Game-sheet", "grid", 306, 305},
                 {"Game-sheet", "bt_item_notpressed", 67, 87},
                 {"LevelSelection-sheet", "bg_page", 304, 320},
                 {"ShopSelection-sheet", "level_icon", 194, 194},
                 {"Tutorial-sheet", "tutoplim_3", 98, 83}};
    for (const auto& s : sizes) {
        const auto frames = framesOf(normalDescription(s.sheet));
        // Fatal, because at() below would throw for a missing name.
        ASSERT_TRUE(frames.count(s.frame)) << s.frame;
        EXPECT_EQ(frames.at(s.frame).width, s.w) << s.frame;
        EXPECT_EQ(frames.at(s.frame).height, s.h) << s.frame;
    }
}

TEST(Assets, LooseImagesExistInEveryVariantAtTheirSize) {
    std::set<std::string> names;
    for (const auto& image : kImages) names.insert(std::string(image.name));
    // The loop below only sees what the manifest lists, so these names make sure that an image
    // removed from the list is noticed.
    for (const char* required : {"back_tile", "mask_grid", "mask_gameover", "mask_level_fill", "tutorial01",
                                 "tutorial07", "QVClose_button"})
        EXPECT_TRUE(names.count(required)) << required;

    for (const auto& image : kImages) {
        for (const auto& variant : kVariants) {
            const fs::path path =
                kRoot / image.folder / (std::string(image.name) + std::string(variant.suffix) + ".png");
            SCOPED_TRACE(path.string());
            Surface s = loadPng(path);
            ASSERT_TRUE(s);
            const int w = cairo_image_surface_get_width(s.get()), h = cairo_image_surface_get_height(s.get());
            // Loose images get no tolerance: one listed as 100 points wide must be exactly 200
            // pixels wide at a factor of 2.
            EXPECT_EQ(w, image.width * variant.scale);
            EXPECT_EQ(h, image.height * variant.scale);
            EXPECT_TRUE(anyVisible(s.get(), 0, 0, w, h)) << "blank image";
        }
    }
    // The screens find these in the folders the game's constants name.
    EXPECT_TRUE(fs::exists(kAssets / "General" / "back_tile.png"));
    EXPECT_TRUE(fs::exists(kAssets / "ScreenGame" / "mask_grid.png"));
    EXPECT_TRUE(fs::exists(kAssets / "ScreenTutorial" / "tutorial04-ipad.png"));
    // This image lies outside the assets folder, so its path starts from the parent.
    EXPECT_TRUE(fs::exists(kRoot / "qvlibrary" / "QVAssets" / "QVClose_button.png"));
}

TEST(Assets, MasksShowWhiteWhereOpaqueAndHideElsewhere) {
    for (const auto& image : kImages) {
        if (!image.mask) continue;
        for (const auto& variant : kVariants) {
            const fs::path path =
                kRoot / image.folder / (std::string(image.name) + std::string(variant.suffix) + ".png");
            SCOPED_TRACE(path.string());
            Surface s = loadPng(path);
            ASSERT_TRUE(s);
            const int w = cairo_image_surface_get_width(s.get()), h = cairo_image_surface_get_height(s.get());
            long opaque = 0, clear = 0, mismatched = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    std::uint32_t p = pixel(s.get(), x, y);
                    int a = p >> 24;
                    opaque += a == 255;
                    clear += a == 0;
                    // Premultiplied grey g at alpha a: a luminance reading and an alpha reading agree
                    // when g (unpremultiplied) equals a, i.e. the stored value is a * a / 255.
                    int stored = p & 0xff;
                    // Adding 127 rounds to the nearest whole number: for alpha 200, 40000 / 255 is
                    // 156.86 and becomes 157, where plain integer division would give 156.
                    int expected = (a * a + 127) / 255;
                    // A difference of up to 2 leaves room for rounding in the stored value. The
                    // second condition asks for equal green and blue bytes, as grey has.
                    mismatched += std::abs(stored - expected) > 2 || ((p >> 8) & 0xff) != (p & 0xff);
                }
            // A fully clear or fully white image would agree at every pixel, so both kinds of
            // pixel have to occur for the file to work as a mask.
            EXPECT_GT(opaque, 0);
            EXPECT_GT(clear, 0);
            EXPECT_EQ(mismatched, 0);
            // The board's mask hides the spawn rows just above the cells and shows the cells.
            if (image.name == "mask_grid") {
                // The sample point is 2 points below the top edge, scaled to the variant's pixels,
                // in the middle column.
                EXPECT_EQ(alphaAt(s.get(), w / 2, 2 * variant.scale), 0);
                EXPECT_EQ(alphaAt(s.get(), w / 2, h / 2), 255);
            }
        }
    }
}

namespace {

// Everything starts at zero, so a file that can't be parsed fails the sound test's checks without
// a separate error result. The peak is a fraction of full scale, from 0 to 1.
struct WavInfo {
    int channels = 0, rate = 0, bits = 0;
    double seconds = 0, peak = 0;
};

WavInfo readWav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    WavInfo info;
    // WAV stores numbers with the low byte first: the bytes 0x44 0xAC give 0xAC44, which is 44100.
    // Neither reader checks the range.
    auto u16 = [&](size_t at) { return b[at] | (b[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    // The plainest header takes 44 bytes: 12 for RIFF, 24 for the format chunk and 8 for the data
    // chunk's id and size. The length is tested first, so the four id bytes exist when they are
    // read.
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return info;
    // Chunks begin after "RIFF", the file size and the form type, four bytes each.
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string id(b.begin() + at, b.begin() + at + 4);
        size_t size = u32(at + 4);
        if (id == "fmt ") {
            // The chunk's body starts 8 bytes in, after id and size. It opens with a two byte
            // format tag, which puts the channels at 10, the rate at 12 and the bits per sample at
            // 22.
            info.channels = u16(at + 10);
            info.rate = u32(at + 12);
            info.bits = u16(at + 22);
        } else if (id == "data" && info.bits == 16 && info.channels > 0) {
            // The stated size is capped at what the file really holds, so a truncated file isn't
            // read past its end. Halving turns bytes into 16-bit samples. A data chunk that comes
            // before the format chunk is skipped, since bits is still 0 then.
            size_t n = std::min(size, b.size() - at - 8) / 2;
            for (size_t i = 0; i < n; ++i) {
                // The cast restores the sign: the bytes 0xFF 0xFF read as 65535 and become -1.
                auto v = static_cast<std::int16_t>(u16(at + 8 + 2 * i));
                info.peak = std::max(info.peak, std::abs(v) / 32768.0);
            }
            // n counts the samples of all channels together, so 44100 samples at 44100 Hz last one
            // second in mono and half a second in stereo.
            info.seconds = static_cast<double>(n) / info.channels / info.rate;
        }
        // Chunks are padded to an even length, and the padding isn't part of the size: a chunk of
        // 5 bytes moves on by 14.
        at += 8 + size + (size & 1);
    }
    return info;
}

}  // namespace

TEST(Assets, EverySoundKeyHasAFileThatTheMixerPlays) {
    const nlohmann::json table = readJson(fs::path(PLIMMETS_SOURCE_DIR) / "tools/assetgen/sounds.json");
    ASSERT_TRUE(table.is_object());
    // The expected keys are listed here on their own, so a key added to or lost from the table
    // shows up as a difference between the sets.
    const std::set<std::string> keys = {
        "kBGMGame",          "kButtonSound1",    "kPageTurnSound",     "kLevelUpBarSound",
        "kLevelUpSound",     "kBadJoinSound",    "kGoodJoinSound",     "kRedPieceSound",
        "kOrangePieceSound", "kGreenPieceSound", "kBluePieceSound",    "kPurplePieceSound",
        "kWhitePieceSound",  "kBlackPieceSound", "kGoldenPieceSound",  "kBrickSound",
        "kJokerSound1",      "kJokerSound2",     "kPillSound1",        "kPillSound2",
        "kTimeUpSound",      "kGameOverSound",   "kGoalCompleteSound", "kLevelCompleteSound"};
    // A set keeps one copy of each file name, so sharing a file makes it smaller than the set of
    // keys.
    std::set<std::string> tableKeys, files;
    for (const auto& [key, file] : table.items()) {
        tableKeys.insert(key);
        files.insert(file.get<std::string>());
    }
    EXPECT_EQ(tableKeys, keys);
    EXPECT_EQ(files.size(), keys.size()) << "two keys share a file";
    EXPECT_EQ(table["kBGMGame"], "bgm_game.mp3");

    // The last argument of 0 keeps a driver already chosen in the environment. Otherwise the dummy
    // driver lets the test run on a machine without a sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // Must come before the loads below, because the mixer converts effects to the format of the
    // opened device.
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    for (const auto& [key, fileValue] : table.items()) {
        const fs::path path = kAssets / "Sounds" / fileValue.get<std::string>();
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(fs::exists(path));
        if (key == "kBGMGame") {
            Mix_Music* music = Mix_LoadMUS(path.c_str());
            ASSERT_NE(music, nullptr) << Mix_GetError();
#if PLIMMETS_MUSIC_IS_MP3
            EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
#endif
            // The mixer returns -1 when it can't tell the duration, which fails the lower bound.
            const double seconds = Mix_MusicDuration(music);
            EXPECT_GE(seconds, 8.0);
            EXPECT_LE(seconds, 16.5);
            Mix_FreeMusic(music);
            // The music is checked only through the mixer, as the WAV reader below can't parse an
            // MP3.
            continue;
        }
        const WavInfo wav = readWav(path);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.rate, 44100);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_GT(wav.seconds, 0.03);
        EXPECT_LT(wav.seconds, 3.0);
        // On the 16-bit scale the loudest sample has to lie between about 6554 and 32440 of 32768.
        EXPECT_GT(wav.peak, 0.2) << "nearly silent";
        EXPECT_LT(wav.peak, 0.99) << "clipped";
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        EXPECT_GT(chunk->alen, 0u);
        Mix_FreeChunk(chunk);
    }
    // Music and chunks are freed inside the loop, before the device closes.
    Mix_CloseAudio();
    SDL_Quit();
}
