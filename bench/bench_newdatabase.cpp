// Times the making of a new database with the reference rows, the shipped
// programme and the sample institution; fails when it takes two seconds or
// more.
#include "core/dbaccess.h"
#include "database/newdatabase.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The shipped folder is taken from beside the folder of this source file, by the path the
    // compiler wrote into __FILE__, so the bench finds it only where that path still exists.
    if (!dir.isValid())
        return 2;
    ui::setShippedFolder(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../shipped"));
    ui::setDataFolder(dir.path());
    // Every message the creation raises is printed and answered with Ok, so the run goes on
    // without anyone at the keyboard.
    ui::setMessageHandler([](const ui::Message &m) {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return ui::Button::Ok;
    });

    constexpr qint64 LimitMs = 2000;
    qint64 worst = 0;
    bool ok = true;
    // Three runs, each into a file of its own (bench0.mdb to bench2.mdb); a failed run ends the
    // loop, and the slowest run is the one judged.
    for (int run = 0; run < 3 && ok; ++run) {
        QElapsedTimer timer;
        timer.start();
        ok = database::CreateNewDatabase(dir.filePath(QStringLiteral("bench%1.mdb").arg(run)), false);
        const qint64 ms = timer.elapsed();
        // The timer was read before the close, so closing is not counted.
        core::CloseDatabase();
        worst = std::max(worst, ms);
        std::printf("new database with sample data: %lld ms%s\n", static_cast<long long>(ms), ok ? "" : " (failed)");
    }
    std::printf("worst: %lld ms (limit %lld ms)\n", static_cast<long long>(worst), static_cast<long long>(LimitMs));
    // Passes only when every run succeeded and the worst stayed under 2000 ms: 1999 passes, 2000
    // fails.
    return ok && worst < LimitMs ? 0 : 1;
}
