// The preview window holds the picture and its whole caption, wrapped at the picture's width, whatever the font and the
// screen's scale: ctest runs this test at the scale factors 1, 1.5 and 2.

#include "PictureBox.h"
#include "PreviewWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <memory>

using namespace tellura;

namespace {

constexpr QRgb kPictureColour = qRgb(0, 0, 255);

QImage plainPicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(kPictureColour);
    return picture;
}

/// Where the caption's text is drawn, in the window's coordinates.
QRect captionTextRect(const QLabel* caption) {
    const int margin = caption->margin();
    const QRect inside = caption->contentsRect().adjusted(margin, margin, -margin, -margin);
    return QFontMetrics(caption->font())
        .boundingRect(inside, int(caption->alignment()) | Qt::TextWordWrap, caption->text())
        .translated(caption->pos());
}

} // namespace

class TestPreviewWindow : public QObject {
    Q_OBJECT
private slots:
    void captionFitsBelowThePicture_data();
    void captionFitsBelowThePicture();
};

void TestPreviewWindow::captionFitsBelowThePicture_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("fontPixels");      // 0: the application's font
    QTest::addColumn<bool>("fontWhileShown"); // the font changes after the window is shown
    QTest::addColumn<bool>("secondPicture");  // a picture of another size follows the first

    QTest::newRow("two-tile television") << QSize(600, 660) << 0 << false << false;
    QTest::newRow("one-tile television") << QSize(398, 440) << 0 << false << false;
    QTest::newRow("large font") << QSize(398, 440) << 24 << false << false;
    QTest::newRow("narrow picture, many lines") << QSize(120, 80) << 0 << false << false;
    QTest::newRow("font grows while shown") << QSize(600, 660) << 24 << true << false;
    QTest::newRow("narrower picture while shown") << QSize(600, 660) << 0 << false << true;
}

void TestPreviewWindow::captionFitsBelowThePicture() {
    QFETCH(QSize, picture);
    QFETCH(int, fontPixels);
    QFETCH(bool, fontWhileShown);
    QFETCH(bool, secondPicture);

    auto window = std::make_unique<PreviewWindow>(nullptr);
    QFont font = QApplication::font();
    if (fontPixels > 0)
        font.setPixelSize(fontPixels);
    if (!fontWhileShown)
        window->setFont(font);
    window->setPicture(plainPicture(picture));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    if (fontWhileShown)
        window->setFont(font);
    if (secondPicture) {
        picture = QSize(200, 300);
        window->setPicture(plainPicture(picture));
    }
    QCoreApplication::processEvents();

    const auto* box = window->findChild<PictureBox*>();
    const auto* caption = window->findChild<QLabel*>(QStringLiteral("PreviewCaption"));
    QVERIFY(box && caption);
    QCOMPARE(box->geometry(), QRect(QPoint(0, 0), picture));
    QCOMPARE(window->width(), picture.width());
    // The caption has the height its text needs at its width, right below the picture, and ends the window.
    QCOMPARE(caption->geometry().top(), picture.height());
    QCOMPARE(caption->width(), picture.width());
    QVERIFY2(caption->height() >= caption->heightForWidth(caption->width()),
             qPrintable(QStringLiteral("the caption is %1 pixels high but needs %2")
                            .arg(caption->height())
                            .arg(caption->heightForWidth(caption->width()))));
    QCOMPARE(window->height(), caption->geometry().bottom() + 1);
    const QRect text = captionTextRect(caption);
    QVERIFY2(window->rect().contains(text) && !text.intersects(box->geometry()),
             qPrintable(QStringLiteral("the caption's text at (%1, %2) %3 x %4 in a %5 x %6 window, picture %7 x %8")
                            .arg(text.x())
                            .arg(text.y())
                            .arg(text.width())
                            .arg(text.height())
                            .arg(window->width())
                            .arg(window->height())
                            .arg(picture.width())
                            .arg(picture.height())));

    // As drawn: nothing of the caption over the picture, and the caption's text below it.
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    const int pictureBottom = int(picture.height() * ratio);
    int otherOnPicture = 0;
    for (int y = 0; y < pictureBottom && y < shot.height(); ++y)
        for (int x = 0; x < int(picture.width() * ratio) && x < shot.width(); ++x)
            otherOnPicture += shot.pixel(x, y) != kPictureColour;
    QCOMPARE(otherOnPicture, 0);
    const QRgb background = shot.pixel(shot.width() - 1, shot.height() - 1);
    bool textBelow = false;
    for (int y = pictureBottom; y < shot.height() && !textBelow; ++y)
        for (int x = 0; x < shot.width() && !textBelow; ++x)
            textBelow = shot.pixel(x, y) != background;
    QVERIFY(textBelow);
}

QTEST_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
