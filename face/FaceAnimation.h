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

/** Whether the host has stopped sending blocks, from the frames in a row that counted
    none (0 in a frame that did) and the longest gap between two blocks, in frames, seen
    since they started (0 before a second block shows one): no block for seven frames,
    nor for longer than that gap and the frame by which a block may be seen late. Until a
    gap is seen, blocks of up to half a second are waited for.
*/
bool hasAudioStopped (int framesWithoutBlock, int longestBlockGapFrames);

/** The level the card rocks to in a frame, 0 to 1. A frame that counted new blocks
    (framesWithoutBlock 0) takes it from their peak: 0 at -42 dB and below, 1 at -12 dB
    and above, 0 at -60 dB and below. A frame without one keeps the previous frame's
    target, the host being between two blocks, until audio has stopped; then 0.
*/
float getTargetLevel (float peak, int framesWithoutBlock, int longestBlockGapFrames, float previousTarget);
} // namespace tamsel::face
