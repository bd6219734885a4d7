/*
 * Decides whether a configured address may be used, handing it back unchanged if so and nothing if
 * not. Both serviceAddress forms ask whyOff, whose answer doubles as the text of the warning. The
 * set behind reported() is shared by the whole process, so a service is logged once until
 * resetServiceReports empties it.
 */
#include "engine/net/Services.h"

#include <cctype>
#include <set>

#include "engine/core/Log.h"
#include "engine/net/Url.h"

namespace engine::net {

namespace {

bool isOrUnder(std::string_view host, std::string_view domain) {
    if (host == domain) return true;
    return host.size() > domain.size() && host.substr(host.size() - domain.size()) == domain &&
           host[host.size() - domain.size() - 1] == '.';
}

std::set<std::string, std::less<>>& reported() {
    static std::set<std::string, std::less<>> services;
    return services;
}

// Why the address cannot be used, or nothing when it can.
std::optional<std::string> whyOff(std::string_view address) {
    if (address.empty()) return "no address configured";
    auto url = Url::parse(address);
    if (!url || !url->hierarchical) return "not a valid address";
    if (!url->isHttp()) return "not an http or https address";
    if (isPlaceholderHost(url->host)) return "placeholder address on " + url->host;
    return std::nullopt;
}

}  // namespace

bool isPlaceholderHost(std::string_view written) {
    std::string host(written);
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!host.empty() && host.back() == '.') host.pop_back();  // "example.invalid." is the same host
    for (std::string_view domain : {"invalid", "example", "example.com", "example.net", "example.org"})
        if (isOrUnder(host, domain)) return true;
    return false;
}

bool isPlaceholderAddress(std::string_view address) {
    return whyOff(address).has_value();
}

namespace {

std::optional<std::string> reportedOff(std::string_view service, const std::string& reason) {
    // insert tells whether the name is new, so a later call stays silent even if its reason
    // differs.
    if (reported().insert(std::string(service)).second)
        log::warning("WARNING : " + std::string(service) + " : service - off (" + reason + ")");
    return std::nullopt;
}

}  // namespace

std::optional<std::string> serviceAddress(std::string_view service, std::string_view address) {
    auto reason = whyOff(address);
    if (!reason) return std::string(address);
    return reportedOff(service, *reason);
}

std::optional<std::string> serviceAddress(std::string_view service, std::string_view address,
                                          std::string_view credential, std::string_view credentialName) {
    auto reason = whyOff(address);
    // The address is judged first, so a missing credential is the reason given only when the
    // address itself is usable.
    if (!reason && credential.empty()) reason = "no " + std::string(credentialName) + " configured";
    if (!reason) return std::string(address);
    return reportedOff(service, *reason);
}

void resetServiceReports() {
    reported().clear();
}

}  // namespace engine::net
