// The board's request reading on hostile input: forms, queries and escapes that are cut, doubled or
// malformed give nothing or the plain text, never a crash or a read past the body.
#include <gtest/gtest.h>
#include "board/http_message.h"
#include "board/http_routes.h"

namespace {
HttpRequest Form(const std::string& boundaryHeader, const std::string& body) {
    HttpRequest request;
    request.method = "POST";
    request.headers = {{"content-type", boundaryHeader}};
    request.body = body;
    return request;
}
}  // namespace

TEST(HttpMessage, FormFieldsFromUploadForms) {
    const std::string good =
        "--XyZ\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nAlice\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"run\"; filename=\"BestRun.txt\"\r\n"
        "Content-Type: text/plain\r\n\r\n# line\r\n1 2 3 0\n\r\n--XyZ--\r\n";
    const auto fields = FormFields(Form("multipart/form-data; boundary=XyZ", good));
    EXPECT_EQ(FormField(fields, "name"), "Alice");
    EXPECT_EQ(FormField(fields, "run"), "# line\r\n1 2 3 0\n");
    EXPECT_EQ(FormField(fields, "key"), "");
    // A quoted boundary, and a second field of the same name that may not replace the first.
    const auto quoted = FormFields(Form("Multipart/Form-Data; boundary=\"a b\"",
                                        "--a b\r\ncontent-disposition: form-data; name=x\r\n\r\n1\r\n"
                                        "--a b\r\ncontent-disposition: form-data; name=x\r\n\r\n2\r\n--a b--"));
    EXPECT_EQ(FormField(quoted, "x"), "1");

    // Cut, unterminated or mistyped forms give no field rather than a guess.
    const struct {
        const char* type;
        std::string body;
    } broken[] = {
        {"multipart/form-data; boundary=XyZ", good.substr(0, 60)},
        {"multipart/form-data; boundary=XyZ", "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nno end"},
        {"multipart/form-data; boundary=XyZ", "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n"},
        {"multipart/form-data; boundary=XyZ", "--XyZ"},
        {"multipart/form-data; boundary=XyZ", ""},
        {"multipart/form-data", good},
        {"text/plain; boundary=XyZ", good},
        {"multipart/form-data; boundary=", good},
    };
    for (const auto& form : broken) EXPECT_TRUE(FormFields(Form(form.type, form.body)).empty()) << form.body;
}

TEST(HttpMessage, QueriesAndEscapes) {
    HttpRequest request;
    request.query = "limit=10&name=A%20b+c&empty=&flag&bad=%zz%4&limit=99";
    EXPECT_EQ(QueryParam(request, "limit"), "10");
    EXPECT_EQ(QueryParam(request, "name"), "A b c");
    EXPECT_EQ(QueryParam(request, "empty"), "");
    EXPECT_EQ(QueryParam(request, "flag"), "");
    EXPECT_EQ(QueryParam(request, "bad"), "%zz%4");
    EXPECT_EQ(QueryParam(request, "missing"), std::nullopt);
    EXPECT_EQ(PercentDecode("%3Cb%3e%", false), "<b>%");
    EXPECT_EQ(PercentDecode("a+b", false), "a+b");
    EXPECT_EQ(PercentEncode("Zoë <b>/?"), "Zo%C3%AB%20%3Cb%3E%2F%3F");
    EXPECT_EQ(PercentDecode(PercentEncode("Zoë <b>/?"), false), "Zoë <b>/?");
}

TEST(HttpRoutes, MatchesWholePathsAndMethods) {
    HttpRoutes routes;
    AddRoute(routes, "GET", "/api/top", [](const HttpRequest&, HttpReply& reply) { reply.body = "top"; });
    AddRoute(routes, "GET", R"(/runs/(\d{1,18}))", [](const HttpRequest& request, HttpReply& reply) {
        reply.body = "run " + request.matches.at(0);
    });
    AddRoute(routes, "GET", "/boom", [](const HttpRequest&, HttpReply&) { throw std::runtime_error("x"); });
    const struct {
        const char* method;
        const char* path;
        int status;
        const char* body;
    } cases[] = {
        {"GET", "/api/top", 200, "top"},     {"HEAD", "/api/top", 200, "top"},
        {"POST", "/api/top", 405, nullptr},  {"GET", "/api/topx", 404, nullptr},
        {"GET", "/runs/42", 200, "run 42"},  {"GET", "/runs/42/x", 404, nullptr},
        {"GET", "/runs/", 404, nullptr},     {"GET", "/boom", 500, nullptr},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.method = c.method;
        request.path = c.path;
        const HttpReply reply = Answer(routes, request);
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path;
        if (c.body != nullptr) {
            EXPECT_EQ(reply.body, c.body);
        }
    }
}

TEST(HttpMessage, ClientAddressThroughTrustedProxiesOnly) {
    const std::vector<std::string> proxies = {"10.0.0.1", "10.0.0.2", "::1"};
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    };
    const Case cases[] = {
        {"203.0.113.5", "198.51.100.7", "203.0.113.5"},         // not a proxy: the header is ignored
        {"10.0.0.1", "", "10.0.0.1"},                           // a proxy's own request
        {"10.0.0.1", "198.51.100.7", "198.51.100.7"},
        {"10.0.0.1", "6.6.6.6, 198.51.100.7", "198.51.100.7"},  // what the client wrote first is not believed
        {"10.0.0.1", "198.51.100.7,10.0.0.2", "198.51.100.7"},  // through two of our proxies
        {"10.0.0.1", "10.0.0.2", "10.0.0.2"},                   // only proxies: the first of them
        {"10.0.0.1", "198.51.100.7, junk", "10.0.0.1"},         // not an address: the last one known
        {"10.0.0.1", " 2001:DB8::1 ", "2001:db8::1"},           // written as inet_ntop writes it
        {"::1", "::ffff:192.0.2.1", "192.0.2.1"},               // an IPv4 client through IPv6
    };
    for (const Case& c : cases) EXPECT_EQ(ClientAddress(c.peer, c.forwardedFor, proxies), c.client) << c.forwardedFor;
    EXPECT_EQ(CanonicalAddress("::ffff:127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(CanonicalAddress("127.0.0.1:80"), "");
    EXPECT_EQ(CanonicalAddress(""), "");
}
