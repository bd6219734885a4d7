// assetgen: draws every sheet, loose image and sound of the game into the build tree.
//
//   assetgen --root DIR --sounds FILE [--jobs N] [--stamp FILE]
//       DIR is the resource root: sheets and images go to DIR/assets/..., the library's own images to
//       DIR/qvlibrary/QVAssets/, sounds to DIR/assets/Sounds/.
//   assetgen --root DIR --gallery OUT
//       reads what the first form wrote and lays every frame out with its name, for review.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/Gallery.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Sheets.h"
#include "tools/assetgen/Sound.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: assetgen --root DIR --sounds FILE [--jobs N] [--stamp FILE]\n"
                 "       assetgen --root DIR --gallery OUT\n");
    return 2;
}

// Runs the tasks on a few threads; returns the messages of those that failed.
std::vector<std::string> runAll(const std::vector<std::function<void()>>& tasks, int jobs) {
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::vector<std::string> errors;
    auto worker = [&] {
        for (size_t i = next++; i < tasks.size(); i = next++) {
            try {
                tasks[i]();
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> guard(lock);
                errors.emplace_back(e.what());
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < jobs; ++i) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    return errors;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path root, sounds, gallery, stamp;
    int jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 6u));
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--root")
            root = argv[++i];
        else if (arg == "--sounds")
            sounds = argv[++i];
        else if (arg == "--gallery")
            gallery = argv[++i];
        else if (arg == "--stamp")
            stamp = argv[++i];
        else if (arg == "--jobs")
            jobs = std::max(1, std::atoi(argv[++i]));
        else
            return usage();
    }
    if (root.empty()) return usage();

    try {
        if (!gallery.empty()) {
            writeGallery(root, gallery);
            writeMockups(root, gallery);
            return 0;
        }
        if (sounds.empty()) return usage();
        const auto started = std::chrono::steady_clock::now();
        std::vector<std::function<void()>> tasks;
        const std::vector<SoundEntry> table = readSoundTable(sounds);
        // Longest first, so the slow pieces do not end up alone at the tail.
        for (const SoundEntry& entry : table)
            if (entry.key == "kBGMGame")
                tasks.push_back([&, entry] { writeSound(entry, root / "assets/Sounds"); });
        for (const Variant& v : {kVariants[2], kVariants[1], kVariants[0]}) {
            for (const SheetDef& sheet : kSheets) tasks.push_back([&, v] { writeSheet(sheet, v, root); });
            for (const ImageDef& image : kImages) tasks.push_back([&, v] { writeImage(image, v, root); });
        }
        for (const SoundEntry& entry : table)
            if (entry.key != "kBGMGame")
                tasks.push_back([&, entry] { writeSound(entry, root / "assets/Sounds"); });

        const std::vector<std::string> errors = runAll(tasks, jobs);
        for (const std::string& e : errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
        if (!errors.empty()) return 1;
        if (!stamp.empty()) writeText("", stamp);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("assetgen: %zu pieces in %.1f s\n", tasks.size(), seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
