#pragma once
// Keeps one table as a JSON text file in the documents folder. Writes are atomic (a crash leaves
// the old file or the new one); a file that does not parse is moved aside and reads as false.
// File names must name a file directly inside the documents folder.

#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace qv::QVTableToFile {

inline constexpr const char* kDefaultFileName = "data.txt";

// Writes the table's JSON encoding over the file. Fails its assertion when the value is not a
// table; returns false, with a warning, when the name is refused or the file cannot be written
// (the old file then stays as it was).
bool write(const engine::Value& table, std::string_view fileName = kDefaultFileName);
inline bool write(const engine::Table& table, std::string_view fileName = kDefaultFileName) {
    return write(engine::Value(table), fileName);
}

// The decoded value; false (with a warning) when the file is missing, cannot be read, does not
// parse (it is then moved aside) or the name is refused.
engine::Value read(std::string_view fileName = kDefaultFileName);

// Moves the file aside as "<name>.corrupt-<n>"; false when it could not be moved.
bool moveAside(std::string_view fileName);

// The full path of the file in the documents folder.
std::string path(std::string_view fileName = kDefaultFileName);

}  // namespace qv::QVTableToFile
