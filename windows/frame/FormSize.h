#pragma once

#include <QImage>

namespace tellura {

/// The two sizes of window: nine windows have a 749 x 472 pixel client area, the two large Superstar editors
/// (SS_Form3, SS_Form6) 814 x 563.
enum class FormSize { Normal, Large };

/// The television background of a window of `size`, drawn from its top-left corner; it may reach past the window.
/// Throws PictureError when the program's resources lack it (a broken build).
QImage formBackground(FormSize size);

} // namespace tellura
