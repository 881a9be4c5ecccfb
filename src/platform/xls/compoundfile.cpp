#include "platform/xls/compoundfile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <QFile>
#include <mutex>

namespace xls::detail {

namespace {

// Releases a GObject when it goes out of scope.
template <typename T>
struct GsfRef {
    T *p = nullptr;
    explicit GsfRef(T *object) : p(object) {}
    ~GsfRef()
    {
        if (p)
            g_object_unref(p);
    }
    GsfRef(const GsfRef &) = delete;
    GsfRef &operator=(const GsfRef &) = delete;
};

void initGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // A damaged compound file makes libgsf warn on the console about
        // every bad block; the caller is told by the result instead.
        for (const char *domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_MESSAGE),
                              [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
    });
}

// The index of the top-level stream of that name (compound-file names ignore
// letter case), -1 when there is none.
int childIndex(GsfInfile *infile, const char *name)
{
    const int n = gsf_infile_num_children(infile);
    for (int i = 0; i < n; ++i) {
        const char *child = gsf_infile_name_by_index(infile, i);
        if (child && QString::fromUtf8(child).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

StreamResult readStream(GsfInput *input, QByteArray *stream)
{
    GError *err = nullptr;
    GsfRef<GsfInfile> infile(gsf_infile_msole_new(input, &err));
    if (err)
        g_error_free(err);
    if (!infile.p)
        return StreamResult::NotCompound;
    const int index = childIndex(infile.p, "Workbook");
    if (index < 0)
        return childIndex(infile.p, "Book") >= 0 ? StreamResult::OldFormat : StreamResult::NoWorkbook;
    GsfRef<GsfInput> child(gsf_infile_child_by_index(infile.p, index));
    if (!child.p)
        return StreamResult::Damaged;
    // A storage (folder) of that name is no stream.
    if (GSF_IS_INFILE(child.p) && gsf_infile_num_children(GSF_INFILE(child.p)) >= 0)
        return StreamResult::NoWorkbook;
    const gsf_off_t size = gsf_input_size(child.p);
    if (size < 0)
        return StreamResult::Damaged;
    if (size > kMaxStreamSize)
        return StreamResult::TooLarge;
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const qsizetype chunk = qMin<qsizetype>(data.size() - done, 64 * 1024);
        if (!gsf_input_read(child.p, size_t(chunk), reinterpret_cast<guint8 *>(data.data() + done)))
            return StreamResult::Damaged;
        done += chunk;
    }
    *stream = data;
    return StreamResult::Ok;
}

} // namespace

StreamResult readWorkbookStreamFromFile(const QString &path, QByteArray *stream)
{
    initGsf();
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return StreamResult::CannotOpen;
    probe.close();
    GError *err = nullptr;
    GsfRef<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &err));
    if (err)
        g_error_free(err);
    if (!input.p)
        return StreamResult::CannotOpen;
    return readStream(input.p, stream);
}

StreamResult readWorkbookStreamFromData(const QByteArray &fileData, QByteArray *stream)
{
    initGsf();
    // The memory input reads the caller's bytes in place; they outlive it.
    GsfRef<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(fileData.constData()),
                                                fileData.size(), FALSE));
    if (!input.p)
        return StreamResult::NotCompound;
    return readStream(input.p, stream);
}

} // namespace xls::detail
