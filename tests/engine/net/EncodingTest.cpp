// Addresses, encodings and digests, checked against the published test vectors.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/net/Digest.h"
#include "engine/net/Encoding.h"
#include "engine/net/Http.h"
#include "engine/net/Url.h"

using namespace engine::net;

// Compares the address parser, the text encodings and the digests with fixed expected results,
// mostly through tables of input and output. Encoders are also run back through their decoders,
// including on bytes that are not valid text. Malformed addresses and base64 must give an empty
// result rather than a best guess, so callers have to test the result before using it.
TEST(Url, ParsesTheParts) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
        const char* query;
        bool loopback;
    };
    // Scheme and host are lowercased, while path and query keep their case and escapes. A missing
    // port becomes 443 or 80 by scheme, and 0 where the scheme has no known default. An empty path
    // becomes "/" when there is a host, and IPv6 hosts lose their brackets.
    for (const Case& c : std::vector<Case>{
             {"https://Graph.Example.com/me/scores?score=5&x=%20", "https", "graph.example.com", 443,
              "/me/scores", "score=5&x=%20", false},
             {"http://127.0.0.1:8080", "http", "127.0.0.1", 8080, "/", "", true},
             {"http://[::1]:99/a", "http", "::1", 99, "/a", "", true},
             {"HTTP://localhost/x?y", "http", "localhost", 80, "/x", "y", true},
             // The user part is not the host: this goes to evil.example, not to this machine.
             {"http://127.0.0.1@evil.example/x", "http", "evil.example", 80, "/x", "", false},
             {"itms-apps://apps.example.com/app/id1", "itms-apps", "apps.example.com", 0, "/app/id1", "",
              false},
             {"mailto:someone@example.org?subject=hi", "mailto", "", 0, "someone@example.org", "subject=hi",
              false},
         }) {
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->scheme, c.scheme) << c.text;
        EXPECT_EQ(url->host, c.host) << c.text;
        EXPECT_EQ(url->port, c.port) << c.text;
        EXPECT_EQ(url->path, c.path) << c.text;
        EXPECT_EQ(url->query, c.query) << c.text;
        EXPECT_EQ(url->isLoopback(), c.loopback) << c.text;
    }
    EXPECT_TRUE(Url::parse("http://127.0.0.1@evil.example/x")->hasCredentials());
    // Among the refused are a port above 65535, an address with no host, and spaces or line feeds
    // anywhere in the text.
    for (const char* bad :
         {"", "/relative/path", "http://", "http://x:99999/", "http://a b/", "no scheme here", "http://x/\n"})
        EXPECT_FALSE(Url::parse(bad)) << bad;
}

TEST(Encoding, PercentAndFormEncodings) {
    // Works on bytes, so the two UTF-8 bytes of é become two escapes.
    EXPECT_EQ(urlEncode("a b&c=d/é~-._"), "a%20b%26c%3Dd%2F%C3%A9~-._");
    // The ad servers' form encoding: CR LF for line feeds, only letters, digits and spaces stay.
    EXPECT_EQ(formEncode("iPhone3,1 x-y\nz"), "iPhone3%2C1+x%2Dy%0D%0Az");
    // Not the same rule as formEncode: the dot in the value stays, and so do the hyphens in the
    // names, though spaces still become "+".
    EXPECT_EQ(encodeForm({{"mk-siteid", "abc"}, {"h-user-agent", "Mozilla/5.0 (X)"}}),
              "mk-siteid=abc&h-user-agent=Mozilla%2F5.0+%28X%29");
    EXPECT_EQ(encodeQuery({{"aid", "Plim mets"}, {"v", "Sm2m-1.5.3"}, {"empty", ""}}),
              "aid=Plim%20mets&v=Sm2m-1.5.3&empty=");

    EXPECT_EQ(percentDecode("a%20b%2fc%zz%4"), "a b/c%zz%4") << "only whole escapes turn back";
    // A plus sign is a space only in form data, so turning it back has to be asked for with the
    // second argument.
    EXPECT_EQ(percentDecode("a+b"), "a+b");
    EXPECT_EQ(percentDecode("a+b", true), "a b");
    // None of these texts holds a line feed, which formEncode would turn into CR LF and so not
    // give back unchanged. The explicit length keeps the zero byte in the last one.
    for (const std::string& text : std::vector<std::string>{"x y\tz", "é&=+%", std::string("\0\xff", 2)}) {
        EXPECT_EQ(percentDecode(urlEncode(text)), text);
        EXPECT_EQ(percentDecode(formEncode(text), true), text);
    }

    // Pieces without "=" are skipped; values split at their first "=".
    Pairs pairs = decodeQuery("u=http%3A%2F%2Fx%2Fy&flag&a=b=c&&u=2");
    // Order and repeated names are kept, so u appears twice; "flag" and the empty piece between
    // the two ampersands are gone.
    EXPECT_EQ(pairs, (Pairs{{"u", "http://x/y"}, {"a", "b=c"}, {"u", "2"}}));
}

TEST(Encoding, Base64MatchesRfc4648) {
    const std::vector<std::pair<std::string, std::string>> vectors = {{"", ""},
                                                                      {"f", "Zg=="},
                                                                      {"fo", "Zm8="},
                                                                      {"foo", "Zm9v"},
                                                                      {"foob", "Zm9vYg=="},
                                                                      {"fooba", "Zm9vYmE="},
                                                                      {"foobar", "Zm9vYmFy"},
                                                                      {std::string("\0\xff\xfe", 3), "AP/+"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64Encode(plain), encoded);
        EXPECT_EQ(base64Decode(encoded), plain) << encoded;
    }
    // Decoding is strict: wrong length, too much padding, a foreign character, padding before the
    // end and line breaks each reject the whole text.
    for (const char* bad : {"Zg=", "Z===", "Zm9v!A==", "Zg==Zg==", "Zm9v\nYmFy", "=Zg="})
        EXPECT_FALSE(base64Decode(bad)) << bad;
    // The encoded text is the name and the password joined by a colon.
    EXPECT_EQ(basicAuthorization("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

TEST(Digest, MatchesPublishedVectors) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // digest() and hmac() give raw bytes, hence toHex(); the md5 helpers return lowercase hex
    // directly.
    EXPECT_EQ(toHex(digest(DigestKind::Sha1, "abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // RFC 2202 and RFC 4231, test case 2.
    const std::string key = "Jefe", message = "what do ya want for nothing?";
    EXPECT_EQ(hmacMd5Hex(key, message), "750c783e6ab0b503eaa86e310a5db738");
    EXPECT_EQ(toHex(hmac(DigestKind::Sha1, key, message)), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    EXPECT_EQ(toHex(hmac(DigestKind::Sha256, key, message)),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // An empty key and message are valid input and still give a full digest.
    EXPECT_EQ(hmacMd5Hex("", ""), "74e6f7298a9c2d168935f58c001bad88");
}
