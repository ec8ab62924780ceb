// The composer's text output into a file or a pipe: the exact bytes.

#include "Console.h"
#include "NativeNames.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace tellura;

namespace {

#ifdef Q_OS_WIN
int openPipe(int fds[2]) {
    return _pipe(fds, 1 << 16, _O_BINARY);
}
int closeFd(int fd) {
    return _close(fd);
}
int readFd(int fd, char* buffer, unsigned size) {
    return _read(fd, buffer, size);
}
#else
int openPipe(int fds[2]) {
    return pipe(fds);
}
int closeFd(int fd) {
    return close(fd);
}
int readFd(int fd, char* buffer, unsigned size) {
    return int(read(fd, buffer, size));
}
#endif

/// A pipe whose writing end is a C stream, as the composer's stdout is under a shell's `|`.
class Pipe {
public:
    Pipe() {
        if (openPipe(m_fds) == 0)
            m_writer = fdopen(m_fds[1], "wb");
    }
    ~Pipe() {
        closeWriter();
        if (m_fds[0] >= 0)
            closeFd(m_fds[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    std::FILE* writer() const { return m_writer; }

    /// Everything written, once the writing end is closed.
    QByteArray readAll() {
        closeWriter();
        QByteArray bytes;
        char buffer[4096];
        for (int got; (got = readFd(m_fds[0], buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, got);
        return bytes;
    }

private:
    void closeWriter() {
        if (m_writer)
            std::fclose(m_writer);
        m_writer = nullptr;
    }

    int m_fds[2] = {-1, -1};
    std::FILE* m_writer = nullptr;
};

} // namespace

class TestConsole : public QObject {
    Q_OBJECT
private slots:
    void utf8IntoFilesAndPipes_data();
    void utf8IntoFilesAndPipes();
};

void TestConsole::utf8IntoFilesAndPipes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // as written on Linux; Windows ends each line with CR LF

    QTest::newRow("ASCII") << QStringLiteral("News_large_front_p.bmp\n") << QByteArray("News_large_front_p.bmp\n");
    QTest::newRow("curly quotes and a non-ASCII name")
        << QStringLiteral("tellura-compose: Cannot open “Fernseher ü.png”: 136 × 384.\n")
        << QByteArray("tellura-compose: Cannot open \xe2\x80\x9c"
                      "Fernseher \xc3\xbc.png\xe2\x80\x9d: 136 \xc3\x97 384.\n");
    QTest::newRow("several lines, no end of line at the end")
        << QStringLiteral("base\tcheap\n\nsuperstar") << QByteArray("base\tcheap\n\nsuperstar");
#ifndef Q_OS_WIN
    // A Linux name in Latin-1: printed as the file system has it, so that a script can open it.
    QTest::newRow("name that is not UTF-8")
        << fileNameFromNative(QByteArray("/tmp/caf\xe9.png\n")) << QByteArray("/tmp/caf\xe9.png\n");
#endif
}

void TestConsole::utf8IntoFilesAndPipes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
#ifdef Q_OS_WIN
    bytes.replace("\n", "\r\n");
#endif

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    QVERIFY(file);
    const bool toFile = writeText(file, text);
    std::fclose(file);
    QVERIFY(toFile);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), bytes);

    Pipe pipe;
    QVERIFY(pipe.writer());
    QVERIFY(writeText(pipe.writer(), text));
    QCOMPARE(pipe.readAll(), bytes);
}

QTEST_APPLESS_MAIN(TestConsole)
#include "tst_console.moc"
