// Forwards to the InputState's own header for the input recorder, until it names that header.
#pragma once
#include "records/input_state.h"
