// The replay tool's --story: a best run replayed once to draw its pictures and sample its story.
#pragma once
#include <string>

// Replays the run in `path` in the working folder (which must hold image/, sound/ and a Data/
// the game may write) and writes story.json, start.png, busiest.png and end.png to `dir`.
// 0 when all were written, 1 when the game could not be played or a file not written, 2 when the
// file is not a run. Without `pictures`, only story.json, its picture passes 0: a replay that draws
// no pixels, for a run too long to draw within the limits.
int WriteRunStory(const std::string& path, const std::string& text, const std::string& dir, bool pictures = true);
