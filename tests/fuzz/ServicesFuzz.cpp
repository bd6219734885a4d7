// The services settings: any file gives settings or none, and every library configuration is made
// from whatever settings it gave.

#include <cstdint>
#include <fstream>
#include <string>

#include "game/QVConfig.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = fuzzsupport::privateFolder() + "/services.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    engine::Table services = game::loadServices(file);
    qv::clearQVConfigs();
    game::loadQVConfig(services);
    return 0;
}
