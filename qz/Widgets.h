#pragma once

// The framework's widgets, drawn from the editor's skin or in their vector look.

#include "qz/Knob.h"
#include "qz/ValueWindow.h"
#include "qz/DevReadout.h"
