#pragma once

// The Lanczos kernel shared by the squeeze (Resample.cpp) and the face sampler (FaceSampler.cpp), so that both filter
// with the very same numbers.

#include <cmath>
#include <numbers>

namespace tellura {

/// The filter's lobes on either side of its centre.
inline constexpr double kLanczosLobes = 3;

inline double sinc(double x) {
    if (x == 0)
        return 1;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

/// The three-lobed Lanczos kernel: sinc(x) · sinc(x / 3) within three of its centre, nothing beyond.
inline double lanczos(double x) {
    return std::abs(x) < kLanczosLobes ? sinc(x) * sinc(x / kLanczosLobes) : 0.0;
}

} // namespace tellura
