/*
 * Hands a built Document to the user. Present opens the modal preview, or shows a message when the
 * document has no body rows. WritePdf renders through the same SetupPage and Render into a file
 * written whole. SaveWorkbook picks a new name in the per-user documents folder, writes the
 * workbook and opens it. Failures return false with the reason in the error out-parameter.
 */
#include "reports/engine/output.h"

#include "core/frame.h"
#include "core/routines.h"
#include "platform/jet/jetfiles.h"
#include "platform/ui/clock.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/process.h"
#include "reports/engine/preview.h"
#include "reports/engine/render.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>

namespace reports {

void Present(const Document &document)
{
    if (document.isEmpty()) {
        ui::messageBox(document.periodic ? QStringLiteral("Нет данных для печати за выбранный период.")
                                         : QStringLiteral("Нет данных для печати."),
                       ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    // The window is local: it lives until the modal run returns.
    PreviewWindow window(document, frame::MainWindow());
    ui::execModal(&window);
}

void PresentError(const QString &error)
{
    ui::messageBox(error, ui::Buttons::Ok, ui::Icon::Critical);
}

bool WritePdf(const Document &document, const QString &path, QString *error)
{
    // Written whole beside the chosen file, which it replaces only when
    // complete: the user confirmed the replacement, not its loss.
    // Through the work file's checked device: the writer itself drops the
    // failures of its writes.
    return jet::WriteWhole(
        path, true,
        [&](jet::WholeFileOutput &output, QString *why) {
            int pages = 0;
            {
                QPdfWriter writer(output.device());
                writer.setResolution(600);
                writer.setCreator(QStringLiteral("Зелбрин DIVO"));
                writer.setTitle(document.titleLines.isEmpty() ? document.formName
                                                              : document.titleLines.join(QLatin1Char(' ')));
                SetupPage(document, &writer);
                pages = Render(document, &writer);
            }
            // Success needs at least one rendered page and some bytes written. Otherwise the
            // reason is taken from the target path on disk.
            if (pages > 0 && output.device()->size() > 0)
                return true;
            if (why)
                *why = ui::fileProblem(ui::FileRole::Target, path);   // the disk shows why
            return false;
        },
        error);
}

QString NewWorkbookPath(const Document &document)
{
    QString name = document.formName;
    if (name.isEmpty())
        name = document.titleLines.isEmpty() ? QStringLiteral("Печатная форма") : document.titleLines.first();
    // The time uses hyphens because colons are not allowed in Windows file names.
    name += QLatin1Char(' ') + ui::now().toString(QStringLiteral("dd.MM.yyyy HH-mm-ss"));
    core::SafeFileName(name);
    name = name.simplified();
    const QDir folder(ui::dataPath(QStringLiteral("Документы")));
    // The folder is created when missing; the result is not checked here.
    folder.mkpath(QStringLiteral("."));
    QString path = folder.filePath(name + QStringLiteral(".xlsx"));
    // Two saves in the same second would clash, so the second becomes "name (2).xlsx", then "(3)",
    // and so on.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1 (%2).xlsx").arg(name).arg(n));
    return path;
}

bool SaveWorkbook(const Document &document, QString *path, QString *error)
{
    const QString target = NewWorkbookPath(document);
    // The path is reported before writing, so the caller knows the target even when the write
    // fails.
    if (path)
        *path = target;
    if (!WriteWorkbook(document, target, error))
        return false;
    // The workbook stays on disk when it cannot be opened, and the message says where it is.
    if (!ui::openDocument(target)) {
        if (error)
            *error = QStringLiteral("Книга сохранена в файл %1, но открыть ее не удалось.")
                         .arg(QDir::toNativeSeparators(target));
        return false;
    }
    return true;
}

} // namespace reports
