// The faces file at the top of an export folder: faces kept and brought back, entries that cannot be used passed
// over one by one, keys it does not know kept, and a damaged file set aside rather than written over.

#include "FacesFile.h"
#include "PictureFiles.h"
#include "TestExports.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tellura;

namespace {

// A missing or unreadable file reads as empty bytes, the same as an empty file. So comparing
// against an empty expected value cannot tell the two apart.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written. WriteOnly truncates a file that is
// already there.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// kWall holds the same six corner numbers as paintingEntry's face string, pair by pair, and the
// default framing. An entry without framing, focus or zoom keys therefore reads back equal to
// kWall under kPainting.
const FaceKey kPainting{QStringLiteral("Painting"), QStringLiteral("painting"), 0};
const KeptFace kWall{Face{QPointF(40, 150), QPointF(96, 122), QPointF(40, 206)}, FramingChoice{}};

// One entry as the file holds it, for the painting's view 0 unless the test changes it.
QJsonObject paintingEntry() {
    // No framing, focus or zoom keys are given, so the entry stands for the default FramingChoice.
    // That is why finding kPainting after reading it compares equal to kWall.
    return QJsonObject{{QStringLiteral("object"), QStringLiteral("Painting")},
                       {QStringLiteral("sprite"), QStringLiteral("painting")},
                       {QStringLiteral("view"), 0},
                       {QStringLiteral("face"), QStringLiteral("40,150,96,122,40,206")}};
}

// Only the version and the faces list; tests that need other top-level keys build the object
// themselves.
QByteArray fileWith(const QJsonArray& faces) {
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("faces"), faces}}).toJson();
}

} // namespace

// Qt Test runs init before every test function, so each test works in its own fresh temporary
// folder.
class TestFacesFile : public QObject {
    Q_OBJECT
private slots:
    void init();

    void facesComeBackAsTheyWereKept();
    void noFileMeansNoFacesAndNothingWritten();
    void keysItDoesNotKnowAreKept();
    void laterEntryOfAKeyWinsAndSettingLeavesOne();
    void entryThatCannotBeUsedIsPassedOverAndKept_data();
    void entryThatCannotBeUsedIsPassedOverAndKept();
    void damagedFileIsSetAsideUnderANewName_data();
    void damagedFileIsSetAsideUnderANewName();
    void fileThatCannotBeSetAsideIsNeverWrittenOver();
    void linksAreNeverFollowed_data();
    void linksAreNeverFollowed();

private:
    // Only valid after init has made m_dir; it is the path FacesFile::read is expected to report
    // as path().
    QString facesPath() const { return m_dir->filePath(QString::fromLatin1(kFacesFileName)); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFacesFile::init() {
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder, so no
    // file carries over from one test to the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Set faces survive write and read unchanged, including fractional corners, Fill and Fit framings,
// and names holding spaces and quotes.
void TestFacesFile::facesComeBackAsTheyWereKept() {
    // Corners in fractions that two decimals would not hold, each framing, views and names with spaces and quotes.
    const std::vector<std::pair<FaceKey, KeptFace>> kept{
        {kPainting, kWall},
        {{QStringLiteral("Painting"), QStringLiteral("painting"), 3},
         {Face{QPointF(10.125, 20.1), QPointF(50.3, 0.0), QPointF(10.125, 60.7)},
          FramingChoice{Framing::Fill, QPointF(0.25, 0.8), 2.5}}},
        {{QStringLiteral("Rug \u201cRed\u201d"), QStringLiteral("floor \"a\""), 1},
         {Face{QPointF(0, 40), QPointF(40, 20), QPointF(40, 60)}, FramingChoice{Framing::Fit, {0.5, 0.5}, 1}}},
    };
    FacesFile file = FacesFile::read(m_dir->path());
    for (const auto& [key, face] : kept)
        file.set(key, face);
    // set marks the file changed; write clears the mark.
    QVERIFY(file.isChanged());
    file.write();
    QVERIFY(!file.isChanged());

    const FacesFile again = FacesFile::read(m_dir->path());
    QVERIFY2(again.problems().isEmpty(), qPrintable(again.problems().join('\n')));
    for (const auto& [key, face] : kept)
        QCOMPARE(again.find(key), std::optional<KeptFace>(face));
    // A key differing only in view finds nothing, so the view is part of the key.
    QVERIFY(!again.find({QStringLiteral("Painting"), QStringLiteral("painting"), 1}));
    QVERIFY(!again.find({QStringLiteral("painting"), QStringLiteral("painting"), 0})); // names are exact
}

// Reading a folder without a faces file is not a problem and creates nothing, yet path() already
// names where a write would go.
void TestFacesFile::noFileMeansNoFacesAndNothingWritten() {
    const FacesFile file = FacesFile::read(m_dir->path());
    QVERIFY(file.problems().isEmpty());
    QVERIFY(!file.find(kPainting));
    QCOMPARE(file.path(), facesPath());
    QVERIFY(!QFileInfo::exists(facesPath()));
}

// An unknown key inside an entry and another at the top level must both survive a read, a set and
// a write.
void TestFacesFile::keysItDoesNotKnowAreKept() {
    QJsonObject entry = paintingEntry();
    entry.insert(QStringLiteral("note"), QStringLiteral("from a later Tellura!"));
    QJsonObject top{{QStringLiteral("version"), 1},
                    {QStringLiteral("faces"), QJsonArray{entry}},
                    {QStringLiteral("made by"), QJsonArray{1, 2, 3}}};
    QVERIFY(writeFile(facesPath(), QJsonDocument(top).toJson()));

    FacesFile file = FacesFile::read(m_dir->path());
    QVERIFY(file.problems().isEmpty());
    QCOMPARE(file.find(kPainting), std::optional<KeptFace>(kWall));
    // The face is moved and the framing becomes Fill, so the entry's known keys are rewritten
    // while its "note" is kept beside them.
    const KeptFace moved{kWall.face.translated(QPointF(3, 0)), FramingChoice{Framing::Fill, {0.5, 0.5}, 1}};
    file.set(kPainting, moved);
    file.write();

    const QJsonObject written = QJsonDocument::fromJson(readAll(facesPath())).object();
    QCOMPARE(written.value(QStringLiteral("made by")), QJsonValue(QJsonArray{1, 2, 3}));
    const QJsonObject writtenEntry = written.value(QStringLiteral("faces")).toArray().at(0).toObject();
    QCOMPARE(writtenEntry.value(QStringLiteral("note")).toString(), QStringLiteral("from a later Tellura!"));
    QCOMPARE(FacesFile::read(m_dir->path()).find(kPainting), std::optional<KeptFace>(moved));
}

// Two entries with the same key: reading keeps the face from the later one. After set and write
// only one entry for the key remains.
void TestFacesFile::laterEntryOfAKeyWinsAndSettingLeavesOne() {
    QJsonObject later = paintingEntry();
    later.insert(QStringLiteral("face"), QStringLiteral("1,2,30,2,1,40"));
    QVERIFY(writeFile(facesPath(), fileWith({paintingEntry(), later})));
    FacesFile file = FacesFile::read(m_dir->path());
    QCOMPARE(file.find(kPainting)->face, (Face{QPointF(1, 2), QPointF(30, 2), QPointF(1, 40)}));

    file.set(kPainting, kWall);
    file.write();
    QCOMPARE(QJsonDocument::fromJson(readAll(facesPath())).object().value(QStringLiteral("faces")).toArray().size(), 1);
    QCOMPARE(FacesFile::read(m_dir->path()).find(kPainting), std::optional<KeptFace>(kWall));
}

// Each row spoils one key of an otherwise good entry, or removes it. reason is a phrase the single
// problem message must contain.
void TestFacesFile::entryThatCannotBeUsedIsPassedOverAndKept_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value"); // undefined: the key is taken out
    QTest::addColumn<QString>("reason");

    // reason goes through fromUtf8 because some phrases hold curly quotes.
    const auto row = [](const char* name, const char* key, QJsonValue value, const char* reason) {
        QTest::newRow(name) << QString::fromLatin1(key) << value << QString::fromUtf8(reason);
    };
    row("no object", "object", QJsonValue(QJsonValue::Undefined), "names no object");
    row("sprite not a name", "sprite", 7, "names no sprite");
    row("view beyond 3", "view", 4, "from 0 to 3");
    row("view not whole", "view", 1.5, "from 0 to 3");
    row("view as text", "view", QStringLiteral("0"), "from 0 to 3");
    row("no face", "face", QJsonValue(QJsonValue::Undefined), "gives no face");
    row("five numbers", "face", QStringLiteral("1,2,3,4,5"), "six numbers");
    row("no area", "face", QStringLiteral("0,0,10,10,20,20"), "no area");
    row("framing unknown", "framing", QStringLiteral("stretch"), "\u201cfit\u201d");
    row("focus off the picture", "focus", QJsonArray{1.5, 0.5}, "focus");
    row("focus one number", "focus", QJsonArray{0.5}, "two numbers");
    row("zoom below 1", "zoom", 0.5, "zoom");
    row("zoom as text", "zoom", QStringLiteral("2"), "zoom");
    // The same bounds as the composer's command line.
    row("zoom far beyond the closest", "zoom", 1e308, "at most 64");
    // The six numbers parse and span an area, but one corner lies at a billion pixels and is
    // refused.
    row("a corner far out", "face", QStringLiteral("0,0,1e9,0,0,10"), "lies too far");
}

void TestFacesFile::entryThatCannotBeUsedIsPassedOverAndKept() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, reason);
    QJsonObject bad = paintingEntry();
    bad.insert(QStringLiteral("sprite"), QStringLiteral("frame"));
    if (value.isUndefined())
        bad.remove(key);
    else
        bad.insert(key, value);
    // The good entry comes second, showing that one unusable entry does not stop reading of the
    // rest.
    QVERIFY(writeFile(facesPath(), fileWith({bad, paintingEntry()})));

    FacesFile file = FacesFile::read(m_dir->path());
    // Exactly one problem, and it names the faces file.
    QCOMPARE(file.problems().size(), 1);
    QVERIFY2(file.problems().first().contains(reason), qPrintable(file.problems().first()));
    QVERIFY(file.problems().first().contains(QString::fromLatin1(kFacesFileName)));
    QCOMPARE(file.find(kPainting), std::optional<KeptFace>(kWall)); // the other entry is used
    QVERIFY(!file.find({QStringLiteral("Painting"), QStringLiteral("frame"), 0}));

    // Writing the file again keeps the entry as it was.
    file.set(kPainting, KeptFace{kWall.face.translated(QPointF(1, 1)), FramingChoice{}});
    file.write();
    const QJsonArray written =
        QJsonDocument::fromJson(readAll(facesPath())).object().value(QStringLiteral("faces")).toArray();
    // Writing keeps the unusable entry in its place, first, and exactly as it was read, beside the
    // updated good one.
    QCOMPARE(written.size(), 2);
    QCOMPARE(written.at(0), QJsonValue(bad));
}

// Each row makes the whole file unreadable rather than a single entry. "too large" is one byte
// over kMaxFacesFileBytes and so is refused by size alone.
void TestFacesFile::damagedFileIsSetAsideUnderANewName_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("cut short") << fileWith({paintingEntry()}).chopped(5) << "not JSON";
    QTest::newRow("empty") << QByteArray() << "not JSON";
    QTest::newRow("a list at the top") << QByteArray("[1, 2]") << "not a set of names";
    QTest::newRow("no faces") << QByteArray(R"({"version": 1})") << "no list of faces";
    QTest::newRow("faces not a list") << QByteArray(R"({"faces": {"a": 1}})") << "no list of faces";
    QTest::newRow("too large") << QByteArray(kMaxFacesFileBytes + 1, ' ') << "larger than 4 MB";
}

// damaged-1 already exists, so the damaged file must be moved to the next free name, damaged-2,
// without touching the earlier one.
void TestFacesFile::damagedFileIsSetAsideUnderANewName() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // An earlier damaged file is there already: it stays as it is.
    const QString earlier = m_dir->filePath(QStringLiteral("tellura-faces.damaged-1.json"));
    QVERIFY(writeFile(earlier, "earlier"));
    QVERIFY(writeFile(facesPath(), bytes));

    FacesFile file = FacesFile::read(m_dir->path());
    QCOMPARE(file.problems().size(), 1);
    const QString message = file.problems().first();
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("\u201ctellura-faces.json\u201d")));
    QVERIFY(message.contains(QStringLiteral("\u201ctellura-faces.damaged-2.json\u201d")));
    QCOMPARE(file.setAsidePath(), m_dir->filePath(QStringLiteral("tellura-faces.damaged-2.json")));
    QCOMPARE(readAll(file.setAsidePath()), bytes);
    QCOMPARE(readAll(earlier), QByteArray("earlier"));
    // The damaged file is moved, not copied: nothing is left at the faces file's own path.
    QVERIFY(!QFileInfo::exists(facesPath()));

    // The faces start afresh in a new file.
    file.set(kPainting, kWall);
    // Writing after the set-aside makes a new faces file and leaves the set-aside copy's bytes as
    // they were.
    file.write();
    QCOMPARE(FacesFile::read(m_dir->path()).find(kPainting), std::optional<KeptFace>(kWall));
    QCOMPARE(readAll(file.setAsidePath()), bytes);
}

// A folder with a file inside it stands where the faces file goes. Read reports "not a file", and
// write must refuse.
void TestFacesFile::fileThatCannotBeSetAsideIsNeverWrittenOver() {
    // Something that is not a file stands where the faces file goes: it is said, left alone, and never replaced.
    QVERIFY(QDir().mkpath(facesPath()));
    QVERIFY(writeFile(facesPath() + QStringLiteral("/inside.txt"), "mine"));
    FacesFile file = FacesFile::read(m_dir->path());
    QCOMPARE(file.problems().size(), 1);
    QVERIFY2(file.problems().first().contains(QStringLiteral("not a file")), qPrintable(file.problems().first()));
    file.set(kPainting, kWall);
    // QFAIL is reached only if write returns normally. A PictureError naming the file is the
    // expected outcome; any other exception escapes and fails the test.
    try {
        file.write();
        QFAIL("a faces file that could not be set aside was written over");
    } catch (const PictureError& error) {
        QVERIFY(error.message().contains(QString::fromLatin1(kFacesFileName)));
    }
    // After the refused write, the folder and its contents are still there as before.
    QVERIFY(QFileInfo(facesPath()).isDir());
    QCOMPARE(readAll(facesPath() + QStringLiteral("/inside.txt")), QByteArray("mine"));
}

// Each layout line "name -> target" makes a link in the export folder. An empty setAside means the
// faces file itself must be refused. On other systems QSKIP in the data function skips the whole
// test.
void TestFacesFile::linksAreNeverFollowed_data() {
    QTest::addColumn<QStringList>("layout"); // in the export folder, as makeEntries takes it
    QTest::addColumn<QByteArray>("faces");   // the faces file's bytes, written when not empty
    QTest::addColumn<QString>("setAside");   // where a damaged file goes; empty when the faces file is refused
#ifdef Q_OS_UNIX
    // Writing through this dangling link would create planted.json outside the export folder.
    QTest::newRow("the faces file a link to nothing")
        << QStringList{"tellura-faces.json -> ../outside/planted.json"} << QByteArray() << QString();
    QTest::newRow("the faces file a link to a faces file")
        << QStringList{"tellura-faces.json -> ../outside/existing.json"} << QByteArray() << QString();
    // The faces file itself is damaged, and the first set-aside name is a dangling link. The link
    // counts as taken, so the copy goes to damaged-2 rather than through it.
    QTest::newRow("a link to nothing where a damaged file goes")
        << QStringList{"tellura-faces.damaged-1.json -> ../outside/planted.json"} << QByteArray("{ not JSON")
        << "tellura-faces.damaged-2.json";
#else
    QSKIP("links are made on Unix only");
#endif
}

// An export folder from someone else may hold a link where the faces file, or its damaged copy, goes: written
// through it, the file would land wherever it points.
void TestFacesFile::linksAreNeverFollowed() {
    QFETCH(QStringList, layout);
    QFETCH(QByteArray, faces);
    QFETCH(QString, setAside);
    // The export folder is a subfolder, so the "../outside" link targets resolve to a sibling
    // folder inside the same temporary folder.
    const QString root = m_dir->filePath(QStringLiteral("export"));
    const QString outside = m_dir->filePath(QStringLiteral("outside"));
    QVERIFY(tellura::testing::writeTestFile(outside + QStringLiteral("/existing.json"), fileWith({paintingEntry()})));
    QVERIFY(QDir().mkpath(root));
    QVERIFY(tellura::testing::makeEntries(root, layout));
    const QString path = QDir(root).filePath(QString::fromLatin1(kFacesFileName));
    if (!faces.isEmpty())
        QVERIFY(writeFile(path, faces));

    FacesFile file = FacesFile::read(root);
    // Every layout gives exactly one problem and no face, whether the file was refused or set
    // aside.
    QCOMPARE(file.problems().size(), 1);
    QVERIFY(!file.find(kPainting));
    file.set(kPainting, kWall);
    if (setAside.isEmpty()) {
        QVERIFY2(file.problems().first().contains(QStringLiteral("link")), qPrintable(file.problems().first()));
        // A refused faces file stays refused: write throws, and the link is left in place rather
        // than replaced.
        QVERIFY_THROWS_EXCEPTION(PictureError, file.write());
        QVERIFY(QFileInfo(path).isSymLink());
    } else {
        QCOMPARE(file.setAsidePath(), QDir(root).filePath(setAside));
        QCOMPARE(readAll(file.setAsidePath()), faces);
        file.write();
        QCOMPARE(FacesFile::read(root).find(kPainting), std::optional<KeptFace>(kWall));
    }
    // The outside folder still holds only existing.json, with its bytes unchanged, so no write
    // went through any link.
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"existing.json"});
    QCOMPARE(readAll(outside + QStringLiteral("/existing.json")), fileWith({paintingEntry()}));
}

// Runs the slots without a GUI application. The moc include supplies the Q_OBJECT code for the
// class declared in this file.
QTEST_GUILESS_MAIN(TestFacesFile)
#include "tst_facesfile.moc"
