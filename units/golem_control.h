// Golem control: the aim, the two arms' state machines, punches and the dash.
#pragma once

struct BattleSounds;
struct Golem;
struct GolemArm;
enum class ArmState : int;
struct Hud;
struct InputState;

// The golem's steps of a play frame in their order: the aim, the arms' buttons and states, a
// dash started by a middle press, the dash.
void UpdateGolemControl(Golem& golem, Hud& hud, const BattleSounds& sounds, const InputState& input);
void UpdateAim(Golem& golem, Hud& hud);
void EnterArmState(GolemArm& arm, ArmState state);
void ReadArmButtons(Golem& golem, const BattleSounds& sounds, const InputState& input);
void ThrowPunch(GolemArm& arm, int mx, int my, Golem& golem);
void UpdateArms(Golem& golem);
void StartDash(Golem& golem, const BattleSounds& sounds);
void UpdateDash(Golem& golem);
