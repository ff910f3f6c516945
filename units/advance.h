// The advance: speed, its limits, and the distance that is the score.
#pragma once

struct Advance;
struct Golem;

void UpdateAdvance(Advance& advance, const Golem& golem);
