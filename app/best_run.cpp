// The best run kept in memory while playing, and its replay script form.
#include "app/best_run.h"

// Keeps a run as run-length steps: a pass equal to the last step lengthens it, another adds a
// step, and a start empties both steps and pass count.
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
        // Three equal passes in a row leave one step with count 3.
        if (last.x == x && last.y == y && last.buttons == buttons) {
            ++last.count;
            return;
        }
    }
    run.steps.push_back(RunStep{1, x, y, buttons});
}

std::string FormatBestRun(const BestRun& run, std::uint32_t distance, const char* version, const char* date) {
    return FormatRunFile({run.randomDraws, run.heldButtons, &run.steps, run.passes, distance, version, date});
}
