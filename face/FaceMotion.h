#pragma once

#include "OutputMeter.h"
#include <cstdint>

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

/** Where the scene draws the performer card: the normalised distance (0 at 8 m, 1 at
    80 m) and the card's tilt in degrees. */
struct CardPose
{
    float distance = 0.0f;
    float tiltDegrees = 0.0f;

    bool operator== (const CardPose& other) const
    {
        return distance == other.distance && tiltDegrees == other.tiltDegrees;
    }
};

/** What one frame changed: the pose drawn before and the pose to draw now. The scene is
    redrawn only where the card (and, when the distance moved, the tab) was and is. */
struct PoseChange
{
    CardPose before, after;
    bool redraw = false;        // the pose moved visibly, or has just come to rest
    bool distanceMoved = false; // the tab moves with it
};

/** The card's motion: it rocks from side to side with the output level, turning its lean
    on each new attack, and glides to the distance instead of jumping. A plain record
    that the editor steps once a frame and draws from.
*/
struct FaceMotion
{
    /** At rest, upright at the distance, with the meter's count when the face opened, and
        the tilt at full level (the art's "bob"). */
    FaceMotion (float distanceNormalised, std::uint16_t blocksSoFar, float fullLevelTiltDegrees);

    /** One frame of frameSeconds: the meter as taken this frame, and the parameter's
        normalised distance. */
    PoseChange step (const OutputMeter::Reading& meter, float distanceNormalised, float frameSeconds);

    float fullLevelTiltDegrees = 0.0f;

    float level = 0.0f;            // 0 to 1: the fast level
    float slowLevel = 0.0f;        // 0 to 1: the reference for attacks
    float levelTarget = 0.0f;      // the previous frame's target, held while the host is between blocks
    float bobSign = 1.0f;          // the side of the current lean, +1 or -1
    float bobAngle = 0.0f;         // degrees: the smoothed tilt
    float smoothedDistance = 0.0f; // normalised
    float shownDistance = 0.0f;    // the pose the scene was last asked to draw
    float shownBob = 0.0f;         // degrees

    double clock = 0.0;           // seconds: the sum of all frame times
    double lastFlipTime = -100.0; // seconds: the clock at the last turn of the lean

    std::uint16_t lastBlockCount = 0;    // the meter's count at the previous frame
    int staleFrames = 1000;              // frames in a row without a new block
    float secondsWithoutBlock = 1000.0f; // the same in seconds
    float lastAudioSeconds = 0.0f;       // the audio the blocks of the last frame that saw any carried
    float pendingAudioSeconds = 0.0f;    // of that and what came just before it, still to play then

    /** The pose the scene draws. */
    CardPose getShownPose() const { return { shownDistance, shownBob }; }
};
} // namespace tamsel::face
