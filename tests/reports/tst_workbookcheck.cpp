// The read-through a workbook gets before it takes its name: archives laid
// out as a zip writer lays them out, whole or with one fault each - a record
// that does not agree with the data (a size that claims gigabytes among
// them), a part cut short before it was packed, an archive cut short - and
// what it holds in memory meanwhile, measured by counting every heap block
// the process takes. Workbooks the program wrote, their headers changed
// where zip readers look before they unpack a part, are taken as those
// readers take them. And a save whose temporary folder is full names that
// folder. The temporary folders are small tmpfs mounts of the test's own;
// where none can be mounted those cases skip.
#include "fileprobes.h"
#include "smalldisk.h"
#include "testenv.h"

#include "platform/ui/fileerrors.h"
#include "reports/engine/xlsxfile.h"

#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <malloc.h>
#include <sys/resource.h>
#include <xlsxwriter.h>
#include <zlib.h>

using reports::WorkbookCheck;

// The heap blocks the process takes and gives back while a count runs: what
// a piece of work holds at once, whatever buffers it holds it in.
namespace heapcount {

std::atomic<bool> counting {false};
std::atomic<qint64> held {0};
std::atomic<qint64> peak {0};

void took(qint64 bytes)
{
    const qint64 now = held.fetch_add(bytes) + bytes;
    for (qint64 p = peak.load(); now > p && !peak.compare_exchange_weak(p, now);) {
    }
}
void gave(qint64 bytes)
{
    held.fetch_sub(bytes);
}

// The most bytes the work held at once beyond what was held before it.
qint64 PeakOf(const std::function<void()> &work)
{
    held = 0;
    peak = 0;
    counting = true;
    work();
    counting = false;
    return peak;
}

} // namespace heapcount

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator stands in for the C library's: its hooks count.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*took)(const volatile void *, size_t),
                                              void (*gave)(const volatile void *));
size_t __sanitizer_get_allocated_size(const volatile void *block);
}
namespace heapcount {
void tookHook(const volatile void *, size_t bytes)
{
    if (counting)
        took(qint64(bytes));
}
void gaveHook(const volatile void *block)
{
    if (counting)
        gave(qint64(__sanitizer_get_allocated_size(block)));
}
void Install()
{
    __sanitizer_install_malloc_and_free_hooks(tookHook, gaveHook);
}
} // namespace heapcount
#else
// The C library's allocation functions, replaced (as the library allows) by
// ones that count each block at its usable size and hand on to its own.
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void *__libc_valloc(size_t);
void *__libc_pvalloc(size_t);
void __libc_free(void *);
}
namespace heapcount {
void *Took(void *block)
{
    if (block && counting)
        took(qint64(malloc_usable_size(block)));
    return block;
}
void Install() {}
} // namespace heapcount
extern "C" {
void *malloc(size_t n) { return heapcount::Took(__libc_malloc(n)); }
void *calloc(size_t n, size_t size) { return heapcount::Took(__libc_calloc(n, size)); }
void *memalign(size_t alignment, size_t n) { return heapcount::Took(__libc_memalign(alignment, n)); }
void *aligned_alloc(size_t alignment, size_t n) { return heapcount::Took(__libc_memalign(alignment, n)); }
void *valloc(size_t n) { return heapcount::Took(__libc_valloc(n)); }
void *pvalloc(size_t n) { return heapcount::Took(__libc_pvalloc(n)); }
int posix_memalign(void **block, size_t alignment, size_t n)
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    *block = heapcount::Took(__libc_memalign(alignment, n));
    return *block ? 0 : ENOMEM;
}
void free(void *block)
{
    if (block && heapcount::counting)
        heapcount::gave(qint64(malloc_usable_size(block)));
    __libc_free(block);
}
void *realloc(void *block, size_t n)
{
    const qint64 before = block && heapcount::counting ? qint64(malloc_usable_size(block)) : 0;
    void *moved = heapcount::Took(__libc_realloc(block, n));
    // The old block is given back unless no room was found (a size of 0
    // frees it).
    if (moved || n == 0)
        heapcount::gave(before);
    return moved;
}
void *reallocarray(void *block, size_t n, size_t size)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(n, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}
}
#endif

namespace {

// What the read may hold at once, however large the parts and whatever the
// archive claims: a chunk of the file, a chunk unpacked, the unpacker's
// state and window.
constexpr qint64 kMemoryBound = 256 * 1024;

struct Part {
    QByteArray name;
    QByteArray content;
};

// An archive and where its records are.
struct Archive {
    QByteArray bytes;
    QVector<qsizetype> locals;    // each part's local header
    QVector<qsizetype> entries;   // each part's entry in the directory
    qsizetype end = 0;            // the end record
};

enum class Packing { Deflated, Stored, SizesAfterData };

QByteArray deflated(const QByteArray &data)
{
    z_stream z {};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

void put16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
void put32(QByteArray &b, quint32 v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
quint32 get16(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
void set16(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian<quint16>(quint16(v), b.data() + at); }
quint32 get32(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
void set32(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

// A part's two headers in an archive: the local one and its directory
// entry; found through the end record, as zip readers find them.
enum { kLocal = 1, kCentral = 2 };
enum { kFlags, kVersion };
struct Headers {
    qsizetype local = 0;
    qsizetype central = 0;
};
std::optional<Headers> headersOf(const QByteArray &b, const QByteArray &name)
{
    const qsizetype end = b.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (end < 0 || end + 22 > b.size())
        return std::nullopt;
    qsizetype at = get32(b, end + 16);
    for (quint32 i = 0; i < get16(b, end + 10) && at + 46 <= b.size(); ++i) {
        const qsizetype nameLength = get16(b, at + 28);
        if (b.mid(at + 46, nameLength) == name)
            return Headers{get32(b, at + 42), at};
        at += 46 + nameLength + get16(b, at + 30) + get16(b, at + 32);
    }
    return std::nullopt;
}

// The parts packed one after another, the directory, the end record.
Archive zipOf(const QVector<Part> &parts, Packing packing)
{
    Archive a;
    QByteArray directory;
    QVector<qsizetype> entries;
    const bool stored = packing == Packing::Stored;
    const bool after = packing == Packing::SizesAfterData;
    for (const Part &p : parts) {
        const QByteArray data = stored ? p.content : deflated(p.content);
        const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(p.content.constData()), uInt(p.content.size())));
        const quint32 packed = quint32(data.size());
        const quint32 size = quint32(p.content.size());
        const qsizetype local = a.bytes.size();
        a.locals.append(local);
        QByteArray &b = a.bytes;
        put32(b, 0x04034b50);
        put16(b, 20);
        put16(b, after ? 0x8 : 0);
        put16(b, stored ? 0 : 8);
        put32(b, 0x00210000);   // 1 Jan 1980
        put32(b, after ? 0 : crc);
        put32(b, after ? 0 : packed);
        put32(b, after ? 0 : size);
        put16(b, quint32(p.name.size()));
        put16(b, 0);
        b += p.name;
        b += data;
        if (after) {
            put32(b, 0x08074b50);
            put32(b, crc);
            put32(b, packed);
            put32(b, size);
        }
        entries.append(directory.size());
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, after ? 0x8 : 0);
        put16(directory, stored ? 0 : 8);
        put32(directory, 0x00210000);
        put32(directory, crc);
        put32(directory, packed);
        put32(directory, size);
        put16(directory, quint32(p.name.size()));
        for (int i = 0; i < 4; ++i)
            put16(directory, 0);   // extra, comment, disk, internal attributes
        put32(directory, 0);       // external attributes
        put32(directory, quint32(local));
        directory += p.name;
    }
    const qsizetype start = a.bytes.size();
    for (qsizetype e : entries)
        a.entries.append(start + e);
    a.bytes += directory;
    a.end = a.bytes.size();
    put32(a.bytes, 0x06054b50);
    put16(a.bytes, 0);
    put16(a.bytes, 0);
    put16(a.bytes, quint32(parts.size()));
    put16(a.bytes, quint32(parts.size()));
    put32(a.bytes, quint32(directory.size()));
    put32(a.bytes, quint32(start));
    put16(a.bytes, 0);
    return a;
}

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const QByteArray kRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";

QByteArray sheetXml(int rows)
{
    QByteArray x = kDeclaration
                   + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>";
    for (int i = 1; i <= rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        x += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>"
             + QStringLiteral("Ребенок %1 Фамилия").arg(i).toUtf8() + "</t></is></c></row>";
    }
    return x + "</sheetData></worksheet>\n";
}

// The parts of a small workbook; the sheet is larger than a chunk of the
// read, packed or not.
enum { kTypes, kRels, kBookRels, kSheet, kPicture };
QVector<Part> workbookParts(int rows = 3000)
{
    QByteArray picture;
    for (int i = 0; i < 10000; ++i)
        picture += char((i * 7919) & 0xff);
    return {{"[Content_Types].xml",
             kDeclaration + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                            "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
            {"_rels/.rels", kDeclaration + "<Relationships xmlns=\"" + kRelationships
                                + "\"><Relationship Id=\"rId1\" Type=\"officeDocument\" Target=\"xl/workbook.xml\"/>"
                                  "</Relationships>\n"},
            // A root that closes itself.
            {"xl/_rels/workbook.xml.rels", kDeclaration + "<Relationships xmlns=\"" + kRelationships + "\"/>\r\n"},
            {"xl/worksheets/sheet1.xml", sheetXml(rows)},
            // Not XML: only its sizes and checksum tell.
            {"xl/media/image1.png", picture}};
}

// The faults, each made once in an archive of the parts above.
enum class Fault {
    None,
    // Records that do not agree with the data.
    DirectorySizeHuge,
    DirectoryPackedHuge,
    LocalSizeHuge,
    DirectorySizeOneMore,
    LocalPackedOneLess,
    DirectoryChecksum,
    LocalChecksum,
    DescriptorChecksum,
    DataByteChanged,
    // Parts cut short before they were packed: their records agree.
    SheetCutShort,
    SheetCutInItsClosingTag,
    SheetEndsInAnInnerClosingTag,
    RelsCutShort,
    SelfClosingRootCutShort,
    XmlPartEmpty,
    // The archive itself cut short or out of order.
    CutInAPart,
    CutInTheDirectory,
    LastByteMissing,
    LocalHeaderElsewhere,
    GapBetweenParts,
    BytesAfterTheEnd,
    EndRecordCount,
    EndRecordDirectoryStart,
};

QByteArray archiveWith(Fault fault, Packing packing)
{
    QVector<Part> parts = workbookParts();
    QByteArray &sheet = parts[kSheet].content;
    switch (fault) {
    case Fault::SheetCutShort: sheet.truncate(sheet.size() * 3 / 5); break;
    case Fault::SheetCutInItsClosingTag: sheet.chop(QByteArrayView(">\n").size()); break;
    case Fault::SheetEndsInAnInnerClosingTag: sheet.chop(QByteArrayView("</worksheet>\n").size()); break;
    case Fault::RelsCutShort: parts[kRels].content.chop(10); break;
    case Fault::SelfClosingRootCutShort: parts[kBookRels].content.chop(5); break;
    case Fault::XmlPartEmpty: parts[kTypes].content.clear(); break;
    default: break;
    }
    if (fault == Fault::GapBetweenParts) {
        // Four bytes after the first part, every offset behind it moved along.
        Archive a = zipOf(parts, packing);
        QByteArray &b = a.bytes;
        b.insert(a.locals[1], "\0\0\0\0", 4);
        for (qsizetype i = 1; i < a.entries.size(); ++i)
            set32(b, a.entries[i] + 4 + 42, get32(b, a.entries[i] + 4 + 42) + 4);
        set32(b, a.end + 4 + 16, get32(b, a.end + 4 + 16) + 4);
        return b;
    }
    Archive a = zipOf(parts, packing);
    QByteArray &b = a.bytes;
    const qsizetype entry = a.entries[kSheet];
    const qsizetype local = a.locals[kSheet];
    switch (fault) {
    case Fault::DirectorySizeHuge: set32(b, entry + 24, 0xfffffff0u); break;
    case Fault::DirectoryPackedHuge: set32(b, entry + 20, 0xfffffff0u); break;
    case Fault::LocalSizeHuge: set32(b, local + 22, 0xfffffff0u); break;
    case Fault::DirectorySizeOneMore: set32(b, entry + 24, get32(b, entry + 24) + 1); break;
    case Fault::LocalPackedOneLess: set32(b, local + 18, get32(b, local + 18) - 1); break;
    case Fault::DirectoryChecksum: set32(b, entry + 16, get32(b, entry + 16) ^ 1); break;
    case Fault::LocalChecksum: set32(b, local + 14, get32(b, local + 14) ^ 1); break;
    case Fault::DescriptorChecksum: {
        // The descriptor is the last 16 bytes before the next local header.
        const qsizetype descriptor = a.locals[kSheet + 1] - 16;
        set32(b, descriptor + 4, get32(b, descriptor + 4) ^ 1);
        break;
    }
    case Fault::DataByteChanged: {
        const qsizetype data = local + 30 + parts[kSheet].name.size();
        b[(data + a.locals[kSheet + 1]) / 2] = char(b[(data + a.locals[kSheet + 1]) / 2] ^ 0x20);
        break;
    }
    case Fault::CutInAPart: b.truncate((local + a.locals[kSheet + 1]) / 2); break;
    case Fault::CutInTheDirectory: b.truncate(a.entries[kSheet] + 10); break;
    case Fault::LastByteMissing: b.chop(1); break;
    case Fault::LocalHeaderElsewhere: set32(b, entry + 42, get32(b, entry + 42) + 1); break;
    case Fault::BytesAfterTheEnd: b += "PK"; break;
    case Fault::EndRecordCount:
        b[a.end + 8] = char(b[a.end + 8] + 1);
        b[a.end + 10] = char(b[a.end + 10] + 1);
        break;
    case Fault::EndRecordDirectoryStart: set32(b, a.end + 16, get32(b, a.end + 16) - 1); break;
    default: break;
    }
    return b;
}

// Writes a workbook of the given rows, a number and a name in each, as the
// program writes every workbook.
bool writeRows(const QString &path, int rows, QString *error)
{
    return reports::WriteXlsxFile(
        path, "Дети",
        [rows](lxw_workbook *, lxw_worksheet *sheet) {
            int e = 0;
            for (int r = 0; r < rows && e == 0; ++r) {
                e = reports::WriteStored(sheet, r, 0, {double(r + 1), {}}, nullptr);
                if (e == 0)
                    e = reports::WriteStored(sheet, r, 1, {QStringLiteral("Ребенок%1 Фамилия Имя").arg(r), {}}, nullptr);
            }
            return e;
        },
        error);
}

// In a process of its own: the check of the file at path with the address
// space allowed to grow by no more than this beyond what the process holds
// at its start. Exit code 0 when whole, 1 when not.
constexpr qint64 kChildHeadroom = 32 * 1024 * 1024;
constexpr char kCheckInLittleMemory[] = "--check-in-little-memory";

int checkInLittleMemory(const char *path)
{
    QFile status(QStringLiteral("/proc/self/status"));
    qint64 size = -1;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                size = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    if (size <= 0)
        return 2;
    const rlimit limit {rlim_t(size + kChildHeadroom), rlim_t(size + kChildHeadroom)};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        return 2;
    return reports::CheckWorkbook(QString::fromLocal8Bit(path)).whole ? 0 : 1;
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Packing)

class TestWorkbookCheck : public QObject {
    Q_OBJECT

private slots:
    void archivesAreWholeOnlyWithoutAFault_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Packing>("packing");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("cutShort");
        const auto row = [](const char *name, Fault f, Packing p, bool whole, bool cutShort) {
            QTest::newRow(name) << f << p << whole << cutShort;
        };
        row("whole, deflated", Fault::None, Packing::Deflated, true, false);
        row("whole, stored", Fault::None, Packing::Stored, true, false);
        row("whole, sizes after the data", Fault::None, Packing::SizesAfterData, true, false);
        row("directory claims 4 GiB unpacked", Fault::DirectorySizeHuge, Packing::Deflated, false, false);
        row("directory claims 4 GiB packed", Fault::DirectoryPackedHuge, Packing::Deflated, false, false);
        row("local header claims 4 GiB unpacked", Fault::LocalSizeHuge, Packing::Deflated, false, false);
        row("directory size one more", Fault::DirectorySizeOneMore, Packing::Deflated, false, false);
        row("local packed size one less", Fault::LocalPackedOneLess, Packing::Deflated, false, false);
        row("local packed size one less, stored", Fault::LocalPackedOneLess, Packing::Stored, false, false);
        row("directory checksum", Fault::DirectoryChecksum, Packing::Deflated, false, false);
        row("local checksum", Fault::LocalChecksum, Packing::Deflated, false, false);
        row("checksum after the data", Fault::DescriptorChecksum, Packing::SizesAfterData, false, false);
        row("data byte changed, deflated", Fault::DataByteChanged, Packing::Deflated, false, false);
        row("data byte changed, stored", Fault::DataByteChanged, Packing::Stored, false, false);
        row("sheet cut short", Fault::SheetCutShort, Packing::Deflated, false, true);
        row("sheet cut short, stored", Fault::SheetCutShort, Packing::Stored, false, true);
        row("sheet cut short, sizes after the data", Fault::SheetCutShort, Packing::SizesAfterData, false, true);
        row("sheet cut in its closing tag", Fault::SheetCutInItsClosingTag, Packing::Deflated, false, true);
        row("sheet ends in an inner closing tag", Fault::SheetEndsInAnInnerClosingTag, Packing::Deflated, false, true);
        row("relationships cut short", Fault::RelsCutShort, Packing::Deflated, false, true);
        row("self-closing root cut short", Fault::SelfClosingRootCutShort, Packing::Deflated, false, true);
        row("XML part empty", Fault::XmlPartEmpty, Packing::Deflated, false, true);
        row("archive cut in a part", Fault::CutInAPart, Packing::Deflated, false, false);
        row("archive cut in the directory", Fault::CutInTheDirectory, Packing::Deflated, false, false);
        row("archive's last byte missing", Fault::LastByteMissing, Packing::Deflated, false, false);
        row("local header not where the directory says", Fault::LocalHeaderElsewhere, Packing::Deflated, false, false);
        row("gap between parts", Fault::GapBetweenParts, Packing::Deflated, false, false);
        row("bytes after the end record", Fault::BytesAfterTheEnd, Packing::Deflated, false, false);
        row("end record's count", Fault::EndRecordCount, Packing::Deflated, false, false);
        row("end record's directory start", Fault::EndRecordDirectoryStart, Packing::Deflated, false, false);
    }
    void archivesAreWholeOnlyWithoutAFault()
    {
        QFETCH(Fault, fault);
        QFETCH(Packing, packing);
        QFETCH(bool, whole);
        QFETCH(bool, cutShort);
        TestEnv env;
        const QString path = env.path(QStringLiteral("книга.xlsx"));
        QVERIFY(writeFile(path, archiveWith(fault, packing)));
        WorkbookCheck check;
        const qint64 held = heapcount::PeakOf([&] { check = reports::CheckWorkbook(path); });
        QCOMPARE(check.whole, whole);
        QCOMPARE(check.partCutShort, cutShort);
        QVERIFY2(held > 0 && held <= kMemoryBound, qPrintable(QString::number(held)));
        QVERIFY(workbookParts()[kSheet].content.size() > kMemoryBound);
    }

    // The program's own workbooks, whole and cut short.
    void writtenWorkbooksAreWholeUntilCut_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("keptPerMille");   // of the file; 1000: all of it
        for (int rows : {1, 5000})
            for (int kept : {1000, 999, 500, 1})
                QTest::addRow("%d rows, %d/1000 of the file", rows, kept) << rows << kept;
    }
    void writtenWorkbooksAreWholeUntilCut()
    {
        QFETCH(int, rows);
        QFETCH(int, keptPerMille);
        TestEnv env;
        const QString path = env.path(QStringLiteral("книга.xlsx"));
        QString error;
        QVERIFY2(writeRows(path, rows, &error), qPrintable(error));
        const QByteArray written = contentOf(path);
        QVERIFY(writeFile(path, written.left(written.size() * keptPerMille / 1000)));
        WorkbookCheck check;
        const qint64 held = heapcount::PeakOf([&] { check = reports::CheckWorkbook(path); });
        QCOMPARE(check.whole, keptPerMille == 1000);
        QCOMPARE(check.partCutShort, false);
        QVERIFY2(held <= kMemoryBound, qPrintable(QString::number(held)));
    }

    // Workbooks the program wrote, one part's flags or version needed to
    // extract changed in its local header, its directory entry or both, each
    // row with what Python's zipfile (testzip) and UnZip 6 (unzip -t) do
    // with it, as tried on these files: they refuse an encrypted part
    // (flag bit 0; zipfile also bits 5 and 6, a patched or strongly
    // encrypted part) and a version later than they know (zipfile 6.3,
    // UnZip 4.6); UnZip also refuses names marked UTF-8 in one header alone
    // and sizes said to follow data that they do not follow. Neither reads
    // the local header's flags for more, nor its version. The check takes a
    // workbook whole when both readers read it and the two headers agree.
    void takenAsZipReadersTakeIt_data()
    {
        QTest::addColumn<int>("headers");   // kLocal, kCentral or both
        QTest::addColumn<int>("field");     // kFlags or kVersion
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("zipfile");
        QTest::addColumn<bool>("unzip");
        const auto row = [](const char *name, int headers, int field, int value, bool zipfile, bool unzip) {
            QTest::newRow(name) << headers << field << value << zipfile << unzip;
        };
        const int both = kLocal | kCentral;
        row("as written", both, kVersion, 20, true, true);
        row("encrypted, both headers", both, kFlags, 0x1, false, false);
        row("encrypted, directory", kCentral, kFlags, 0x1, false, false);
        row("encrypted, local header", kLocal, kFlags, 0x1, true, true);
        row("all flags, directory", kCentral, kFlags, 0xFFFF, false, false);
        row("all flags, both headers", both, kFlags, 0xFFFF, false, false);
        row("low flags byte flipped, directory", kCentral, kFlags, 0xFF, false, false);
        row("low flags byte flipped, both headers", both, kFlags, 0xFF, false, false);
        row("high flags byte flipped, directory", kCentral, kFlags, 0xFF00, true, false);
        row("high flags byte flipped, both headers", both, kFlags, 0xFF00, true, true);
        row("patched, both headers", both, kFlags, 0x20, false, true);
        row("strongly encrypted, both headers", both, kFlags, 0x40, false, true);
        row("strongly encrypted, local header", kLocal, kFlags, 0x40, true, true);
        row("deflate options, both headers", both, kFlags, 0x6, true, true);
        row("sizes after the data, both headers", both, kFlags, 0x8, true, false);
        row("sizes after the data, local header", kLocal, kFlags, 0x8, true, false);
        row("names in UTF-8, both headers", both, kFlags, 0x800, true, true);
        row("names in UTF-8, local header", kLocal, kFlags, 0x800, true, false);
        row("directory encrypted, both headers", both, kFlags, 0x2000, true, true);
        row("version 1.0", both, kVersion, 10, true, true);
        row("version 4.5", both, kVersion, 45, true, true);
        row("version 4.6", both, kVersion, 46, true, true);
        row("version 2.0 of Unix", both, kVersion, 0x314, true, true);
        row("version 2.0 of Unix, directory", kCentral, kVersion, 0x314, true, true);
        row("version 5.1", both, kVersion, 51, true, false);
        row("version 6.3", both, kVersion, 63, true, false);
        row("version 6.4", both, kVersion, 64, false, false);
        row("version 8.4", both, kVersion, 84, false, false);
        row("version 8.4, directory", kCentral, kVersion, 84, false, false);
        row("version 8.4, local header", kLocal, kVersion, 84, true, true);
    }
    void takenAsZipReadersTakeIt()
    {
        QFETCH(int, headers);
        QFETCH(int, field);
        QFETCH(int, value);
        QFETCH(bool, zipfile);
        QFETCH(bool, unzip);
        TestEnv env;
        const QString path = env.path(QStringLiteral("книга.xlsx"));
        QString error;
        QVERIFY2(writeRows(path, 20, &error), qPrintable(error));
        QByteArray book = contentOf(path);
        const std::optional<Headers> sheet = headersOf(book, "xl/worksheets/sheet1.xml");
        QVERIFY(sheet);
        // Where the field lies in each header.
        const qsizetype local = sheet->local + (field == kFlags ? 6 : 4);
        const qsizetype central = sheet->central + (field == kFlags ? 8 : 6);
        const quint32 written = field == kFlags ? 0 : 20;
        QCOMPARE(get16(book, local), written);
        QCOMPARE(get16(book, central), written);
        if (headers & kLocal)
            set16(book, local, quint32(value));
        if (headers & kCentral)
            set16(book, central, quint32(value));
        QVERIFY(writeFile(path, book));
        const bool agree = get16(book, local) == get16(book, central);
        QCOMPARE(reports::CheckWorkbook(path).whole, zipfile && unzip && agree);
    }

    // What the read holds, seen from outside: the check runs in a process
    // whose address space may grow by 32 MB, on an archive that claims 4 GiB
    // and on one whose sheet unpacks to more than that.
    void checkFitsInLittleMemory_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("directory claims 4 GiB") << archiveWith(Fault::DirectorySizeHuge, Packing::Deflated) << 1;
        QVector<Part> parts = workbookParts();
        parts[kSheet].content = sheetXml(400000);   // some 44 MB
        QTest::newRow("sheet of 400,000 rows") << zipOf(parts, Packing::Deflated).bytes << 0;
    }
    void checkFitsInLittleMemory()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's own reservations of address space do not fit a limit on it");
#endif
        QFETCH(QByteArray, archive);
        QFETCH(int, exitCode);
        TestEnv env;
        const QString path = env.path(QStringLiteral("книга.xlsx"));
        QVERIFY(writeFile(path, archive));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kCheckInLittleMemory), path});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), exitCode);
    }

    // The writer puts each part into a temporary file before it packs it:
    // a temporary folder that fills meanwhile is named, not the target.
    void fullTemporaryFolderIsNamed_data()
    {
        QTest::addColumn<int>("roomKilobytes");
        QTest::newRow("no room at all") << 0;
        QTest::newRow("room for a few kilobytes") << 12;
    }
    void fullTemporaryFolderIsNamed()
    {
        QFETCH(int, roomKilobytes);
        if (!smalldisk::available())
            QSKIP("no mount namespace here for a small disk");
        TestEnv env;
        const QString temporary = env.path(QStringLiteral("временные файлы"));
        smalldisk::Disk disk(temporary, 1024);
        QVERIFY(disk.isMounted());
        QVERIFY(disk.fill());
        if (roomKilobytes > 0) {
            QFile filler(temporary + QStringLiteral("/.fill"));
            QVERIFY(filler.resize(filler.size() - roomKilobytes * 1024));
        }
        const QByteArray previous = qgetenv("TMPDIR");
        const bool hadPrevious = qEnvironmentVariableIsSet("TMPDIR");
        const auto restore = qScopeGuard([&] {
            if (hadPrevious)
                qputenv("TMPDIR", previous);
            else
                qunsetenv("TMPDIR");
        });
        qputenv("TMPDIR", QFile::encodeName(temporary));
        const QString folder = env.path(QStringLiteral("диск"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(QStringLiteral("книга.xlsx"));

        QString message;
        QVERIFY(!writeRows(target, 400, &message));
        QVERIFY2(message.contains(ui::fileProblemText(ui::FileCause::NoSpace, ui::FileRole::TargetFolder, temporary)),
                 qPrintable(message));
        QVERIFY2(!message.contains(target), qPrintable(message));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(workFiles(folder), QStringList());
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], kCheckInLittleMemory) == 0)
        return checkInLittleMemory(argv[2]);
    heapcount::Install();
    smalldisk::enterPrivateMounts();
    QApplication app(argc, argv);
    TestWorkbookCheck tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_workbookcheck.moc"
