#pragma once

// The framework's widgets, drawn from the editor's skin or in their vector look.

#include "qz/GestureSlider.h"
#include "qz/Knob.h"
#include "qz/ValueWindow.h"
#include "qz/DevReadout.h"
#include "qz/Lamp.h"
#include "qz/Lane.h"
#include "qz/Selector.h"
#include "qz/ArtButton.h"
#include "qz/ButtonGroup.h"
