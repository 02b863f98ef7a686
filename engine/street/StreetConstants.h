#pragma once

// Constants and the distance clamp shared by the street model's sources.
namespace street
{
constexpr double speedOfSound = 343.2; // m/s, everywhere in the model
constexpr double minDistance = 8.0;    // m, straight across the street
constexpr double maxDistance = 80.0;   // m, the same range as the parameter
constexpr int numFlutterLines = 8;
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;
static_assert (twoPi == 6.283185307179586);

// 8 to 80 m. A distance that is not a number counts as the nearest, 8 m, so that it can
// reach neither a loudness table index nor the glide's memory.
inline double clampDistance (double distance)
{
    if (! (distance >= minDistance))
        return minDistance;
    if (distance > maxDistance)
        return maxDistance;
    return distance;
}
} // namespace street
