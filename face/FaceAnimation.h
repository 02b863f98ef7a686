#pragma once

namespace tamsel::face
{
/** One step of a first-order glide from current towards target over dt seconds with
    the time constant tau. Within 0.001 of the target it lands on the target itself,
    so every glide ends after a finite number of frames. It never returns a value that
    is not finite: such a target leaves the value where it is.
*/
float smoothTowards (float current, float target, float dt, float tau);

/** The frame time in seconds from the millisecond counter now and at the previous
    frame (0 before the first frame, which counts as 1/30 s), held to 1..100 ms so a
    stalled message thread neither freezes nor flings the animation.
*/
float getFrameSeconds (double nowMs, double lastFrameMs);

/** The level the card rocks to, 0 to 1, from the peak taken this frame: 0 at -42 dB
    and below, 1 at -12 dB and above; 0 as well once audio has stopped (no new block
    for seven frames) or at -60 dB and below.
*/
float getTargetLevel (float peak, int staleFrames);
} // namespace tamsel::face
