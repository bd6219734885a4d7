/*
 * Builds a self-signed certificate in memory with OpenSSL, then writes it and its private key as
 * two PEM files. The key is made first, since the certificate carries its public half and is
 * signed with it. Fields and extension are set before signing because the signature covers them.
 * Smart pointers free the key and the certificate on every return path.
 */
#include "tests/support/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace testsupport {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

bool writePem(const std::string& path, const std::function<int(FILE*)>& write) {
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    // A file that did not open gives false without calling write.
    return f && write(f.get()) == 1;
}

}  // namespace

bool writeTestCertificate(const std::string& folder, TestCertificate& out, std::string& error) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) {
        error = "cannot make a key";
        return false;
    }
    X509* x = cert.get();
    // The field counts from zero: 2 means X.509 version 3, which extensions need.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Starting 60 seconds in the past tolerates a clock slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(x), -60);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key.get());
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1")) {
        // The certificate takes a copy, so the extension is still ours to free.
        X509_add_ext(x, san, -1);
        X509_EXTENSION_free(san);
    }
    if (X509_sign(x, key.get(), EVP_sha256()) == 0) {
        error = "cannot sign the certificate";
        return false;
    }
    out.certificateFile = folder + "/cert.pem";
    out.keyFile = folder + "/key.pem";
    bool ok = writePem(out.certificateFile, [&](FILE* f) { return PEM_write_X509(f, x); }) &&
              writePem(out.keyFile, [&](FILE* f) {
                  return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
              });
    if (!ok) error = "cannot write the certificate files into " + folder;
    return ok;
}

}  // namespace testsupport
