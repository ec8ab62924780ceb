#pragma once

// The resampler's inner workings that its tests and benchmarks reach; not for the rest of the program.

#include <QImage>
#include <QSize>

namespace tellura::detail {

/// resample(source, size) on the plain path of every step, without the SSE2 instructions the squeeze uses where the
/// processor has them. The two give the same bytes; the plain path is the yardstick of what SSE2 buys.
QImage resamplePlain(const QImage& source, QSize size);

} // namespace tellura::detail
