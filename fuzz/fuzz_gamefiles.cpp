// libFuzzer target: bytes read as a FAR archive and as an IFF file, every chunk the program reads decoded (sprites,
// wall sprites, palettes, draw groups, object definitions), every decoded frame encoded again and checked to decode to
// the same pixels, and a changed sprite with a new palette written and read back. A file may be refused with
// GameFileError; anything else (a crash, a sanitizer report, a hang, an allocation beyond the limit, a broken round
// trip) is a fault.

#include "DrawGroup.h"
#include "FarArchive.h"
#include "GameFileError.h"
#include "IffFile.h"
#include "ObjectDefinition.h"
#include "ObjectFile.h"
#include "Palette.h"
#include "Sprite.h"
#include "WallSprite.h"

#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tellura::game;

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_gamefiles: %s\n", what);
    std::abort();
}

/// Encodes every frame and checks it decodes to the same pixels and header, and encodes to the same bytes again.
void checkFrames(const Sprite& sprite) {
    if (encodeSprite(sprite) != sprite.original)
        fault("an unchanged sprite was not written back identical");
    for (const SpriteFrame& frame : sprite.frames) {
        QByteArray bytes;
        try {
            bytes = encodeSpriteFrame(frame);
        } catch (const GameFileError& error) {
            // Colour-only runs in a frame with depth are written as opaque runs, two bytes a pixel: a row the file
            // held may then not fit a row command. Nothing else may refuse a decoded frame.
            if (!error.message().contains(QStringLiteral("more than the 8,191 a row can hold")))
                fault(qPrintable(error.message()));
            continue;
        }
        const SpriteFrame back = decodeSpriteFrame(bytes);
        if (!back.samePixels(frame) || !back.sameHeader(frame))
            fault("a frame did not decode to the pixels it was encoded from");
        if (encodeSpriteFrame(back) != bytes)
            fault("a frame encoded twice gave different bytes");
    }
}

/// Changes one pixel of the first sprite that draws one, gives it a new palette and writes the file: the result must
/// read back with every other chunk as it was.
void changeAndWrite(IffFile iff) {
    for (const Chunk* chunk : iff.chunksOfType(kSpriteType)) {
        Sprite sprite;
        try {
            sprite = readSprite(*chunk);
        } catch (const GameFileError&) {
            continue;
        }
        for (SpriteFrame& frame : sprite.frames) {
            const auto drawn = std::find(frame.drawn.begin(), frame.drawn.end(), 1);
            if (drawn == frame.drawn.end())
                continue;
            const std::size_t pixel = std::size_t(drawn - frame.drawn.begin());
            std::uint8_t colour = std::uint8_t(frame.colour[pixel] + 1);
            if (colour == frame.transparentIndex)
                ++colour;
            frame.colour[pixel] = colour;
            QByteArray content;
            try {
                content = encodeSprite(sprite);
            } catch (const GameFileError&) {
                return; // a row too long to write again, as in checkFrames
            }
            const std::size_t before = iff.chunks().size();
            const quint16 paletteId = iff.unusedId(kPaletteType);
            iff.addChunk(kPaletteType, paletteId, 0, {}, encodePalette(Palette{}));
            iff.replaceContent(kSpriteType, sprite.id, content);
            QByteArray written;
            try {
                written = iff.write();
            } catch (const GameFileError&) {
                if (iff.mapProblem().isEmpty())
                    fault("a file whose map was fine could not be written");
                return;
            }
            const IffFile after = IffFile::parse(written, iff.file());
            if (after.chunks().size() != before + 1)
                fault("the written file does not have one chunk more");
            if (iff.resourceMap() && !after.resourceMap())
                fault("the written file's map cannot be read back");
            for (std::size_t i = 0; i < after.chunks().size(); ++i)
                if (!(after.chunks()[i].type() == kResourceMapType) &&
                    after.chunks()[i].content() != iff.chunks()[i].content())
                    fault("a chunk changed on its way through the writer");
            return;
        }
    }
}

void readEveryChunk(const IffFile& iff) {
    for (const Chunk& chunk : iff.chunks()) {
        try {
            if (chunk.type() == kSpriteType)
                checkFrames(readSprite(chunk));
            else if (chunk.type() == kWallSpriteType)
                readWallSprite(chunk);
            else if (chunk.type() == kPaletteType)
                encodePalette(readPalette(chunk));
            else if (chunk.type() == kDrawGroupType)
                readDrawGroup(chunk);
            else if (chunk.type() == kObjectType)
                readObjectDefinition(chunk);
        } catch (const GameFileError&) {
        }
    }
    changeAndWrite(iff);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const ObjectFile object = ObjectFile::fromBytes(QStringLiteral("input.far"), bytes);
        if (object.save().at(0).bytes != bytes)
            fault("an unchanged archive was not written back identical");
        for (const ObjectFile::Part& part : object.parts())
            readEveryChunk(part.iff);
    } catch (const GameFileError&) {
    }
    try {
        const IffFile iff = IffFile::parse(bytes, FileLabel{QStringLiteral("input.iff"), {}});
        if (iff.write() != bytes)
            fault("an unchanged IFF file was not written back identical");
        readEveryChunk(iff);
    } catch (const GameFileError&) {
    }
    // The same bytes as one frame, as a chunk's frame would be read.
    try {
        const SpriteFrame frame = decodeSpriteFrame(bytes);
        Sprite sprite;
        sprite.frames.push_back(frame);
        encodeSprite(sprite);
    } catch (const GameFileError&) {
    }
    return 0;
}
