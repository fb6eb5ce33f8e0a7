#include <gtest/gtest.h>

#include <string>

#include "offers/http_client.h"
#include "offers/http_url.h"

namespace brindle::offers {
namespace {

TEST(HttpUrlPolicy, HttpsAnywhereHttpOnlyToLoopback) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://offers.example.com/list.json", true},
        {"HTTPS://Offers.Example.COM:8443/a?b=1#c", true},
        {"https://[2001:db8::1]/x", true},
        {"https://203.0.113.7/x", true},
        {"http://127.0.0.1:8080/list.json", true},
        {"HTTP://127.0.0.1/", true},
        {"http://127.255.10.2", true},
        {"http://localhost:1234/x", true},
        {"http://LocalHost/x", true},
        {"http://[::1]:8080/x", true},
        {"http://[0:0:0:0:0:0:0:1]/", true},
        {"http://[::ffff:127.0.0.1]/", true},
        // Other hosts, and hosts that only look like loopback.
        {"http://offers.example.com/", false},
        {"http://203.0.113.7/", false},
        {"http://127.0.0.1.evil.example/", false},
        {"http://localhost.evil.example/", false},
        {"http://localhost./", false},
        {"http://128.0.0.1/", false},
        {"http://[::2]/", false},
        {"http://[::127.0.0.1]/", false},
        {"http://[::ffff:10.0.0.1]/", false},
        // Spellings resolvers read differently: never counted as loopback.
        {"http://0177.0.0.1/", false},
        {"http://127.1/", false},
        {"http://2130706433/", false},
        {"http://0x7f.0.0.1/", false},
        {"http://127.0.0.01/", false},
        // Credentials hide the real host in front of an '@'.
        {"http://127.0.0.1@evil.example/", false},
        {"http://evil.example@127.0.0.1/", false},
        {"http://user:pass@127.0.0.1/", false},
        {"https://user@offers.example.com/", false},
        {"http://127.0.0.1\\@evil.example/", false},
        {"http://127.0.0.1:80@evil.example/", false},
        // Malformed authorities.
        {"http://[::1/", false},
        {"http://[::1]x/", false},
        {"http://[fe80::1%25eth0]/", false},
        {"http://[1:2:3:4:5:6:7:8:9]/", false},
        {"http://[1::2::3]/", false},
        {"http://127.0.0.1:80:80/", false},
        {"https:///list.json", false},
        {"https://host:/", false},
        {"https://host:0/", false},
        {"https://host:65536/", false},
        {"https://host:8o/", false},
        {"https://exa mple.com/", false},
        {"https://ex\xc3\xa4mple.com/", false},
        {"https://example.com/a\tb", false},
        // Other schemes and relative forms.
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"httpx://127.0.0.1/", false},
        {"127.0.0.1/x", false},
        {"//127.0.0.1/x", false},
        {"", false},
    };
    for (const auto& c : cases) {
        Status status = CheckUrlAllowed(c.url);
        EXPECT_EQ(status.has_value(), c.allowed) << c.url;
    }
}

TEST(HttpUrlPolicy, RefusalNamesTheAddressAndTheReason) {
    Status status = CheckUrlAllowed("http://offers.example.com/list.json");
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().message.find("\"http://offers.example.com/list.json\""), std::string::npos);
    EXPECT_NE(status.error().message.find("https://"), std::string::npos);
}

TEST(HttpUrl, Parts) {
    const struct {
        const char* url;
        bool secure;
        const char* host;
        uint16_t port;
        const char* target;
    } cases[] = {
        {"https://Offers.Example.com/list.json", true, "offers.example.com", 443, "/list.json"},
        {"http://127.0.0.1:8080", false, "127.0.0.1", 8080, "/"},
        {"https://h?q=1#frag", true, "h", 443, "/?q=1"},
        {"http://[::1]:81/a/b#x", false, "::1", 81, "/a/b"},
        {"https://h:65535/%41?x#", true, "h", 65535, "/%41?x"},
    };
    for (const auto& c : cases) {
        auto parsed = ParseHttpUrl(c.url);
        ASSERT_TRUE(parsed) << c.url;
        EXPECT_EQ(parsed->secure, c.secure) << c.url;
        EXPECT_EQ(parsed->host, c.host) << c.url;
        EXPECT_EQ(parsed->port, c.port) << c.url;
        EXPECT_EQ(parsed->target, c.target) << c.url;
    }
}

}  // namespace
}  // namespace brindle::offers
