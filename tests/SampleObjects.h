#pragma once

// Small objects of the game made in code for the tests and the documentation, modelled on the game's own objects but
// drawn here: a wall painting on one tile (a see-through colour that is not yellow at a high index, two views drawn
// and two mirrored, a pane of glass sharing the painting's palette) and a low table on 2 × 2 tiles whose sprites and
// draw groups lie in an .spf beside its .iff, in a FAR archive. Nothing here comes from the game's files.
//
// Pieces to build other cases: pixels of a frame given by a function, sprites, palettes, draw groups (version
// 20004) and object definitions, as chunk contents for buildIff (gamefiles/GameFileBuilder.h).

#include "gamefiles/GameFileBuilder.h"

#include "DrawGroup.h"
#include "Palette.h"
#include "Sprite.h"

#include <QByteArray>
#include <QtEndian>
#include <functional>
#include <optional>
#include <vector>

namespace tellura::test {

/// One pixel of a frame made in code.
struct SamplePixel {
    std::uint8_t colour = 0;
    std::uint8_t depth = 0;
    std::uint8_t alpha = game::SpriteFrame::kOpaque;
};

/// A frame of `width` × `height` at (x, y) on its canvas, each pixel drawn as `pixel` says (nothing where it gives
/// nullopt).
inline game::SpriteFrame sampleFrame(int width, int height, int x, int y, quint16 transparent,
                                     const std::function<std::optional<SamplePixel>(int, int)>& pixel) {
    game::SpriteFrame frame = game::SpriteFrame::blank(width, height);
    frame.flags = 7;
    frame.transparentIndex = transparent;
    frame.x = qint16(x);
    frame.y = qint16(y);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            if (const std::optional<SamplePixel> p = pixel(px, py)) {
                const std::size_t i = frame.index(px, py);
                frame.drawn[i] = 1;
                frame.colour[i] = p->colour;
                frame.depth[i] = p->depth;
                frame.alpha[i] = p->alpha;
            }
    return frame;
}

/// A frame's bytes written command by command as the game's tools write them (opaque runs, runs with alpha, gaps,
/// empty rows), pixels in the see-through index included: the program's own encoder refuses to write those.
inline QByteArray sampleFrameBytes(const game::SpriteFrame& frame) {
    FrameBuilder builder(frame.width, frame.height, frame.flags, frame.transparentIndex, frame.y, frame.x);
    for (int y = 0; y < frame.height; ++y) {
        std::vector<FrameBuilder::Pixels> commands;
        int x = 0;
        while (x < frame.width) {
            const auto kind = [&](int px) {
                return !frame.isDrawn(px, y)                                           ? 3
                       : frame.alpha[frame.index(px, y)] == game::SpriteFrame::kOpaque ? 1
                                                                                       : 2;
            };
            const int command = kind(x);
            int end = x;
            while (end < frame.width && kind(end) == command)
                ++end;
            if (command == 3 && end == frame.width)
                break;
            FrameBuilder::Pixels run{command, end - x, {}};
            for (int px = x; command != 3 && px < end; ++px) {
                const std::size_t i = frame.index(px, y);
                run.data += char(frame.depth[i]);
                run.data += char(frame.colour[i]);
                if (command == 2)
                    run.data += char(frame.alpha[i]);
            }
            if (command == 2 && run.count % 2)
                run.data += char(0xB0);
            commands.push_back(run);
            x = end;
        }
        if (commands.empty())
            builder.emptyRows(1);
        else
            builder.row(commands);
    }
    return builder.end();
}

/// The contents of an SPR2 chunk holding `frames`, with palette `paletteId`.
inline QByteArray spriteChunkContent(quint32 paletteId, const std::vector<game::SpriteFrame>& frames) {
    std::vector<QByteArray> bytes;
    for (const game::SpriteFrame& frame : frames)
        bytes.push_back(sampleFrameBytes(frame));
    return spriteContent(paletteId, bytes);
}

/// The contents of a PALT chunk whose colour i is `colour(i)`.
inline QByteArray paletteChunkContent(const std::function<game::Palette::Colour(int)>& colour) {
    game::Palette palette;
    for (int i = 0; i < 256; ++i)
        palette.colours[std::size_t(i)] = colour(i);
    return game::encodePalette(palette);
}

/// One sprite entry of a draw group image.
struct SampleEntry {
    quint32 spriteId = 0;
    quint32 frame = 0;
    qint32 x = 0;
    qint32 y = 0;
    bool mirrored = false;
};

/// One image of a draw group: its direction (0x01, 0x04, 0x10, 0x40), zoom (3 large, 2 medium, 1 small) and entries.
struct SampleImage {
    quint32 direction = 1;
    quint32 zoom = 3;
    std::vector<SampleEntry> entries;
};

/// The contents of a DGRP chunk of version 20004.
inline QByteArray drawGroupChunkContent(const std::vector<SampleImage>& images) {
    QByteArray out = le16(20004) + le32(quint32(images.size()));
    for (const SampleImage& image : images) {
        out += le32(image.direction) + le32(image.zoom) + le32(quint32(image.entries.size()));
        for (const SampleEntry& entry : image.entries)
            out += le32(entry.spriteId) + le32(entry.frame) + le32(quint32(entry.x)) + le32(quint32(entry.y)) +
                   le32(0) + le32(entry.mirrored ? 1 : 0) + le32(0) + le32(0);
    }
    return out;
}

/// The draw group entry that puts frame `frame` (of width w and height h, at x, y on its canvas) where it lies, at
/// `zoom` (0 large, 1 medium, 2 small): x − anchor x, y + h − anchor y; mirrored, −that x − w − 1.
inline SampleEntry entryFor(quint32 spriteId, quint32 frameIndex, const game::SpriteFrame& frame, int zoom,
                            bool mirrored = false) {
    const int anchorX = 68 >> zoom, anchorY = 348 >> zoom;
    const int x = frame.x - anchorX;
    return SampleEntry{spriteId, frameIndex, mirrored ? -x - frame.width - 1 : x, frame.y + frame.height - anchorY,
                       mirrored};
}

/// The fields of an object definition this program reads.
struct SampleDefinition {
    quint16 baseGraphic = 0;
    quint16 graphicCount = 0;
    quint16 masterId = 0;
    quint16 subIndex = 0;
    quint32 guid = 0;
    quint16 dynamicSpriteBase = 0;
    quint16 dynamicSpriteCount = 0;
};

/// The contents of an OBJD chunk of version 138 (216 bytes, as the game's).
inline QByteArray objectChunkContent(const SampleDefinition& definition) {
    QByteArray content(216, '\0');
    const auto put16 = [&](int at, quint16 value) { qToLittleEndian(value, content.data() + at); };
    qToLittleEndian<quint32>(138, content.data());
    put16(6, definition.baseGraphic);
    put16(8, definition.graphicCount);
    put16(20, definition.masterId);
    put16(22, definition.subIndex);
    qToLittleEndian<quint32>(definition.guid, content.data() + 28);
    put16(128, definition.dynamicSpriteBase);
    put16(130, definition.dynamicSpriteCount);
    return content;
}

// The wall painting: SamplePainting.iff.
//
// Object 128 "Sample - Painting", graphic 100. Palette 10: greys, with the see-through colour magenta (255, 0, 255)
// at index 250; the frame's wood is index 40, the picture indices 100–163, the glass index 200. SPR2 100 "painting":
// 6 frames, views 0 and 1 at the large, medium and small zooms (frame view + 2 × zoom); views 2 and 3 draw views 1
// and 0 mirrored. Each frame is a parallelogram on the wall of the tile's far edge, rising to the right in view 0 and
// falling in view 1: its leftmost column drawn with alpha 16, the rest opaque, and a 4 × 4 block of the see-through
// index in the picture (a hole in the large frames). SPR2 101 "glass" (palette 10 too): a pane over the picture with
// alpha 8, one nearer. DGRP 100 draws the painting and the glass; DGRP 101 names SPR2 999, which is not there, and
// then the painting.
inline constexpr quint16 kPaintingObject = 128;
inline constexpr quint16 kPaintingSeeThrough = 250;
inline constexpr std::uint8_t kPaintingWood = 40;
inline constexpr std::uint8_t kPaintingGlass = 200;
inline constexpr game::Palette::Colour kPaintingSeeThroughColour{255, 0, 255};

/// Colour i of the painting's palette.
inline game::Palette::Colour paintingColour(int i) {
    if (i == kPaintingSeeThrough)
        return kPaintingSeeThroughColour;
    if (i == kPaintingWood)
        return {120, 72, 24};
    if (i == kPaintingGlass)
        return {200, 230, 255};
    if (i >= 100 && i < 164)
        return {std::uint8_t(4 * (i - 100)), std::uint8_t(160), std::uint8_t(255 - 4 * (i - 100))};
    return {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
}

/// The painting's frame for view 0 or 1 at `zoom` (0 large): its canvas rectangle and pixels, scaled from the large
/// one. `glass`: the pane instead of the painting.
inline game::SpriteFrame paintingFrame(int view, int zoom, bool glass) {
    const int f = 1 << zoom;
    const int width = 48 / f, height = 80 / f;
    const int x = (view == 0 ? 18 : 70) / f, y = 200 / f;
    return sampleFrame(width, height, x, y, kPaintingSeeThrough, [=](int px, int py) -> std::optional<SamplePixel> {
        // In large pixels: column c rises (view 0) or falls (view 1) half a row a column; the face is 56 rows tall.
        const int c = px * f + f / 2, r = py * f + f / 2;
        const int top = view == 0 ? 24 - c / 2 : c / 2;
        const int row = r - top;
        if (row < 0 || row >= 56)
            return std::nullopt;
        const auto depth = std::uint8_t(view == 0 ? 200 - c / 4 : 188 + c / 4);
        const bool border = c < 4 || c >= 44 || row < 4 || row >= 52;
        if (glass)
            return border ? std::nullopt : std::optional(SamplePixel{kPaintingGlass, std::uint8_t(depth - 1), 8});
        if (px == 0)
            return SamplePixel{kPaintingWood, depth, 16};
        if (border)
            return SamplePixel{kPaintingWood, depth};
        if (zoom == 0 && c >= 20 && c < 24 && row >= 24 && row < 28)
            return SamplePixel{std::uint8_t(kPaintingSeeThrough), depth};
        return SamplePixel{std::uint8_t(100 + (c + row) % 64), depth};
    });
}

/// The painting's draw group 100 (painting and glass) or 101 (the missing SPR2 999, then the painting).
inline QByteArray paintingDrawGroup(bool withMissingSprite) {
    std::vector<SampleImage> images;
    for (int zoom = 0; zoom < 3; ++zoom)
        for (int view = 0; view < 4; ++view) {
            // Views 2 and 3 are views 1 and 0 mirrored.
            const int drawn = view < 2 ? view : 3 - view;
            const bool mirrored = view >= 2;
            const auto index = quint32(drawn + 2 * zoom);
            SampleImage image{1u << (2 * view), quint32(3 - zoom), {}};
            if (withMissingSprite)
                image.entries.push_back(SampleEntry{999, index, 0, 0, false});
            image.entries.push_back(entryFor(100, index, paintingFrame(drawn, zoom, false), zoom, mirrored));
            if (!withMissingSprite)
                image.entries.push_back(entryFor(101, index, paintingFrame(drawn, zoom, true), zoom, mirrored));
            images.push_back(image);
        }
    return drawGroupChunkContent(images);
}

/// SamplePainting.iff.
inline QByteArray samplePaintingIff() {
    std::vector<game::SpriteFrame> painting, glass;
    for (int zoom = 0; zoom < 3; ++zoom)
        for (int view = 0; view < 2; ++view) {
            painting.push_back(paintingFrame(view, zoom, false));
            glass.push_back(paintingFrame(view, zoom, true));
        }
    return buildIff(
        {{"OBJD", kPaintingObject, 0x10, "Sample - Painting", objectChunkContent({100, 1, 0, 0, 0x5A3E0128, 0, 0})},
         {"PALT", 10, 0, "painting colours", paletteChunkContent(paintingColour)},
         {"SPR2", 100, 0, "painting", spriteChunkContent(10, painting)},
         {"SPR2", 101, 0, "glass", spriteChunkContent(10, glass)},
         {"DGRP", 100, 0x10, "painting", paintingDrawGroup(false)},
         {"DGRP", 101, 0x10, "painting, missing sprite", paintingDrawGroup(true)}},
        MapAt::First);
}

// The low table on 2 × 2 tiles: SampleTable.far holding SampleTable.iff (the object definitions) and SampleTable.spf
// (palette, sprites and draw groups), as the picnic set splits them.
//
// Objects: 200 "Sample - Table" the leader (master id 7, graphic 300: the whole top on one canvas, for the catalogue),
// and the tiles 201 (row 0, column 0), 202 (0, 1), 203 (1, 0), 204 (1, 1), each with graphic 210 + tile number
// (1–4). Palette 20 (shared by every sprite): index 1 + tile number is the tile's colour, 9 the vase's. SPR2 211–214:
// one frame per zoom, the tile's floor diamond (128 × 64 at the large zoom, 1 row above the floor) in its colour, its
// depth falling by 3 every 2 rows down (48 a tile). SPR2 220 "vase", tile 201's dynamic sprite (its definition's
// dynamic sprites 220–220): a small column standing on tile (0, 0), in its draw group after the top.
inline constexpr quint16 kTableLeader = 200;
inline constexpr quint16 kTableMaster = 7;
inline constexpr std::uint8_t kTableVase = 9;

/// The colour index of tile (row, column) of the table: 2, 3, 4, 5.
constexpr std::uint8_t tableTileColour(int row, int column) {
    return std::uint8_t(2 + 2 * row + column);
}

inline game::Palette::Colour tableColour(int i) {
    switch (i) {
    case 2:
        return {200, 40, 40};
    case 3:
        return {40, 200, 40};
    case 4:
        return {40, 40, 200};
    case 5:
        return {200, 200, 40};
    case kTableVase:
        return {250, 250, 250};
    default:
        return {std::uint8_t(i), 0, 0};
    }
}

/// A floor diamond of the tile at `zoom`, in colour `colour`.
inline game::SpriteFrame tableTopFrame(int zoom, std::uint8_t colour) {
    const int f = 1 << zoom;
    const int width = 128 / f, height = 64 / f;
    return sampleFrame(width, height, 4 / f, 315 / f, 255, [=](int px, int py) -> std::optional<SamplePixel> {
        // The diamond centred on the anchor, one row above the floor; in large pixels.
        const double c = (px + 0.5) * f - 64, r = (py + 0.5) * f - 32;
        if (std::abs(c) / 64 + std::abs(r) / 32 > 1)
            return std::nullopt;
        return SamplePixel{colour, std::uint8_t(150 - 1.5 * r)};
    });
}

inline game::SpriteFrame tableVaseFrame(int zoom) {
    const int f = 1 << zoom;
    return sampleFrame(8 / f, 40 / f, 64 / f, 300 / f, 255, [](int, int) {
        return std::optional(SamplePixel{kTableVase, 100});
    });
}

/// SampleTable.iff: the leader and the four tiles.
inline QByteArray sampleTableIff() {
    std::vector<ChunkSpec> chunks{{"OBJD", kTableLeader, 0x10, "Sample - Table",
                                   objectChunkContent({300, 1, kTableMaster, 0xFFFF, 0x7AB1E000, 0, 0})}};
    for (int tile = 1; tile <= 4; ++tile) {
        const int row = (tile - 1) / 2, column = (tile - 1) % 2;
        SampleDefinition definition{
            quint16(210 + tile), 1, kTableMaster, quint16(row << 8 | column), 0x7AB1E000u + quint32(tile), 0, 0};
        if (tile == 1) {
            definition.dynamicSpriteBase = 220;
            definition.dynamicSpriteCount = 1;
        }
        chunks.push_back({"OBJD", quint16(kTableLeader + tile), 0x10,
                          QByteArray("Sample - Table - ") + char('A' + tile - 1), objectChunkContent(definition)});
    }
    return buildIff(chunks, MapAt::Last);
}

/// SampleTable.spf: the palette, the sprites and the draw groups.
inline QByteArray sampleTableSpf() {
    std::vector<ChunkSpec> chunks{{"PALT", 20, 0, "table colours", paletteChunkContent(tableColour)}};
    for (int tile = 1; tile <= 4; ++tile) {
        const int row = (tile - 1) / 2, column = (tile - 1) % 2;
        std::vector<game::SpriteFrame> frames;
        for (int zoom = 0; zoom < 3; ++zoom)
            frames.push_back(tableTopFrame(zoom, tableTileColour(row, column)));
        chunks.push_back({"SPR2", quint16(210 + tile), 0, "top", spriteChunkContent(20, frames)});
    }
    chunks.push_back(
        {"SPR2", 220, 0, "vase", spriteChunkContent(20, {tableVaseFrame(0), tableVaseFrame(1), tableVaseFrame(2)})});
    for (int tile = 1; tile <= 4; ++tile) {
        std::vector<SampleImage> images;
        for (int zoom = 0; zoom < 3; ++zoom)
            for (int view = 0; view < 4; ++view) {
                SampleImage image{1u << (2 * view), quint32(3 - zoom), {}};
                image.entries.push_back(
                    entryFor(quint32(210 + tile), quint32(zoom), tableTopFrame(zoom, tableTileColour(0, 0)), zoom));
                if (tile == 1)
                    image.entries.push_back(entryFor(220, quint32(zoom), tableVaseFrame(zoom), zoom));
                images.push_back(image);
            }
        chunks.push_back({"DGRP", quint16(210 + tile), 0x10, "top", drawGroupChunkContent(images)});
    }
    // The leader's graphic: tile (0, 0)'s top alone.
    std::vector<SampleImage> catalogue;
    for (int zoom = 0; zoom < 3; ++zoom)
        for (int view = 0; view < 4; ++view)
            catalogue.push_back(SampleImage{
                1u << (2 * view), quint32(3 - zoom), {entryFor(211, quint32(zoom), tableTopFrame(zoom, 2), zoom)}});
    chunks.push_back({"DGRP", 300, 0x10, "catalogue", drawGroupChunkContent(catalogue)});
    return buildIff(chunks, MapAt::Last);
}

/// SampleTable.far.
inline QByteArray sampleTableArchive() {
    return farBytes({{"SampleTable.iff", sampleTableIff()}, {"SampleTable.spf", sampleTableSpf()}});
}

} // namespace tellura::test
