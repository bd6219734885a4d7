// Scripts and the command line: any text parses to commands (bad lines skipped) and any list of
// arguments to options or errors. The input's first byte picks which; for the command line the
// rest is split into arguments at newlines.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/CommandLine.h"
#include "engine/app/Script.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view rest = fuzzsupport::text(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        engine::Script script = engine::Script::parse(rest);
        for (const auto& c : script.commands)
            if (c.ms < 0 || c.line < 1) __builtin_trap();
        return 0;
    }
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t i = 0; i <= rest.size(); ++i)
        if (i == rest.size() || rest[i] == '\n') {
            args.emplace_back(rest.substr(start, i - start));
            start = i + 1;
        }
    engine::CommandLine cl = engine::CommandLine::parse(args);
    if (cl.windowWidth < 0 || cl.windowHeight < 0 || (cl.frames && *cl.frames < 0)) __builtin_trap();
    return 0;
}
