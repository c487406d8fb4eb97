// The layers as the build sees them: docs/architecture.md's table of targets
// (folder, links) read as data, and every source file held to it. A file may
// include headers of its own target and of the targets its target links
// directly; a Qt or library header only when its target links that module
// (directly, or through a target of ours that publishes it). The table must
// also match the CMake links, and no target may publish the project root, so
// that the compiler refuses what this test would.

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// One row of the table: the target's name from the first cell, its places from the second and its
// links from the third, each taken from backticks.
struct TargetRow
{
    QString name;
    QStringList places; // folders ending in "/" or single files, from the root
    // Each link is either the name of another row, which reachableLibraries follows, or a module
    // or library name such as Qt6::Core, which it collects.
    QSet<QString> links;
};

// A file that cannot be opened reads as empty, so a missing architecture.md yields no rows and
// fails the size check in initTestCase.
QString ReadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList Backticked(const QString &cell)
{
    QStringList names;
    // Text outside backticks is dropped: "`core`, `Qt6::Gui` (public)" gives ["core", "Qt6::Gui"].
    // An empty pair `` never matches, because at least one character is needed between the
    // backticks.
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    for (auto match = quoted.globalMatch(cell); match.hasNext();)
        names << match.next().captured(1);
    return names;
}

// The rows of the table under "## Targets and what each may link".
QList<TargetRow> ReadTargetTable(const QString &document)
{
    QList<TargetRow> rows;
    const qsizetype start = document.indexOf(QStringLiteral("## Targets and what each may link"));
    if (start < 0)
        return rows;
    bool inTable = false;
    // mid(1) drops the heading line. Lines before the first "|" line are passed over, and the
    // first non-"|" line after it ends the table, so later tables in the document are never read.
    for (const QString &line : document.mid(start).split(QLatin1Char('\n')).mid(1)) {
        if (!line.startsWith(QLatin1Char('|'))) {
            if (inTable)
                break;
            continue;
        }
        inTable = true;
        // "| `a` | `src/a/` | `b` |" splits into ["", " `a` ", " `src/a/` ", " `b` ", ""]: five
        // cells, with the name at index 1.
        const QStringList cells = line.split(QLatin1Char('|'));
        // This skips the header row, whose first cell is the word target, and the separator row of
        // dashes.
        if (cells.size() < 5 || cells.at(1).trimmed() == QLatin1String("target") || cells.at(1).contains(QLatin1String("---")))
            continue;
        const QStringList name = Backticked(cells.at(1));
        // A first cell with no backticked name, or with several, does not become a row.
        if (name.size() != 1)
            continue;
        const QStringList links = Backticked(cells.at(3));
        rows.append({name.first(), Backticked(cells.at(2)), QSet<QString>(links.begin(), links.end())});
    }
    return rows;
}

class Layers
{
public:
    Layers(const QString &root, const QList<TargetRow> &rows) : m_root(root)
    {
        // Rows are keyed by name, so a repeated name keeps the later row. A place claimed by two
        // rows also goes to the later one.
        for (const TargetRow &row : rows)
            m_rows.insert(row.name, row);
        for (const TargetRow &row : rows) {
            for (const QString &place : row.places) {
                if (place.endsWith(QLatin1Char('/')))
                    m_folders.insert(place, row.name);
                else
                    m_files.insert(place, row.name);
            }
        }
    }

    // The target a file belongs to: a row naming the file wins over its folder.
    QString targetOf(const QString &relativePath) const
    {
        // An exact file entry is looked up first, so a single file can sit in a different target
        // from its folder.
        if (m_files.contains(relativePath))
            return m_files.value(relativePath);
        const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
        // Only the immediate folder counts. "src/core/a.cpp" looks up "src/core/", and
        // "src/core/x/a.cpp" looks up "src/core/x/", not "src/core/". An unmatched file gives an
        // empty name, which is what everySourceFileHasATarget reports.
        return m_folders.value(relativePath.left(slash + 1));
    }

    QStringList sourceFiles() const
    {
        QStringList files;
        QDirIterator it(m_root, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.h.in")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(m_root).relativeFilePath(it.next());
            // Anything whose path begins with "build" is skipped, e.g. build-release/, as are
            // tests/, bench/ and hidden entries.
            if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String("tests/"))
                || relative.startsWith(QLatin1String("bench/")) || relative.startsWith(QLatin1Char('.')))
                continue;
            files << relative;
        }
        // The tree is walked again on every call. Sorting keeps the file order, and so the fault
        // lists, the same from run to run.
        files.sort();
        return files;
    }

    // Must run before headerOwners is asked; initTestCase calls it right after construction.
    void indexHeaders()
    {
        for (const QString &file : sourceFiles()) {
            if (!file.endsWith(QLatin1String(".h")) && !file.endsWith(QLatin1String(".h.in")))
                continue;
            QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
            // A configured "config.h.in" is indexed as "config.h", the name sources include it by.
            if (name.endsWith(QLatin1String(".in")))
                name.chop(3);
            // Headers are keyed by bare file name. Two files with the same name append two owners,
            // which includesFollowTheLinks then reports as held by several targets.
            m_headerOwners[name] << targetOf(file);
        }
    }

    QStringList headerOwners(const QString &header) const { return m_headerOwners.value(header); }
    // This dereferences find() without a check, so the target must be a row. Callers use names
    // from the table, or check hasRow first.
    const TargetRow &row(const QString &target) const { return m_rows.find(target).value(); }
    bool hasRow(const QString &target) const { return m_rows.contains(target); }
    QStringList targetNames() const { return m_rows.keys(); }

    // The Qt modules and libraries a target may use: its own links, and what
    // the targets of ours it links carry with them (CMake's PUBLIC links).
    QSet<QString> reachableLibraries(const QString &target) const
    {
        QSet<QString> reached;
        QSet<QString> seen;
        // Depth-first walk with an explicit stack. If app links core and Qt6::Widgets, and core
        // links Qt6::Core, app reaches {Qt6::Widgets, Qt6::Core}.
        QStringList pending{target};
        while (!pending.isEmpty()) {
            const QString current = pending.takeLast();
            // seen stops link cycles and second visits. A name with no row adds nothing, so an
            // unknown target reaches an empty set.
            if (seen.contains(current) || !m_rows.contains(current))
                continue;
            seen.insert(current);
            for (const QString &link : m_rows.value(current).links) {
                if (m_rows.contains(link))
                    pending << link;
                else
                    reached.insert(link);
            }
        }
        return reached;
    }

private:
    QString m_root;
    QHash<QString, TargetRow> m_rows;
    QHash<QString, QString> m_folders;
    QHash<QString, QString> m_files;
    QHash<QString, QStringList> m_headerOwners;
};

// A Qt module brings the modules it is built on.
QSet<QString> WithQtFoundations(const QSet<QString> &libraries)
{
    static const QHash<QString, QStringList> foundations{
        {QStringLiteral("Qt6::Gui"), {QStringLiteral("Qt6::Core")}},
        {QStringLiteral("Qt6::Widgets"), {QStringLiteral("Qt6::Gui")}},
        {QStringLiteral("Qt6::Network"), {QStringLiteral("Qt6::Core")}},
        {QStringLiteral("Qt6::Svg"), {QStringLiteral("Qt6::Gui")}},
        {QStringLiteral("Qt6::Charts"), {QStringLiteral("Qt6::Widgets")}},
    };
    QSet<QString> all = libraries;
    QStringList pending(libraries.begin(), libraries.end());
    // Transitive closure: {Qt6::Charts} grows to Charts, Widgets, Gui and Core. Names missing from
    // the map, such as library names, add nothing.
    while (!pending.isEmpty()) {
        for (const QString &base : foundations.value(pending.takeLast())) {
            if (!all.contains(base)) {
                all.insert(base);
                pending << base;
            }
        }
    }
    return all;
}

// The library an angle-bracket header belongs to, or nothing for the
// standard and system headers every target may use.
QString LibraryOfHeader(const QString &header)
{
    static const QHash<QString, QString> libraries{
        {QStringLiteral("sqlite3.h"), QStringLiteral("PkgConfig::SQLCIPHER")},
        {QStringLiteral("zip.h"), QStringLiteral("PkgConfig::LIBZIP")},
        {QStringLiteral("sodium.h"), QStringLiteral("PkgConfig::LIBSODIUM")},
        {QStringLiteral("xlsxwriter.h"), QStringLiteral("PkgConfig::XLSXWRITER")},
    };
    // The fixed header names and the boost/ and Eigen/ prefixes are settled before any Qt lookup.
    if (libraries.contains(header))
        return libraries.value(header);
    if (header.startsWith(QLatin1String("boost/")))
        return QStringLiteral("Boost::headers");
    if (header.startsWith(QLatin1String("Eigen/")))
        return QStringLiteral("Eigen3::Eigen");
    static const QString qtHeaders = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    // Every answer is cached, empty ones included, so each header costs at most one scan of the Qt
    // header folders per run.
    static QHash<QString, QString> found;
    if (found.contains(header))
        return found.value(header);
    QString module;
    if (header.startsWith(QLatin1String("Qt")) && header.contains(QLatin1Char('/'))) {
        // "QtCore/QString" gives the module folder "QtCore".
        module = header.section(QLatin1Char('/'), 0, 0);
    } else if (header.startsWith(QLatin1Char('Q')) || header.startsWith(QLatin1String("q"))) {
        // A bare name such as "QString" or "qglobal.h" is searched for in each Qt* folder, and the
        // first folder listed that holds it wins. A standard header like <queue> starts with q but
        // is found nowhere, so it stays library-free.
        for (const QString &folder : QDir(qtHeaders).entryList({QStringLiteral("Qt*")}, QDir::Dirs)) {
            if (QFile::exists(qtHeaders + QLatin1Char('/') + folder + QLatin1Char('/') + header)) {
                module = folder;
                break;
            }
        }
    }
    QString library;
    if (!module.isEmpty())
        library = QStringLiteral("Qt6::") + module.mid(2);
    found.insert(header, library);
    return library;
}

} // namespace

// initTestCase reads the table once, and every test and data function shares it.
class TestLayering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everySourceFileHasATarget();
    void includesFollowTheLinks_data();
    void includesFollowTheLinks();
    void tableMatchesTheBuild_data();
    void tableMatchesTheBuild();
    void noTargetPublishesTheRoot();

private:
    QString m_root = QStringLiteral(OMBROLEX_SOURCE_DIR);
    QList<TargetRow> m_rows;
    // Held by pointer because Layers can only be built once the table has been read.
    std::unique_ptr<Layers> m_layers;
};

void TestLayering::initTestCase()
{
    m_rows = ReadTargetTable(ReadText(m_root + QStringLiteral("/docs/architecture.md")));
    // More than five rows are required, so a renamed heading or a reshaped table fails here
    // instead of leaving the data-driven tests with no rows.
    QVERIFY2(m_rows.size() > 5, "docs/architecture.md has no readable table of targets");
    m_layers = std::make_unique<Layers>(m_root, m_rows);
    m_layers->indexHeaders();
}

void TestLayering::everySourceFileHasATarget()
{
    QStringList orphans;
    for (const QString &file : m_layers->sourceFiles()) {
        if (m_layers->targetOf(file).isEmpty())
            orphans << file;
    }
    QVERIFY2(orphans.isEmpty(), qPrintable(QStringLiteral("not in docs/architecture.md's table: ") + orphans.join(u", ")));
}

void TestLayering::includesFollowTheLinks_data()
{
    QTest::addColumn<QString>("target");
    // One data row per table target. std::as_const keeps the range loop from detaching m_rows.
    for (const TargetRow &row : std::as_const(m_rows))
        QTest::newRow(qPrintable(row.name)) << row.name;
}

void TestLayering::includesFollowTheLinks()
{
    QFETCH(QString, target);
    const TargetRow &row = m_layers->row(target);
    // Angle-bracket includes are judged against everything reachable through our targets, plus the
    // Qt modules those bring.
    const QSet<QString> libraries = WithQtFoundations(m_layers->reachableLibraries(target));
    // Group 1 is the delimiter and group 2 the header. MultilineOption lets ^ match at each line
    // start. The text is not preprocessed, so includes inside comments or #if blocks count too.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    QStringList faults;
    for (const QString &file : m_layers->sourceFiles()) {
        if (m_layers->targetOf(file) != target)
            continue;
        const QString text = ReadText(m_root + QLatin1Char('/') + file);
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            const QString header = found.captured(2);
            if (found.captured(1) == QLatin1String("<")) {
                const QString library = LibraryOfHeader(header);
                // An empty library means a standard or system header, which any target may
                // include.
                if (!library.isEmpty() && !libraries.contains(library))
                    faults << QStringLiteral("%1 includes <%2> of %3").arg(file, header, library);
                continue;
            }
            // moc output is generated during the build, so no target in the source tree holds it.
            if (header.endsWith(QLatin1String(".moc")) || header.startsWith(QLatin1String("moc_")))
                continue;
            const QString name = header.mid(header.lastIndexOf(QLatin1Char('/')) + 1);
            const QStringList owners = m_layers->headerOwners(name);
            // The checks run in order: a path first, then an unknown header, then an ambiguous
            // one, then the link. Unlike libraries, a header of ours needs a direct link. If gui
            // links core and core links store, gui including a store header is a fault.
            if (header.contains(QLatin1Char('/')))
                faults << QStringLiteral("%1 includes \"%2\" by a path; our headers are included by name").arg(file, header);
            else if (owners.isEmpty())
                faults << QStringLiteral("%1 includes \"%2\", which no target holds").arg(file, header);
            else if (owners.size() > 1)
                faults << QStringLiteral("%1 includes \"%2\", which several targets hold").arg(file, header);
            else if (owners.first() != target && !row.links.contains(owners.first()))
                faults << QStringLiteral("%1 includes \"%2\" of %3, which %4 does not link")
                              .arg(file, header, owners.first(), target);
        }
    }
    // All faults are collected and reported at once, one per line.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestLayering::tableMatchesTheBuild_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("linkedInCMake");

    // target_link_libraries(<target> [PUBLIC|PRIVATE|INTERFACE] names…) of
    // every CMakeLists.txt outside the tests and benchmarks.
    QHash<QString, QSet<QString>> linked;
    // Group 1 is the target and group 2 the rest of the arguments, which run up to the first ')'.
    static const QRegularExpression call(QStringLiteral(R"(target_link_libraries\(\s*([^\s)]+)([^)]*)\))"));
    QDirIterator it(m_root, {QStringLiteral("CMakeLists.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(m_root).relativeFilePath(path);
        // Unlike sourceFiles, hidden folders are not skipped here.
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String("tests/"))
            || relative.startsWith(QLatin1String("bench/")))
            continue;
        const QString text = ReadText(path);
        for (auto match = call.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            // Words from every call for the same target are merged into one set, and the PUBLIC,
            // PRIVATE and INTERFACE keywords are dropped.
            for (const QString &word : found.captured(2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                if (word != QLatin1String("PUBLIC") && word != QLatin1String("PRIVATE") && word != QLatin1String("INTERFACE"))
                    linked[found.captured(1)].insert(word);
            }
        }
    }
    // Only targets with a target_link_libraries call get a data row, so a table row for a target
    // CMake never links is not compared here.
    for (const QString &target : linked.keys()) {
        QStringList links(linked.value(target).begin(), linked.value(target).end());
        links.sort();
        QTest::newRow(qPrintable(target)) << target << links;
    }
}

void TestLayering::tableMatchesTheBuild()
{
    QFETCH(QString, target);
    QFETCH(QStringList, linkedInCMake);
    // QVERIFY2 returns on failure, so row() below only sees targets that are in the table.
    QVERIFY2(m_layers->hasRow(target), qPrintable(target + QStringLiteral(" is built but not in docs/architecture.md's table")));
    QStringList documented(m_layers->row(target).links.begin(), m_layers->row(target).links.end());
    documented.sort();
    // Sorted lists are compared for equality, so a link missing on either side fails. Keywords
    // play no part, so PUBLIC and PRIVATE links compare alike.
    QCOMPARE(linkedInCMake, documented);
}

void TestLayering::noTargetPublishesTheRoot()
{
    static const QRegularExpression publishes(
        QStringLiteral(R"(target_include_directories\([^)]*\$\{(PROJECT_SOURCE_DIR|CMAKE_SOURCE_DIR)\}[\s)])"));
    QStringList faults;
    QDirIterator it(m_root, {QStringLiteral("CMakeLists.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(m_root).relativeFilePath(path);
        // Only build-prefixed paths are skipped here, so the CMakeLists.txt files under tests/ and
        // bench/ are checked as well.
        if (relative.startsWith(QLatin1String("build")))
            continue;
        const QString text = ReadText(path);
        // In the top-level CMakeLists.txt, ${CMAKE_CURRENT_SOURCE_DIR} is the root as well, so
        // that form is caught only in that file.
        if (publishes.match(text).hasMatch()
            || (relative == QLatin1String("CMakeLists.txt")
                && text.contains(QRegularExpression(QStringLiteral(R"(target_include_directories\([^)]*\$\{CMAKE_CURRENT_SOURCE_DIR\}[\s)])")))))
            faults << relative;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("the project root is an include folder in: ") + faults.join(u", ")));
}

// Only file and text reading is needed, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
