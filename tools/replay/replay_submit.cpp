// --submit: send the run, keep a new key, then ask for the verdict once a second until it comes.
#include "tools/replay/replay_submit.h"
#include <httplib.h>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include "save/data_file.h"

using nlohmann::json;

namespace {
// Posts a run's text to a board over HTTP and then asks for its verdict about once a second, up to
// this many times. SubmitRun looks up the key kept for the board and name, sends it as a bearer
// token if there is one, and keeps a key that the reply brings. StoredKey and StoreKey share one
// tab-separated file, and both get the address with its trailing slashes removed, so one board has
// one spelling there. The key is kept before the wait begins, so breaking off the wait does not
// lose it.
constexpr int kMostWaitSeconds = 600;

std::string Lower(std::string text) {
    // Only the ASCII letters change, whatever the locale; the bytes of other UTF-8 characters pass
    // through as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Lines of "URL<tab>NAME<tab>KEY"; names hold no tabs (the board refuses control characters).
std::string StoredKey(const std::string& url, const std::string& name) {
    std::ifstream file(kBoardKeysPath);
    for (std::string line; std::getline(file, line);) {
        // A line lacking one of its three fields makes a getline fail and is passed over. The
        // address must match exactly, the name without regard to ASCII case. A missing file gives
        // no lines, and so an empty key.
        std::istringstream fields(line);
        std::string u, n, k;
        if (std::getline(fields, u, '\t') && std::getline(fields, n, '\t') && std::getline(fields, k) && u == url &&
            Lower(n) == Lower(name))
            return k;
    }
    return "";
}

bool StoreKey(const std::string& url, const std::string& name, const std::string& key) {
    std::string text;
    {
        // The inner block closes this stream before ReplaceFile works on the same path.
        std::ifstream file(kBoardKeysPath);
        // Each line gets its newline back, even a last line that had none, so the new entry starts
        // on a line of its own.
        for (std::string line; std::getline(file, line);) text += line + "\n";
    }
    text += url + "\t" + name + "\t" + key + "\n";
    return ReplaceFile(kBoardKeysPath, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string Encode(const std::string& text) {
    std::string out;
    char hex[4];
    // Works byte by byte, so a character of several bytes becomes several escapes: a space gives
    // %20, and é in UTF-8 gives %C3%A9. The unsigned type matters, since isalnum must not be given
    // a negative char.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string ErrorOf(const httplib::Result& result) {
    if (!result) return "no answer: " + httplib::to_string(result.error());
    // With exceptions off, a body that is not JSON parses to a discarded value, which is no
    // object, so the plain status is reported instead.
    const json body = json::parse(result->body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_string())
        return body["error"].get<std::string>();
    return "status " + std::to_string(result->status);
}
}  // namespace

int SubmitRun(const std::string& given, const std::string& name, const std::string& text) {
    std::string url = given;
    while (!url.empty() && url.back() == '/') url.pop_back();
    httplib::Client client(url);
    if (!client.is_valid()) {
        std::fprintf(stderr, "stonestomp-replay: %s is not a board's address (http://HOST:PORT)\n", given.c_str());
        return 2;
    }
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    const std::string key = StoredKey(url, name);
    httplib::Headers headers;
    if (!key.empty()) headers.emplace("Authorization", "Bearer " + key);
    const httplib::Result sent = client.Post("/api/runs?name=" + Encode(name), headers, text, "text/plain");
    // The missing answer is tested first because there is no status to read without one. Both 202
    // and 409 go on, as the id is read from the reply in either case.
    if (!sent || (sent->status != 202 && sent->status != 409)) {
        std::fprintf(stderr, "stonestomp-replay: not submitted: %s\n", ErrorOf(sent).c_str());
        return 2;
    }
    const json reply = json::parse(sent->body, nullptr, false);
    if (!reply.is_object() || !reply.contains("id") || !reply["id"].is_number_integer()) {
        std::fprintf(stderr, "stonestomp-replay: the board's answer makes no sense\n");
        return 2;
    }
    const long long id = reply["id"].get<long long>();
    if (sent->status == 409) {
        std::printf("already on the board as run %lld: %s/runs/%lld\n", id, url.c_str(), id);
        return 1;
    }
    // The key is optional in the reply. Failing to keep it does not end the submission: it is
    // printed, so that the player can still save it.
    if (reply.contains("key") && reply["key"].is_string()) {
        if (!StoreKey(url, name, reply["key"].get<std::string>()))
            std::fprintf(stderr, "stonestomp-replay: the key for %s could not be kept in %s: it is %s\n",
                         name.c_str(), kBoardKeysPath, reply["key"].get<std::string>().c_str());
        else
            std::printf("the name %s is yours: its key is kept in %s\n", name.c_str(), kBoardKeysPath);
    }
    std::printf("submitted as run %lld, waiting for the verdict\n", id);
    // Pushes the line out before the long wait, as output to a pipe or file is usually held back
    // in a buffer.
    std::fflush(stdout);
    for (int waited = 0; waited < kMostWaitSeconds; ++waited) {
        const httplib::Result got = client.Get("/api/runs/" + std::to_string(id));
        // A failed request or any status but 200 becomes a null value and so an empty status,
        // which costs one round of waiting and no more.
        const json run = got && got->status == 200 ? json::parse(got->body, nullptr, false) : json();
        const std::string status = run.is_object() ? run.value("status", "") : "";
        if (status == "verified" && run["distance_cm"].is_number_unsigned()) {
            const auto cm = run["distance_cm"].get<unsigned long>();
            // The padding keeps a zero in the hundredths: 1205 cm prints as 12.05 m.
            std::printf("verified: %lu.%02lu m: %s/runs/%lld\n", cm / 100, cm % 100, url.c_str(), id);
            return 0;
        }
        if (status == "rejected") {
            std::printf("rejected: %s\n", run.value("reason", "").c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    std::fprintf(stderr, "stonestomp-replay: no verdict after %d seconds: %s/runs/%lld\n", kMostWaitSeconds,
                 url.c_str(), id);
    return 2;
}
