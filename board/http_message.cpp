// Reading headers, query parameters, upload forms and the client's address out of a request.
#include "board/http_message.h"
#include <arpa/inet.h>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
// Turns the raw text of an HTTP request into values handlers can use, working only on its
// arguments, so calls need no set order. Upload parsing takes the content type through the header
// lookup, pulls the boundary and field names out with the parameter splitter, and copies each
// part's bytes. Query lookup decodes names and values as it scans. Client lookup walks the
// forwarding chain, normalising each hop before comparing it with the proxy list. Malformed input
// gives an empty or partial result, not an error.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The value of `key=` among a header's `; `-separated parameters, unquoted.
std::string ParameterOf(std::string_view header, std::string_view key) {
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(';', at);
        if (end == std::string_view::npos) end = header.size();
        const std::string_view part = Trim(header.substr(at, end - at));
        const std::size_t equals = part.find('=');
        if (equals != std::string_view::npos && Lower(Trim(part.substr(0, equals))) == key) {
            std::string_view value = Trim(part.substr(equals + 1));
            // The length check keeps a lone quote mark from counting as both the opening and the
            // closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
        at = end + 1;
    }
    return "";
}
}  // namespace

// Names are compared exactly, so a `lowerName` containing capitals finds nothing. The first match
// wins, and a header sent empty looks the same as one not sent.
std::string HeaderOf(const HttpRequest& request, std::string_view lowerName) {
    for (const auto& [name, value] : request.headers)
        if (name == lowerName) return value;
    return "";
}

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text: "%41" becomes "A", while "%4" at the end or "%zz"
        // falls through and is copied character by character.
        if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // Skips the two digits, so decoded output is never decoded again: "%2541" gives "%41",
            // and "%2B" stays a plus even when `plusIsSpace` is set.
            i += 2;
        } else {
            out += plusIsSpace && c == '+' ? ' ' : c;
        }
    }
    return out;
}

std::string PercentEncode(std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Unsigned, so that the shift below gives an index from 0 to 15. The byte 0x2F, a slash,
        // becomes "%2F".
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// The first match wins: "a=1&a=2" gives "1" for "a". A bare "a" gives an empty string, which
// callers can tell from an absent parameter.
std::optional<std::string> QueryParam(const HttpRequest& request, std::string_view name) {
    std::string_view query = request.query;
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        const std::size_t equals = pair.find('=');
        if (PercentDecode(pair.substr(0, equals), true) == name)
            return equals == std::string_view::npos ? "" : PercentDecode(pair.substr(equals + 1), true);
        // The last pair has no '&' after it, so the step is capped at what remains; removing more
        // than the view holds is undefined.
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> FormFields(const HttpRequest& request) {
    std::vector<std::pair<std::string, std::string>> fields;
    const std::string type = HeaderOf(request, "content-type");
    if (Lower(Trim(std::string_view(type).substr(0, type.find(';')))) != "multipart/form-data") return fields;
    const std::string boundary = ParameterOf(type, "boundary");
    // An empty boundary would leave "--" as the delimiter and split the body at any double dash.
    if (boundary.empty() || boundary.size() > 200) return fields;
    const std::string_view body = request.body;
    const std::string delimiter = "--" + boundary;
    std::size_t at = body.find(delimiter);
    while (at != std::string_view::npos) {
        at += delimiter.size();
        if (body.substr(at, 2) == "--") break;  // the closing delimiter
        if (body.substr(at, 2) != "\r\n") break;
        at += 2;
        const std::size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string_view::npos) break;
        const std::string_view headers = body.substr(at, headersEnd - at);
        const std::size_t contentStart = headersEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so searching for both
        // together keeps it out of the content.
        const std::size_t next = body.find("\r\n" + delimiter, contentStart);
        // A part with no delimiter after it is dropped as cut short; the fields already read are
        // still returned.
        if (next == std::string_view::npos) break;
        std::string name;
        std::size_t line = 0;
        while (line < headers.size()) {
            std::size_t lineEnd = headers.find("\r\n", line);
            if (lineEnd == std::string_view::npos) lineEnd = headers.size();
            const std::string_view text = headers.substr(line, lineEnd - line);
            const std::size_t colon = text.find(':');
            if (colon != std::string_view::npos && Lower(Trim(text.substr(0, colon))) == "content-disposition")
                name = ParameterOf(text.substr(colon + 1), "name");
            line = lineEnd + 2;
        }
        const bool seen = std::any_of(fields.begin(), fields.end(), [&](const auto& field) { return field.first == name; });
        if (!name.empty() && !seen) fields.emplace_back(name, std::string(body.substr(contentStart, next - contentStart)));
        // Steps over the line break only, leaving `at` on the delimiter that the top of the loop
        // skips.
        at = next + 2;
    }
    return fields;
}

std::string FormField(const std::vector<std::pair<std::string, std::string>>& fields, std::string_view name) {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return "";
}

// Appends without looking for an earlier header of that name, so a second call adds another entry
// and replaces nothing.
void SetHeader(HttpReply& reply, std::string name, std::string value) {
    reply.headers.emplace_back(std::move(name), std::move(value));
}

// Gives one address a single spelling, so that addresses can be compared as plain text.
std::string CanonicalAddress(const std::string& text) {
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return inet_ntop(AF_INET, bytes, out, sizeof out);
    if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) {
        // An IPv4 client seen through a dual-stack socket is the IPv4 address.
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (std::memcmp(bytes, mapped, 12) == 0) return inet_ntop(AF_INET, bytes + 12, out, sizeof out);
        return inet_ntop(AF_INET6, bytes, out, sizeof out);
    }
    return "";
}

// Proxies are matched as text, so `trustedProxies` and `peer` must be spelled as CanonicalAddress
// writes them. With P and Q trusted, peer P and the header "A, B, Q", Q is passed over, B is
// returned and A is never read. If every hop is trusted, the leftmost is returned.
std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    const auto trusted = [&](const std::string& address) {
        return std::find(trustedProxies.begin(), trustedProxies.end(), address) != trustedProxies.end();
    };
    if (!trusted(peer) || forwardedFor.empty()) return peer;
    // Each proxy appends the address it took the request from: read from the right, past our own
    // proxies, to the first address none of them is. Anything left of it the client may have made up.
    std::string client = peer;
    std::size_t end = forwardedFor.size();
    while (end > 0) {
        const std::size_t comma = forwardedFor.rfind(',', end - 1);
        const std::size_t start = comma == std::string::npos ? 0 : comma + 1;
        const std::string_view written = std::string_view(forwardedFor).substr(start, end - start);
        const std::string hop = CanonicalAddress(std::string(Trim(written)));
        if (hop.empty()) return client;  // not an address: the last one known stands
        client = hop;
        if (!trusted(hop)) return client;
        if (comma == std::string::npos) break;
        // The next search starts left of this comma; a comma at position 0 ends the loop.
        end = comma;
    }
    return client;
}
