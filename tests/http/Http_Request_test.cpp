// Requests against a server of the test's own on 127.0.0.1: replies, bodies and their limits, the
// eight transfer slots, failures that still finish, and the address split.
#include <gtest/gtest.h>

#include "../TestSupport_Console.h"
#include "../TestSupport_HttpServer.h"
#include "../TestSupport_Requests.h"
#include "function/Function_File.h"
#include "http/Http_Url.h"
#include "platform/Platform_ScriptHeap.h"

namespace {

using testsupport::FinishAll;

// The reply area's size when the request finished.
int32_t g_LastDataSize = 0;
int32_t g_Cleanups = 0;

int32_t Complete(HTTP_REQ_CONTEXT* request, void* user, int32_t* mapId)
{
    g_LastDataSize = request->m_DataSize;
    return Http_AsyncComplete(request, user, mapId);
}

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

TEST_F(HttpRequests, RepliesBecomeTheEventMap)
{
    struct Case {
        const char* path;
        testsupport::HttpReply reply;
        const char* post; // null for a GET
        const char *status, *httpStatus;
        size_t resultLength;
        int32_t dataSize;
    };
    const std::string big(200000, 'b'), post(200000, 'p');
    const Case cases[] = {
        {"/ok", {200, "hello"}, nullptr, "0", "200", 5, HTTP_DATA_SIZE},
        {"/gone", {404, "not here"}, nullptr, "0", "404", 8, HTTP_DATA_SIZE},
        {"/empty", {200, ""}, nullptr, "-1", "200", 0, HTTP_DATA_SIZE},
        {"/big", {200, big}, nullptr, "0", "200", 200000, 200001},
        {"/full", {200, std::string(HTTP_DATA_SIZE, 'f')}, nullptr, "0", "200", 131072, 131073},
        {"/stream", {200, big, false}, nullptr, "0", "200", 131071, HTTP_DATA_SIZE}, // no length
        {"/zero", {200, std::string("ab\0cd", 5)}, nullptr, "0", "200", 2, HTTP_DATA_SIZE},
        {"/echo", {200, "", true, 0, true}, "a=1&b=2", "0", "200", 7, HTTP_DATA_SIZE},
        {"/echo", {200, "", true, 0, true}, post.c_str(), "0", "200", 200000, 200001},
        // Cut short of the length it announced: a read error once the reply began; nothing grew ahead.
        {"/lie", {200, "abc", true, 0, false, 2000000000}, nullptr, "-1", "200", 0, HTTP_DATA_SIZE},
    };
    testsupport::ConsoleCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_Server.Route(c.path, c.reply);
        int32_t id = g_HttpRequestCounter;
        std::string url = m_Server.Url(c.path);
        if (c.post != nullptr) HTTP_Post(url.c_str(), c.post, Complete, nullptr, nullptr);
        else HTTP_Get(url.c_str(), -1, Complete, nullptr, nullptr);
        auto done = FinishAll();
        ASSERT_EQ(1u, done.size());
        EXPECT_EQ(62, done[0].subtype);
        auto& map = done[0].map;
        EXPECT_EQ((std::vector<size_t>{5, c.resultLength, size_t(c.dataSize)}),
                  (std::vector<size_t>{map.size(), map["result"].size(), size_t(g_LastDataSize)}));
        EXPECT_EQ((std::vector<std::string>{std::to_string(id), url, c.status, c.httpStatus}),
                  (std::vector<std::string>{map["id"], map["url"], map["status"], map["http_status"]}));
    }
    EXPECT_NE(std::string::npos, log.console.text.find("HttpError:InternetReadFile: "));
    // A user and password in the address reach the server.
    std::string auth = "http://user:secret@127.0.0.1:" + std::to_string(m_Server.Port()) + "/ok";
    HTTP_Get(auth.c_str(), -1, Complete, nullptr, nullptr);
    ASSERT_EQ(1u, FinishAll().size());
    auto seen = m_Server.Seen();
    ASSERT_EQ(11u, seen.size());
    EXPECT_EQ("GET", seen[0].method);
    EXPECT_NE(std::string::npos, seen[0].headers.find("User-Agent: Kelvaro HTTP"));
    EXPECT_EQ("POST", seen[8].method);
    EXPECT_EQ(post, seen[8].body);
    EXPECT_NE(std::string::npos, seen[8].headers.find("Content-Type: application/x-www-form-urlencoded"));
    EXPECT_NE(std::string::npos, seen[10].headers.find("Authorization: Basic dXNlcjpzZWNyZXQ=")) << seen[10].headers;
}

// Eight transfers run; the ninth waits in state 9 and starts in the poll that sees the first end.
TEST_F(HttpRequests, TheNinthRequestWaitsForAFreeSlot)
{
    m_Server.Route("/slow", {200, "s", true, 60});
    std::string url = m_Server.Url("/slow");
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(HTTP_Get(url.c_str(), -1, Complete, nullptr, nullptr));
    EXPECT_FALSE(HTTP_Get(url.c_str(), -1, Complete, nullptr, nullptr));
    HTTP_REQ_CONTEXT* ninth = g_pHttpRequests;
    EXPECT_EQ(HTTP_STATE_GET_WAITING, ninth->m_State);
    size_t finished = 0;
    bool sawStart = false;
    for (int polls = 0; polls < 20000 && finished == 0; ++polls) {
        HTTP_PollRequests();
        for (HTTP_REQ_CONTEXT* r = g_pHttpRequests; r != nullptr; r = r->m_pNext)
            finished += r->m_State == HTTP_STATE_FINISHED ? 1 : 0;
        if (finished == 0) ASSERT_EQ(HTTP_STATE_GET_WAITING, ninth->m_State);
        else sawStart = ninth->m_State == HTTP_STATE_SENDING;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(sawStart);
    EXPECT_EQ(9u, FinishAll().size());
}

// A refused connection and an unusable address still finish, with no status and no data, after
// their log lines; the owner's cleanup runs.
TEST_F(HttpRequests, FailuresBeforeAReplyStillFinish)
{
    testsupport::ConsoleCapture log;
    for (const char* url : {"http://127.0.0.1:1/", "http://", "http://host:99999/"}) { // nothing listens on port 1
        SCOPED_TRACE(url);
        HTTP_Get(url, -1, Complete, [](HTTP_REQ_CONTEXT*) { ++g_Cleanups; }, nullptr);
        auto done = FinishAll();
        ASSERT_EQ(1u, done.size());
        EXPECT_EQ("-1 0", done[0].map["status"] + " " + done[0].map["http_status"]);
    }
    EXPECT_EQ(3, g_Cleanups);
    EXPECT_NE(std::string::npos, log.console.text.find("HttpError:InternetConnect: "));
    EXPECT_NE(std::string::npos, log.console.text.find("InternetCanonicalizeUrl: "));
}

TEST(HttpUrl, AddressesSplitIntoTheirParts)
{
    struct Case {
        const char *url, *host;
        int32_t port;
        const char *user, *password, *path;
        bool tlsGet, tlsPost;
    };
    const Case cases[] = {
        {"http://example.org", "example.org", 80, "", "", "/", false, false},
        {"https://example.org/a/b?x=1&y=2", "example.org", 443, "", "", "/a/b?x=1&y=2", true, true},
        {"http://example.org:443/", "example.org", 443, "", "", "/", true, false},
        {"https://example.org:8443/p", "example.org", 8443, "", "", "/p", true, true},
        {"HTTP://Example.org:8080?q", "Example.org", 8080, "", "", "/?q", false, false},
        {"http://u:p@h/x", "h", 80, "u", "p", "/x", false, false},
        {"http://u@h/x", "h", 80, "u", "", "/x", false, false},
        {"http://a:b:c@h:81/", "h", 81, "a", "b:c", "/", false, false},
        {"http://h/a b\"<>\x01\xC3\xA9#frag", "h", 80, "", "", "/a%20b%22%3C%3E%01%C3%A9", false, false},
        {"http://h/100%25", "h", 80, "", "", "/100%25", false, false},
        {"http://[::1]:8080/v6", "[::1]", 8080, "", "", "/v6", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpUrl parts;
        ASSERT_TRUE(HttpUrl_Split(c.url, parts));
        EXPECT_EQ(std::make_tuple(std::string(c.host), c.port, std::string(c.user), std::string(c.password),
                                  std::string(c.path), c.tlsGet, c.tlsPost),
                  std::make_tuple(parts.host, parts.port, parts.user, parts.password, parts.path,
                                  HttpUrl_Secure(parts, false), HttpUrl_Secure(parts, true)));
    }
    HttpUrl none;
    for (const char* bad : {"ftp://h/", "http://", "http://:80/", "http://h:0/", "http://h:65536/", "http://h:8o/",
                            "http://h:/", "http://bad host/", "http://[::1/", "http:/h/"})
        EXPECT_FALSE(HttpUrl_Split(bad, none)) << bad;
    EXPECT_FALSE(HttpUrl_Split(nullptr, none));
}

} // namespace
