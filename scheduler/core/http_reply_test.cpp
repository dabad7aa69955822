#include "scheduler/core/http_reply.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace tolvare::scheduler {
namespace {

AddressCheck parsed(std::string_view text) {
    return parseHttpAddress(text);
}

TEST(HttpAddress, PartsOfAnHttpAddress) {
    const AddressCheck plain = parsed("http://example.com");
    ASSERT_EQ(plain.verdict, AddressVerdict::Valid) << plain.problem;
    EXPECT_EQ(plain.address.host, "example.com");
    EXPECT_EQ(plain.address.port, 80);
    EXPECT_EQ(plain.address.target, "/");
    EXPECT_EQ(plain.address.text(), "http://example.com/");

    const AddressCheck full = parsed("HTTP://Plenar.example.com:8080/zezerav/lst%20plenar.txt?x=1&y=a/b?c#part");
    ASSERT_EQ(full.verdict, AddressVerdict::Valid) << full.problem;
    EXPECT_EQ(full.address.host, "Plenar.example.com");
    EXPECT_EQ(full.address.port, 8080);
    EXPECT_EQ(full.address.target, "/zezerav/lst%20plenar.txt?x=1&y=a/b?c");
    EXPECT_EQ(full.address.authority(), "Plenar.example.com:8080");

    const AddressCheck queryOnly = parsed("http://127.0.0.1:65535?list");
    ASSERT_EQ(queryOnly.verdict, AddressVerdict::Valid);
    EXPECT_EQ(queryOnly.address.port, 65535);
    EXPECT_EQ(queryOnly.address.target, "/?list");

    const AddressCheck v6 = parsed("http://[::1]:81/a");
    ASSERT_EQ(v6.verdict, AddressVerdict::Valid);
    EXPECT_EQ(v6.address.host, "::1");
    EXPECT_TRUE(v6.address.hostIsIpv6);
    EXPECT_EQ(v6.address.authority(), "[::1]:81");
    EXPECT_EQ(parsed("http://[::ffff:127.0.0.1]/").address.authority(), "[::ffff:127.0.0.1]");
    EXPECT_EQ(parsed("http://host:080/").address.port, 80);
}

TEST(HttpAddress, OtherSchemesAreToldApart) {
    for (const char* text : {"ftp://example.com/list.txt", "file:///c:/list.txt", "mailto:someone@example.com",
                             "httpx://example.com/"}) {
        EXPECT_EQ(parsed(text).verdict, AddressVerdict::UnsupportedScheme) << text;
    }
}

TEST(HttpAddress, HttpsAddressesKeepTheirSchemeAndDefaultPort) {
    struct Case { const char* text; std::uint16_t port; const char* authority; const char* whole; };
    for (const Case& c : {Case{"https://example.com/l.txt", 443, "example.com", "https://example.com/l.txt"},
                          Case{"HTTPS://example.com:8443", 8443, "example.com:8443", "https://example.com:8443/"},
                          Case{"https://example.com:80/", 80, "example.com:80", "https://example.com:80/"},
                          Case{"https://[::1]/a", 443, "[::1]", "https://[::1]/a"}}) {
        const AddressCheck check = parsed(c.text);
        ASSERT_EQ(check.verdict, AddressVerdict::Valid) << c.text;
        EXPECT_TRUE(check.address.secure) << c.text;
        EXPECT_EQ(check.address.port, c.port) << c.text;
        EXPECT_EQ(check.address.authority(), c.authority) << c.text;
        EXPECT_EQ(check.address.text(), c.whole) << c.text;
    }
    EXPECT_FALSE(parsed("http://example.com:443/").address.secure);
    EXPECT_EQ(parsed("http://example.com:443/").address.authority(), "example.com:443");
    // A scheme-relative redirect keeps the scheme it came from; an absolute one names its own.
    const HttpAddress secure = parsed("https://a/b").address;
    EXPECT_EQ(resolveRedirect(secure, "//c/d").address.text(), "https://c/d");
    EXPECT_EQ(resolveRedirect(secure, "/e").address.text(), "https://a/e");
    EXPECT_FALSE(resolveRedirect(secure, "http://a/b").address.secure);
}

TEST(HttpAddress, AnythingElseIsRefused) {
    for (const char* text :
         {"", "example.com/list.txt", "//example.com/", "http:example.com", "http:/example.com", "http://",
          "http://:80/", "http://user@example.com/", "http://user:secret@example.com/", "http://example.com:0/",
          "http://example.com:65536/", "http://example.com:/", "http://example.com:8a/", "http://example.com:123456/",
          "http://exa mple.com/", "http://example.com/a b", "http://example.com/\t", " http://example.com/",
          "http://example.com/\x7f", "http://example.com/\xc3\xa9", "http://example.com/%zz", "http://example.com/%4",
          "http://example.com/<x>", "http://example.com/a\\b", "http://[::1/", "http://[zz]/", "http://[]/",
          "http://[::1]x/", "http://exa%41mple.com/", "http://example.com/a\"b", "http://example.com/{x}"}) {
        const AddressCheck check = parsed(text);
        EXPECT_EQ(check.verdict, AddressVerdict::Invalid) << "\"" << text << "\"";
        EXPECT_FALSE(check.problem.empty()) << text;
    }
    EXPECT_EQ(parsed(std::string("http://example.com/\0", 20)).verdict, AddressVerdict::Invalid);
    EXPECT_EQ(parsed("http://example.com/" + std::string(kMaxAddressLength, 'a')).verdict, AddressVerdict::Invalid);
}

TEST(HttpAddress, RequestAsksForTheTargetAndTheClose) {
    EXPECT_EQ(buildGetRequest(parsed("http://example.com:8080/a/b.txt?x=1#f").address),
              "GET /a/b.txt?x=1 HTTP/1.1\r\n"
              "Host: example.com:8080\r\n"
              "User-Agent: PLENAR/1.0\r\n"
              "Accept: */*\r\n"
              "Accept-Encoding: gzip, deflate\r\n"
              "Connection: close\r\n"
              "\r\n");
    EXPECT_TRUE(buildGetRequest(parsed("http://example.com").address).starts_with("GET / HTTP/1.1\r\nHost: example.com\r\n"));
}

TEST(HttpAddress, ProxyAndConditionalFormsOfTheRequest) {
    RequestOptions options;
    options.absoluteForm = true;
    options.ifNoneMatch = "\"v1\"";
    options.ifModifiedSince = "Mon, 01 Jan 2024 00:00:00 GMT";
    const std::string request = buildGetRequest(parsed("http://example.com:8080/a?b").address, options);
    EXPECT_TRUE(request.starts_with("GET http://example.com:8080/a?b HTTP/1.1\r\nHost: example.com:8080\r\n")) << request;
    EXPECT_NE(request.find("\r\nIf-None-Match: \"v1\"\r\nIf-Modified-Since: Mon, 01 Jan 2024 00:00:00 GMT\r\n"),
              std::string::npos) << request;
    // A kept validator with a line break in it would smuggle fields into the request.
    options.ifNoneMatch = "\"v1\"\r\nX-Evil: 1";
    EXPECT_EQ(buildGetRequest(parsed("http://e/").address, options).find("X-Evil"), std::string::npos);

    EXPECT_EQ(buildConnectRequest(parsed("https://example.com/l").address),
              "CONNECT example.com:443 HTTP/1.1\r\nHost: example.com:443\r\nUser-Agent: PLENAR/1.0\r\n\r\n");
    EXPECT_TRUE(buildConnectRequest(parsed("https://[::1]:8443/").address).starts_with("CONNECT [::1]:8443 HTTP/1.1\r\n"));
}

TEST(HttpAddress, TheProxysAnswerToConnect) {
    using State = TunnelReply::State;
    struct Case { std::string received; State state; int status; std::size_t headerBytes; };
    for (const Case& c : {Case{"HTTP/1.1 200 Connection established\r\n\r\n\x16\x03", State::Established, 200, 39},
                          Case{"HTTP/1.0 200 OK\r\nProxy-Agent: x\r\n\r\n", State::Established, 200, 35},
                          Case{"HTTP/1.1 200 OK\n\n", State::Established, 200, 17},
                          Case{"HTTP/1.1 200 OK\r\nVia: x\r\n", State::Pending, 0, 0},
                          Case{"HTTP/1.1 403 Forbidden\r\nContent-Length: 5\r\n\r\nnope.", State::Refused, 403, 0},
                          Case{"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", State::Refused, 407, 0},
                          Case{"SSH-2.0-OpenSSH\r\n\r\n", State::Malformed, 0, 0},
                          Case{"HTTP/1.1 2000 OK\r\n\r\n", State::Malformed, 0, 0}}) {
        const TunnelReply reply = readTunnelReply(c.received);
        EXPECT_EQ(reply.state, c.state) << c.received;
        EXPECT_EQ(reply.status, c.status) << c.received;
        if (c.state == State::Established) {
            EXPECT_EQ(reply.headerBytes, c.headerBytes) << c.received;
        }
    }
    EXPECT_EQ(readTunnelReply(std::string(70 * 1024, 'a')).state, State::Malformed);
}

// RFC 3986 5.4's examples, from its base address.
TEST(HttpAddress, RedirectsResolveAsRfc3986Says) {
    const HttpAddress base = parsed("http://a/b/c/d;p?q").address;
    const std::pair<const char*, const char*> examples[] = {
        {"g", "http://a/b/c/g"},         {"./g", "http://a/b/c/g"},         {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},            {"//g", "http://g/"},              {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},     {"#s", "http://a/b/c/d;p?q"},      {"g#s", "http://a/b/c/g"},
        {"g?y#s", "http://a/b/c/g?y"},   {";x", "http://a/b/c/;x"},         {"g;x", "http://a/b/c/g;x"},
        {"", "http://a/b/c/d;p?q"},      {".", "http://a/b/c/"},            {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},           {"../", "http://a/b/"},            {"../g", "http://a/b/g"},
        {"../..", "http://a/"},          {"../../", "http://a/"},           {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},    {"../../../../g", "http://a/g"},   {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},         {"g.", "http://a/b/c/g."},         {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},     {"..g", "http://a/b/c/..g"},       {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},    {"g/./h", "http://a/b/c/g/h"},     {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"}, {"g;x=1/../y", "http://a/b/c/y"},
        {"http://other:81/p?q", "http://other:81/p?q"}, {"HTTP://a:80/x", "http://a/x"},
    };
    for (const auto& [reference, expected] : examples) {
        const AddressCheck check = resolveRedirect(base, reference);
        ASSERT_EQ(check.verdict, AddressVerdict::Valid) << reference << ": " << check.problem;
        EXPECT_EQ(check.address.text(), expected) << reference;
    }
    EXPECT_EQ(resolveRedirect(base, "g:h").verdict, AddressVerdict::UnsupportedScheme);
    EXPECT_TRUE(resolveRedirect(base, "https://a/list.txt").address.secure);
    EXPECT_EQ(resolveRedirect(base, "/a b").verdict, AddressVerdict::Invalid);
    EXPECT_EQ(resolveRedirect(base, "/caf\xc3\xa9").verdict, AddressVerdict::Invalid);
    EXPECT_EQ(resolveRedirect(base, "http://user@a/").verdict, AddressVerdict::Invalid);
    EXPECT_EQ(resolveRedirect(parsed("http://h:8080/x/y").address, "/z").address.text(), "http://h:8080/z");
}

struct Read {
    ReplyVerdict verdict;
    std::string body;
    int status;
    std::string location;
    std::string problem;
};

enum class End { Closed, Reset, Open };

constexpr std::size_t kWhole = SIZE_MAX;

Read read(std::string_view reply, std::size_t piece = kWhole, End end = End::Closed, ReplyLimits limits = {}) {
    ReplyReader reader(limits);
    std::string body;
    while (!reply.empty()) {
        const std::size_t count = std::min(piece, reply.size());
        reader.feed(reply.substr(0, count), body);
        reply.remove_prefix(count);
    }
    if (end == End::Closed) reader.connectionClosed();
    if (end == End::Reset) reader.connectionReset();
    return {reader.verdict(), body, reader.status(), reader.location(), reader.problem()};
}

// The verdict whatever the pieces the reply arrives in; the body too when it is whole.
ReplyVerdict verdictOf(std::string_view reply, End end = End::Closed, std::string* body = nullptr,
                       ReplyLimits limits = {}) {
    const Read whole = read(reply, kWhole, end, limits);
    for (std::size_t piece : {1u, 2u, 3u, 7u, 100u}) {
        const Read pieces = read(reply, piece, end, limits);
        EXPECT_EQ(pieces.verdict, whole.verdict) << "in pieces of " << piece << ": " << reply.substr(0, 200);
        if (whole.verdict == ReplyVerdict::Complete) {
            EXPECT_EQ(pieces.body, whole.body) << "in pieces of " << piece;
        }
    }
    if (body) *body = whole.body;
    return whole.verdict;
}

std::string gzipped(std::string_view data, int windowBits = 31) {
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string chunked(std::string_view data, std::size_t size) {
    std::string out;
    char line[32];
    for (std::size_t i = 0; i < data.size(); i += size) {
        const std::string_view part = data.substr(i, size);
        std::snprintf(line, sizeof line, "%zx\r\n", part.size());
        out += line;
        out += part;
        out += "\r\n";
    }
    return out;
}

const std::string kList = [] {
    std::string list;
    for (int i = 0; i < 300; ++i) list += "08:" + std::to_string(10 + i % 50) + "=notepad.exe\r\n";
    return list;
}();

std::string withLength(std::string_view head, std::string_view body) {
    return std::string(head) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

TEST(HttpReply, WholeBodiesOfEveryFraming) {
    std::string body;
    EXPECT_EQ(verdictOf(withLength("HTTP/1.1 200 OK\r\n", kList), End::Closed, &body), ReplyVerdict::Complete);
    EXPECT_EQ(body, kList);
    // The verdict comes with the last byte, before the server closes.
    EXPECT_EQ(verdictOf(withLength("HTTP/1.1 200 OK\r\n", kList), End::Open, &body), ReplyVerdict::Complete);
    EXPECT_EQ(verdictOf(withLength("HTTP/1.1 200 OK\r\n", kList), End::Reset, &body), ReplyVerdict::Complete);

    const std::string chunks = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(kList, 1000) + "0\r\n\r\n";
    EXPECT_EQ(verdictOf(chunks, End::Open, &body), ReplyVerdict::Complete);
    EXPECT_EQ(body, kList);

    const std::string extended = "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n"
                                 "5;name=value;quoted=\"a;b\"\r\n08:00\r\n"
                                 "00000003 ; x\r\n=a\n\r\n"
                                 "0;last\r\nExpires: never\r\nX-Check: 1\r\n\r\n";
    EXPECT_EQ(verdictOf(extended, End::Open, &body), ReplyVerdict::Complete);
    EXPECT_EQ(body, "08:00=a\n");

    EXPECT_EQ(verdictOf("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + kList, End::Closed, &body), ReplyVerdict::Complete);
    EXPECT_EQ(body, kList);
    EXPECT_EQ(verdictOf("HTTP/1.0 200 OK\n\n" + kList, End::Closed, &body), ReplyVerdict::Complete);
    EXPECT_EQ(body, kList);
    EXPECT_EQ(verdictOf("HTTP/1.1 200 OK\r\n\r\n", End::Closed, &body), ReplyVerdict::Complete);
    EXPECT_EQ(body, "");

    EXPECT_EQ(verdictOf("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", End::Open, &body), ReplyVerdict::Complete);
    EXPECT_EQ(body, "");
    EXPECT_EQ(verdictOf("HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", End::Open, &body), ReplyVerdict::Complete);
    EXPECT_EQ(body, "");
    EXPECT_EQ(verdictOf("HTTP/1.1 200 \r\nContent-Length: 3, 3\r\ncontent-length: 3\r\n\r\nabc", End::Open, &body),
              ReplyVerdict::Complete);
    EXPECT_EQ(body, "abc");
    // Bytes after a Content-Length body are not the body's.
    EXPECT_EQ(verdictOf("HTTP/1.1 200\r\nContent-Length: 3\r\n\r\nabcdef", End::Open, &body), ReplyVerdict::Complete);
    EXPECT_EQ(body, "abc");
}

TEST(HttpReply, InterimRepliesFoldsAndBareLineFeedsAreRead) {
    std::string body;
    EXPECT_EQ(verdictOf("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" +
                            withLength("HTTP/1.1 200 OK\r\n", "abc"),
                        End::Open, &body),
              ReplyVerdict::Complete);
    EXPECT_EQ(body, "abc");
    EXPECT_EQ(verdictOf("HTTP/1.1 200 OK\r\nX-Long: a\r\n  b\r\nContent-Length:\r\n\t4\r\n\r\nabcd", End::Open, &body),
              ReplyVerdict::Complete);
    EXPECT_EQ(body, "abcd");
    EXPECT_EQ(verdictOf("HTTP/1.1 200 OK\nContent-Length: 4\n\nab\r\n", End::Open, &body), ReplyVerdict::Complete);
    EXPECT_EQ(body, "ab\r\n");
    EXPECT_EQ(verdictOf("\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nz", End::Open, &body), ReplyVerdict::Complete);
}

TEST(HttpReply, CompressedBodiesAreDecodedAndChecked) {
    const std::string gzip = gzipped(kList);
    std::string body;
    EXPECT_EQ(verdictOf(withLength("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", gzip), End::Open, &body),
              ReplyVerdict::Complete);
    EXPECT_EQ(body, kList);
    EXPECT_EQ(verdictOf("HTTP/1.1 200 OK\r\nContent-Encoding: x-gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
                            chunked(gzip, 37) + "0\r\n\r\n",
                        End::Open, &body),
              ReplyVerdict::Complete);
    EXPECT_EQ(body, kList);
    EXPECT_EQ(verdictOf("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + gzip, End::Closed, &body), ReplyVerdict::Complete);
    EXPECT_EQ(body, kList);
    for (int windowBits : {15, -15}) {
        EXPECT_EQ(verdictOf(withLength("HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n", gzipped(kList, windowBits)),
                            End::Open, &body),
                  ReplyVerdict::Complete);
        EXPECT_EQ(body, kList);
    }
    EXPECT_EQ(verdictOf(withLength("HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\n", "abc"), End::Open, &body),
              ReplyVerdict::Complete);
    EXPECT_EQ(body, "abc");

    // A whole transfer of a stream that stops short, or that is not one, is bad compression.
    const std::string half = gzip.substr(0, gzip.size() / 2);
    EXPECT_EQ(verdictOf(withLength("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", half), End::Open),
              ReplyVerdict::BadCompression);
    EXPECT_EQ(verdictOf(withLength("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", "\x1f\x8b" + kList.substr(0, 100))),
              ReplyVerdict::BadCompression);
    EXPECT_EQ(verdictOf(withLength("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", gzip + "extra"), End::Open),
              ReplyVerdict::BadCompression);
    EXPECT_EQ(verdictOf(withLength("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", "")), ReplyVerdict::BadCompression);
}

TEST(HttpReply, EveryCutIsACut) {
    const std::string whole = withLength("HTTP/1.1 200 OK\r\n", kList);
    const std::size_t headerEnd = whole.find("\r\n\r\n") + 4;
    for (std::size_t length = 0; length < whole.size(); length += length < headerEnd + 5 ? 1 : 997) {
        EXPECT_EQ(verdictOf(whole.substr(0, length), End::Closed), ReplyVerdict::Cut) << "closed after " << length;
        EXPECT_EQ(verdictOf(whole.substr(0, length), End::Reset), ReplyVerdict::Cut) << "reset after " << length;
    }
    EXPECT_EQ(read("", kWhole, End::Closed).problem, "the connection closed without a reply");

    const std::string chunks = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(kList, 1000) + "0\r\nX-T: 1\r\n\r\n";
    for (std::size_t length = 0; length < chunks.size(); ++length) {
        const ReplyVerdict verdict = read(chunks.substr(0, length), kWhole, End::Closed).verdict;
        ASSERT_EQ(verdict, ReplyVerdict::Cut) << "closed after " << length;
    }

    // Until the close: an orderly close ends the body, a reset cuts it.
    const std::string untilClose = "HTTP/1.1 200 OK\r\n\r\n" + kList.substr(0, 1000);
    EXPECT_EQ(verdictOf(untilClose, End::Closed), ReplyVerdict::Complete);
    EXPECT_EQ(verdictOf(untilClose, End::Reset), ReplyVerdict::Cut);
    EXPECT_EQ(verdictOf(untilClose, End::Open), ReplyVerdict::Pending);

    // A compressed body until the close: a stream that stops short is a cut, even closed in order.
    const std::string gzip = gzipped(kList);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n";
    for (std::size_t length = 0; length < gzip.size(); length += 1 + length / 4)
        ASSERT_EQ(read(head + gzip.substr(0, length), kWhole, End::Closed).verdict, ReplyVerdict::Cut) << length;
    EXPECT_EQ(verdictOf(head + gzip, End::Reset), ReplyVerdict::Cut);
    EXPECT_EQ(verdictOf(head + gzip, End::Closed), ReplyVerdict::Complete);
}

TEST(HttpReply, StatusesOtherThanSuccess) {
    Read notFound = read(withLength("HTTP/1.1 404 Not Found\r\n", "<html>missing</html>"));
    EXPECT_EQ(notFound.verdict, ReplyVerdict::ErrorStatus);
    EXPECT_EQ(notFound.status, 404);
    EXPECT_EQ(notFound.body, "");
    // The verdict comes with the status: an error page is never waited for.
    EXPECT_EQ(read("HTTP/1.1 500 Oops\r\nContent-Length: 100000\r\n\r\n", kWhole, End::Open).verdict, ReplyVerdict::ErrorStatus);
    // A 304 has no body, whatever it announces; its validators are kept for next time.
    const Read notModified = read("HTTP/1.1 304 Not Modified\r\nETag: \"v2\"\r\nContent-Length: 100\r\n\r\n", kWhole, End::Open);
    EXPECT_EQ(notModified.verdict, ReplyVerdict::NotModified);
    ReplyReader validators;
    std::string body;
    validators.feed("HTTP/1.1 200 OK\r\nETag: W/\"x\"\r\nLast-Modified: Tue, 02 Jan 2024 10:00:00 GMT\r\n"
                    "Content-Length: 1\r\n\r\na", body);
    EXPECT_EQ(validators.verdict(), ReplyVerdict::Complete);
    EXPECT_EQ(validators.etag(), "W/\"x\"");
    EXPECT_EQ(validators.lastModified(), "Tue, 02 Jan 2024 10:00:00 GMT");
    for (int status : {300, 305, 306, 400, 401, 403, 410, 429, 500, 502, 503, 599})
        EXPECT_EQ(read("HTTP/1.1 " + std::to_string(status) + " X\r\nLocation: /elsewhere\r\n\r\n", kWhole, End::Open).verdict,
                  ReplyVerdict::ErrorStatus)
            << status;

    for (int status : {301, 302, 303, 307, 308}) {
        const Read redirect = read("HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation:  /new/place?x \r\n\r\n", kWhole, End::Open);
        EXPECT_EQ(redirect.verdict, ReplyVerdict::Redirect) << status;
        EXPECT_EQ(redirect.status, status);
        EXPECT_EQ(redirect.location, "/new/place?x");
        // Without a Location, a redirect leads nowhere.
        EXPECT_EQ(read("HTTP/1.1 " + std::to_string(status) + " Moved\r\n\r\n", kWhole, End::Open).verdict, ReplyVerdict::ErrorStatus);
    }
    EXPECT_EQ(read("HTTP/1.1 302 Moved\r\nLocation: /a\r\nLocation: /b\r\n\r\n").verdict, ReplyVerdict::Malformed);
    EXPECT_EQ(read("HTTP/1.1 302 Moved\r\nLocation: /a\r\nLocation: /a\r\n\r\n").verdict, ReplyVerdict::Redirect);
}

TEST(HttpReply, MalformedRepliesAreRefused) {
    const std::string gzip = gzipped("abc");
    for (const std::string& reply : std::vector<std::string>{
             "hello\r\n\r\n",
             "HTTP/2 200 OK\r\n\r\n",
             "HTTP/2.0 200 OK\r\n\r\n",
             "HTTP/1.1 20 OK\r\n\r\n",
             "HTTP/1.1 2000 OK\r\n\r\n",
             "HTTP/1.1 099 X\r\n\r\n",
             "HTTP/1.1 600 X\r\n\r\n",
             "HTTP/1.1  200 OK\r\n\r\n",
             "http/1.1 200 OK\r\n\r\n",
             "HTTP/1.1 200 OK\r\nno colon\r\n\r\n",
             "HTTP/1.1 200 OK\r\n: empty name\r\n\r\n",
             "HTTP/1.1 200 OK\r\nContent-Length : 3\r\n\r\nabc",
             "HTTP/1.1 200 OK\r\n folded first\r\n\r\n",
             "HTTP/1.1 200 OK\r\nX: a\rb\r\n\r\n",
             std::string("HTTP/1.1 200 OK\r\nX: a\0b\r\n\r\n", 27),
             "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n",
             "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n",
             "HTTP/1.1 200 OK\r\nContent-Length: +3\r\n\r\nabc",
             "HTTP/1.1 200 OK\r\nContent-Length: 3 3\r\n\r\nabc",
             "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n",
             "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
             "HTTP/1.1 200 OK\r\nContent-Length: 3, 4\r\n\r\nabcd",
             "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
             "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3 x\r\nabc\r\n0\r\n\r\n",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000\r\n",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcd\r\n0\r\n\r\n",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\nbad trailer\r\n\r\n",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(5000, '0') + "1\r\n",
             "HTTP/1.1 200 OK\r\nContent-Encoding: br\r\n\r\n",
             "HTTP/1.1 200 OK\r\nContent-Encoding: gzip, gzip\r\n\r\n" + gzip,
             "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Encoding: deflate\r\n\r\n" + gzip,
             "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n",
             "HTTP/1.1 200 OK\r\nX: " + std::string(70 * 1024, 'a') + "\r\n\r\n",
             "HTTP/1.1 200 OK\r\n" + std::string(70 * 1024, 'a'),
         }) {
        const Read result = read(reply, kWhole, End::Closed);
        EXPECT_EQ(result.verdict, ReplyVerdict::Malformed) << reply.substr(0, 120);
        EXPECT_FALSE(result.problem.empty()) << reply.substr(0, 120);
    }
    std::string manyFields = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 201; ++i) manyFields += "X-" + std::to_string(i) + ": 1\r\n";
    EXPECT_EQ(verdictOf(manyFields + "\r\n"), ReplyVerdict::Malformed);
    std::string manyInterim;
    for (int i = 0; i < 11; ++i) manyInterim += "HTTP/1.1 100 Continue\r\n\r\n";
    EXPECT_EQ(verdictOf(manyInterim + "HTTP/1.1 200 OK\r\n\r\n"), ReplyVerdict::Malformed);
    // A header section may be as large as its limit.
    ReplyLimits limits;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nX: ";
    const std::string exact = head + std::string(limits.maxHeaderBytes - head.size() - 4, 'a') + "\r\n\r\nz";
    EXPECT_EQ(verdictOf(exact, End::Open), ReplyVerdict::Complete);
    const std::string over = head + std::string(limits.maxHeaderBytes - head.size() - 3, 'a') + "\r\n\r\nz";
    EXPECT_EQ(verdictOf(over, End::Open), ReplyVerdict::Malformed);
}

TEST(HttpReply, BodiesStopAtTheLimit) {
    ReplyLimits limits;
    limits.maxBodyBytes = 1000;
    const std::string exact(1000, 'x');
    EXPECT_EQ(verdictOf(withLength("HTTP/1.1 200 OK\r\n", exact), End::Open, nullptr, limits), ReplyVerdict::Complete);
    // A length above the limit is refused before any of the body arrives.
    EXPECT_EQ(read("HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\n\r\n", kWhole, End::Open, limits).verdict,
              ReplyVerdict::TooLarge);
    EXPECT_EQ(verdictOf("HTTP/1.1 200 OK\r\n\r\n" + exact + "x", End::Closed, nullptr, limits), ReplyVerdict::TooLarge);
    EXPECT_EQ(verdictOf("HTTP/1.1 200 OK\r\n\r\n" + exact, End::Closed, nullptr, limits), ReplyVerdict::Complete);
    EXPECT_EQ(read("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3e9\r\n", kWhole, End::Open, limits).verdict,
              ReplyVerdict::TooLarge);
    EXPECT_EQ(verdictOf("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(exact + "y", 100) + "0\r\n\r\n",
                        End::Open, nullptr, limits),
              ReplyVerdict::TooLarge);
    EXPECT_EQ(verdictOf("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(exact, 100) + "0\r\n\r\n",
                        End::Open, nullptr, limits),
              ReplyVerdict::Complete);
    // Decoded bytes count, not the compressed ones.
    const std::string bomb = gzipped(std::string(1000000, 'x'));
    const Read result = read(withLength("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", bomb), kWhole, End::Open, limits);
    EXPECT_EQ(result.verdict, ReplyVerdict::TooLarge);
    EXPECT_LE(result.body.size(), 1000u);
    EXPECT_EQ(verdictOf(withLength("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", gzipped(exact)), End::Open, nullptr, limits),
              ReplyVerdict::Complete);
}

TEST(HttpReply, TheVerdictStays) {
    ReplyReader reader;
    std::string body;
    EXPECT_EQ(reader.feed(withLength("HTTP/1.1 200 OK\r\n", "abc"), body), ReplyVerdict::Complete);
    EXPECT_EQ(reader.feed("HTTP/1.1 500 X\r\n\r\n", body), ReplyVerdict::Complete);
    EXPECT_EQ(reader.connectionReset(), ReplyVerdict::Complete);
    EXPECT_EQ(reader.connectionClosed(), ReplyVerdict::Complete);
    EXPECT_EQ(body, "abc");
    EXPECT_EQ(reader.bodyBytes(), 3u);
}

}  // namespace
}  // namespace tolvare::scheduler
