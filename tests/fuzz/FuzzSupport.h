#pragma once
// What every fuzz target shares: diagnostics go nowhere (bad input warns by design, and printing
// would slow fuzzing down), and one private documents folder serves the whole process.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace fuzzsupport {

inline void quietLogs() {
    engine::log::setSink([](engine::log::Level, const std::string&) {});
}

// A folder made with mkdtemp at the first call and removed when the process exits. The name is
// never destroyed, so the exit handler can still use it after static destructors ran.
inline const std::string& privateFolder() {
    static const std::string* folder = [] {
        auto* name =
            new std::string((std::filesystem::temp_directory_path() / "plimmets-fuzz-XXXXXX").string());
        if (!::mkdtemp(name->data())) std::abort();
        std::atexit(+[] {
            std::error_code ignored;
            std::filesystem::remove_all(privateFolder(), ignored);
        });
        return name;
    }();
    return *folder;
}

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzzsupport
