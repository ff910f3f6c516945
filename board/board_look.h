// The board's look: the game's palette and its 5x7 pixel face for headings, the charts of a run
// and of a player's best, and escaping for every text a player sent.
#pragma once
#include <string>
#include <vector>
#include "board/run_pictures.h"
#include "board/run_store.h"

// For HTML and XML text and attributes alike.
std::string Escape(const std::string& text);
// An inline SVG of the text in the game's face, `scale` screen pixels a font pixel; the text
// itself is its accessible name. Characters the face lacks are drawn as gaps.
std::string PixelText(const std::string& text, int scale, const std::string& id = "");
// The page's style: the game's palette (board/art/palette.css) and a layout for phones and desktops.
std::string BoardStyle();
// Distance and HP over the game, the moments marked below; data-samples holds "pass,distance,hp"
// for every point.
std::string RunChartSvg(const StoryView& story);
// A player's best after each verified run, oldest first.
std::string BestChartSvg(const std::vector<RunRecord>& oldestFirst);
