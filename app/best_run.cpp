// The best run kept in memory while playing, and its replay script form.
#include "app/best_run.h"
#include <cstdio>

void StartBestRun(BestRun& run, long long randomDraws, int heldButtons) {
    run.randomDraws = randomDraws;
    run.heldButtons = heldButtons;
    run.steps.clear();
    run.passes = 0;
}

void AddBestRunPass(BestRun& run, int x, int y, int buttons) {
    ++run.passes;
    if (!run.steps.empty()) {
        RunStep& last = run.steps.back();
        if (last.x == x && last.y == y && last.buttons == buttons) {
            ++last.count;
            return;
        }
    }
    run.steps.push_back(RunStep{1, x, y, buttons});
}

std::string FormatMetres(std::uint32_t distance) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%02u", distance / 100U, distance % 100U);
    return text;
}

std::string FormatBestRun(const BestRun& run, std::uint32_t distance, const char* version, const char* date) {
    std::string text;
    char line[160];
    text += "# StoneStomp best run: stonestomp-replay --verify FILE checks it, --watch shows it\n";
    std::snprintf(line, sizeof line, "# version: %s\n", version);
    text += line;
    text += "# distance: " + FormatMetres(distance) + " m\n";
    std::snprintf(line, sizeof line, "# passes: %ld\n", run.passes);
    text += line;
    std::snprintf(line, sizeof line, "# date: %s\n", date);
    text += line;
    // Where the game began: the generator's position and the buttons already down.
    std::snprintf(line, sizeof line, "random %lld\nheld %d\n", run.randomDraws, run.heldButtons);
    text += line;
    for (const RunStep& step : run.steps) {
        std::snprintf(line, sizeof line, "%ld %d %d %d\n", step.count, step.x, step.y, step.buttons);
        text += line;
    }
    return text;
}
