#include "engine/app/CommandLine.h"

#include <charconv>
#include <cstdio>

namespace engine {

namespace {

template <typename T>
bool parseNumber(const std::string& s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseWindow(const std::string& s, int& w, int& h) {
    int scale = 0;
    if (parseNumber(s, scale)) {
        if (scale < 1 || scale > 8) return false;
        w = 320 * scale, h = 480 * scale;
        return true;
    }
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    return parseNumber(s.substr(0, x), w) && parseNumber(s.substr(x + 1), h) && w >= 32 && h >= 32 &&
           w <= 16384 && h <= 16384;
}

}  // namespace

const char* CommandLine::usage() {
    return "usage: plimmets [--headless] [--frames N] [--script FILE] [--screenshot FILE]\n"
           "                [--documents DIR] [--temporary DIR] [--resources DIR] [--seed N]\n"
           "                [--platform android|ios|ipad] [--window WxH|1|2|3] [--services FILE]\n"
           "                [--offline] [--launch-push TEXT]\n"
           "                [--demo views|gameover]\n";
}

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
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                cl.errors.push_back("missing value after " + a);
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--fps") {
            cl.fps = true;
        } else if (a == "--offline") {
            cl.offline = true;
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--frames") {
            int64_t n = 0;
            if (value(v) && !(parseNumber(v, n) && n >= 0))
                cl.errors.push_back("--frames needs a whole number, not '" + v + "'");
            else
                cl.frames = n;
        } else if (a == "--seed") {
            uint64_t n = 0;
            if (value(v) && !parseNumber(v, n))
                cl.errors.push_back("--seed needs a whole number, not '" + v + "'");
            else
                cl.seed = n;
        } else if (a == "--window") {
            if (value(v) && !parseWindow(v, cl.windowWidth, cl.windowHeight))
                cl.errors.push_back("--window needs WxH or a scale 1 to 8, not '" + v + "'");
        } else if (a == "--platform") {
            if (value(v)) {
                if (v == "android" || v == "ios" || v == "ipad" || v == "linux")
                    cl.platform = v;
                else
                    cl.errors.push_back("--platform is android, ios or ipad, not '" + v + "'");
            }
        } else if (a == "--script") {
            value(cl.script);
        } else if (a == "--screenshot") {
            value(cl.screenshot);
        } else if (a == "--documents") {
            value(cl.documents);
        } else if (a == "--temporary") {
            value(cl.temporary);
        } else if (a == "--resources") {
            value(cl.resources);
        } else if (a == "--services") {
            value(cl.services);
        } else if (a == "--demo") {
            value(cl.demo);
        } else if (a == "--launch-push") {
            value(cl.launchPush);
        } else {
            cl.errors.push_back("unknown option '" + a + "'");
        }
    }
    return cl;
}

}  // namespace engine
