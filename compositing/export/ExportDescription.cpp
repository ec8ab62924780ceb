// Reading the object tool's export description: the XML that names the bitmap of every frame and channel, and the
// search of the export folder for the files it names.

#include "ExportDescription.h"

#include "Catalogue.h"
#include "KeptOriginals.h"
#include "Links.h"
#include "NativeNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

namespace tellura {

namespace {

constexpr QLatin1StringView kRootElement("objectsexportedfromthesims");

QString quoted(const QString& text) {
    return QStringLiteral("\u201c%1\u201d").arg(text);
}

/// Unicode's control characters (category Cc), which no file name of the object tool holds.
bool isControl(QChar c) {
    return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f);
}

/// A name from the description as it may be shown: control characters (which a message must not carry) become
/// U+FFFD.
QString shown(const QString& name) {
    QString text = name;
    for (QChar& c : text) {
        if (isControl(c))
            c = QChar::ReplacementCharacter;
    }
    return quoted(text);
}

/// Why a file name from the description is refused before the disk is looked at, within the description's line.
struct Refusal {
    QString reason;
};

/// The folders and file, relative to the export folder, that the described `fileName` names from the description's
/// folder `base` (relative to the export folder too). Only the text is looked at: the disk is searched afterwards.
QStringList relativeSegments(const QString& fileName, const QStringList& base) {
    const auto name = [&fileName] { return shown(fileName); };
    if (fileName.isEmpty())
        throw Refusal{QStringLiteral("a file name is empty.")};
    if (fileName.size() > kMaxDescribedNameLength)
        throw Refusal{QStringLiteral("a file name is %1 characters long, longer than any the object tool writes.")
                          .arg(fileName.size())};
    for (const QChar c : fileName) {
        if (isControl(c))
            throw Refusal{QStringLiteral("the file name %1 holds a control character.").arg(name())};
    }
    const auto isSeparator = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    // "\x", "/x", "\\server\share", "//server", "C:x", "C:\x": the object tool writes names relative to the
    // description's folder, never any of these.
    if (isSeparator(fileName.front()) || fileName.contains(QLatin1Char(':')))
        throw Refusal{QStringLiteral("the file name %1 leads outside the export folder.").arg(name())};

    QStringList segments = base;
    QString separated = fileName;
    separated.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = separated.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (segments.isEmpty())
                throw Refusal{QStringLiteral("the file name %1 leads outside the export folder.").arg(name())};
            segments.removeLast();
            continue;
        }
        // Windows drops the dots and spaces a name ends with, so "..." or ". ." may mean a folder other than the
        // one they read as; the object tool never writes such a name.
        if (std::ranges::all_of(part, [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(' '); }))
            throw Refusal{
                QStringLiteral("the file name %1 has a part made only of dots, %2.").arg(name(), quoted(part))};
        if (isWindowsDeviceName(part))
            throw Refusal{QStringLiteral("the file name %1 names the Windows device %2.").arg(name(), quoted(part))};
        segments << part;
    }
    if (segments.isEmpty())
        throw Refusal{QStringLiteral("the file name %1 names the export folder itself.").arg(name())};
    // The originals kept there are what "nothing lost" rests on: a described file is one Tellura! may replace.
    for (const QString& segment : std::as_const(segments)) {
        if (segment.compare(QLatin1String(kOriginalsFolder), Qt::CaseInsensitive) == 0)
            throw Refusal{QStringLiteral("the file name %1 leads into %2, where Tellura! keeps the original files.")
                              .arg(name(), quoted(QLatin1String(kOriginalsFolder)))};
    }
    return segments;
}

/// A fault of the markup found before the XML reader is started: where it is (an offset into the text) and why.
struct MarkupFault {
    qsizetype offset;
    QString reason;
};

/// Looks over the markup of `text` (bytes of an encoding that keeps ASCII as it is, or UTF-16 code units) for what the
/// reader is not to be given: a document type declaration, an element with more than kMaxElementAttributes attributes,
/// or elements nested deeper than kMaxElementDepth. Anything else that is wrong (a quote or comment not closed, say) is
/// left for the reader to report. One pass, whatever the text.
template <typename Char>
std::optional<MarkupFault> markupFault(const Char* text, qsizetype size) {
    const auto at = [&](qsizetype i, const char* ascii) {
        for (; *ascii; ++ascii, ++i) {
            if (i >= size || text[i] != Char(*ascii))
                return false;
        }
        return true;
    };
    const auto find = [&](qsizetype from, const char* ascii) {
        for (qsizetype i = from; i < size; ++i) {
            if (at(i, ascii))
                return i;
        }
        return size;
    };
    // An element's name for a message (its ASCII characters, enough to recognise it).
    const auto nameAt = [&](qsizetype from) {
        QString name;
        for (qsizetype n = from; n < size && n < from + 64 && text[n] > Char(' ') && text[n] < Char(127) &&
                                 text[n] != Char('/') && text[n] != Char('>');
             ++n)
            name += QLatin1Char(char(text[n]));
        return name;
    };
    int depth = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] != Char('<'))
            continue;
        if (at(i, "<!--")) {
            i = find(i + 4, "-->");
        } else if (at(i, "<![CDATA[")) {
            i = find(i + 9, "]]>");
        } else if (at(i, "<?")) {
            i = find(i + 2, "?>");
        } else if (at(i, "<!")) {
            return MarkupFault{i, QStringLiteral("it has a document type declaration, which the object tool never "
                                                 "writes.")};
        } else if (at(i, "</")) {
            depth = std::max(depth - 1, 0);
            i = find(i, ">");
        } else {
            // A start tag: its attributes are counted by their '=' outside the quoted values (which may hold '>' and
            // '=' but never '<').
            const qsizetype start = i;
            int attributes = 0;
            Char quote = 0;
            for (++i; i < size && (quote || text[i] != Char('>')); ++i) {
                if (quote) {
                    if (text[i] == quote)
                        quote = 0;
                } else if (text[i] == Char('"') || text[i] == Char('\'')) {
                    quote = text[i];
                } else if (text[i] == Char('=') && ++attributes > kMaxElementAttributes) {
                    return MarkupFault{start, QStringLiteral("the element %1 has more than %2 attributes; the object "
                                                             "tool writes at most a few dozen.")
                                                  .arg(quoted(nameAt(start + 1)))
                                                  .arg(kMaxElementAttributes)};
                }
            }
            if (i < size && text[i - 1] != Char('/') && ++depth > kMaxElementDepth)
                return MarkupFault{start, QStringLiteral("its elements are nested more than %1 deep; the object "
                                                         "tool's are nested 5 deep.")
                                              .arg(kMaxElementDepth)};
        }
    }
    return std::nullopt;
}

/// Why a description's text cannot be read, on which line.
struct TextFault {
    int line;
    QString reason;
};

/// A description's bytes decoded to text as the reader reads them, and why the text cannot be read when it cannot.
struct DecodedText {
    QString text;
    std::optional<TextFault> fault;
};

/// The encoding a description's XML declaration names, if it names one.
std::optional<QString> declaredEncoding(const QString& text) {
    static const QRegularExpression declaration(QStringLiteral(R"(^<\?xml\s[^>]*?\bencoding\s*=\s*(["'])([^"'>]*)\1)"));
    const QRegularExpressionMatch match = declaration.match(QStringView(text).left(1024));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(2);
}

/// The object tool writes UTF-8, and a text editor may save the description again in UTF-16 or UTF-32, with a byte
/// order mark (which is then believed whatever the declaration says). Any other encoding would need a decoder of its
/// own, run past the limits looked at before the reader starts (one whose markup is not ASCII, such as EBCDIC, could
/// hide every tag from them), so it is refused. The text is decoded here, whole, before anything else looks at it.
DecodedText decodeDescription(const QByteArray& bytes) {
    DecodedText decoded;
    const QStringConverter::Encoding encoding =
        QStringConverter::encodingForData(bytes, u'<').value_or(QStringConverter::Utf8);
    if (encoding == QStringConverter::Utf8) {
        decoded.text = QString::fromUtf8(bytes);
        if (const qsizetype bad = firstInvalidUtf8(bytes); bad >= 0) {
            decoded.fault =
                TextFault{int(std::count(bytes.begin(), bytes.begin() + bad, '\n')) + 1,
                          QStringLiteral("its text is not UTF-8: the byte 0x%1 on this line is not part of a "
                                         "character.")
                              .arg(quint8(bytes[bad]), 2, 16, QLatin1Char('0'))};
        }
    } else {
        QStringDecoder decode(encoding, QStringConverter::Flag::Stateless);
        decoded.text = decode(bytes);
        if (decode.hasError()) {
            const qsizetype bad = decoded.text.indexOf(QChar::ReplacementCharacter);
            decoded.fault = TextFault{
                int(std::count(decoded.text.cbegin(), decoded.text.cbegin() + std::max<qsizetype>(bad, 0), u'\n')) + 1,
                QStringLiteral("its text is not %1.").arg(QLatin1String(QStringConverter::nameForEncoding(encoding)))};
        }
    }
    if (decoded.text.startsWith(QChar::ByteOrderMark))
        decoded.text.remove(0, 1);
    if (const std::optional<QString> declared = declaredEncoding(decoded.text); declared && !decoded.fault) {
        static const QStringList unicode{QStringLiteral("UTF-8"),    QStringLiteral("UTF-16"),
                                         QStringLiteral("UTF-16LE"), QStringLiteral("UTF-16BE"),
                                         QStringLiteral("UTF-32"),   QStringLiteral("UTF-32LE"),
                                         QStringLiteral("UTF-32BE")};
        if (!unicode.contains(declared->trimmed(), Qt::CaseInsensitive))
            decoded.fault =
                TextFault{1, QStringLiteral("it declares the encoding %1; the object tool writes UTF-8, and a "
                                            "description is read in UTF-8, UTF-16 or UTF-32 only.")
                                 .arg(shown(*declared))};
    }
    return decoded;
}

/// The name of the root element of `text` as far as its start shows it, passing over the declaration, processing
/// instructions and comments (a document type gives the name the root must have); empty when the text does not come
/// to a whole name.
QStringView rootNameOf(QStringView text) {
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    const auto nameFrom = [&](qsizetype from) -> QStringView {
        qsizetype end = from;
        while (end < text.size() && !isBlank(text[end]) && text[end] != u'/' && text[end] != u'>' && text[end] != u'[')
            ++end;
        return end < text.size() ? text.mid(from, end - from) : QStringView();
    };
    qsizetype at = 0;
    while (true) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        const QStringView rest = text.mid(at);
        if (rest.startsWith(u"<?") || rest.startsWith(u"<!--")) {
            const bool comment = rest.startsWith(u"<!--");
            const qsizetype end = text.indexOf(comment ? u"-->" : u"?>", at + (comment ? 4 : 2));
            if (end < 0)
                return {};
            at = end + (comment ? 3 : 2);
        } else if (rest.startsWith(u"<!DOCTYPE")) {
            at += 9;
            while (at < text.size() && isBlank(text[at]))
                ++at;
            return nameFrom(at);
        } else if (rest.startsWith(u'<')) {
            return nameFrom(at + 1);
        } else {
            return {};
        }
    }
}

/// Finds described files in one export folder. Every folder is listed once and every link looked at once, however
/// many names pass through them.
class DiskNames {
public:
    explicit DiskNames(const QString& root)
        : m_root(QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
        , m_canonicalRoot(QFileInfo(m_root).canonicalFilePath()) {}

    const QString& root() const { return m_root; }

    /// The file at `segments` (relative to the root, as relativeSegments gives them), matched without regard to
    /// letter case, as a path under the root; empty when there is no such file. `fileName` is the name as described,
    /// for the messages.
    QString find(const QStringList& segments, const QString& fileName) {
        if (m_canonicalRoot.isEmpty())
            return {};
        // Each step keeps the folder's real place on disk (links inside the root resolved), which keys the caches,
        // and the path as the caller will see it, under the root as the caller gave it.
        QString folder = m_canonicalRoot;
        QString path = m_root;
        for (qsizetype i = 0; i < segments.size(); ++i) {
            const Listing& entries = listing(folder);
            const auto found = entries.constFind(segments[i].toCaseFolded());
            if (found == entries.constEnd())
                return {};
            const QFileInfo& info = pick(*found, segments[i], path, fileName);
            path += QLatin1Char('/') + info.fileName();
            const Entry& each = entry(info, path, fileName);
            const bool last = i + 1 == segments.size();
            if (each.kind == Entry::File && last)
                return path;
            if (each.kind != Entry::Folder || last)
                return {};
            folder = each.physical;
        }
        return {};
    }

private:
    struct Entry {
        enum Kind { File, Folder, Other, Outside, Originals, Loop };
        Kind kind = Other;
        /// Where it is on disk, links resolved.
        QString physical;
    };

    /// A folder's entries keyed by their case-folded names. Their details come from the listing (on most file
    /// systems without asking the disk again for each).
    using Listing = QHash<QString, QList<QFileInfo>>;

    const Listing& listing(const QString& folder) {
        auto cached = m_listings.constFind(folder);
        if (cached != m_listings.constEnd())
            return *cached;
        Listing entries;
        QDirIterator all(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (all.hasNext()) {
            all.next();
            const QFileInfo info = all.fileInfo();
            entries[info.fileName().toCaseFolded()] << info;
        }
        return *m_listings.insert(folder, std::move(entries));
    }

    /// Of the entries that match `wanted` without regard to case, the one to use.
    const QFileInfo& pick(const QList<QFileInfo>& candidates, const QString& wanted, const QString& folderPath,
                          const QString& fileName) const {
        if (candidates.size() == 1)
            return candidates.front();
        for (const QFileInfo& candidate : candidates) {
            if (candidate.fileName() == wanted)
                return candidate;
        }
        QStringList paths;
        for (const QFileInfo& candidate : candidates)
            paths << quoted(QDir::toNativeSeparators(relative(folderPath + QLatin1Char('/') + candidate.fileName())));
        paths.sort();
        throw Refusal{QStringLiteral("the file name %1 could mean %2, which differ only in letter case.")
                          .arg(shown(fileName), paths.join(QStringLiteral(" or ")))};
    }

    /// What the listed entry `info` is. `path` is the same entry as the caller sees it.
    const Entry& entry(const QFileInfo& info, const QString& path, const QString& fileName) {
        const QString physical = info.filePath();
        auto cached = m_entries.constFind(physical);
        if (cached == m_entries.constEnd())
            cached = m_entries.insert(physical, look(info));
        const auto link = [&] { return quoted(QDir::toNativeSeparators(relative(path))); };
        if (cached->kind == Entry::Outside)
            throw Refusal{QStringLiteral("the file name %1 leads outside the export folder through the link %2.")
                              .arg(shown(fileName), link())};
        if (cached->kind == Entry::Loop)
            throw Refusal{
                QStringLiteral("the file name %1 leads into a loop of links at %2.").arg(shown(fileName), link())};
        if (cached->kind == Entry::Originals)
            throw Refusal{QStringLiteral("the file name %1 leads through the link %2 into %3, where Tellura! keeps "
                                         "the original files.")
                              .arg(shown(fileName), link(), quoted(QLatin1String(kOriginalsFolder)))};
        return *cached;
    }

    Entry look(const QFileInfo& info) const {
        Entry found;
        found.physical = info.filePath();
        if (!info.isSymbolicLink() && !info.isJunction()) {
            found.kind = info.isDir() ? Entry::Folder : info.isFile() ? Entry::File : Entry::Other;
            return found;
        }
        // Followed one by one first: Qt gives a link in a loop a canonical path, itself.
        switch (followLinks(info.filePath())) {
        case LinkEnd::Loop:
            found.kind = Entry::Loop;
            return found;
        case LinkEnd::Nothing:
            return found;
        case LinkEnd::Entry:
            break;
        }
        found.physical = info.canonicalFilePath();
        if (found.physical.isEmpty()) // gone meanwhile
            return found;
        if (!isInsideFolder(found.physical, m_canonicalRoot)) {
            found.kind = Entry::Outside;
            return found;
        }
        const QStringList within = found.physical.mid(m_canonicalRoot.size()).split(QLatin1Char('/'));
        if (within.contains(QLatin1String(kOriginalsFolder), Qt::CaseInsensitive)) {
            found.kind = Entry::Originals;
            return found;
        }
        const QFileInfo target(found.physical);
        found.kind = target.isDir() ? Entry::Folder : target.isFile() ? Entry::File : Entry::Other;
        return found;
    }

    QString relative(const QString& path) const { return QDir(m_root).relativeFilePath(path); }

    QString m_root;
    QString m_canonicalRoot;
    QHash<QString, Listing> m_listings;
    QHash<QString, Entry> m_entries;
};

/// Reads one description; every fault is raised with the file's name and the line.
class DescriptionReader {
public:
    DescriptionReader(const QString& xmlPath, DiskNames& disk)
        : m_path(QDir::cleanPath(QFileInfo(xmlPath).absoluteFilePath()))
        , m_disk(disk) {
        const QString relative = QDir(disk.root()).relativeFilePath(m_path);
        m_shownName = relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative)
                          ? QFileInfo(m_path).fileName()
                          : relative;
    }

    ExportDescription read() { return read(load()); }

    /// Reads the description from `bytes`, the file's content as read already (no more than
    /// kMaxDescriptionBytes + 1 of it).
    ExportDescription read(const QByteArray& bytes) {
        if (bytes.size() > kMaxDescriptionBytes)
            tooLarge();
        if (std::ranges::all_of(bytes, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }))
            fail(0, QStringLiteral("the file is empty."));
        ExportDescription description;
        description.path = m_path;
        parse(bytes, description);
        resolve(description);
        return description;
    }

private:
    enum class Place { Document, Root, Sprites, Sprite, Frame, Channel, Other };

    [[noreturn]] void fail(int line, const QString& reason) const {
        const QString where = line > 0 ? QStringLiteral(", line %1").arg(line) : QString();
        throw DescriptionError(m_path,
                               QStringLiteral("Cannot use the export description %1%2: %3")
                                   .arg(quoted(QDir::toNativeSeparators(m_shownName)), where, reason),
                               line);
    }

    QByteArray load() const {
        const QFileInfo info(m_path);
        if (!info.exists())
            fail(0, QStringLiteral("the file is not there."));
        if (!info.isFile())
            fail(0, QStringLiteral("it is not a file."));
        // Refused from its size before a byte is read, and read no further than the limit should it grow meanwhile.
        if (info.size() > kMaxDescriptionBytes)
            tooLarge();
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            fail(0, QStringLiteral("the file cannot be read: %1.").arg(file.errorString()));
        // A byte more than it had, to see whether it has grown since; never more than the limit.
        QByteArray bytes = file.read(info.size() + 1);
        if (bytes.size() > info.size())
            bytes += file.read(kMaxDescriptionBytes + 1 - bytes.size());
        return bytes;
    }

    [[noreturn]] void tooLarge() const {
        fail(0, QStringLiteral("it is larger than %1 MB, far larger than any description the object tool writes.")
                    .arg(kMaxDescriptionBytes / (1024 * 1024)));
    }

    /// The line the reader has come to.
    int currentLine() const { return int(std::min<qint64>(m_xml.lineNumber(), std::numeric_limits<int>::max())); }
    /// The line on which the current element starts (where the token before it ended): an element's attributes may
    /// spread over several lines.
    int line() const { return m_line; }

    /// The integer attribute `name` of the current element; none when it is absent.
    std::optional<int> integer(QLatin1StringView name) const {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!attributes.hasAttribute(name))
            return std::nullopt;
        const QStringView text = attributes.value(name);
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok)
            fail(line(), QStringLiteral("the attribute %1 of %2 is %3, not a whole number.")
                             .arg(quoted(name), quoted(m_xml.name().toString()), shown(text.toString())));
        return value;
    }

    QString text(QLatin1StringView name) const { return m_xml.attributes().value(name).toString(); }

    [[noreturn]] void missing(QLatin1StringView attribute) const {
        fail(line(), QStringLiteral("a %1 has no %2.").arg(quoted(m_xml.name().toString()), quoted(attribute)));
    }

    void parse(const QByteArray& bytes, ExportDescription& description) {
        const DecodedText decoded = decodeDescription(bytes);
        if (decoded.fault)
            fail(decoded.fault->line, decoded.fault->reason);
        const QString& text = decoded.text;
        checkMarkup(markupFault(text.utf16(), text.size()), [&](qsizetype offset) {
            return int(std::count(text.begin(), text.begin() + offset, QLatin1Char('\n'))) + 1;
        });
        // The reader takes the text as it is, whatever its declaration says.
        m_xml.addData(text);
        // The object tool writes no namespaces; leaving them unprocessed saves the work of looking prefixes up.
        m_xml.setNamespaceProcessing(false);
        std::vector<Place> open;
        while (!m_xml.atEnd()) {
            m_line = currentLine();
            switch (m_xml.readNext()) {
            case QXmlStreamReader::DTD:
                // A document type declaration is where entities are declared (and expanded a billionfold by a
                // hostile file); the object tool writes none, so none is read.
                fail(line(), QStringLiteral("it has a document type declaration, which the object tool never writes."));
            case QXmlStreamReader::EntityReference:
                fail(line(), QStringLiteral("it refers to the entity %1, which is not read.")
                                 .arg(quoted(m_xml.name().toString())));
            case QXmlStreamReader::StartElement:
                // The reader passes over the blank lines before the root element without a token, so the root's line
                // is the one its start tag ends on.
                if (open.empty())
                    m_line = currentLine();
                open.push_back(start(open.empty() ? Place::Document : open.back(), description));
                break;
            case QXmlStreamReader::EndElement:
                open.pop_back();
                break;
            default:
                break;
            }
        }
        if (m_xml.hasError())
            fail(currentLine(), QStringLiteral("it is not well-formed XML (%1).").arg(m_xml.errorString()));
    }

    template <typename LineOf>
    void checkMarkup(const std::optional<MarkupFault>& fault, LineOf lineOf) const {
        if (fault)
            fail(lineOf(fault->offset), fault->reason);
    }

    /// Takes in the element just started inside `parent`, and says what it is.
    Place start(Place parent, ExportDescription& description) {
        const QStringView name = m_xml.name();
        switch (parent) {
        case Place::Document:
            if (name != kRootElement)
                fail(line(), QStringLiteral("it is not an export description of The Sims Transmogrifier (its root "
                                            "element is %1, not %2).")
                                 .arg(quoted(name.toString()), quoted(kRootElement)));
            description.objectFileName = text(QLatin1StringView("objectfilename"));
            return Place::Root;
        case Place::Root:
            return name == QLatin1StringView("sprites") ? Place::Sprites : Place::Other;
        case Place::Sprites:
            if (name != QLatin1StringView("sprite"))
                return Place::Other;
            description.sprites.push_back(sprite());
            return Place::Sprite;
        case Place::Sprite:
            if (name != QLatin1StringView("spriteframe"))
                return Place::Other;
            description.sprites.back().frames.push_back(frame(int(description.sprites.back().frames.size())));
            return Place::Frame;
        case Place::Frame:
            if (name != QLatin1StringView("spritechannel"))
                return Place::Other;
            channel(description.sprites.back().frames.back());
            return Place::Channel;
        case Place::Channel:
        case Place::Other:
            break;
        }
        return Place::Other;
    }

    DescribedSprite sprite() const {
        DescribedSprite sprite;
        sprite.line = line();
        sprite.name = text(QLatin1StringView("name"));
        if (sprite.name.isEmpty())
            missing(QLatin1StringView("name"));
        sprite.id = integer(QLatin1StringView("id")).value_or(0);
        sprite.type = integer(QLatin1StringView("type")).value_or(0);
        return sprite;
    }

    DescribedFrame frame(int position) const {
        DescribedFrame frame;
        frame.line = line();
        frame.index = integer(QLatin1StringView("index")).value_or(position);
        const std::optional<int> zoom = integer(QLatin1StringView("zoom"));
        if (!zoom)
            missing(QLatin1StringView("zoom"));
        if (*zoom < 0 || *zoom > 2)
            fail(line(), QStringLiteral("a %1 has the zoom %2; the zooms are 0 (large), 1 (medium) and 2 (small).")
                             .arg(quoted(QStringLiteral("spriteframe")))
                             .arg(*zoom));
        const std::optional<int> rotation = integer(QLatin1StringView("rot"));
        if (!rotation)
            missing(QLatin1StringView("rot"));
        if (*rotation < 0 || *rotation > 3)
            fail(line(), QStringLiteral("a %1 has the view %2; the views are 0 to 3.")
                             .arg(quoted(QStringLiteral("spriteframe")))
                             .arg(*rotation));
        frame.zoom = *zoom;
        frame.rotation = *rotation;
        frame.x = integer(QLatin1StringView("x")).value_or(0);
        frame.y = integer(QLatin1StringView("y")).value_or(0);
        const std::optional<int> width = integer(QLatin1StringView("width"));
        const std::optional<int> height = integer(QLatin1StringView("height"));
        frame.width = width.value_or(0);
        frame.height = height.value_or(0);
        frame.givesPlace = width && height;
        frame.paletteId = integer(QLatin1StringView("paletteid")).value_or(0);
        frame.transparentPixel = integer(QLatin1StringView("transparentpixel")).value_or(0);
        return frame;
    }

    void channel(DescribedFrame& frame) const {
        DescribedChannel channel;
        channel.line = line();
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!attributes.hasAttribute(QLatin1StringView("type")))
            missing(QLatin1StringView("type"));
        const QString type = text(QLatin1StringView("type")).trimmed().toLower();
        if (type != QLatin1String("p") && type != QLatin1String("z") && type != QLatin1String("a"))
            fail(line(),
                 QStringLiteral("a %1 has the type %2; the channels are %3, %4 and %5.")
                     .arg(quoted(QStringLiteral("spritechannel")), shown(text(QLatin1StringView("type"))),
                          quoted(QStringLiteral("p")), quoted(QStringLiteral("z")), quoted(QStringLiteral("a"))));
        channel.type = type.front().toLatin1();
        if (frame.channel(channel.type))
            fail(line(), QStringLiteral("the frame has a second %1 channel.").arg(quoted(type)));
        if (!attributes.hasAttribute(QLatin1StringView("filename")))
            missing(QLatin1StringView("filename"));
        channel.fileName = text(QLatin1StringView("filename"));
        frame.channels.push_back(std::move(channel));
    }

    /// Finds every channel's file, once the whole description has been read.
    void resolve(ExportDescription& description) {
        const QString relativeFolder = QDir(m_disk.root()).relativeFilePath(QFileInfo(m_path).absolutePath());
        QStringList base;
        if (relativeFolder != QLatin1String("."))
            base = relativeFolder.split(QLatin1Char('/'));
        if (relativeFolder.startsWith(QLatin1String("../")) || relativeFolder == QLatin1String("..") ||
            QDir::isAbsolutePath(relativeFolder))
            fail(0, QStringLiteral("it is not in the export folder %1.")
                        .arg(quoted(QDir::toNativeSeparators(m_disk.root()))));
        for (DescribedSprite& sprite : description.sprites) {
            for (DescribedFrame& frame : sprite.frames) {
                for (DescribedChannel& channel : frame.channels) {
                    try {
                        channel.path = m_disk.find(relativeSegments(channel.fileName, base), channel.fileName);
                    } catch (const Refusal& refusal) {
                        fail(channel.line, refusal.reason);
                    }
                }
            }
        }
    }

    QString m_path;
    QString m_shownName;
    DiskNames& m_disk;
    QXmlStreamReader m_xml;
    int m_line = 0;
};

} // namespace

const DescribedChannel* DescribedFrame::channel(char type) const {
    const auto found = std::ranges::find(channels, type, &DescribedChannel::type);
    return found == channels.end() ? nullptr : &*found;
}

QString describedFrameMismatch(const DescribedFrame& frame, QSize bitmap, QSize large) {
    const auto pixels = [](QSize size) {
        return QStringLiteral("%1 \u00d7 %2 pixels").arg(size.width()).arg(size.height());
    };
    if (frame.givesPlace) {
        const QSize size(frame.width, frame.height);
        // Widened before adding, so that no sum of the description's numbers overflows.
        const bool inside = frame.x >= 0 && frame.y >= 0 && frame.width >= 0 && frame.height >= 0 &&
                            qint64(frame.x) + frame.width <= bitmap.width() &&
                            qint64(frame.y) + frame.height <= bitmap.height();
        if (size != bitmap && !inside)
            return QStringLiteral("its frame in the export description, %1 at %2, %3, does not lie on its %4.")
                .arg(pixels(size))
                .arg(frame.x)
                .arg(frame.y)
                .arg(pixels(bitmap));
    }
    if (frame.zoom > 0 && large.isValid()) {
        const int shift = frame.zoom;
        const auto near = [shift](int got, int whole) {
            return got == (whole >> shift) || got == ((whole + (1 << shift) - 1) >> shift);
        };
        if (!near(bitmap.width(), large.width()) || !near(bitmap.height(), large.height()))
            return QStringLiteral("it is %1, but the large frame of its view is %2, and the %3 one is %4 of it (%5).")
                .arg(pixels(bitmap), pixels(large), zoomWord(frame.zoom),
                     frame.zoom == 1 ? QStringLiteral("half") : QStringLiteral("a quarter"),
                     pixels(QSize(large.width() >> shift, large.height() >> shift)));
    }
    return {};
}

QString ExportDescription::objectName() const {
    QString name = objectFileName.trimmed();
    name = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (name.endsWith(QLatin1String(".iff"), Qt::CaseInsensitive))
        name.chop(4);
    return name.isEmpty() ? QFileInfo(path).completeBaseName() : name;
}

DescriptionError::DescriptionError(const QString& xmlPath, const QString& message, int line)
    : PictureError(xmlPath, message)
    , m_line(line) {}

ExportDescription readExportDescription(const QString& xmlPath, const QString& root) {
    DiskNames disk(root);
    return DescriptionReader(xmlPath, disk).read();
}

ExportDescriptions scanExportDescriptions(const QString& root) {
    DiskNames disk(root);
    ExportDescriptions scanned;
    if (!QFileInfo(disk.root()).isDir())
        return scanned;

    QStringList candidates;
    QStringList folders{disk.root()};
    while (!folders.isEmpty()) {
        const QString folder = folders.takeLast();
        QDirIterator entries(folder, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            entries.next();
            const QFileInfo info = entries.fileInfo();
            if (info.isDir()) {
                if (!isLink(info) && info.fileName().compare(QLatin1String(kOriginalsFolder), Qt::CaseInsensitive) != 0)
                    folders << info.filePath();
            } else if (info.isFile() && info.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0) {
                // Only a file: opening a pipe named *.xml would wait for a writer.
                candidates << info.filePath();
            }
        }
    }
    candidates.sort();

    std::vector<ExportDescription> read;
    for (const QString& path : std::as_const(candidates)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Read whole (up to the limit), and decoded as the reader decodes it: the root element may follow a long
        // comment, or the file may be in UTF-16.
        // As much as it holds, one byte past the limit at most: read() makes room for all it is asked for first.
        const QByteArray bytes = file.read(std::clamp<qint64>(file.size(), 0, kMaxDescriptionBytes) + 1);
        if (!looksLikeExportDescription(bytes))
            continue;
        try {
            read.push_back(DescriptionReader(path, disk).read(bytes));
        } catch (const DescriptionError& error) {
            scanned.damaged.push_back(error);
        }
    }

    // A copy of an object's description (a backup in a sub-folder, say) is not a second object: the description
    // nearest the top of the folder is used, the first in path order of those as near.
    const auto depth = [&disk](const ExportDescription& description) {
        return QDir(disk.root()).relativeFilePath(description.path).count(QLatin1Char('/'));
    };
    std::vector<std::size_t> order(read.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::ranges::stable_sort(order, {}, [&](std::size_t i) { return depth(read[i]); });
    std::vector<bool> isCopy(read.size(), false);
    for (std::size_t k = 0; k < order.size(); ++k) {
        for (std::size_t before = 0; before < k && !isCopy[order[k]]; ++before) {
            if (!isCopy[order[before]] &&
                read[order[before]].objectName().compare(read[order[k]].objectName(), Qt::CaseInsensitive) == 0)
                isCopy[order[k]] = true;
        }
    }
    for (std::size_t i = 0; i < read.size(); ++i)
        (isCopy[i] ? scanned.copies : scanned.descriptions).push_back(std::move(read[i]));
    return scanned;
}

std::vector<ExportDescription> findExportDescriptions(const QString& root) {
    ExportDescriptions scanned = scanExportDescriptions(root);
    if (!scanned.damaged.empty())
        throw scanned.damaged.front();
    std::vector<ExportDescription> all = std::move(scanned.descriptions);
    std::ranges::move(scanned.copies, std::back_inserter(all));
    std::ranges::sort(all, {}, &ExportDescription::path);
    return all;
}

bool looksLikeExportDescription(const QByteArray& start) {
    return rootNameOf(decodeDescription(start).text) == kRootElement;
}

} // namespace tellura
