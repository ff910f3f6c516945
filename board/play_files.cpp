// Serving the game's page, script, wasm and data: files by name from one folder, nothing else.
#include "board/play_files.h"
#include <sys/stat.h>
#include <fstream>
#include <iterator>
#include "board/http_routes.h"

namespace {
// ServePlayFile turns the rest of a URL into a file name, checks each part of it, and reads the
// file whole into the reply. A compressed neighbour ending in ".gz" is preferred when the client
// accepts gzip and the plain file exists too. The content type comes from the requested name's
// ending.
const char* TypeOf(const std::string& name) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"},     {".wasm", "application/wasm"},
        {".data", "application/octet-stream"}, {".png", "image/png"},          {".json", "application/json"},
        {".webmanifest", "application/manifest+json"}, {".css", "text/css"},   {".svg", "image/svg+xml"},
        {".txt", "text/plain; charset=utf-8"}, {".ico", "image/x-icon"},       {".gz", "application/gzip"}};
    for (const auto& [ending, type] : kTypes) {
        const std::string e = ending;
        // The whole ending must match, so "a.json" is not taken for ".js", and a name that is
        // nothing but an ending does not match.
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return type;
    }
    return "application/octet-stream";
}

// Each part of the path: letters, digits, '-', '_' and '.', not starting with a dot.
bool SafeRelativePath(const std::string& path) {
    if (path.empty() || path.size() > 200) return false;
    std::size_t start = 0;
    // The comparison includes the end so that a trailing slash is seen as an empty part: for "a/",
    // start becomes 2, equal to the size, and the path is refused.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Refuses empty parts, as in "a//b", and with the leading dot also "." and "..", so a name
        // cannot climb out of the folder.
        if (end == start || path[start] == '.') return false;
        for (std::size_t i = start; i < end; ++i) {
            const char c = path[i];
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.'))
                return false;
        }
        start = end + 1;
    }
    return true;
}

bool ReadPlainFile(const std::string& path, std::string& out) {
    struct stat info {};
    // Folders and devices are refused before opening; stat follows symbolic links, so a link to a
    // regular file is served.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
}  // namespace

void ServePlayFile(const std::string& folder, const std::string& rest, const HttpRequest& request,
                   const std::string& boardVersion, HttpReply& reply) {
    SetHeader(reply, "X-StoneStomp-Board", boardVersion);
    SetHeader(reply, "X-Content-Type-Options", "nosniff");
    // An empty rest becomes "index.html", and "docs/" becomes "docs/index.html".
    const std::string name = rest.empty() || rest.back() == '/' ? rest + "index.html" : rest;
    if (!SafeRelativePath(name)) return SendJsonError(reply, 404, "not found");
    const std::string path = folder + "/" + name;
    // Browsers may keep a copy but must check it with the server before each use.
    SetHeader(reply, "Cache-Control", "no-cache");
    // Set for both forms, so a cache does not hand the compressed copy to a client that cannot
    // read it.
    SetHeader(reply, "Vary", "Accept-Encoding");
    if (HeaderOf(request, "accept-encoding").find("gzip") != std::string::npos &&
        ReadPlainFile(path + ".gz", reply.body)) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            SetHeader(reply, "Content-Encoding", "gzip");
            // Typed by the plain name: a compressed script is still a script, and Content-Encoding
            // tells the rest.
            reply.contentType = TypeOf(name);
            return;
        }
        // The compressed bytes are already in the body and must not remain once this form is given
        // up.
        reply.body.clear();
    }
    if (!ReadPlainFile(path, reply.body)) return SendJsonError(reply, 404, "not found");
    reply.contentType = TypeOf(name);
}
