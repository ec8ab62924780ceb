/*
 * Checks the static catalogue of television editor configurations with Qt Test: the seven editors
 * in their fixed order, each one's screen and tiles, its save table of default file names and
 * sprite notes, lookups by window name or by edition and model, and the model and channel
 * captions. Each `_data` slot fills a table, and QtTest runs the matching slot once per row,
 * fetching the columns and comparing them with the catalogue API. The shared helpers are
 * `editor()`, which ends the whole run when a window name is unknown, and two parallel channel
 * arrays whose first four entries are the base edition's channels.
 */
#include "Catalogue.h"

#include <QTest>

#include <vector>

using namespace tellura;

// These declarations let `QTest::addColumn` and `QFETCH` store the catalogue's enums and types in
// data columns.
Q_DECLARE_METATYPE(tellura::ExpansionMode)
Q_DECLARE_METATYPE(tellura::TelevisionModel)
Q_DECLARE_METATYPE(tellura::Channel)
Q_DECLARE_METATYPE(tellura::TileSide)

namespace {

// Aborts the run with `qFatal` instead of returning null, so a mistyped window name in a data row
// stops at once and is never dereferenced.
const EditorConfig& editor(const QString& window) {
    const EditorConfig* config = findEditorConfig(window.toStdString());
    if (config == nullptr)
        qFatal("no editor %s", qPrintable(window));
    return *config;
}

// Index k of this list names `kChannels[k]`, and `channelCaption` must yield exactly these words.
// Because the base channels come first, taking the first 4 entries gives the base edition and all
// 8 give superstar.
const QStringList kChannelWords{"Action", "Horror", "Romance", "Cartoon", "Discovery", "Studio", "News", "Sports"};
const Channel kChannels[] = {Channel::Action,    Channel::Horror, Channel::Romance, Channel::Cartoon,
                             Channel::Discovery, Channel::Studio, Channel::News,    Channel::Sports};

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void editors_data();
    void editors();
    void saveRows_data();
    void saveRows();
    void namesUsersLookFor_data();
    void namesUsersLookFor();
    void rowsAnEditorDoesNotHave_data();
    void rowsAnEditorDoesNotHave();
    void modelsAndChannelsOfEachEdition();
    void findEditor_data();
    void findEditor();
    void captions_data();
    void captions();
};

// `index` is the editor's position in `allEditorConfigs()`. The row's data tag is also its
// expected window name, since `editors()` compares `windowName` with `currentDataTag()`.
void TestCatalogue::editors_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<ExpansionMode>("edition");
    QTest::addColumn<TelevisionModel>("model");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("screenImage");
    QTest::addColumn<QStringList>("tiles"); // side template x y, one entry per tile, left first

    const auto base = ExpansionMode::Base;
    const auto superstar = ExpansionMode::Superstar;
    // The base and superstar expensive editors expect identical tiles, so the strings are shared.
    // A right tile may have a negative x offset.
    const QString expensiveLeft = "Left :/assets/sprites/expensive-left.bmp 37 251";
    const QString expensiveRight = "Right :/assets/sprites/expensive-right.bmp -28 284";
    const QString cheap = "Only :/assets/sprites/cheap.bmp 69 281";
    const QString moderate = "Only :/assets/sprites/moderate.bmp 57 280";

    QTest::newRow("TS_Form3") << 0 << base << TelevisionModel::Expensive << QSize(95, 65)
                              << ":/assets/screens/expensive.bmp" << QStringList{expensiveLeft, expensiveRight};
    QTest::newRow("TS_Form4") << 1 << base << TelevisionModel::Cheap << QSize(15, 15) << ":/assets/screens/cheap.bmp"
                              << QStringList{cheap};
    QTest::newRow("TS_Form5") << 2 << base << TelevisionModel::Moderate << QSize(44, 41)
                              << ":/assets/screens/moderate.bmp" << QStringList{moderate};
    QTest::newRow("SS_Form3") << 3 << superstar << TelevisionModel::Expensive << QSize(95, 65)
                              << ":/assets/screens/expensive.bmp" << QStringList{expensiveLeft, expensiveRight};
    QTest::newRow("SS_Form4") << 4 << superstar << TelevisionModel::Cheap << QSize(15, 15)
                              << ":/assets/screens/cheap.bmp" << QStringList{cheap};
    QTest::newRow("SS_Form5") << 5 << superstar << TelevisionModel::Moderate << QSize(44, 41)
                              << ":/assets/screens/moderate.bmp" << QStringList{moderate};
    QTest::newRow("SS_Form6") << 6 << superstar << TelevisionModel::WallMount << QSize(99, 68)
                              << ":/assets/screens/wallmount.bmp"
                              << QStringList{"Left :/assets/sprites/wallmount-left.bmp 28 143",
                                             "Right :/assets/sprites/wallmount-right.bmp -36 175"};
}

void TestCatalogue::editors() {
    QFETCH(int, index);
    QFETCH(ExpansionMode, edition);
    QFETCH(TelevisionModel, model);
    QFETCH(QSize, screen);
    QFETCH(QString, screenImage);
    QFETCH(QStringList, tiles);

    // The count is checked before indexing, so a shorter catalogue fails here instead of reading
    // past the end.
    QCOMPARE(allEditorConfigs().size(), std::size_t(7));
    const EditorConfig& config = allEditorConfigs()[std::size_t(index)];
    QCOMPARE(toQString(config.windowName), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(config.edition, edition);
    QCOMPARE(config.model, model);
    QCOMPARE(config.screenSize, screen);
    QCOMPARE(toQString(config.screenImageResource), screenImage);

    QStringList actual;
    for (const TileConfig& tile : config.tiles) {
        // Rebuilds the data string's side word from the tile. Any side other than Left or Right
        // prints as "Only".
        const char* side = tile.side == TileSide::Left ? "Left" : tile.side == TileSide::Right ? "Right" : "Only";
        actual << QStringLiteral("%1 %2 %3 %4")
                      .arg(side, toQString(tile.templateResource))
                      .arg(tile.destinationX)
                      .arg(tile.destinationY);
        // `tile(side)` must return the address of this very element of `config.tiles`, not of
        // another tile with the same side.
        QCOMPARE(config.tile(tile.side), &tile);
    }
    QCOMPARE(actual, tiles);
    // An editor is two-tile exactly when two tiles are expected. A two-tile editor must then have
    // no Only tile, and a one-tile editor must answer null for both Left and Right.
    QCOMPARE(config.isTwoTile(), tiles.size() == 2);
    if (config.isTwoTile())
        QVERIFY(config.tile(TileSide::Only) == nullptr);
    else
        QVERIFY(config.tile(TileSide::Left) == nullptr && config.tile(TileSide::Right) == nullptr);
}

// The expected rows are built from the naming rules of the object tool's exports rather than copied from the
// catalogue, so a slip in any one of its names shows up here.
void TestCatalogue::saveRows_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("option");
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<TileSide>("tile");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("note");

    // `firstSprite` is the first sprite number of the left or only tile. `firstRightSprite` is
    // used only when `twoTile` is set. The base expensive editor starts one higher (2201) than the
    // superstar one (2200).
    struct Editor {
        const char* window;
        bool superstar;
        bool twoTile;
        int firstSprite;      // left or only tile
        int firstRightSprite; // two-tile editors
    };
    const Editor editors[] = {
        {"TS_Form3", false, true, 2201, 2401}, {"TS_Form4", false, false, 200, 0}, {"TS_Form5", false, false, 1200, 0},
        {"SS_Form3", true, true, 2200, 2400},  {"SS_Form4", true, false, 200, 0},  {"SS_Form5", true, false, 1200, 0},
        {"SS_Form6", true, true, 2200, 2400},
    };

    for (const Editor& e : editors) {
        // Base editors carry 4 channels and superstar 8. Because `kChannelWords` lists the base
        // channels first, `k < channels` picks the right subset.
        const int channels = e.superstar ? 8 : 4;
        std::vector<TileSide> sides;
        if (e.twoTile)
            sides = {TileSide::Left, TileSide::Right};
        else
            sides = {TileSide::Only};
        // `position` keeps counting across sides, so right rows follow left rows. For example,
        // SS_Form3 expects left rows 0–7 and right rows 8–15, and its closing row then expects a
        // table size of 16.
        int position = 0;
        for (TileSide side : sides) {
            const QString sideWord = side == TileSide::Left ? "Left" : side == TileSide::Right ? "Right" : "";
            // Two-tile names get a "left-" or "right-" prefix; one-tile names get none.
            const QString prefix = sideWord.isEmpty() ? QString() : sideWord.toLower() + "-";
            const int first = side == TileSide::Right ? e.firstRightSprite : e.firstSprite;
            for (int k = 0; k < channels; ++k) {
                const QString& word = kChannelWords[k];
                // Superstar keeps News and Sports capitalised, and every other word is lowercased.
                // For example, SS_Form4 News gives "News_large_front_p.bmp", while base TS_Form3
                // left Action gives "left-action-screen_large_front_p.bmp".
                const QString nameWord = e.superstar && (word == "News" || word == "Sports") ? word : word.toLower();
                const QString fileName =
                    prefix + nameWord + (e.superstar ? "" : "-screen") + QStringLiteral("_large_front_p.bmp");
                QString note;
                // Superstar gives each channel three consecutive sprites starting at first + 3k.
                // For example, SS_Form3 right Romance (k = 2) gives 2406, 2407, 2408. Numbers are
                // zero-padded to four digits, so 218 prints as "sprite0218".
                if (e.superstar) {
                    QStringList sprites;
                    for (int i = 0; i < 3; ++i)
                        sprites << QStringLiteral("sprite%1").arg(first + 3 * k + i, 4, 10, QLatin1Char('0'));
                    note = sprites.join(", ");
                } else {
                    // Base gives one sprite per channel, first + k. For example, TS_Form3 right
                    // Cartoon (k = 3) gives 2401 + 3 = "sprite2404".
                    note = QStringLiteral("sprite%1").arg(first + k, 4, 10, QLatin1Char('0'));
                    // Only the first channel of the one-tile base editors gets the trailing space:
                    // TS_Form4 Action expects "sprite0200 " and Horror expects "sprite0201".
                    if (!e.twoTile && k == 0)
                        note += ' '; // the one-tile editors have always shown it so
                }
                // Names such as "OptActionLeft" serve as row tags, and their non-emptiness tells
                // `saveRows` this is a real row.
                const QString option = "Opt" + word + sideWord;
                QTest::addRow("%s %s", e.window, qPrintable(option))
                    << e.window << position++ << option << kChannels[k] << side << fileName << note;
            }
        }
        // The closing row has an empty option, which makes `saveRows` check only that the table
        // holds exactly `position` rows. Its other columns are not read.
        QTest::addRow("%s has no more rows", e.window)
            << e.window << position << QString() << Channel::Action << TileSide::Only << QString() << QString();
    }
}

void TestCatalogue::saveRows() {
    QFETCH(QString, window);
    QFETCH(int, position);
    QFETCH(QString, option);
    QFETCH(Channel, channel);
    QFETCH(TileSide, tile);
    QFETCH(QString, fileName);
    QFETCH(QString, note);

    // An unknown window ends the run inside `editor()`, so `config` is always valid here.
    const EditorConfig& config = editor(window);
    if (option.isEmpty()) {
        QCOMPARE(config.saveTable.size(), std::size_t(position));
        return;
    }
    // The bound is verified before indexing so a short table fails the row instead of reading out
    // of range.
    QVERIFY(std::size_t(position) < config.saveTable.size());
    const SaveTarget& row = config.saveTable[std::size_t(position)];
    QCOMPARE(row.channel, channel);
    QCOMPARE(row.tile, tile);
    QCOMPARE(toQString(row.defaultFileName), fileName);
    QCOMPARE(toQString(row.spriteNote), note);
    // Each save row must refer to a tile side the editor actually has.
    QVERIFY(config.tile(row.tile) != nullptr);
    // The lookup by channel and tile must return the address of this same table row.
    QCOMPARE(config.saveTarget(channel, tile), &row);
}

// These rows are written out by hand instead of generated, so a slip shared by the generator in
// `saveRows_data` and the catalogue still shows up. They cover the "-screen" suffix, the
// capitalised News and Sports, right-tile numbering and the trailing blank.
void TestCatalogue::namesUsersLookFor_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<TileSide>("tile");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("note");

    QTest::newRow("base expensive left action has -screen")
        << "TS_Form3" << Channel::Action << TileSide::Left << "left-action-screen_large_front_p.bmp"
        << "sprite2201";
    QTest::newRow("superstar expensive left action has no -screen")
        << "SS_Form3" << Channel::Action << TileSide::Left << "left-action_large_front_p.bmp"
        << "sprite2200, sprite2201, sprite2202";
    QTest::newRow("superstar right romance")
        << "SS_Form3" << Channel::Romance << TileSide::Right << "right-romance_large_front_p.bmp"
        << "sprite2406, sprite2407, sprite2408";
    QTest::newRow("superstar one-tile News with a capital N")
        << "SS_Form4" << Channel::News << TileSide::Only << "News_large_front_p.bmp"
        << "sprite0218, sprite0219, sprite0220";
    QTest::newRow("superstar one-tile Sports with a capital S")
        << "SS_Form5" << Channel::Sports << TileSide::Only << "Sports_large_front_p.bmp"
        << "sprite1221, sprite1222, sprite1223";
    QTest::newRow("wall mount left News")
        << "SS_Form6" << Channel::News << TileSide::Left << "left-News_large_front_p.bmp"
        << "sprite2218, sprite2219, sprite2220";
    QTest::newRow("wall mount right Sports")
        << "SS_Form6" << Channel::Sports << TileSide::Right << "right-Sports_large_front_p.bmp"
        << "sprite2421, sprite2422, sprite2423";
    QTest::newRow("base cheap action keeps its trailing blank")
        << "TS_Form4" << Channel::Action << TileSide::Only << "action-screen_large_front_p.bmp"
        << "sprite0200 ";
    QTest::newRow("base moderate action keeps its trailing blank")
        << "TS_Form5" << Channel::Action << TileSide::Only << "action-screen_large_front_p.bmp"
        << "sprite1200 ";
    QTest::newRow("base cheap horror has none")
        << "TS_Form4" << Channel::Horror << TileSide::Only << "horror-screen_large_front_p.bmp"
        << "sprite0201";
    QTest::newRow("base expensive right cartoon")
        << "TS_Form3" << Channel::Cartoon << TileSide::Right << "right-cartoon-screen_large_front_p.bmp"
        << "sprite2404";
}

void TestCatalogue::namesUsersLookFor() {
    QFETCH(QString, window);
    QFETCH(Channel, channel);
    QFETCH(TileSide, tile);
    QFETCH(QString, fileName);
    QFETCH(QString, note);

    // The null check comes first, so a missing row fails with a message instead of being
    // dereferenced.
    const SaveTarget* row = editor(window).saveTarget(channel, tile);
    QVERIFY(row != nullptr);
    QCOMPARE(toQString(row->defaultFileName), fileName);
    QCOMPARE(toQString(row->spriteNote), note);
}

// Base editors lack the last four channels on every side, giving 3 × 4 × 3 = 36 rows. The tags use
// the enums' integer values. Two more rows ask for a side that the editor's tile layout does not
// have.
void TestCatalogue::rowsAnEditorDoesNotHave_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<TileSide>("tile");

    for (const char* window : {"TS_Form3", "TS_Form4", "TS_Form5"}) {
        for (Channel channel : {Channel::Discovery, Channel::Studio, Channel::News, Channel::Sports}) {
            for (TileSide tile : {TileSide::Only, TileSide::Left, TileSide::Right})
                QTest::addRow("%s %d/%d", window, int(channel), int(tile)) << window << channel << tile;
        }
    }
    QTest::newRow("one-tile editor has no left rows") << "SS_Form4" << Channel::Action << TileSide::Left;
    QTest::newRow("two-tile editor has no single-tile rows") << "SS_Form6" << Channel::Action << TileSide::Only;
}

void TestCatalogue::rowsAnEditorDoesNotHave() {
    QFETCH(QString, window);
    QFETCH(Channel, channel);
    QFETCH(TileSide, tile);
    QVERIFY(editor(window).saveTarget(channel, tile) == nullptr);
}

void TestCatalogue::modelsAndChannelsOfEachEdition() {
    using M = TelevisionModel;
    // Order matters: each returned range is copied into a vector and compared element by element,
    // so base must list Expensive, Cheap, Moderate, and superstar must add WallMount last.
    const auto baseModels = modelsFor(ExpansionMode::Base);
    const auto superstarModels = modelsFor(ExpansionMode::Superstar);
    QCOMPARE(std::vector<M>(baseModels.begin(), baseModels.end()),
             (std::vector<M>{M::Expensive, M::Cheap, M::Moderate}));
    QCOMPARE(std::vector<M>(superstarModels.begin(), superstarModels.end()),
             (std::vector<M>{M::Expensive, M::Cheap, M::Moderate, M::WallMount}));

    const auto baseChannels = channelsFor(ExpansionMode::Base);
    const auto superstarChannels = channelsFor(ExpansionMode::Superstar);
    // Base channels must be exactly the first four of `kChannels`, in order; superstar must be all
    // eight.
    QCOMPARE(std::vector<Channel>(baseChannels.begin(), baseChannels.end()),
             std::vector<Channel>(std::begin(kChannels), std::begin(kChannels) + 4));
    QCOMPARE(std::vector<Channel>(superstarChannels.begin(), superstarChannels.end()),
             std::vector<Channel>(std::begin(kChannels), std::end(kChannels)));

    QStringList channelCaptions;
    for (Channel channel : kChannels)
        channelCaptions << channelCaption(channel);
    // Checks that each channel's caption equals its entry in `kChannelWords`.
    QCOMPARE(channelCaptions, kChannelWords);
}

// An empty window means the edition and model pair must have no editor; only base wall mount is
// such a pair.
void TestCatalogue::findEditor_data() {
    QTest::addColumn<ExpansionMode>("edition");
    QTest::addColumn<TelevisionModel>("model");
    QTest::addColumn<QString>("window");

    const auto base = ExpansionMode::Base;
    const auto superstar = ExpansionMode::Superstar;
    QTest::newRow("base expensive") << base << TelevisionModel::Expensive << "TS_Form3";
    QTest::newRow("base cheap") << base << TelevisionModel::Cheap << "TS_Form4";
    QTest::newRow("base moderate") << base << TelevisionModel::Moderate << "TS_Form5";
    QTest::newRow("base has no wall mount") << base << TelevisionModel::WallMount << "";
    QTest::newRow("superstar expensive") << superstar << TelevisionModel::Expensive << "SS_Form3";
    QTest::newRow("superstar cheap") << superstar << TelevisionModel::Cheap << "SS_Form4";
    QTest::newRow("superstar moderate") << superstar << TelevisionModel::Moderate << "SS_Form5";
    QTest::newRow("superstar wall mount") << superstar << TelevisionModel::WallMount << "SS_Form6";
}

void TestCatalogue::findEditor() {
    QFETCH(ExpansionMode, edition);
    QFETCH(TelevisionModel, model);
    QFETCH(QString, window);

    const EditorConfig* config = findEditorConfig(edition, model);
    if (window.isEmpty()) {
        QVERIFY(config == nullptr);
        // Also confirms that no editor is named "TS_Form6", so the name lookup has no base
        // wall-mount entry either.
        QVERIFY(findEditorConfig("TS_Form6") == nullptr);
        return;
    }
    QVERIFY(config != nullptr);
    QCOMPARE(toQString(config->windowName), window);
    // The lookup by name must return the same object as the lookup by edition and model.
    QCOMPARE(findEditorConfig(window.toStdString()), config);
    // Name lookup is case-sensitive, so the lowercased window name must find nothing.
    QVERIFY(findEditorConfig(window.toLower().toStdString()) == nullptr);
}

void TestCatalogue::captions_data() {
    QTest::addColumn<TelevisionModel>("model");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("listing");

    QTest::newRow("expensive") << TelevisionModel::Expensive << "Television - Expensive"
                               << "tvs - Television - Expensive";
    QTest::newRow("cheap") << TelevisionModel::Cheap << "Television - Cheap"
                           << "tvs - Television - Cheap";
    QTest::newRow("moderate") << TelevisionModel::Moderate << "Television - Moderate"
                              << "tvs - Television - Moderate";
    // Only the wall-mount model carries the " - Superstar" suffix in its caption, and its listing
    // uses "tvsuperstar" where the others use "tvs".
    QTest::newRow("wall mount") << TelevisionModel::WallMount << "Television - Wall Mount - Superstar"
                                << "tvsuperstar - Television - Wall Mount - Superstar";
}

void TestCatalogue::captions() {
    QFETCH(TelevisionModel, model);
    QFETCH(QString, caption);
    QFETCH(QString, listing);
    QCOMPARE(modelCaption(model), caption);
    QCOMPARE(transmogrifierListing(model), listing);
}

// Runs the tests without creating a GUI application. The moc include is needed because a
// `Q_OBJECT` class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
