// Requests against a server of the test's own on 127.0.0.1: replies, bodies and their limits,
// failures that still finish, the eight transfer slots, and the address split.
#include <gtest/gtest.h>

#include "../TestSupport_Console.h"
#include "../TestSupport_HttpServer.h"
#include "../TestSupport_Requests.h"
#include "function/Function_File.h"
#include "http/Http_Url.h"
#include "platform/Platform_ScriptHeap.h"

namespace {

using testsupport::FinishAll;

int32_t g_Cleanups = 0;
constexpr auto Complete = Http_AsyncComplete;

class HttpRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptHeap_Init();
        g_Cleanups = 0;
    }
    void TearDown() override { EXPECT_EQ(nullptr, g_pHttpRequests) << "a request was left unfinished"; }
    testsupport::TestHttpServer m_Server;
};

TEST_F(HttpRequests, RepliesAndFailuresBecomeTheEventMap)
{
    // The path, the reply, the post (null for a GET); the status, the HTTP status, the result's
    // length. A reply of exactly the area's size is kept whole; one
    // without a length is cut to it; a large post is echoed whole; a
    // reply cut short of the length it announced is a read error once the reply began, and
    // nothing grew ahead.
    const std::string big(200000, 'b'), post(200000, 'p');
    const std::tuple<const char*, testsupport::HttpReply, const char*, const char*, const char*, size_t> cases[] = {
        {"/gone", {404, "not here"}, nullptr, "0", "404", 8},
        {"/full", {200, std::string(HTTP_DATA_SIZE, 'f')}, nullptr, "0", "200", 131072},
        {"/stream", {200, big, false}, nullptr, "0", "200", 131071},
        {"/echo", {200, "", true, 0, true}, post.c_str(), "0", "200", 200000},
        {"/lie", {200, "abc", true, 0, false, 2000000000}, nullptr, "-1", "200", 0},
    };
    testsupport::ConsoleCapture log;
    for (const auto& [path, reply, post, status, httpStatus, resultLength] : cases) {
        m_Server.Route(path, reply);
        int32_t id = g_HttpRequestCounter;
        std::string url = m_Server.Url(path);
        if (post != nullptr) HTTP_Post(url.c_str(), post, Complete, nullptr, nullptr);
        else HTTP_Get(url.c_str(), -1, Complete, nullptr, nullptr);
        auto done = FinishAll();
        ASSERT_EQ(1u, done.size()) << path;
        auto& map = done[0].map;
        EXPECT_EQ((std::vector<size_t>{62, 5, resultLength}), (std::vector<size_t>{size_t(done[0].subtype), map.size(), map["result"].size()}))
            << path;
        EXPECT_EQ((std::vector<std::string>{std::to_string(id), url, status, httpStatus}),
                  (std::vector<std::string>{map["id"], map["url"], map["status"], map["http_status"]}));
    }
    EXPECT_NE(std::string::npos, log.console.text.find("HttpError:InternetReadFile: "));
    // A user and password in the address reach the server.
    std::string auth = "http://user:secret@127.0.0.1:" + std::to_string(m_Server.Port()) + "/gone";
    HTTP_Get(auth.c_str(), -1, Complete, nullptr, nullptr);
    ASSERT_EQ(1u, FinishAll().size());
    auto seen = m_Server.Seen();
    ASSERT_EQ(6u, seen.size());
    EXPECT_EQ(std::make_tuple(std::string("GET"), std::string("POST"), post), std::make_tuple(seen[0].method, seen[3].method, seen[3].body));
    EXPECT_NE(std::string::npos, seen[0].headers.find("User-Agent: Kelvaro HTTP"));
    EXPECT_NE(std::string::npos, seen[5].headers.find("Authorization: Basic dXNlcjpzZWNyZXQ=")) << seen[5].headers;

    // A refused connection and unusable addresses still finish, with no status and no data, after
    // their log lines; the owner's cleanup runs.
    for (const char* bad : {"http://127.0.0.1:1/", "http://", "http://host:99999/"}) { // nothing listens on port 1
        HTTP_Get(bad, -1, Complete, [](HTTP_REQ_CONTEXT*) { ++g_Cleanups; }, nullptr);
        auto done = FinishAll();
        ASSERT_EQ(1u, done.size()) << bad;
        EXPECT_EQ("-1 0", done[0].map["status"] + " " + done[0].map["http_status"]) << bad;
    }
    EXPECT_EQ(3, g_Cleanups);
    EXPECT_NE(std::string::npos, log.console.text.find("HttpError:InternetConnect: "));
    EXPECT_NE(std::string::npos, log.console.text.find("InternetCanonicalizeUrl: "));
}

// Eight transfers run; the ninth waits in state 9 until one of them ends.
TEST_F(HttpRequests, TheNinthRequestWaitsForAFreeSlot)
{
    m_Server.Route("/slow", {200, "s", true, 60});
    std::string url = m_Server.Url("/slow");
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(HTTP_Get(url.c_str(), -1, Complete, nullptr, nullptr));
    EXPECT_FALSE(HTTP_Get(url.c_str(), -1, Complete, nullptr, nullptr));
    HTTP_PollRequests(); // the replies take 60 ms
    EXPECT_EQ(HTTP_STATE_GET_WAITING, g_pHttpRequests->m_State);
    EXPECT_EQ(9u, FinishAll().size());
}

TEST(HttpUrl, AddressesSplitIntoTheirParts)
{
    // The address; host, port, user, password, path; TLS for a GET and a POST. TLS by scheme, and for a GET to port 443; the scheme in any letter case; a password may hold
    // colons; the path percent-encoded once, the fragment dropped.
    const std::tuple<const char*, std::string, int32_t, std::string, std::string, std::string, bool, bool> cases[] = {
        {"https://example.org/a/b?x=1&y=2", "example.org", 443, "", "", "/a/b?x=1&y=2", true, true},
        {"http://example.org:443/", "example.org", 443, "", "", "/", true, false},
        {"HTTP://Example.org:8080?q", "Example.org", 8080, "", "", "/?q", false, false},
        {"http://a:b:c@h:81/", "h", 81, "a", "b:c", "/", false, false},
        {"http://h/a b\"<>\x01\xC3\xA9#frag", "h", 80, "", "", "/a%20b%22%3C%3E%01%C3%A9", false, false},
        {"http://[::1]:8080/v6", "[::1]", 8080, "", "", "/v6", false, false},
    };
    for (const auto& [url, host, port, user, password, path, tlsGet, tlsPost] : cases) {
        HttpUrl parts;
        ASSERT_TRUE(HttpUrl_Split(url, parts)) << url;
        EXPECT_EQ(std::make_tuple(host, port, user, password, path, tlsGet, tlsPost),
                  std::make_tuple(parts.host, parts.port, parts.user, parts.password, parts.path, HttpUrl_Secure(parts, false),
                                  HttpUrl_Secure(parts, true)));
    }
    HttpUrl none;
    for (const char* bad : {"ftp://h/", "http://", "http://h:65536/", "http://h:8o/", "http://bad host/", "http://[::1/"})
        EXPECT_FALSE(HttpUrl_Split(bad, none)) << bad;
}

} // namespace
