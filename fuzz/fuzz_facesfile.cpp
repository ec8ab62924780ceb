// libFuzzer target: every file an export folder may hold as the faces file, tellura-faces.json. It is read as the
// window reads it when an export is opened, a face is set and the file written, then read again. Reading never fails;
// anything else than the faces coming back (a crash, a sanitizer report, a hang, an allocation beyond the limit, a face
// set but not found again, a damaged file not kept whole where it was set aside) is a fault.

#include "FacesFile.h"
#include "PictureFiles.h"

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

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static int applicationArgc = *argc; // QCoreApplication keeps a reference to it
    application = new QCoreApplication(applicationArgc, *argv);
    scratch = new QTemporaryDir;
    if (!scratch->isValid())
        qFatal("no scratch folder for the fuzzer");
    std::atexit([] { scratch->remove(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A fresh folder for each input: a damaged file is set aside beside the faces file.
    const QString folder = scratch->filePath(QStringLiteral("export"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(QDir(folder).filePath(QString::fromLatin1(kFacesFileName)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fuzzer's input file");
    }

    FacesFile faces = FacesFile::read(folder);
    if (!faces.setAsidePath().isEmpty() && readAll(faces.setAsidePath()) != bytes)
        qFatal("a damaged faces file was not kept whole");
    // Whatever it held, what it gives back can be used.
    const FaceKey painting{QStringLiteral("Painting"), QStringLiteral("painting"), 0};
    if (const std::optional<KeptFace> kept = faces.find(painting)) {
        if (!framingProblem(kept->framing).isEmpty() || !parseFace(formatFace(kept->face), QSize(4096, 4096)).face)
            qFatal("a kept face that cannot be used was given back");
    }

    const KeptFace face{Face{QPointF(40, 150), QPointF(96, 122), QPointF(40, 206)},
                        FramingChoice{Framing::Fill, QPointF(0.25, 0.75), 2}};
    faces.set(painting, face);
    try {
        faces.write();
    } catch (const PictureError&) {
        return 0; // a damaged file that could not be set aside is never written over
    }
    if (FacesFile::read(folder).find(painting) != std::optional<KeptFace>(face))
        qFatal("a face that was set and written did not come back");
    return 0;
}
