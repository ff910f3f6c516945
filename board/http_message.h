// A request and its answer as the board's handlers see them: plain records, whatever carries them.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;                // GET, HEAD, POST...
    std::string path;                  // as sent, still percent-encoded, without the query
    std::string query;                 // after '?', as sent
    HttpHeaders headers;               // names in lower case
    std::string body;
    std::string address;               // the client's address (through a trusted proxy: the one it names)
    std::string peer;                  // the address the connection comes from
    std::string route;                 // the pattern of the route that answered, as written
    std::vector<std::string> matches;  // what the route's pattern captured, percent-decoded
};

struct HttpReply {
    int status = 200;
    std::string contentType;
    std::string body;
    HttpHeaders headers;
};

// The value of a header (name in lower case), empty when it was not sent.
std::string HeaderOf(const HttpRequest& request, std::string_view lowerName);
// A query parameter, percent-decoded ('+' as a space); nothing when absent.
std::optional<std::string> QueryParam(const HttpRequest& request, std::string_view name);
// Percent-decoding; `plusIsSpace` for form and query text. Bad escapes stay as they are.
std::string PercentDecode(std::string_view text, bool plusIsSpace);
// Percent-encoding of everything but unreserved characters, for a name in a link.
std::string PercentEncode(std::string_view text);

// The text fields and files of a multipart/form-data body by field name; empty when the body is
// not one. Later fields of the same name are dropped.
std::vector<std::pair<std::string, std::string>> FormFields(const HttpRequest& request);
std::string FormField(const std::vector<std::pair<std::string, std::string>>& fields, std::string_view name);

void SetHeader(HttpReply& reply, std::string name, std::string value);

// "127.0.0.1", "2001:db8::1" as inet_ntop writes them (an IPv4-mapped IPv6 address as IPv4);
// empty when the text is not an address.
std::string CanonicalAddress(const std::string& text);
// The client's address: `peer` itself unless it is one of the trusted proxies, whose
// X-Forwarded-For (all its headers joined by commas) then names the client.
std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies);
