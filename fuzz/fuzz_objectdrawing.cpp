// The object drawing fuzzer: an object file (FAR archive or IFF file) listed, every draw group's twelve images drawn
// and every object drawn whole in every view, as the window for any object and the composer do. Faults of the file
// are GameFileError or ObjectChoiceError; anything else (a crash, a sanitizer report, memory without bound) is a bug.

#include "GameFileError.h"
#include "ObjectFileOutputs.h"

#include <cstdint>

using namespace tellura;
using namespace tellura::game;

namespace {

void drawEverything(const ObjectFile& object) {
    try {
        objectFileListing(object);
    } catch (const GameFileError&) {
    }
    for (std::size_t p = 0; p < object.parts().size(); ++p) {
        SpriteLibrary sprites(object, p);
        for (const Chunk* chunk : object.parts()[p].iff.chunksOfType(kDrawGroupType))
            try {
                const DrawGroup group = readDrawGroup(*chunk);
                for (int view = 0; view < kViewCount; ++view)
                    for (int zoom = 0; zoom < 3; ++zoom) {
                        const Drawing drawing = drawDrawGroup(sprites, group, view, zoom);
                        for (int y = 0; y < drawing.size().height(); y += 7)
                            for (int x = 0; x < drawing.size().width(); x += 7)
                                drawing.sourceAt(x, y);
                    }
            } catch (const GameFileError&) {
            }
        for (const Chunk* chunk : object.parts()[p].iff.chunksOfType(kObjectType))
            for (int view = 0; view < kViewCount; ++view)
                try {
                    drawObjectView(object, chunk->id(), view, object.parts()[p].name).description();
                } catch (const GameFileError&) {
                } catch (const ObjectChoiceError&) {
                }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& name : {QStringLiteral("input.far"), QStringLiteral("input.iff")})
        try {
            drawEverything(ObjectFile::fromBytes(name, bytes));
        } catch (const GameFileError&) {
        }
    return 0;
}
