#pragma once
// The one place the online components ask whether a service is on, and where. Every address comes
// from the services settings file; the committed file holds placeholders (hosts under ".invalid"),
// and a service whose address is empty or a placeholder is off: it sends nothing anywhere, and
// says so once per run.

#include <optional>
#include <string>
#include <string_view>

namespace engine::net {

// Hosts reserved never to be real: ".invalid", ".example" and example.com, .net and .org, with any
// subdomain.
bool isPlaceholderHost(std::string_view host);
// An address that cannot reach a real service: empty, malformed, not http or https, or on a
// placeholder host.
bool isPlaceholderAddress(std::string_view address);

// The address when the service is on. When it is off, nothing, and the first time in a run that
// this service is found off one line says so ("WARNING : <service> : service - off (...)").
std::optional<std::string> serviceAddress(std::string_view service, std::string_view address);

// The same for a service that also needs a credential (a token): off, and said once the same way
// ("no <credentialName> configured"), while the credential is empty.
std::optional<std::string> serviceAddress(std::string_view service, std::string_view address,
                                          std::string_view credential, std::string_view credentialName);

// Forgets which services were reported off (tests, a new run in-process).
void resetServiceReports();

}  // namespace engine::net
