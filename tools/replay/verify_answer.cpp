// The verifier's answer line: five numbers, a tab and the check's message.
#include "tools/replay/verify_answer.h"
#include <cstdio>

// Writes an answer as one line and reads it back. The first tab ends the numbers, so a message may
// hold tabs itself, but its line breaks become spaces to keep one answer on one line.
std::string FormatVerifyAnswer(const VerifyAnswer& answer) {
    char head[128];
    std::snprintf(head, sizeof head, "%d %d %lld %d %ld\t", answer.exitStatus, answer.signal, answer.cpuMicros,
                  answer.wallClock ? 1 : 0, answer.maxRssKiB);
    std::string message = answer.message;
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    return head + message + "\n";
}

bool ParseVerifyAnswer(const std::string& line, VerifyAnswer& answer) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    int wall = 0;
    // All five numbers must parse; on failure the fields read so far have already been
    // overwritten, so use the answer only after true.
    if (std::sscanf(line.substr(0, tab).c_str(), "%d %d %lld %d %ld", &answer.exitStatus, &answer.signal,
                    &answer.cpuMicros, &wall, &answer.maxRssKiB) != 5)
        return false;
    answer.wallClock = wall != 0;
    answer.message = line.substr(tab + 1);
    if (!answer.message.empty() && answer.message.back() == '\n') answer.message.pop_back();
    return true;
}
