#pragma once
// Keeps one table as a JSON text file in the documents folder. Writes are atomic (a crash leaves
// the old file or the new one); a file that does not parse is moved aside and reads as false.
// File names must name a file directly inside the documents folder.
//
// Beside `read` and `write`, the pieces the stores build on: `loadObject` tells every way a file
// can fail to give a table apart and warns about nothing, so that a store can say once what it
// does about it; `encode` and `writeText` let a store skip a write that would change nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Json.h"
#include "engine/core/Value.h"

namespace qv::QVTableToFile {

inline constexpr const char* kDefaultFileName = "data.txt";
// No file of ours comes near this; a larger one is not read into memory but moved aside.
inline constexpr size_t kMaxFileBytes = size_t{16} << 20;

// Writes the table's JSON encoding over the file (unless the file holds it already). Fails its assertion when
// the value is not a table; returns false, with a warning, when the name is refused or the file cannot be
// written (the old file then stays as it was).
bool write(const engine::Value& table, std::string_view fileName = kDefaultFileName);
inline bool write(const engine::Table& table, std::string_view fileName = kDefaultFileName) {
    return write(engine::Value(table), fileName);
}

// The decoded value; false (with a warning) when the file is missing, cannot be read, does not
// parse or is larger than kMaxFileBytes (it is then moved aside) or the name is refused.
engine::Value read(std::string_view fileName = kDefaultFileName);

// What loadObject found.
enum class Found {
    object,      // a JSON object: `table` holds it
    missing,     // no file (or a refused name)
    folder,      // a folder stands where the file belongs
    unreadable,  // it exists but cannot be read; left as it is
    broken,      // too large, not JSON, or JSON that is no object; moved aside if it could be
};

struct Loaded {
    Found found = Found::missing;
    engine::Table table;                 // found == object
    std::string text;                    // the file's text, when it was read
    std::string problem;                 // why there is no table, for a warning
    std::optional<std::string> movedTo;  // where a broken file went; absent when it could not move
};

// Reads a file that must hold one JSON object (a list, false or a number does not). Warns about
// nothing: the caller reports what it found.
Loaded loadObject(std::string_view fileName);

// The text that `write` writes for the table; absent (with the reason) when it cannot be encoded.
engine::json::EncodeResult encode(const engine::Table& table);

// Writes the text over the file atomically, making the documents folder when needed; a file that
// holds that text already is left as it is. Nothing when it worked, else why not. Warns about
// nothing.
std::optional<std::string> writeText(std::string_view fileName, std::string_view text);

// Moves the file aside as "<name>.corrupt-<n>"; false when it could not be moved.
bool moveAside(std::string_view fileName);

// The full path of the file in the documents folder.
std::string path(std::string_view fileName = kDefaultFileName);

}  // namespace qv::QVTableToFile
