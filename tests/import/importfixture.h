// The sample database with the shipped programmes, the import registered as a frame
// service, a stand-in main window that records the status texts, and a way
// to run the import on a workbook written by the test.
#pragma once

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "import/frmimport.h"
#include "platform/ui/modal.h"
#include "platform/xls/xlsfixture.h"
#include "sampledatabase.h"
#include "testenv.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QtTest>
#include <functional>
#include <memory>

class ImportFixture {
public:
    ImportFixture() : env_(std::make_unique<TestEnv>())
    {
        valid_ = sampledb::OpenCopy(*env_, true);
        import::registerWorkbookImport();
    }
    ~ImportFixture() { frame::RegisterService(frame::Service::WorkbookImport, {}); }
    ImportFixture(const ImportFixture &) = delete;
    ImportFixture &operator=(const ImportFixture &) = delete;

    bool isValid() const { return valid_; }
    TestEnv &env() { return *env_; }

    // Saves the workbook in the test folder; its path.
    QString save(const xlsfixture::WorkbookWriter &book, const QString &name = QStringLiteral("книга.xls"))
    {
        const QString path = env_->path(name);
        return book.save(path) ? path : QString();
    }

    struct Run {
        bool fileDialogShown = false;
        bool importShown = false;
        QString fileDialogTitle;
        QStringList fileDialogFilters;
        QString fileDialogFolder;
    };

    // Runs the import for `kind` the way the list window does. The file
    // dialog picks `path` (an empty path cancels it); `act` gets the import
    // dialog while it is shown (still open afterwards: closed by its close
    // box, as Cancel does).
    Run run(int kind, const QString &path, const std::function<void(import::frmImport &)> &act = {})
    {
        Run result;
        core::CurrentKind = qint16(kind);
        ui::ScopedModalHandler handler([&](QDialog *d) {
            if (auto *files = qobject_cast<QFileDialog *>(d)) {
                result.fileDialogShown = true;
                result.fileDialogTitle = files->windowTitle();
                result.fileDialogFilters = files->nameFilters();
                result.fileDialogFolder = files->directory().absolutePath();
                if (path.isEmpty())
                    return;
                files->selectFile(path);
                QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
            } else if (auto *dialog = qobject_cast<import::frmImport *>(d)) {
                result.importShown = true;
                if (act)
                    act(*dialog);
            }
        });
        frame::RunService(frame::Service::WorkbookImport);
        return result;
    }

    // The texts of the list's rows, without the hidden first column.
    static QList<QStringList> listRows(const import::frmImport &dialog)
    {
        QList<QStringList> rows;
        for (int r = 0; r < dialog.Спр->rowCount(); ++r) {
            QStringList row;
            for (int c = 1; c < dialog.Спр->columnCount(); ++c)
                row << dialog.Спр->row(r)->text(c);
            rows << row;
        }
        return rows;
    }

    // The fields of the rows of a query, each value as text ("<null>" for Null).
    static QList<QStringList> rows(const QString &sql, const QStringList &fields)
    {
        QList<QStringList> out;
        auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
        for (; rs && !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (const QString &f : fields) {
                const jet::Value v = rs->field(f);
                row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            out << row;
        }
        return out;
    }

    static int count(const QString &sql) { return core::CountRows(sql); }
    static bool exec(const QString &sql) { return core::Db->execute(sql); }

    // Adds a row through a statement and gives its new key.
    static qint32 insert(const QString &sql, const QString &table, const QString &key)
    {
        if (!exec(sql))
            return 0;
        return qint32(core::LookupValue(QStringLiteral("SELECT max(") + key + QStringLiteral(") AS m FROM ") + table,
                                        QStringLiteral("m"))
                          .toInt());
    }

private:
    std::unique_ptr<TestEnv> env_;
    StandInMainWindow main_;
    bool valid_ = false;

public:
    QStringList &statusTexts = main_.statusTexts;
};
