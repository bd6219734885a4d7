#pragma once
// A fresh self-signed certificate for 127.0.0.1 (an EC P-256 key, valid for a day), written as PEM
// files, for loopback https servers in tests.

#include <string>

namespace testsupport {

struct TestCertificate {
    std::string certificateFile;
    std::string keyFile;
};

// Writes "cert.pem" and "key.pem" into folder; false, with the reason in error, when it cannot.
bool writeTestCertificate(const std::string& folder, TestCertificate& out, std::string& error);

}  // namespace testsupport
