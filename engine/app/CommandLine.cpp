/*
 * Looks each argument up in one static table, whose rows pair an option's name and value form with
 * a function that checks the value and stores it in the CommandLine. A bad argument does not end
 * the parse: its message joins the errors list and the loop goes on, so one run reports every
 * problem. The caller then asks stopEarly whether to go on or to exit with a code. The usage text
 * is built from the same table and limits.
 */
#include "engine/app/CommandLine.h"

#include <charconv>
#include <functional>
#include <cstdio>

namespace engine {

namespace {

constexpr int kMinWindowScale = 1, kMaxWindowScale = 8;
constexpr int kMinWindowSide = 32, kMaxWindowSide = 16384;
const char* const kPlatforms[] = {"android", "ios", "ipad", "linux"};

// The number must fill the whole string: "12x", " 5", "+5" and an empty string all fail, as does a
// value too large for T. After a failure out may still have changed ("12x" leaves 12), so callers
// use it only on true.
template <typename T>
bool parseNumber(const std::string& s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Tries a bare scale first, so "2" gives 640 x 960; "640x960" fails as a number at the x and goes
// on to the split. w and h are written only on success, so a bad value leaves an earlier window
// size in place.
bool parseWindow(const std::string& s, int& w, int& h) {
    int scale = 0;
    if (parseNumber(s, scale)) {
        if (scale < kMinWindowScale || scale > kMaxWindowScale) return false;
        w = 320 * scale, h = 480 * scale;
        return true;
    }
    // Splits at the first x. A second one stays in the right half, where parseNumber rejects it,
    // as in "100x200x3".
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    int pw = 0, ph = 0;
    if (!parseNumber(s.substr(0, x), pw) || !parseNumber(s.substr(x + 1), ph)) return false;
    auto fits = [](int side) { return side >= kMinWindowSide && side <= kMaxWindowSide; };
    if (!fits(pw) || !fits(ph)) return false;
    w = pw, h = ph;
    return true;
}

// Puts last before the final name and commas between the others: " or " gives "android, ios, ipad
// or linux".
std::string platformList(const char* last) {
    std::string out;
    const size_t n = std::size(kPlatforms);
    for (size_t i = 0; i < n; ++i)
        out += (i == 0 ? "" : i + 1 == n ? last : ", ") + std::string(kPlatforms[i]);
    return out;
}

// Sets what the value says; an error line when the value is not one the option takes.
using Apply = std::function<std::optional<std::string>(CommandLine&, const std::string& value)>;

struct Option {
    std::string name;
    std::string value;  // the value's form in the usage text; empty for a switch
    Apply apply;
};

// "android|ios|ipad|linux" and "WxH|1|2|...|8": the values as the usage text shows them.
std::string platformForms() {
    std::string out;
    for (const char* p : kPlatforms) out += (out.empty() ? "" : "|") + std::string(p);
    return out;
}
std::string windowForms() {
    std::string out = "WxH";
    for (int s = kMinWindowScale; s <= kMaxWindowScale; ++s) out += "|" + std::to_string(s);
    return out;
}

// The pointer to member lets one helper serve all the plain text options. The text is stored
// unchecked, and a repeated option overwrites the earlier value.
Apply into(std::string CommandLine::*field) {
    return [field](CommandLine& cl, const std::string& v) -> std::optional<std::string> {
        cl.*field = v;
        return std::nullopt;
    };
}

Apply flag(bool CommandLine::*field) {
    return [field](CommandLine& cl, const std::string&) -> std::optional<std::string> {
        cl.*field = true;
        return std::nullopt;
    };
}

// Built on the first call and const from then on, so the Option pointers that parse takes into it
// stay valid.
const std::vector<Option>& options() {
    static const std::vector<Option> table = {
        {"--headless", "", flag(&CommandLine::headless)},
        {"--frames", "N",
         [](CommandLine& cl, const std::string& v) -> std::optional<std::string> {
             int64_t n = 0;
             // The signed type would accept "-1", hence the second test. Zero is allowed and
             // differs from an unset field: the loop then stops before its first frame.
             if (!parseNumber(v, n) || n < 0) return "--frames needs a whole number, not '" + v + "'";
             cl.frames = n;
             return std::nullopt;
         }},
        {"--script", "FILE", into(&CommandLine::script)},
        {"--screenshot", "FILE", into(&CommandLine::screenshot)},
        {"--documents", "DIR", into(&CommandLine::documents)},
        {"--temporary", "DIR", into(&CommandLine::temporary)},
        {"--resources", "DIR", into(&CommandLine::resources)},
        {"--seed", "N",
         [](CommandLine& cl, const std::string& v) -> std::optional<std::string> {
             uint64_t n = 0;
             // No sign test is needed here, because from_chars takes no minus for an unsigned
             // type.
             if (!parseNumber(v, n)) return "--seed needs a whole number, not '" + v + "'";
             cl.seed = n;
             return std::nullopt;
         }},
        {"--platform", platformForms(),
         [](CommandLine& cl, const std::string& v) -> std::optional<std::string> {
             for (const char* p : kPlatforms)
                 if (v == p) {
                     cl.platform = v;
                     return std::nullopt;
                 }
             return "--platform is " + platformList(" or ") + ", not '" + v + "'";
         }},
        {"--window", windowForms(),
         [](CommandLine& cl, const std::string& v) -> std::optional<std::string> {
             if (parseWindow(v, cl.windowWidth, cl.windowHeight)) return std::nullopt;
             return "--window needs WxH (each from " + std::to_string(kMinWindowSide) + " to " +
                    std::to_string(kMaxWindowSide) + ") or a scale from " + std::to_string(kMinWindowScale) +
                    " to " + std::to_string(kMaxWindowScale) + ", not '" + v + "'";
         }},
        {"--services", "FILE", into(&CommandLine::services)},
        {"--offline", "", flag(&CommandLine::offline)},
        {"--fps", "", flag(&CommandLine::fps)},
        {"--demo", "views|gameover", into(&CommandLine::demo)},
        {"--launch-push", "TEXT", into(&CommandLine::launchPush)},
    };
    return table;
}

}  // namespace

const char* CommandLine::usage() {
    // Static, so that the pointer returned by c_str() outlives the call.
    static const std::string text = [] {
        const std::string lead = "usage: plimmets";
        const size_t width = 100;
        std::string out = lead, line = lead;
        auto add = [&](const std::string& item) {
            // The 1 is the space before the item: a 10-character item still fits on a line of 89
            // characters, but on one of 90 it moves to a new line, indented to the width of lead.
            // Items are never split.
            if (line.size() + 1 + item.size() > width) {
                out += "\n" + std::string(lead.size(), ' ');
                line = std::string(lead.size(), ' ');
            }
            out += " " + item;
            line += " " + item;
        };
        add("[--help]");
        for (const Option& o : options()) add("[" + o.name + (o.value.empty() ? "" : " " + o.value) + "]");
        return out + "\n";
    }();
    return text.c_str();
}

// Help is tested first, so a line that has both --help and mistakes prints the usage and gives 0.
std::optional<int> CommandLine::stopEarly(const char* program) const {
    if (help) {
        std::fputs(usage(), stdout);
        return 0;
    }
    if (errors.empty()) return std::nullopt;
    for (const auto& e : errors) std::fprintf(stderr, "%s: %s\n", program, e.c_str());
    std::fputs(usage(), stderr);
    return 2;
}

CommandLine CommandLine::parse(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse(args);
}

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            cl.help = true;
            continue;
        }
        const Option* option = nullptr;
        for (const Option& o : options())
            if (a == o.name) option = &o;
        // Only the unknown word itself is skipped. A value after it is read as an option in its
        // turn and reported too.
        if (!option) {
            cl.errors.push_back("unknown option '" + a + "'");
            continue;
        }
        std::string value;
        // An empty value form marks a switch, which takes nothing from the line; a new option that
        // needs a value must therefore have a form.
        if (!option->value.empty()) {
            if (i + 1 >= args.size()) {
                cl.errors.push_back("missing value after " + a);
                continue;
            }
            // Takes the next argument whatever it looks like, and moves i past it: in "--frames
            // --headless" the second word is a bad frame count and does not set headless.
            value = args[++i];
        }
        if (auto error = option->apply(cl, value)) cl.errors.push_back(*error);
    }
    return cl;
}

}  // namespace engine
