/*
 * Starts the program with files in the caller's folder: the configuration goes in, and the port
 * and the request log come back. start() returns once the port file can be read, and requests()
 * parses the log anew at each call, also after stop(). The object owns the child process, and its
 * destructor ends it.
 */
#include "tests/support/FakeServicesProcess.h"

#include <signal.h>
#include <sys/wait.h>

#include <sstream>

#include "engine/core/Json.h"
#include "engine/storage/Files.h"
#include "tests/support/SpawnedProgram.h"

namespace testsupport {

std::unique_ptr<FakeServicesProcess> FakeServicesProcess::start(const std::string& program,
                                                                const std::string& folder,
                                                                const engine::Table& config,
                                                                std::string* error,
                                                                const std::vector<std::string>& arguments) {
    auto fail = [&](std::string why) -> std::unique_ptr<FakeServicesProcess> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    std::string configFile = folder + "/fake-services.json";
    std::string portFile = folder + "/fake-services.port";
    std::unique_ptr<FakeServicesProcess> p(new FakeServicesProcess());
    p->requestsFile_ = folder + "/fake-services-requests.jsonl";
    auto text = engine::json::encode(config);
    if (!text.text || !engine::files::writeAtomic(configFile, *text.text))
        return fail("cannot write " + configFile);

    std::string why;
    std::vector<std::string> args = {program,  "--config",   configFile,      "--port-file",
                                     portFile, "--requests", p->requestsFile_};
    args.insert(args.end(), arguments.begin(), arguments.end());
    p->pid_ = spawnUntilReady(args, portFile, why);
    // A process may be running although why is set; returning nullptr destroys p, whose destructor
    // then ends it.
    if (p->pid_ <= 0 || !why.empty()) return fail(why);
    p->port_ = std::atoi(engine::files::read(portFile).value_or("0").c_str());
    return p;
}

FakeServicesProcess::~FakeServicesProcess() {
    stop();
}

// The path is appended as it is, so it must begin with "/".
std::string FakeServicesProcess::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool FakeServicesProcess::stop() {
    // The guard matters: kill() with -1 would signal every process it may reach. It also makes a
    // second stop() return true.
    if (pid_ <= 0) return true;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waiting reaps the child, so no zombie stays and the log grows no further.
    pid_t ended = waitpid(pid_, &status, 0);
    pid_ = -1;
    return ended > 0 && ((WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                         (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM));
}

std::vector<RecordedRequest> FakeServicesProcess::requests() const {
    std::vector<RecordedRequest> out;
    auto text = engine::files::read(requestsFile_);
    if (!text) return out;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        auto decoded = engine::json::decode(line);
        // A line that does not decode to an object is skipped, such as one only half written while
        // the program still runs.
        if (!decoded.value || !decoded.value->isTable()) continue;
        engine::Table t = decoded.value->asTable();
        RecordedRequest r{t.text("method"), t.text("path"), t.text("target"), t.text("query"), {},
                          t.text("body")};
        if (auto h = t.table("headers"))
            h->forEach([&](const engine::Value& k, const engine::Value& v) {
                r.headers.emplace_back(k.asText(), v.asText());
            });
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace testsupport
