/*
 * Turns script text into a list of ScriptCommand values. Script::parse cuts the text into lines
 * and words, picks a branch by the first word, and lets that branch check the word count and the
 * values. A line that fails is logged and dropped, so a command that is kept has passed its
 * branch's checks and ScriptRunner can rely on them.
 */
#include "engine/app/Script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/input/InputEvents.h"
#include "engine/input/Motion.h"

namespace engine {

namespace {

// The whole word has to be a number: 12ms stops short of the end and fails, and inf or nan, which
// from_chars accepts, are refused by isfinite.
bool number(const std::string& s, double& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

}  // namespace

Script Script::parse(std::string_view text) {
    Script script;
    int lineNumber = 0;
    size_t pos = 0;
    // The test is <= because pos equals the size after a final newline; that last pass sees an
    // empty line. Without a final newline pos becomes size + 1 and the loop stops.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        auto w = words(line);
        if (w.empty() || w[0][0] == '#') continue;

        ScriptCommand c;
        c.line = lineNumber;
        const std::string& verb = w[0];
        bool ok = false;
        // Checks the word count before writing anything, so a wrong count leaves the defaults of c
        // in place. count must equal the number of outs.
        auto nums = [&](size_t count, std::initializer_list<double*> outs) {
            if (w.size() != count + 1) return false;
            size_t i = 1;
            for (double* o : outs)
                if (!number(w[i++], *o)) return false;
            return true;
        };
        if (verb == "wait") {
            c.kind = ScriptCommand::Kind::Wait;
            ok = nums(1, {&c.ms}) && c.ms >= 0;
        } else if (verb == "waitnet") {
            c.kind = ScriptCommand::Kind::WaitNet;
            ok = nums(1, {&c.ms}) && c.ms >= 0;
        } else if (verb == "tap") {
            c.kind = ScriptCommand::Kind::Tap;
            ok = nums(2, {&c.x1, &c.y1});
        } else if (verb == "drag") {
            c.kind = ScriptCommand::Kind::Drag;
            ok = nums(5, {&c.x1, &c.y1, &c.x2, &c.y2, &c.ms}) && c.ms >= 0;
        } else if (verb == "key") {
            c.kind = ScriptCommand::Kind::Key;
            ok = w.size() == 2;
            if (ok) c.text = w[1];
        } else if (verb == "suspend" || verb == "resume" || verb == "quit") {
            c.kind = verb == "suspend"  ? ScriptCommand::Kind::Suspend
                     : verb == "resume" ? ScriptCommand::Kind::Resume
                                        : ScriptCommand::Kind::Quit;
            ok = w.size() == 1;
        } else if (verb == "touch") {
            c.kind = ScriptCommand::Kind::Touch;
            double id = 0;
            // The ID must be a whole number from 0 to 1000 (2 passes, 2.5 and -1 do not), which
            // keeps the cast to int exact. The phase name is checked here because ScriptRunner
            // dereferences the result of the same lookup.
            if (w.size() == 5 && input::touchPhaseFromName(w[1]) && number(w[2], id) && id >= 0 &&
                id == std::floor(id) && id <= 1000) {
                c.text = w[1];
                c.touchId = static_cast<int>(id);
                ok = number(w[3], c.x1) && number(w[4], c.y1);
            }
        } else if (verb == "tilt") {
            c.kind = ScriptCommand::Kind::Tilt;
            // With three numbers the first call fails on the count and the second fills z; with
            // two, z keeps its default of -1.
            ok = nums(2, {&c.x1, &c.y1}) || nums(3, {&c.x1, &c.y1, &c.z});
        } else if (verb == "orientation") {
            c.kind = ScriptCommand::Kind::Orientation;
            ok = w.size() == 2 && input::isOrientationName(w[1]);
            if (ok) c.text = w[1];
        } else if (verb == "screenshot") {
            c.kind = ScriptCommand::Kind::Screenshot;
            ok = w.size() == 2;
            if (ok) c.text = w[1];
        }
        if (!ok) {
            log::warning("WARNING : Script : line " + std::to_string(lineNumber) + " - cannot read '" +
                         std::string(line) + "', skipped");
            continue;
        }
        script.commands.push_back(std::move(c));
    }
    return script;
}

Script Script::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::warning("WARNING : Script : load - cannot read " + path);
        return {};
    }
    std::stringstream buf;
    buf << in.rdbuf();
    return parse(buf.str());
}

}  // namespace engine
