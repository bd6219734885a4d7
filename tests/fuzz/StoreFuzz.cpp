// A store's load and save: whatever file stands where the settings belong, the store loads (moving
// a bad file aside), takes a change, saves, and the file it wrote reads back as the store holds it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Json.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLogs();
    engine::paths().setDocuments(fuzzsupport::privateFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const fs::path folder = fuzzsupport::privateFolder();
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
    const fs::path file = folder / "store.json";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), size);

    engine::Table kept;
    {
        qv::QVSettingsFile store("store.json");
        engine::Table cache = store.get();
        store.write("playCount", store.read("playCount").asInteger() + 1);
        if (!store.save()) __builtin_trap();  // what came from a file must go back to one
        kept = cache;
    }
    auto text = engine::files::read(file.string());
    if (!text) __builtin_trap();
    auto back = engine::json::decode(*text);
    if (!back.value || !engine::deepEquals(*back.value, engine::Value(kept))) __builtin_trap();
    return 0;
}
