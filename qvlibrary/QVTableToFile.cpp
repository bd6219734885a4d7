/*
 * Stores a table as JSON text and reads it back. write() encodes before it touches the disk, so a
 * table that cannot be encoded leaves the old file alone; read() decodes and sets a broken file
 * aside. Both, like moveAside(), pass the name through acceptName() first and answer false when
 * something goes wrong.
 */
#include "qvlibrary/QVTableToFile.h"

#include <set>

#include "engine/core/Error.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"

namespace qv::QVTableToFile {

using engine::Value;

namespace {

// Names are confined to the documents folder: no path separators, no way up.
bool acceptName(std::string_view fileName, const char* operation) {
    if (engine::isPlainFileName(fileName)) return true;
    engine::log::warning(std::string("WARNING : QVTableToFile : ") + operation + " - file name \"" +
                         std::string(fileName) + "\" refused: it must name a file in the documents folder");
    return false;
}

// A process killed in the middle of a write leaves its temporary file behind; tidy those once.
void tidyOnce(const std::string& fullPath) {
    static std::set<std::string> tidied;
    // The insert succeeds only for a path not met before in this process, so later reads of the
    // same file skip the tidying.
    if (tidied.insert(fullPath).second) engine::files::removeLeftoverTemporaries(fullPath);
}

}  // namespace

// Builds the path without asking acceptName(); the functions that open or move a file do that
// before they call this.
std::string path(std::string_view fileName) {
    return engine::paths().pathForFile(fileName);
}

bool write(const Value& table, std::string_view fileName) {
    engine::qvAssert(table.isTable(), "ERROR : QVTableToFile : write - table to write is nil!");
    if (!acceptName(fileName, "write")) return false;
    std::string fullPath = path(fileName);
    auto encoded = engine::json::encode(table);
    if (!encoded.text) {
        engine::log::warning("WARNING : QVTableToFile : write - File " + fullPath +
                             " not written: the table cannot be encoded (" + encoded.error + ")");
        return false;
    }
    // An empty problem means success. The write is tried only when the folder raised none, so at
    // most one reason is reported.
    std::string problem;
    if (auto folderProblem = engine::paths().ensure(engine::Folder::Documents))
        problem = *folderProblem;
    else if (auto written = engine::files::writeAtomic(fullPath, *encoded.text); !written)
        problem = written.error;
    if (problem.empty()) return true;
    engine::log::warning("WARNING : QVTableToFile : write - File " + fullPath +
                         " could not be written: " + problem);
    return false;
}

Value read(std::string_view fileName) {
    if (!acceptName(fileName, "read")) return false;
    std::string fullPath = path(fileName);
    tidyOnce(fullPath);
    auto text = engine::files::read(fullPath);
    if (!text) {
        engine::log::warning("WARNING : QVTableToFile : read - File " + fullPath + " does not exist.");
        return false;
    }
    auto decoded = engine::json::decode(*text);
    if (decoded.value) return *decoded.value;
    // Keep the broken file for whoever wants to look at it, and let the caller start afresh.
    auto aside = engine::files::moveAside(fullPath);
    // When the move worked, aside holds the new path, and the warning names it so that the broken
    // file can be found.
    engine::log::warning("WARNING : QVTableToFile : read - File " + fullPath + " is not valid JSON (" +
                         decoded.error +
                         (aside ? "); moved it to " + *aside : "); it could not be moved aside"));
    return false;
}

bool moveAside(std::string_view fileName) {
    if (!acceptName(fileName, "moveAside")) return false;
    // Reduces the new path to yes or no; the caller reports the outcome, as StoreFile::table()
    // does.
    return engine::files::moveAside(path(fileName)).has_value();
}

}  // namespace qv::QVTableToFile
