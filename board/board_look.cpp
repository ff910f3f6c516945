// Drawing the board's headings in the game's face and its charts as SVG, and its style.
#include "board/board_look.h"
#include <algorithm>
#include <cstdio>
#include <map>
#include "board/board_art.h"
#include "board/board_service.h"

namespace {
// Each row is a string in which '#' is a lit pixel. The strings' length is the glyph's width, so
// glyphs may differ in width.
struct Glyph {
    char ch;
    std::vector<const char*> rows;
};
const Glyph kGlyphs[] = {
#include "board/art/pixel_font.inc"
};

// Null means the face lacks the character; PixelText then leaves a gap.
const Glyph* GlyphOf(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.ch == c) return &g;
    return nullptr;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The chart's plot area inside its 600 x 200 view.
constexpr double kLeft = 44, kRight = 592, kTop = 8, kBottom = 168;
}  // namespace

// It works byte by byte. The five characters replaced are ASCII, so the bytes of a longer UTF-8
// character pass through unchanged. Both kinds of quote are replaced, so the result fits an
// attribute quoted either way. Escaping a text twice would show the entities themselves.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// All letters go into one path, which the SVG draws twice: first in ink for the shadow, then in
// the current colour. The id is written as it stands, unlike the text, so it has to be fit for an
// attribute already.
std::string PixelText(const std::string& text, int scale, const std::string& id) {
    std::string path;
    int x = 0;
    for (char c : text) {
        const Glyph* glyph = GlyphOf(c);
        if (glyph == nullptr) {
            x += 4;  // a space, or a character the face lacks
            continue;
        }
        // Each lit pixel becomes a closed square of one unit: column 6 of row 2 gives "M6
        // 2h1v1h-1z".
        for (std::size_t row = 0; row < glyph->rows.size(); ++row) {
            const std::string bits = glyph->rows[row];
            for (std::size_t col = 0; col < bits.size(); ++col)
                if (bits[col] == '#')
                    path += "M" + std::to_string(x + static_cast<int>(col)) + " " + std::to_string(row) + "h1v1h-1z";
        }
        // The first row sets the advance, so a glyph needs at least one row. One blank column
        // follows each letter: a glyph 5 wide moves x by 6.
        x += static_cast<int>(std::string(glyph->rows[0]).size()) + 1;
    }
    // This drops the blank column after the last letter. Two glyphs 5 wide leave x at 12 and a
    // width of 11; the shadow's extra unit makes the view 12 wide, or 36 screen pixels at scale 3.
    // The floor of 1 keeps an empty text from giving a width of zero or less.
    const int width = std::max(x - 1, 1);
    // One pixel down and right in ink first: the shadow the game's own lettering has.
    return "<svg class=\"pixel\"" + (id.empty() ? "" : " id=\"" + id + "\"") + " role=\"img\" aria-label=\"" +
           Escape(text) + "\" viewBox=\"0 0 " + std::to_string(width + 1) + " 10\" width=\"" +
           std::to_string((width + 1) * scale) + "\" height=\"" + std::to_string(10 * scale) +
           "\" shape-rendering=\"crispEdges\"><path fill=\"var(--ink)\" transform=\"translate(1 1)\" d=\"" + path +
           "\"/><path fill=\"currentColor\" d=\"" + path + "\"/></svg>";
}

std::string BoardStyle() {
    const ArtFile* palette = FindBoardArt("palette.css");
    // The palette goes first because the rules below take their colours from its variables.
    // Without it the layout is still sent.
    return std::string(palette ? ArtText(*palette) : "") +
           "*{box-sizing:border-box}"
           "body{margin:0;background:var(--stone0);color:var(--stone7);font:16px/1.45 system-ui,sans-serif}"
           "main{max-width:52em;margin:0 auto;padding:0 12px 2em}"
           "header{background:var(--shadow);border-bottom:4px solid var(--ink);padding:10px 12px;text-align:center}"
           "header img{image-rendering:pixelated;max-width:100%;height:auto}"
           "a{color:var(--teal)}a:visited{color:var(--teal)}"
           "h1,h2{color:var(--gold);margin:1em 0 .4em;line-height:1}h1 svg,h2 svg{max-width:100%;height:auto}"
           ".panel{background:var(--stone1);border:2px solid var(--ink);border-radius:4px;padding:10px 12px;margin:12px 0}"
           "table{border-collapse:collapse;width:100%;table-layout:fixed}"
           "td,th{padding:6px;border-bottom:1px solid var(--stone2);text-align:left;overflow-wrap:anywhere}"
           "th{color:var(--stone5);font-weight:normal}td.n,th.n{text-align:right;white-space:nowrap}"
           "col.rank{width:3.2em}col.dist{width:7.5em}col.date{width:7em}"
           ".record{border-color:var(--gold)}.error,.rejected{color:var(--red)}.pending{color:var(--gold-light)}"
           ".verified{color:var(--moss)}.key{font-family:monospace;background:var(--ink);padding:4px;overflow-wrap:anywhere}"
           ".distance{color:var(--gold)}.name{overflow-wrap:anywhere}"
           ".button{display:inline-block;background:var(--gold);color:var(--ink);padding:8px 16px;border:2px solid var(--ink);"
           "border-radius:4px;font-weight:bold;text-decoration:none}a.button:visited{color:var(--ink)}"
           "svg.chart{width:100%;height:auto;display:block;background:var(--shadow)}"
           ".legend span{margin-right:1em}.dist-line{color:var(--gold)}.hp-line{color:var(--red)}"
           ".dash{color:var(--teal)}.repair{color:var(--moss)}.hit{color:var(--red)}"
           ".shots{display:grid;grid-template-columns:repeat(3,1fr);gap:8px}"
           ".shots figure{margin:0}.shots img{width:100%;height:auto;image-rendering:pixelated;display:block;border:2px solid var(--ink)}"
           "figcaption{color:var(--stone5);font-size:.9em}"
           "input,button{font:inherit;max-width:100%}"
           "@media (max-width:600px){col.date,td.date,th.date{display:none}.shots{grid-template-columns:1fr}"
           "body{font-size:15px}}";
}

// Passes are spread over the plot's width, while distance and HP each get their own scale over the
// same height. SVG's y grows downward, so values are subtracted from the bottom. Half the game
// lies at 44 + 548 x 0.5 = 318.0, and half the top distance at 168 - 160 x 0.5 = 88.0, on the
// middle grid line.
std::string RunChartSvg(const StoryView& story) {
    // Starting from 1, like the floors on passes and HP below, keeps a story with no samples or
    // only zeros from dividing by zero.
    std::uint32_t most = 1;
    for (const StoryPoint& p : story.samples) most = std::max(most, p.distance);
    const double passes = static_cast<double>(std::max(story.passes, 1L));
    const double hpMax = story.hpMax > 0 ? story.hpMax : 1;
    const auto x = [&](long pass) { return Number(kLeft + (kRight - kLeft) * static_cast<double>(pass) / passes); };
    std::string distance, hp, samples;
    for (const StoryPoint& p : story.samples) {
        distance += x(p.pass) + "," + Number(kBottom - (kBottom - kTop) * p.distance / most) + " ";
        // HP is clamped so a value below zero or above the maximum stays inside the plot. Distance
        // needs no clamp, since it is divided by the largest sample. The data-samples text below
        // keeps the unclamped numbers.
        hp += x(p.pass) + "," + Number(kBottom - (kBottom - kTop) * std::clamp(p.hp / hpMax, 0.0, 1.0)) + " ";
        samples += std::to_string(p.pass) + "," + std::to_string(p.distance) + "," + std::to_string(p.hp) + " ";
    }
    std::string marks;
    for (const StoryMark& m : story.moments) {
        // The marks lie in three rows under the plot, which ends at 168. Each tick is 6 units
        // high: dashes from 173 to 179, repairs from 181 to 187, and every other kind from 189 to
        // 195, within the view's 200.
        const double y = m.kind == "dash" ? 176 : m.kind == "repair" ? 184 : 192;
        marks += "<path class=\"" + m.kind + "\" d=\"M" + x(m.pass) + " " + Number(y - 3) + "v6\"/>";
    }
    // Without the last space, splitting the attribute on spaces gives one entry for each sample
    // and no empty one.
    if (!samples.empty()) samples.pop_back();
    return "<svg class=\"chart\" id=\"chart\" viewBox=\"0 0 600 200\" role=\"img\" aria-label=\"Distance and HP over "
           "the game\" data-samples=\"" +
           samples +
           "\"><path d=\"M44 8H592M44 88H592M44 168H592\" stroke=\"var(--stone1)\"/>"
           "<text x=\"48\" y=\"22\" fill=\"var(--stone5)\" font-size=\"12\">" + MetresText(most) +
           "</text><polyline id=\"distance-line\" fill=\"none\" stroke=\"var(--gold)\" stroke-width=\"2\" points=\"" +
           distance + "\"/><polyline id=\"hp-line\" fill=\"none\" stroke=\"var(--red)\" stroke-width=\"2\" points=\"" +
           hp + "\"/><g stroke=\"currentColor\" stroke-width=\"2\">" + marks + "</g></svg>";
}

// Each verified run adds the best so far, not its own distance: 300, 200, 500 becomes 300, 300,
// 500. This holds only if the runs come oldest first. Runs not verified or without a distance add
// no point.
std::string BestChartSvg(const std::vector<RunRecord>& oldestFirst) {
    std::vector<std::uint32_t> bests;
    for (const RunRecord& run : oldestFirst)
        if (run.status == "verified" && run.distanceCm)
            bests.push_back(std::max(bests.empty() ? 0u : bests.back(), *run.distanceCm));
    if (bests.empty()) return "";
    // The list never falls, so its last entry is the largest. The floor of 1 covers a player whose
    // runs all measured zero.
    const std::uint32_t most = std::max(bests.back(), 1u);
    // There is one gap fewer than there are points: three points lie at 44.0, 318.0 and 592.0. A
    // single point counts as one gap, so its dot sits at the left edge.
    const double steps = static_cast<double>(std::max<std::size_t>(bests.size() - 1, 1));
    std::string points, dots;
    for (std::size_t i = 0; i < bests.size(); ++i) {
        const std::string x = Number(kLeft + (kRight - kLeft) * static_cast<double>(i) / steps);
        const std::string y = Number(kBottom - (kBottom - kTop) * bests[i] / most);
        points += x + "," + y + " ";
        dots += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"4\"/>";
    }
    // The view is 180 high, not the 200 of a run's chart, because no rows of marks follow the
    // plot.
    return "<svg class=\"chart\" id=\"best-chart\" viewBox=\"0 0 600 180\" role=\"img\" aria-label=\"Best after "
           "each verified run\"><path d=\"M44 8H592M44 168H592\" stroke=\"var(--stone1)\"/>"
           "<text x=\"48\" y=\"22\" fill=\"var(--stone5)\" font-size=\"12\">" + MetresText(most) +
           "</text><polyline fill=\"none\" stroke=\"var(--gold)\" stroke-width=\"2\" points=\"" +
           points + "\"/><g fill=\"var(--gold)\">" + dots + "</g></svg>";
}
