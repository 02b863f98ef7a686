/*
 * Constructs the readout invisible, mouse-transparent for itself and children, and inaccessible.
 */
#include "qz/DevReadout.h"

namespace qz
{
DevReadout::DevReadout()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setVisible (false);
}
} // namespace qz
