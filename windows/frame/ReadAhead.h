#pragma once

#include "FormSize.h"

#include <QImage>

namespace tellura {

/// What the program's first window needs that a second thread can make while the main thread connects to the display
/// and makes the window and hands it to the window system: fontconfig started (on Linux), for the window's captions,
/// and the window's background picture, for its first paint.
///
/// The one rule: fontconfig must not start on both threads at once. main() calls start() once, right after the
/// QApplication is made, and from then on nothing may look up, measure or draw a font until fontsReady() has
/// returned. Setting the application's font (QApplication::setFont with a QFont made from family names) only
/// records the request and is safe at any time; anything that asks the font database (QFontDatabase, QFontInfo,
/// QFontMetrics, a caption measured or drawn) comes after fontsReady(). FormWindow calls fontsReady() before the
/// work it runs when it is first shown, and reads its background through background().
///
/// It is worth its thread on the first paint only: measured with bench/window_start.py against the same tree without
/// it, on a quiet two-core machine (five rounds of 61 runs each, alternating), the main window's first paint came 4 to
/// 6 % sooner (fontconfig's start overlaps the making of the window), while its map came 6 to 12 % later (the thread
/// shares the processor while Qt connects to the display).
class ReadAhead {
public:
    /// Starts reading ahead for a first window of `size`. Any read-ahead started before and not taken is dropped.
    static void start(FormSize size);

    /// Returns once the second thread has started fontconfig; at once when start() was not called. Fonts may be used
    /// from then on.
    static void fontsReady();

    /// The background picture of a window of `size`: the one read ahead when it was read for that size, taken once
    /// (waiting for the second thread if it has not finished), and otherwise read now. Throws PictureError as
    /// formBackground does.
    static QImage background(FormSize size);
};

} // namespace tellura
