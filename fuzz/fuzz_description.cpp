// libFuzzer target: every file an export folder may hold as the object tool's description. It is read as the export
// folder is attached (readExportDescription, and the folder's search, scanExportDescriptions), in a small export of
// sub-folders and bitmaps, and each frame is checked against a bitmap. A file may be refused with DescriptionError;
// anything else (a crash, a sanitizer report, a hang, an allocation beyond the limit) is a fault, and so is the search
// passing over a file the reader reads, or listing one it refuses.

#include "ExportDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tellura;

namespace {

// Made once and never destroyed: libFuzzer ends the process with exit(), after which Qt cannot be taken down.
QCoreApplication* application = nullptr;
QTemporaryDir* scratch = nullptr;

QString root() {
    return scratch->filePath(QStringLiteral("export"));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fuzzer's file %s", qPrintable(path));
}

/// Whether `path` is among `descriptions`.
bool lists(const std::vector<ExportDescription>& descriptions, const QString& path) {
    return std::ranges::any_of(descriptions, [&](const ExportDescription& each) { return each.path == path; });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static int applicationArgc = *argc; // QCoreApplication keeps a reference to it
    application = new QCoreApplication(applicationArgc, *argv);
    scratch = new QTemporaryDir;
    if (!scratch->isValid())
        qFatal("no scratch folder for the fuzzer");
    std::atexit([] { scratch->remove(); });
    // An export as the object tool lays it out, names in other letter cases included, and the kept originals.
    for (const char* file :
         {"News/News_large_front_p.bmp", "News/news_MEDIUM_front_p.bmp", "News/News_small_front_p.bmp", "Sports/a.bmp",
          "Sports/A.BMP", "tellura-originals/News/News_large_front_p.bmp"})
        writeFile(QDir(root()).filePath(QLatin1String(file)), "BM");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = QDir(root()).filePath(QStringLiteral("MyTV.xml"));
    writeFile(path, bytes);

    bool read = false;
    try {
        const ExportDescription description = readExportDescription(path, root());
        read = true;
        for (const DescribedSprite& sprite : description.sprites) {
            for (const DescribedFrame& frame : sprite.frames) {
                describedFrameMismatch(frame, QSize(136, 384) / (1 << frame.zoom), QSize(136, 384));
                for (const DescribedChannel& channel : frame.channels) {
                    if (!channel.path.isEmpty() && !channel.path.startsWith(root() + QLatin1Char('/')))
                        qFatal("a described file was found outside the export folder: %s", qPrintable(channel.path));
                }
            }
        }
    } catch (const DescriptionError& error) {
        if (error.path() != path || !error.message().contains(QStringLiteral("MyTV.xml")))
            qFatal("a refusal does not name the description: %s", qPrintable(error.message()));
    }

    // The folder's search finds what the reader reads, and reports what it refuses but takes for a description.
    const bool looksLikeOne = looksLikeExportDescription(bytes);
    const ExportDescriptions scanned = scanExportDescriptions(root());
    const bool listed = lists(scanned.descriptions, path) || lists(scanned.copies, path);
    const bool damaged =
        std::ranges::any_of(scanned.damaged, [&](const DescriptionError& each) { return each.path() == path; });
    if (read && !listed)
        qFatal("the search passed over a description the reader reads");
    if (!read && looksLikeOne && !damaged)
        qFatal("the search passed over a description it could not read");
    if (!looksLikeOne && (listed || damaged))
        qFatal("the search took for a description what does not look like one");
    return 0;
}
