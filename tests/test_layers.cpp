// The layers of the program run one way: a folder includes only itself and the folders below it,
// and code outside a gui/ folder includes no gui/ header. The order is the build's own
// (TALLYROLL_LAYERS in the top CMakeLists.txt).

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList Layers = QString::fromLatin1(TALLYROLL_LAYERS).split(QLatin1Char(','));

// Every include of the layer folders under root that breaks the order, as
// "file:line: includes "header"".
QStringList layerViolations(const QString& root)
{
    // Only quoted includes match, with spaces allowed around "#" and "include"; angle-bracket
    // includes such as <QString> never match, so system headers are never checked. Capture 1 is
    // the header path between the quotes.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    QStringList found;
    // The position of a folder in Layers is its rank, so every file found under Layers[rank]
    // (subfolders included) belongs to that rank. Files outside the layer folders are never read.
    for (qsizetype rank = 0; rank < Layers.size(); ++rank) {
        const QString folder = root + QLatin1Char('/') + Layers[rank];
        QDirIterator files(folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The path relative to root is used both for the main.cpp exception and as the name in
            // each report.
            const QString relative = QDir(root).relativeFilePath(path);
            // The program's main() stands above every layer: it starts the windows.
            if (relative == QLatin1String("app/main.cpp"))
                continue;
            // Any path component that is exactly "gui" counts, for example
            // "security/gui/frmLogin.cpp"; a component such as "guide" does not.
            const bool inGui = relative.split(QLatin1Char('/')).contains(QLatin1String("gui"));
            QFile file(path);
            // A file that cannot be opened is reported as a violation rather than skipped, so an
            // unreadable file cannot make the check pass.
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                found << relative + QStringLiteral(": cannot be read");
                continue;
            }
            // Line numbers start at 1 and are counted before the match test, so a report points at
            // the include's own line.
            int number = 0;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine());
                ++number;
                const QRegularExpressionMatch m = include.match(line);
                if (!m.hasMatch())
                    continue;
                const QString header = m.captured(1);
                const QStringList parts = header.split(QLatin1Char('/'));
                // The header's first folder decides its rank. Headers outside every layer, such as
                // "sqlite3.h" or "ui_frmLogin.h", get -1; -1 is never above rank and fails the gui
                // test's target >= 0, so they always pass.
                const qsizetype target = Layers.indexOf(parts.first());
                QString why;
                // A higher rank is a breach, but the same rank is allowed. Example: if records is
                // ranked above store, "records/program_state.h" included from store/commands.cpp
                // breaks the order, while "settings/profile_file.h" included from
                // settings/iniCode.cpp passes.
                if (target > rank)
                    why = QStringLiteral("a lower layer includes a higher one");
                else if (!inGui && target >= 0 && parts.contains(QLatin1String("gui")))
                    why = QStringLiteral("code without windows includes a gui/ header");
                // An include gets at most one reason: the higher-layer breach is tested first, and
                // the gui test only runs when that one passes.
                if (!why.isEmpty())
                    found << QStringLiteral("%1:%2: includes \"%3\" (%4)")
                                 .arg(relative)
                                 .arg(number)
                                 .arg(header, why);
            }
        }
    }
    return found;
}

// The parent folders are made first because the data rows put files such as
// "security/gui/frmLogin.cpp" into an empty temporary folder.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void theOrderIsKnown()
    {
        // The test reads the order from the build; make sure it got one.
        QVERIFY(Layers.indexOf(QStringLiteral("platform")) == 0);
        QVERIFY(Layers.indexOf(QStringLiteral("store")) <
                Layers.indexOf(QStringLiteral("records")));
        QCOMPARE(Layers.last(), QStringLiteral("app"));
    }

    // Each row writes one file holding the given text; broken means exactly one violation is
    // expected, otherwise none.
    void checkerSeesEachKindOfInclude_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("broken");
        QTest::newRow("store includes the program state")
            << "store/commands.cpp" << QByteArray("#include \"records/program_state.h\"\n") << true;
        // The spaces before and inside "#  include" check that the pattern allows whitespace.
        QTest::newRow("errors include the application")
            << "errors/failure.cpp" << QByteArray("  #  include \"app/platform.h\"\n") << true;
        QTest::newRow("core includes its own gui")
            << "records/clsUser.cpp" << QByteArray("#include \"records/gui/listFillers.h\"\n")
            << true;
        QTest::newRow("a screen includes the main window")
            << "security/gui/frmLogin.cpp" << QByteArray("#include \"app/gui/frmMDIMain.h\"\n")
            << true;
        QTest::newRow("records include the store")
            << "records/clsUser.cpp" << QByteArray("#include \"store/commands.h\"\n") << false;
        // Both includes pass: a lower layer's gui header may be included from a gui file, and the
        // generated ui header belongs to no layer.
        QTest::newRow("gui includes a lower gui")
            << "security/gui/frmLogin.cpp"
            << QByteArray("#include \"records/gui/listFillers.h\"\n#include \"ui_frmLogin.h\"\n")
            << false;
        QTest::newRow("system and generated headers")
            << "store/engine.cpp" << QByteArray("#include <QString>\n#include \"sqlite3.h\"\n")
            << false;
        QTest::newRow("the same folder")
            << "settings/iniCode.cpp" << QByteArray("#include \"settings/profile_file.h\"\n")
            << false;
    }

    void checkerSeesEachKindOfInclude()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(bool, broken);
        // The temporary root holds only the one written file, so the count of found violations
        // concerns that file alone.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        writeFile(root.filePath(file), text);
        const QStringList found = layerViolations(root.path());
        QCOMPARE(found.size(), broken ? 1 : 0);
        // The report must begin with the written file's relative path and a colon, which shows
        // that the offending file is named.
        if (broken)
            QVERIFY2(found.first().startsWith(file + QStringLiteral(":")),
                     qPrintable(found.first()));
    }

    void sourceTreeKeepsTheLayers()
    {
        // The existence check guards against a wrong root, where the walk would find no files and
        // pass without checking anything.
        const QString root = QStringLiteral(TALLYROLL_SOURCE_DIR);
        QVERIFY(QFile::exists(root + QStringLiteral("/store/commands.h")));
        const QStringList found = layerViolations(root);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "test_layers.moc"
