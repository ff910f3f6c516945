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
    std::string address;               // the client's address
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
