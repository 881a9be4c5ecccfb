// The pages a document prints as wherever it goes: the preview's own count,
// the PDF the preview saves and what the preview's printer prints into a
// file, each read back word by word with its place.
#pragma once

#include "pdftext.h"

#include "platform/ui/modal.h"
#include "reports/engine/output.h"
#include "reports/engine/preview.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QtTest>

namespace samepages {

struct Outputs {
    int previewPages = 0;
    int printerResolution = 0;
    PdfPages saved;               // through "PDF"
    PdfPages printed;             // through "Печать", the printer writing a file
};

// Opens the document's preview as the program does, saves its PDF and prints
// it on the preview's own printer into a file in `dir`.
inline Outputs Print(const reports::Document &d, const QString &dir)
{
    Outputs out;
    const QString saved = QDir(dir).filePath(QStringLiteral("saved.pdf"));
    const QString printed = QDir(dir).filePath(QStringLiteral("printed.pdf"));
    QFile::remove(saved);
    QFile::remove(printed);
    ui::ScopedModalHandler handler([&](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(saved);
            static_cast<QDialog *>(files)->accept();
        } else if (auto *print = qobject_cast<QPrintDialog *>(dialog)) {
            print->printer()->setOutputFileName(printed);
            out.printerResolution = print->printer()->resolution();
            print->done(QDialog::Accepted);
        } else if (auto *preview = qobject_cast<reports::PreviewWindow *>(dialog)) {
            preview->preview()->updatePreview();
            out.previewPages = preview->preview()->pageCount();
            preview->pdfAction->trigger();
            preview->printAction->trigger();
        }
    });
    reports::Present(d);
    out.saved = PdfWords(saved);
    out.printed = PdfWords(printed);
    return out;
}

// The preview, the saved PDF and the printed file have the same pages, and
// every page the same words in the same places (to half a point), so the
// same lines. The printer works at another resolution than the PDF.
inline void CompareOutputs(const reports::Document &d, const QString &dir)
{
    const Outputs out = Print(d, dir);
    QVERIFY(out.previewPages > 0);
    QVERIFY2(out.printerResolution != 600, "the printer prints at the PDF's resolution: nothing is compared");
    QCOMPARE(int(out.saved.size()), out.previewPages);
    QCOMPARE(int(out.printed.size()), out.previewPages);
    for (int i = 0; i < out.previewPages; ++i) {
        const QVector<PdfWord> &a = out.saved[i], &b = out.printed[i];
        QVERIFY(!a.isEmpty());
        for (int k = 0; k < std::min(a.size(), b.size()); ++k) {
            const bool same = a[k].text == b[k].text && std::abs(a[k].left - b[k].left) <= 0.5
                              && std::abs(a[k].top - b[k].top) <= 0.5;
            QVERIFY2(same, qPrintable(QStringLiteral("page %1, word %2: «%3» at %4,%5 saved, «%6» at %7,%8 printed")
                                          .arg(i + 1)
                                          .arg(k + 1)
                                          .arg(a[k].text)
                                          .arg(a[k].left)
                                          .arg(a[k].top)
                                          .arg(b[k].text)
                                          .arg(b[k].left)
                                          .arg(b[k].top)));
        }
        QCOMPARE(a.size(), b.size());
    }
}

} // namespace samepages
