// The replay trace: one JSON object a pass with the state of the scene that ran.
#include "tools/replay/replay_trace.h"
#include <cstdio>
#include "battle/battle_scene.h"
#include "title/title_scene.h"

namespace {
// Builds one line of JSON for a pass by appending to a string. Json holds that text and a flag,
// fresh_, which is set after an opening bracket or a key and decides whether the next item needs a
// comma before it. It does not check nesting, so its callers must pair each Open with a Close and
// follow each Key with one value. TraceLine writes the common fields and hands the same object to
// TraceTitle or TraceBattle for the rest; the order of the calls is the order in the line.
class Json {
public:
    void Key(const char* key) {
        // Separates itself from the previous member, then sets fresh_ so that its value gets no
        // comma after the colon: keys a and b with values 1 and 2 give "a":1,"b":2. The key is not
        // escaped, so it must hold no quotes, backslashes or control characters.
        Separate();
        out_ += '"';
        out_ += key;
        out_ += "\":";
        fresh_ = true;
    }
    void Int(long long value) {
        Separate();
        out_ += std::to_string(value);
    }
    void Bool(bool value) {
        Separate();
        out_ += value ? "true" : "false";
    }
    // Nine significant digits read back to the same single-precision value.
    void Float(float value) {
        Separate();
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
        out_ += buffer;
    }
    void String(const std::string& value) {
        Separate();
        out_ += '"';
        for (char c : value) {
            if (c == '"' || c == '\\') out_ += '\\';
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out_ += buffer;
            } else {
                out_ += c;
            }
        }
        out_ += '"';
    }
    void Null() {
        Separate();
        out_ += "null";
    }
    void Open(char bracket) {
        Separate();
        out_ += bracket;
        fresh_ = true;
    }
    void Close(char bracket) {
        // No comma goes before a closing bracket. Clearing fresh_ makes the next item take one
        // even after an empty list, as in "sounds":[],"music":null.
        out_ += bracket;
        fresh_ = false;
    }
    void Ints(std::initializer_list<long long> values) {
        Open('[');
        for (long long v : values) Int(v);
        Close(']');
    }
    const std::string& Text() const { return out_; }

private:
    void Separate() {
        // Has to run exactly once before each key or value; a second call would find fresh_
        // cleared and add a stray comma.
        if (!fresh_) out_ += ',';
        fresh_ = false;
    }
    std::string out_;
    bool fresh_ = true;
};

void TraceUnits(Json& json, const char* key, const UnitList& units) {
    json.Key(key);
    // Each unit is a bare array of seven numbers: type, state, x, y, timer, radius and solid as 0
    // or 1. A reader can tell them apart by position only, so a new field belongs at the end. A
    // list without units gives [].
    json.Open('[');
    for (const auto& u : units)
        json.Ints({static_cast<int>(u->type), static_cast<int>(u->state), u->hit.posX, u->hit.posY, u->timer, u->hit.radius, u->hit.solid ? 1 : 0});
    json.Close(']');
}

void TraceTitle(Json& json, const TitleScene& title) {
    json.Key("state"); json.Int(static_cast<int>(title.state));
    json.Key("step"); json.Int(static_cast<int>(title.step));
    json.Key("manualPage"); json.Int(title.manualPage);
    // The cast makes a score with its top bit set print as a large positive number instead of a
    // negative one.
    json.Key("bestScore"); json.Int(static_cast<unsigned int>(title.bestScore));
}

void TraceBattle(Json& json, const BattleScene& b) {
    // Enumerations go out as their numbers, here and for the arms, units and effects, so
    // renumbering an enumerator changes the trace.
    json.Key("phase"); json.Int(static_cast<int>(b.sequence.phase));
    json.Key("step"); json.Int(static_cast<int>(b.sequence.step));
    json.Key("phaseTimer"); json.Int(b.sequence.phaseTimer);
    json.Key("hp"); json.Int(b.golem.hp);
    json.Key("speed"); json.Float(b.advance.speed);
    json.Key("maxSpeed"); json.Int(b.advance.maxSpeed);
    json.Key("cruiseSpeed"); json.Int(b.advance.cruiseSpeed);
    json.Key("distance"); json.Int(b.advance.distance);
    json.Key("dashing"); json.Bool(b.golem.dashing);
    json.Key("dashTimer"); json.Int(b.golem.dashTimer);
    json.Key("objectCountdown"); json.Int(b.field.objectCountdown);
    json.Key("itemCountdown"); json.Int(b.field.itemCountdown);
    json.Key("aim"); json.Ints({b.golem.aimX, b.golem.aimY});
    json.Key("golem"); json.Ints({b.golem.hit.posX, b.golem.hit.posY});
    json.Key("tint"); json.Ints({b.golem.sprite.red, b.golem.sprite.green, b.golem.sprite.blue});
    json.Key("fadeAlpha"); json.Int(b.sequence.fadeAlpha);
    json.Key("flashAlpha"); json.Int(b.sequence.flashAlpha);
    json.Key("damageTintTimer"); json.Int(b.golem.damageTintTimer);
    json.Key("repairTintTimer"); json.Int(b.golem.repairTintTimer);
    json.Key("bestScore"); json.Int(b.sequence.bestScore);
    json.Key("arms");
    json.Open('[');
    for (const GolemArm& arm : b.golem.arms) {
        json.Open('{');
        json.Key("state"); json.Int(static_cast<int>(arm.state));
        json.Key("timer"); json.Int(arm.timer);
        const ArmPose& p = arm.pose;
        json.Key("pose"); json.Ints({p.x0, p.x1, p.x2, p.y0, p.y1, p.y2});
        // The scale comes from the third entry of the arm's parts, so reordering the parts would
        // change what is traced here.
        json.Key("fistScale"); json.Float(arm.parts[2].scale);
        json.Key("fist");
        json.Ints({arm.fistHit.posX, arm.fistHit.posY, arm.fistHit.radius, arm.fistHit.solid ? 1 : 0});
        json.Close('}');
    }
    json.Close(']');
    TraceUnits(json, "objects", b.field.objects);
    TraceUnits(json, "troops", b.field.troops);
    json.Key("effects");
    json.Open('[');
    // Six numbers an effect, again told apart by position: x, y, radius, timer, state and visible.
    for (const auto& e : b.effects) json.Ints({e->x, e->y, e->radius, e->timer, static_cast<int>(e->state), e->visible ? 1 : 0});
    json.Close(']');
}
}  // namespace

std::string TraceLine(long frame, const TitleScene* title, const BattleScene* battle,
                      const std::vector<std::string>& sounds, const std::string& music) {
    Json json;
    json.Open('{');
    json.Key("frame"); json.Int(frame);
    // The mode rests on title alone: a null title is reported as a battle.
    json.Key("mode"); json.String(title != nullptr ? "title" : "battle");
    json.Key("sounds");
    json.Open('[');
    for (const auto& s : sounds) json.String(s);
    json.Close(']');
    json.Key("music");
    // No music is written as null, so a reader need not treat an empty name as a special case.
    if (music.empty()) json.Null(); else json.String(music);
    if (title != nullptr) TraceTitle(json, *title);
    if (battle != nullptr) TraceBattle(json, *battle);
    json.Close('}');
    return json.Text();
}
