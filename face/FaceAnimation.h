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

/** Whether the host has stopped sending blocks: no block for seven frames, nor for
    longer than the host may wait between two blocks while playing and the lateness
    allowed to the audio thread. With blocks shorter than seven frames the frames decide
    alone.
*/
bool hasAudioStopped (int framesWithoutBlock, float secondsWithoutBlock, float longestWaitSeconds);

/** The level the card rocks to for a peak block level: 0 at -42 dB and below, 1 at
    -12 dB and above, linear in dB between. */
float getTargetLevel (float peak);
} // namespace tamsel::face
