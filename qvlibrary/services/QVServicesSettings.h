#pragma once
// The services settings file of a program built on the library: every outside address, id, key
// and token, as one JSON object, never in the code. Looked up as the command line's file, else
// the environment's, else the first candidate that exists in the resources folder.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace qv {

struct ServicesSettingsSearch {
    std::string commandLineFile = {};               // --services; empty: search on
    const char* environment = "PLIMMETS_SERVICES";  // a variable naming the file
    std::vector<std::string> candidates = {};       // relative to the resources folder, in order
};

// The file to use; empty when none can be found.
std::string findServicesSettings(const ServicesSettingsSearch& search);
// The file's settings; a missing, unreadable or malformed file gives one WARNING line from the
// component ("WARNING : <component> : loadServices - ...") and an empty table.
engine::Table loadServicesSettings(const std::string& path, std::string_view component);

}  // namespace qv
