// The replay trace: one JSON object a pass with the state of the scene that ran.
#pragma once
#include <string>
#include <vector>

struct TitleScene;
struct BattleScene;

// One line of JSON (no newline). Exactly one of title and battle is non-null. `music` is the
// file name of the current music, or empty for none.
std::string TraceLine(long frame, const TitleScene* title, const BattleScene* battle,
                      const std::vector<std::string>& sounds, const std::string& music);
