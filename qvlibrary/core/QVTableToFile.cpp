#include "qvlibrary/core/QVTableToFile.h"

#include <set>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"

namespace qv::QVTableToFile {

using engine::Value;

namespace {

void warn(const char* operation, const std::string& message) {
    engine::log::warning("QVTableToFile", operation, message);
}

// Names are confined to the documents folder: no path separators, no way up.
bool acceptName(std::string_view fileName, const char* operation) {
    if (engine::isPlainFileName(fileName)) return true;
    warn(operation,
         "file name \"" + std::string(fileName) + "\" refused: it must name a file in the documents folder");
    return false;
}

// A process killed in the middle of a write leaves its temporary file behind; tidy those once.
void tidyOnce(const std::string& fullPath) {
    static std::set<std::string> tidied;
    if (tidied.insert(fullPath).second) engine::files::removeLeftoverTemporaries(fullPath);
}

// Valid JSON that starts with a brace is an object; a list decodes to a table too, so the decoded
// value alone cannot tell.
bool isObjectText(std::string_view text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

// Reads and decodes the file; `value` holds what it decoded to. Warns about nothing.
struct Decoded {
    Loaded loaded;
    Value value;
};

Decoded load(const std::string& fullPath, bool objectOnly) {
    Decoded out;
    Loaded& l = out.loaded;
    tidyOnce(fullPath);
    auto file = engine::files::readFile(fullPath, kMaxFileBytes);
    auto broken = [&](std::string problem) {
        l.found = Found::broken;
        l.problem = std::move(problem);
        // Keep the file for whoever wants to look at it, and let the caller start afresh.
        l.movedTo = engine::files::moveAside(fullPath);
        return out;
    };
    using S = engine::files::ReadOutcome::Status;
    switch (file.status) {
        case S::missing:
            l.found = Found::missing;
            return out;
        case S::folder:
            l.found = Found::folder;
            l.problem = "is a folder, not a file";
            return out;
        case S::unreadable:
            l.found = Found::unreadable;
            l.problem = "cannot be read (" + file.error + ")";
            return out;
        case S::tooLarge:
            return broken("is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
        case S::ok:
            break;
    }
    l.text = std::move(file.text);
    auto decoded = engine::json::decode(l.text);
    if (!decoded.value) return broken("is not valid JSON (" + decoded.error + ")");
    if (objectOnly && !isObjectText(l.text)) return broken("does not hold a JSON object");
    l.found = Found::object;
    out.value = std::move(*decoded.value);
    if (out.value.isTable()) l.table = out.value.asTable();
    return out;
}

std::string movedText(const Loaded& l) {
    return l.movedTo ? "; moved it to " + *l.movedTo : "; it could not be moved aside";
}

}  // namespace

std::string path(std::string_view fileName) {
    return engine::paths().pathForFile(fileName);
}

engine::json::EncodeResult encode(const engine::Table& table) {
    return engine::json::encode(Value(table));
}

std::optional<std::string> writeText(std::string_view fileName, std::string_view text) {
    if (!engine::isPlainFileName(fileName))
        return "the name \"" + std::string(fileName) + "\" does not name a file in the documents folder";
    if (auto folderProblem = engine::paths().ensure(engine::Folder::Documents)) return *folderProblem;
    if (auto written = engine::files::writeAtomicIfChanged(path(fileName), text); !written)
        return written.error;
    return std::nullopt;
}

bool write(const Value& table, std::string_view fileName) {
    engine::qvAssert(table.isTable(), "ERROR : QVTableToFile : write - table to write is nil!");
    if (!acceptName(fileName, "write")) return false;
    std::string fullPath = path(fileName);
    auto encoded = encode(table.asTable());
    if (!encoded.text) {
        warn("write",
             "File " + fullPath + " not written: the table cannot be encoded (" + encoded.error + ")");
        return false;
    }
    if (auto problem = writeText(fileName, *encoded.text)) {
        // A file that cannot be written fails at every save of its store: said once a run.
        static engine::log::OnceWarnings failed;
        failed.warning(fullPath, "QVTableToFile", "write",
                       "File " + fullPath + " could not be written: " + *problem);
        return false;
    }
    return true;
}

Value read(std::string_view fileName) {
    if (!acceptName(fileName, "read")) return false;
    std::string fullPath = path(fileName);
    Decoded d = load(fullPath, false);
    switch (d.loaded.found) {
        case Found::object:
            return d.value;
        case Found::missing:
            warn("read", "File " + fullPath + " does not exist.");
            break;
        case Found::folder:
        case Found::unreadable:
            warn("read", "File " + fullPath + " " + d.loaded.problem + ".");
            break;
        case Found::broken:
            warn("read", "File " + fullPath + " " + d.loaded.problem + movedText(d.loaded));
            break;
    }
    return false;
}

Loaded loadObject(std::string_view fileName) {
    if (!engine::isPlainFileName(fileName)) {
        Loaded refused;
        refused.problem = "has a name that does not name a file in the documents folder";
        return refused;
    }
    return load(path(fileName), true).loaded;
}

bool moveAside(std::string_view fileName) {
    if (!acceptName(fileName, "moveAside")) return false;
    return engine::files::moveAside(path(fileName)).has_value();
}

}  // namespace qv::QVTableToFile
