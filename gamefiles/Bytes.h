/*
 * Reads fixed-width numbers at a byte offset in either byte order, and writes them either appended
 * to an array or over bytes already in it. No helper checks bounds: a read needs its offset plus
 * its width inside the view, and setLe32 and setBe32 need four bytes already present at the
 * offset.
 */
#pragma once

// Little helpers for reading numbers out of a file's bytes. Every caller checks the bounds first; these only read.

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>
#include <cstdint>

namespace tellura::game::detail {

// The bytes are read as uchar, so u8 gives 0 to 255 whatever the sign of char.
inline const uchar* at(QByteArrayView bytes, qsizetype offset) {
    return reinterpret_cast<const uchar*>(bytes.data()) + offset;
}
inline quint8 u8(QByteArrayView bytes, qsizetype offset) {
    return *at(bytes, offset);
}
inline quint16 le16(QByteArrayView bytes, qsizetype offset) {
    return qFromLittleEndian<quint16>(at(bytes, offset));
}
inline quint32 le32(QByteArrayView bytes, qsizetype offset) {
    return qFromLittleEndian<quint32>(at(bytes, offset));
}
inline quint16 be16(QByteArrayView bytes, qsizetype offset) {
    return qFromBigEndian<quint16>(at(bytes, offset));
}
inline quint32 be32(QByteArrayView bytes, qsizetype offset) {
    return qFromBigEndian<quint32>(at(bytes, offset));
}

// Low byte first: putLe16(out, 0x1234) appends 0x34 then 0x12; the Be forms append the high byte
// first.
inline void putLe16(QByteArray& out, quint16 value) {
    const char bytes[2] = {char(value & 0xFF), char(value >> 8)};
    out.append(bytes, 2);
}
inline void putLe32(QByteArray& out, quint32 value) {
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char(value >> 24)};
    out.append(bytes, 4);
}
inline void putBe16(QByteArray& out, quint16 value) {
    const char bytes[2] = {char(value >> 8), char(value & 0xFF)};
    out.append(bytes, 2);
}
inline void putBe32(QByteArray& out, quint32 value) {
    const char bytes[4] = {char(value >> 24), char((value >> 16) & 0xFF), char((value >> 8) & 0xFF),
                           char(value & 0xFF)};
    out.append(bytes, 4);
}
// Overwrites in place and never grows the array, for a field whose value is known only after later
// bytes are appended, as FarArchive::write does with its manifest offset.
inline void setLe32(QByteArray& out, qsizetype offset, quint32 value) {
    qToLittleEndian<quint32>(value, reinterpret_cast<uchar*>(out.data()) + offset);
}
inline void setBe32(QByteArray& out, qsizetype offset, quint32 value) {
    qToBigEndian<quint32>(value, reinterpret_cast<uchar*>(out.data()) + offset);
}

} // namespace tellura::game::detail
