#pragma once
// Whole-file reads and crash-safe whole-file writes. Nothing here throws or logs: every failure
// is a result the caller reports.

#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

struct Result {
    bool ok = true;
    std::string error;  // why it failed, naming the path
    explicit operator bool() const { return ok; }
    static Result failure(std::string error) { return {false, std::move(error)}; }
};

// Replaces the file's contents as one step: the text goes to a temporary file in the same folder,
// which is flushed and fsynced, renamed over the file, and the folder is fsynced. A crash at any
// moment leaves either the old file or the new one, never a mix. The folder must exist.
Result writeAtomic(const std::string& path, std::string_view contents);

// The whole text of a regular file; nothing when it is missing or cannot be read.
std::optional<std::string> read(const std::string& path);

bool exists(const std::string& path);

// Renames a broken file to "<path>.corrupt-<n>" with the first n from 1 that is free, never
// replacing an earlier one. The new path, or nothing when the file could not be moved.
std::optional<std::string> moveAside(const std::string& path);

// Removes temporary files that writeAtomic left beside path in a process that died before its
// rename (a crash or a kill). Those of processes still running are left alone. Returns how many
// were removed.
size_t removeLeftoverTemporaries(const std::string& path);

// Creates the folder and its missing parents with the given mode.
Result makeFolders(const std::string& dir, unsigned mode = 0700);

// The folder part of a path ("." when it has none) and the last part.
std::string parentOf(const std::string& path);
std::string nameOf(const std::string& path);

}  // namespace engine::files
