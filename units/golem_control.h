// Golem control: the aim, the two arms' state machines, punches and the dash.
#pragma once

struct BattleScene;
struct GolemArm;
struct InputState;

// The golem's steps of a play frame in their order: the aim, the arms' buttons and states, a
// dash started by a middle press, the dash.
void UpdateGolemControl(BattleScene& scene, const InputState& input);
void UpdateAim(BattleScene& scene);
void EnterArmState(GolemArm& arm, int state);
void ReadArmButtons(BattleScene& scene, const InputState& input);
void ThrowPunch(GolemArm& arm, int mx, int my, BattleScene& scene);
void UpdateArms(BattleScene& scene);
void StartDash(BattleScene& scene);
void UpdateDash(BattleScene& scene);
