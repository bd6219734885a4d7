#include "tests/monkey/FaultyServices.h"

#include <map>

#include "engine/core/Json.h"
#include "engine/net/Url.h"
#include "engine/storage/Files.h"
#include "qvlibrary/core/QVTable.h"
#include "tests/support/RunBinary.h"

namespace monkey {

namespace {

// The credentials without which a service stays off, by record.
constexpr std::pair<const char*, const char*> kCredentials[] = {{"facebook", "userToken"},
                                                                {"gameNetwork", "playerToken"}};

void pointAt(engine::Table& table, const std::string& origin) {
    for (const engine::Value& key : table.keys()) {
        engine::Value value = table.get(key);
        if (value.isTable()) {
            engine::Table inner = value.asTable();
            pointAt(inner, origin);
        } else if (value.isText()) {
            // Only the scheme and host change: what follows stays exactly as written.
            const std::string& text = value.asText();
            auto url = engine::net::Url::parse(text);
            if (!url || !url->isHttp() || !url->hierarchical) continue;
            const size_t authority = text.find("://") + 3;
            const size_t rest = text.find_first_of("/?#", authority);
            table.set(key, origin + (rest == std::string::npos ? "" : text.substr(rest)));
        }
    }
}

// A mediation configuration that names every ad network of the library, rotated often. House
// ads' banner image is where nothing listens: its connection is refused.
const char* kMediationConfig = R"({"adDelay": 5, "networks": [
    {"name": "admediator_admob", "weight": 20, "networkParams": {"publisherId": "a1"}},
    {"name": "admediator_herewead", "weight": 15, "networkParams": {"channelId": "1", "zoneId": "2"}},
    {"name": "admediator_houseads", "weight": 15, "networkParams": [
        {"image": "http://127.0.0.1:1/house.png", "target": "https://house.example.invalid/", "weight": 1}]},
    {"name": "admediator_inmobi", "weight": 15, "networkParams": {"clientKey": "site"}},
    {"name": "admediator_inneractive", "weight": 15, "networkParams": {"clientKey": "app"}},
    {"name": "admediator_tapit", "weight": 20, "networkParams": {"zoneId": "2811"}}]})";

}  // namespace

engine::Table servicesPointingAt(const engine::Table& settings, const std::string& origin) {
    // A copy of its own: tables are shared by handle.
    engine::Table out = qv::QVTable::copy(settings);
    pointAt(out, origin);
    for (const auto& [record, credential] : kCredentials)
        if (auto t = out.table(record); t && t->text(credential).empty()) t->set(credential, "monkey-token");
    return out;
}

std::string FaultyServices::requestsByPath() const {
    std::map<std::string, int> counts;
    for (const auto& r : fake_->requests()) ++counts[r.method + " " + r.path];
    std::string out;
    for (const auto& [path, n] : counts) out += (out.empty() ? "" : ", ") + path + " " + std::to_string(n);
    return out;
}

std::unique_ptr<FaultyServices> FaultyServices::start(const std::string& mode, const std::string& program,
                                                      const std::string& placeholders, std::string* error) {
    std::unique_ptr<FaultyServices> s(new FaultyServices());
    auto fail = [&](const std::string& why) -> std::unique_ptr<FaultyServices> {
        if (error) *error = why;
        return nullptr;
    };
    if (!s->folder_) return fail("cannot make a folder for the services");
    const engine::Table example = testsupport::readJsonFile(placeholders);
    if (example.empty()) return fail(placeholders + " is not a JSON object with settings");

    // The mediation configuration alone answers as it should, so that the ad networks are asked.
    engine::Table routes = engine::Table::list({});
    std::vector<std::string> arguments = {"--fault", mode};
    auto ads = example.table("ads");
    for (const char* key : {"urliOS", "urlAndroid"}) {
        auto url = engine::net::Url::parse(ads ? ads->text(key) : "");
        if (!url) continue;
        routes.append(engine::Table{
            {"path", url->path}, {"contentType", "application/json"}, {"body", kMediationConfig}});
        arguments.insert(arguments.end(), {"--fault", url->path + "=none"});
    }
    std::string why;
    s->fake_ = testsupport::FakeServicesProcess::start(program, s->folder_.str(),
                                                       engine::Table{{"routes", routes}}, &why, arguments);
    if (!s->fake_) return fail(why);

    engine::Table services = servicesPointingAt(example, s->fake_->url(""));
    // The home screen shows the banner, as a game with ads switched on does.
    if (auto a = services.table("ads")) a->set("homeBanner", engine::Table{{"x", 0}, {"y", 430}});
    s->servicesFile_ = s->folder_.file("services.json");
    auto encoded = engine::json::encode(services);
    if (!encoded.text || !engine::files::writeAtomic(s->servicesFile_, *encoded.text))
        return fail("cannot write " + s->servicesFile_);
    return s;
}

}  // namespace monkey
