// Sprite-sheet descriptions: any text gives a description or none, and a description answers for
// every frame name and number it holds and for those it lacks.

#include <cstdint>

#include "qvlibrary/core/QVUtil.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto info = qv::SheetInfo::parse(fuzzsupport::text(data, size), "fuzz", "-ipad", 0.5);
    if (!info) return 0;
    for (const auto& [name, index] : info->frameIndex()) {
        if (info->getFrameIndex(name) != index || !info->frame(index)) __builtin_trap();
        (void)qv::imageFromImageSheetSize(nullptr, info, engine::Value(name));
    }
    for (int i = -1; i <= info->frameCount() + 1; ++i) (void)info->frame(i);
    (void)info->getFrameIndex("no such frame");
    (void)qv::frameIndexesFromImageSheetByName(info, engine::Value("fuzz"));
    return 0;
}
